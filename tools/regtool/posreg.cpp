/*
 * Turns a command line into one operation on the site's registry store, with its outcome as text
 * and an exit code. run_posreg takes the leading options, sets POS_ROOT when told to, and only
 * then fetches the registry and hands the command to run_command. There the number of arguments is
 * checked before they are used, and keys pass through key_arg before the store is touched. When a
 * delete fails, the store is looked at again to tell a missing item from a failed write.
 */
#include "tools/regtool/posreg.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/registry.h"

namespace pos::tools {
namespace {

using platform::Registry;

constexpr const char* kUsage = R"(Usage: posreg [--root DIR] COMMAND [ARGUMENTS]
Lists and edits the site's registry store ($POS_ROOT/registry; --root DIR sets POS_ROOT).
  list [-r] [KEY]       values and subkeys of KEY (HKEY_LOCAL_MACHINE when omitted);
                        -r: every key below KEY with its values
  get KEY NAME          prints a string value
  set KEY NAME VALUE    writes a string value; the key is created when missing
  create KEY            creates a key and its parents
  delete KEY NAME       deletes a value
  delete-key KEY        deletes a key with its values and subkeys
  where                 prints the store file
KEY is a path below HKEY_LOCAL_MACHINE with back-slashes, such as
"Software\Tolvan Kestrane Corporation\Credit Authorization" ("HKLM\" or
"HKEY_LOCAL_MACHINE\" in front is accepted). NAME "" is the key's default value.
Exit codes: 0 done, 1 key or value not found, 2 bad command line or key name,
3 the store could not be written.
)";

// toupper is defined only for unsigned char values and EOF, hence the casts: a plain char above
// 127 may be negative.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_with_nocase(a, b);
}

// The key below HKEY_LOCAL_MACHINE; nullopt when the name is refused.
std::optional<std::string> key_arg(std::string key) {
    // The hive name counts only as a whole first part, in any case: "HKLMX" is left as it is.
    // "HKLM" alone becomes the empty key, which stands for HKEY_LOCAL_MACHINE itself throughout
    // this code.
    for (std::string_view hive : {"HKEY_LOCAL_MACHINE", "HKLM"}) {
        if (starts_with_nocase(key, hive) && (key.size() == hive.size() || key[hive.size()] == '\\')) {
            key.erase(0, hive.size());
            break;
        }
    }
    if (!Registry::valid_key(key)) return std::nullopt;
    return key;
}

std::string shown(const std::string& key) {
    return key.empty() ? "HKEY_LOCAL_MACHINE" : "HKEY_LOCAL_MACHINE\\" + key;
}

// The default value, whose name is empty, prints as a bare @; a value really named "@" goes
// through the quoting and so stays distinct.
void print_values(Registry& r, const std::string& key, std::ostream& out) {
    for (const auto& name : r.value_names(key)) {
        out << (name.empty() ? std::string("@") : platform::quote_registry_text(name)) << '=';
        auto v = r.read_string(key, name);
        out << (v ? platform::quote_registry_text(*v) : std::string("(not a string)")) << '\n';
    }
}

// Prints a key before its subkeys, depth first. Below the root the subkey's name is the whole
// path, since joining it to an empty key would put a back-slash in front.
void print_tree(Registry& r, const std::string& key, std::ostream& out) {
    out << '[' << shown(key) << "]\n";
    print_values(r, key, out);
    for (const auto& sub : r.subkeys(key)) print_tree(r, key.empty() ? sub : key + "\\" + sub, out);
}

struct Command {
    std::string name;
    std::vector<std::string> args;
};

// Like the two helpers below, it returns the exit code that fits its message, so a caller can
// report and leave in one statement.
int usage_error(std::ostream& err, const std::string& why) {
    err << "posreg: " << why << "\n" << kUsage;
    return kExitUsage;
}

int write_failed(Registry& r, std::ostream& err) {
    err << "posreg: cannot write the registry store " << r.store_file().string() << "\n";
    return kExitStoreFailed;
}

int not_found(std::ostream& err, const std::string& what) {
    err << "posreg: not found: " << what << "\n";
    return kExitNotFound;
}

// The arguments are taken by value because "-r" is removed from them, which leaves at most the
// key. "-r" is known only as the first argument.
int run_list(Registry& r, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    bool recursive = !args.empty() && args[0] == "-r";
    if (recursive) args.erase(args.begin());
    if (args.size() > 1) return usage_error(err, "list takes one key");
    auto key = key_arg(args.empty() ? std::string() : args[0]);
    if (!key) return usage_error(err, "bad key name: " + args[0]);
    if (!r.key_exists(*key)) return not_found(err, shown(*key));
    if (recursive) {
        print_tree(r, *key, out);
        return kExitOk;
    }
    out << '[' << shown(*key) << "]\n";
    print_values(r, *key, out);
    // The back-slash at the end sets subkeys apart from the name=value lines above them.
    for (const auto& sub : r.subkeys(*key)) out << sub << "\\\n";
    return kExitOk;
}

// list and where are handled first because they do not fit the table: list takes a varying number
// of arguments and where has no key.
int run_command(Registry& r, const Command& c, std::ostream& out, std::ostream& err) {
    const auto& a = c.args;
    if (c.name == "list") return run_list(r, a, out, err);
    if (c.name == "where") {
        if (!a.empty()) return usage_error(err, "where takes no arguments");
        out << r.store_file().string() << '\n';
        return kExitOk;
    }
    struct Arity {
        const char* name;
        std::size_t n;
    };
    static constexpr Arity kArity[] = {
        {"get", 2}, {"set", 3}, {"create", 1}, {"delete", 2}, {"delete-key", 1}};
    const Arity* arity = nullptr;
    for (const auto& k : kArity)
        if (c.name == k.name) arity = &k;
    if (!arity) return usage_error(err, "unknown command: " + c.name);
    // The exact count is what allows a[0], a[1] and a[2] to be used below without further tests.
    if (a.size() != arity->n)
        return usage_error(err, c.name + " takes " + std::to_string(arity->n) + " arguments");
    auto key = key_arg(a[0]);
    if (!key) return usage_error(err, "bad key name: " + a[0]);
    // The full name for messages: key A and value n give "HKEY_LOCAL_MACHINE\A\n", and a command
    // with only a key gives the key alone.
    std::string where = shown(*key) + (a.size() > 1 ? "\\" + a[1] : std::string());

    if (c.name == "get") {
        auto v = r.read_string(*key, a[1]);
        if (!v) return not_found(err, where);
        out << *v << '\n';
        return kExitOk;
    }
    if (c.name == "set") return r.write_string(*key, a[1], a[2]) ? kExitOk : write_failed(r, err);
    if (c.name == "create") {
        bool existed = false;
        if (!r.create_key(*key, &existed)) return write_failed(r, err);
        out << (existed ? "existed: " : "created: ") << shown(*key) << '\n';
        return kExitOk;
    }
    if (c.name == "delete") {
        // A false result does not say why. If the value is still listed, under a name compared
        // without regard to case, the store could not be written; otherwise there was nothing to
        // delete.
        if (r.delete_value(*key, a[1])) return kExitOk;
        bool present = false;
        for (const auto& n : r.value_names(*key)) present |= iequal(n, a[1]);
        return present ? write_failed(r, err) : not_found(err, where);
    }
    // Only delete-key gets this far, as the other commands have returned. The empty key is refused
    // because it would mean the whole store.
    if (key->empty()) return usage_error(err, "HKEY_LOCAL_MACHINE itself cannot be deleted");
    if (r.delete_key(*key)) return kExitOk;
    return r.key_exists(*key) ? write_failed(r, err) : not_found(err, where);
}

}  // namespace

// Options are read only up to the first word without a dash, so the "-r" of "list -r" stays with
// its command. When --root is repeated, the last folder holds.
int run_posreg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::size_t i = 0;
    while (i < args.size() && args[i].starts_with("-")) {
        if (args[i] == "-h" || args[i] == "--help") {
            out << kUsage;
            return kExitOk;
        }
        if (args[i] != "--root") return usage_error(err, "unknown option: " + args[i]);
        if (i + 1 >= args.size() || args[i + 1].empty()) return usage_error(err, "--root needs a folder");
        ::setenv("POS_ROOT", args[i + 1].c_str(), 1);
        i += 2;
    }
    if (i >= args.size()) return usage_error(err, "no command");
    // The word at i is the command; the + 1 leaves it out of its own arguments.
    Command c{args[i], std::vector<std::string>(args.begin() + static_cast<long>(i) + 1, args.end())};
    return run_command(Registry::machine(), c, out, err);
}

}  // namespace pos::tools
