// The machine's registry keys (HKEY_LOCAL_MACHINE), kept in a file-backed store under
// $POS_ROOT/registry/. Values are strings; names of keys and values match without regard to
// case; enumeration comes in a stable order. Several processes may change it at once: every
// change is a read-modify-write under an exclusive lock, written to a temporary file, synced and
// renamed, so that no change is lost and a crash never leaves half a store.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pos::platform {

// A key path uses back-slashes below HKEY_LOCAL_MACHINE: "Software\\Tolvan Kestrane Corporation\\Credit
// Authorization". Leading and trailing back-slashes are ignored; "" is HKEY_LOCAL_MACHINE itself. A key path
// with an empty component or a control character is refused (false, nullopt, nothing listed).
// The value name "" is the key's default value.
class Registry {
  public:
    // The store of the current site root ($POS_ROOT/registry, looked up on every call, so that a
    // change of POS_ROOT is followed).
    static Registry& machine();

    // A store in `folder`; an empty folder means the current site root's.
    explicit Registry(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}

    // Creates the key (and its parents) when missing. Returns false when the store cannot be written.
    // `existed` (optional) tells whether the key was there before.
    bool create_key(const std::string& key, bool* existed = nullptr);
    bool key_exists(const std::string& key);
    // A missing value, or a value of another type than string, reads as nullopt.
    std::optional<std::string> read_string(const std::string& key, const std::string& name);
    // Creates the key when missing.
    bool write_string(const std::string& key, const std::string& name, const std::string& value);
    // False when the value (or its key) is missing or the store cannot be written.
    bool delete_value(const std::string& key, const std::string& name);
    // Replaces every value of the key (created when missing) with `values`, in their order, in one
    // change: a reader meets either the old values or the new ones, never none or part of them.
    // Lines of the key that are not values stay. False when the store cannot be written.
    bool replace_values(const std::string& key,
                        const std::vector<std::pair<std::string, std::string>>& values);
    // Deletes the key with its values and subkeys. False when it is missing, is the root, or the
    // store cannot be written.
    bool delete_key(const std::string& key);
    // Names as first written, in a stable order.
    std::vector<std::string> subkeys(const std::string& key);
    std::vector<std::string> value_names(const std::string& key);

    // False for a key path that is refused (an empty component or a control character).
    static bool valid_key(const std::string& key);

    // The folder of the store and its file.
    std::filesystem::path folder() const;
    std::filesystem::path store_file() const;

    struct Store;

  private:
    enum class Edit { kUnchanged, kChanged, kFailed };
    // Runs `edit` on the store under the exclusive lock and writes the result when it changed.
    bool modify(const std::function<Edit(Store&)>& edit);
    Store load() const;

    std::filesystem::path folder_;
};

// Text in the quoted form of the store file ("a\\b" for a\b, \" \n \r \t \xHH), for tools
// that show names and values.
std::string quote_registry_text(std::string_view text);

}  // namespace pos::platform
