// The machine's registry keys (HKEY_LOCAL_MACHINE), kept in a file-backed store under
// $POS_ROOT/registry/. Values are strings; names of keys and values match without regard to
// case; enumeration comes in a stable order. Several processes may change it at once: every
// change is a read-modify-write under an exclusive lock, written to a temporary file, synced and
// renamed, so that no change is lost and a crash never leaves half a store.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pos::platform {

// A key path uses back-slashes below HKEY_LOCAL_MACHINE: "Software\\Tolvan Kestrane Corporation\\Credit Authorization".
class Registry {
public:
    // The store of the current site root.
    static Registry& machine();

    // Creates the key (and its parents) when missing. Returns false when the store cannot be written.
    // `existed` (optional) tells whether the key was there before.
    bool create_key(const std::string& key, bool* existed = nullptr);
    bool key_exists(const std::string& key);
    // A missing value, or a value of another type than string, reads as nullopt.
    std::optional<std::string> read_string(const std::string& key, const std::string& name);
    // Creates the key when missing.
    bool write_string(const std::string& key, const std::string& name, const std::string& value);
    bool delete_value(const std::string& key, const std::string& name);
    // Deletes the key with its values and subkeys.
    bool delete_key(const std::string& key);
    // Names as first written, in a stable order.
    std::vector<std::string> subkeys(const std::string& key);
    std::vector<std::string> value_names(const std::string& key);
};

}  // namespace pos::platform
