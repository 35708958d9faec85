// The store is one text file, $POS_ROOT/registry/HKLM.reg, laid out like a registry export so
// that a person can read and mend it:
//
//   POS registry 1
//   [Software]
//   [Software\Tolvan Kestrane Corporation]
//   [Software\Tolvan Kestrane Corporation\Credit Authorization]
//   "Next Batch Nbr"="0012"
//   @="the key's default value"
//
// Lines end with LF (a CR before it is ignored). Every key has its own "[path]" line, parents
// before children, in the order the keys were created; a key's values follow it in the order
// they were first written. Names and data are quoted; inside quotes \\ \" \n \r \t and \xHH
// (any other control byte) are escapes, other bytes stand as they are (Windows-1252). "[]" holds
// values of HKEY_LOCAL_MACHINE itself. A value whose data is not a quoted string (written by
// hand, e.g. dword:00000001) is another type: it is kept and listed but reads as nullopt.
// Nothing a person or a damaged disk put there is lost at the next write: lines that are none of
// these (comments, damaged lines) stay where they are among the values of their key; a "[...]"
// line that names no key keeps the lines after it as they stand, unread; a value named twice in a
// key keeps both lines, the later one read. Blank lines are dropped.
// Names of keys and values compare with ASCII case folding.
//
// Readers take no lock: a writer never changes the file in place but renames a whole new one over
// it, so one open sees one whole version. Writers serialise on flock() of HKLM.lock beside it.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file.h"
#include "platform/paths.h"

namespace pos::platform {

namespace {

constexpr const char* kHeader = "POS registry 1";
constexpr const char* kStoreName = "HKLM.reg";
constexpr const char* kLockName = "HKLM.lock";

}  // namespace

struct Registry::Store {
    struct Value {
        std::string name;
        bool is_string = true;
        std::string data;  // the string, or the raw text after '=' for another type
    };
    // One line of a key's section, in the order of the file: a value, or a line kept as the file
    // has it. A kept line that is the earlier line of a value named twice names that value, so
    // that deleting the value deletes it too instead of bringing it back.
    struct Line {
        std::optional<Value> value;
        std::string text;
        std::string shadowed;
    };
    struct Key {
        std::string path;      // "" is the root
        bool damaged = false;  // its "[...]" line names no key: kept as it stands, never read
        std::string header;    // that line
        std::vector<Line> lines;
    };
    std::vector<Key> keys{Key{}};  // keys[0] is the root
};

namespace {

using Store = Registry::Store;
using Key = Store::Key;
using Value = Store::Value;
using Line = Store::Line;

char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool is_control(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// The key path without outer back-slashes; nullopt when it has an empty component or a control
// byte (which a "[path]" line could not carry).
std::optional<std::string> key_path(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    if (key.find("\\\\") != std::string_view::npos) return std::nullopt;
    for (char c : key)
        if (is_control(c)) return std::nullopt;
    return std::string(key);
}

std::string parent_of(const std::string& path) {
    auto i = path.rfind('\\');
    return i == std::string::npos ? std::string() : path.substr(0, i);
}

int find_key(const Store& s, std::string_view path) {
    for (std::size_t i = 0; i < s.keys.size(); ++i)
        if (!s.keys[i].damaged && iequal(s.keys[i].path, path)) return static_cast<int>(i);
    return -1;
}

// The key, created with its missing parents. A new key keeps its parents' spelling.
int ensure_key(Store& s, const std::string& path, bool* created) {
    int i = find_key(s, path);
    if (i >= 0) return i;
    int parent = ensure_key(s, parent_of(path), created);
    std::string leaf = path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
    const std::string& ppath = s.keys[static_cast<std::size_t>(parent)].path;
    Key key;
    key.path = ppath.empty() ? leaf : ppath + "\\" + leaf;
    s.keys.push_back(std::move(key));
    if (created) *created = true;
    return static_cast<int>(s.keys.size() - 1);
}

Value* find_value(Key& k, std::string_view name) {
    for (auto& l : k.lines)
        if (l.value && iequal(l.value->name, name)) return &*l.value;
    return nullptr;
}

// A value line read from the file: a name given before in the key keeps its earlier line, which
// the later one now stands in front of (the later line is what a reader gets).
void add_value_line(Key& k, Value v, std::string_view text) {
    for (auto& l : k.lines) {
        if (l.value && iequal(l.value->name, v.name)) {
            l.shadowed = l.value->name;
            l.value.reset();
        }
    }
    k.lines.push_back(Line{std::move(v), std::string(text), {}});
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (is_control(c)) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = fold(c);
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// Reads a quoted string at `pos` (on the opening quote); `pos` ends past the closing quote.
bool unquote(std::string_view line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) return false;
        switch (line[pos]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                if (pos + 2 >= line.size()) return false;
                int hi = hex_digit(line[pos + 1]), lo = hex_digit(line[pos + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

bool parse_value(std::string_view line, Value& v) {
    std::size_t pos = 0;
    if (line.starts_with("@")) {
        v.name.clear();
        pos = 1;
    } else if (!unquote(line, pos, v.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
    std::size_t start = pos;
    v.is_string = unquote(line, pos, v.data) && pos == line.size();
    if (!v.is_string) v.data = std::string(line.substr(start));
    return true;
}

// Every line that is not blank is kept: what cannot be read as a key or a value stays as the file
// has it, in its place. A "[...]" line that names no key begins a section of its own whose lines
// are all kept unread, so that they are never taken for values of the key before it.
void parse(std::string_view text, Store& s) {
    std::size_t cur = 0;
    bool first = true;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (std::exchange(first, false) && line == kHeader) continue;
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            if (auto path = key_path(line.substr(1, line.size() - 2))) {
                cur = static_cast<std::size_t>(ensure_key(s, *path, nullptr));
            } else {
                Key damaged;
                damaged.damaged = true;
                damaged.header = std::string(line);
                s.keys.push_back(std::move(damaged));
                cur = s.keys.size() - 1;
            }
            continue;
        }
        Key& k = s.keys[cur];
        Value v;
        if (!k.damaged && (line.front() == '"' || line.front() == '@') && parse_value(line, v)) {
            add_value_line(k, std::move(v), line);
        } else {
            k.lines.push_back(Line{std::nullopt, std::string(line), {}});
        }
    }
}

std::string value_line(const Value& v) {
    std::string out = v.name.empty() ? std::string("@") : quote(v.name);
    return out + "=" + (v.is_string ? quote(v.data) : v.data);
}

std::string serialise(const Store& s) {
    std::string out = std::string(kHeader) + "\n";
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        const Key& k = s.keys[i];
        if (i == 0 && k.lines.empty()) continue;
        out += (k.damaged ? k.header : "[" + k.path + "]") + "\n";
        for (const auto& l : k.lines) out += (l.value ? value_line(*l.value) : l.text) + "\n";
    }
    return out;
}

// Reads the whole store; a missing file is an empty store. False on any other failure, so that a
// writer never replaces a store it could not read.
bool read_store(const std::filesystem::path& file, Store& s) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    parse(text, s);
    return true;
}

// Holds the writers' lock of a store folder for its life.
class WriterLock {
  public:
    explicit WriterLock(const std::filesystem::path& folder) {
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return;
        fd_ = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~WriterLock() {
        if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

std::string quote_registry_text(std::string_view text) {
    return quote(text);
}

bool Registry::valid_key(const std::string& key) {
    return key_path(key).has_value();
}

Registry& Registry::machine() {
    static Registry r;
    return r;
}

std::filesystem::path Registry::folder() const {
    return folder_.empty() ? site_root() / "registry" : folder_;
}

std::filesystem::path Registry::store_file() const {
    return folder() / kStoreName;
}

Registry::Store Registry::load() const {
    Store s;
    if (!read_store(store_file(), s)) s = Store{};
    return s;
}

bool Registry::modify(const std::function<Edit(Store&)>& edit) {
    WriterLock lock(folder());
    if (!lock.held()) return false;
    Store s;
    if (!read_store(store_file(), s)) return false;
    switch (edit(s)) {
        case Edit::kFailed:
            return false;
        case Edit::kUnchanged:
            return true;
        case Edit::kChanged:
            break;
    }
    std::string text = serialise(s);
    return write_file_atomic(default_fs(), store_file(), text.data(), text.size());
}

bool Registry::create_key(const std::string& key, bool* existed) {
    auto path = key_path(key);
    if (!path) return false;
    // Programs open their keys with create at every start: an existing key needs no lock and
    // no write access.
    if (find_key(load(), *path) >= 0) {
        if (existed) *existed = true;
        return true;
    }
    bool created = false;
    bool ok = modify([&](Store& s) {
        ensure_key(s, *path, &created);
        return created ? Edit::kChanged : Edit::kUnchanged;
    });
    if (ok && existed) *existed = !created;
    return ok;
}

bool Registry::key_exists(const std::string& key) {
    auto path = key_path(key);
    return path && find_key(load(), *path) >= 0;
}

std::optional<std::string> Registry::read_string(const std::string& key, const std::string& name) {
    auto path = key_path(key);
    if (!path) return std::nullopt;
    Store s = load();
    int i = find_key(s, *path);
    if (i < 0) return std::nullopt;
    const Value* v = find_value(s.keys[static_cast<std::size_t>(i)], name);
    if (!v || !v->is_string) return std::nullopt;
    return v->data;
}

bool Registry::write_string(const std::string& key, const std::string& name, const std::string& value) {
    auto path = key_path(key);
    if (!path) return false;
    return modify([&](Store& s) {
        bool created = false;
        Key& k = s.keys[static_cast<std::size_t>(ensure_key(s, *path, &created))];
        Value* v = find_value(k, name);
        if (!v) {
            k.lines.push_back(Line{Value{name, true, value}, {}, {}});
            return Edit::kChanged;
        }
        if (v->is_string && v->data == value && !created) return Edit::kUnchanged;
        v->is_string = true;
        v->data = value;
        return Edit::kChanged;
    });
}

bool Registry::delete_value(const std::string& key, const std::string& name) {
    auto path = key_path(key);
    if (!path) return false;
    return modify([&](Store& s) {
        int i = find_key(s, *path);
        if (i < 0) return Edit::kFailed;
        auto& lines = s.keys[static_cast<std::size_t>(i)].lines;
        if (!find_value(s.keys[static_cast<std::size_t>(i)], name)) return Edit::kFailed;
        std::erase_if(lines, [&](const Line& l) {
            return l.value ? iequal(l.value->name, name) : !l.shadowed.empty() && iequal(l.shadowed, name);
        });
        return Edit::kChanged;
    });
}

bool Registry::replace_values(const std::string& key,
                              const std::vector<std::pair<std::string, std::string>>& values) {
    auto path = key_path(key);
    if (!path) return false;
    return modify([&](Store& s) {
        Key& k = s.keys[static_cast<std::size_t>(ensure_key(s, *path, nullptr))];
        // The earlier lines of a value named twice go with the value.
        std::erase_if(k.lines, [](const Line& l) { return l.value || !l.shadowed.empty(); });
        for (const auto& [name, data] : values) {
            if (Value* v = find_value(k, name)) {
                v->data = data;  // a name given twice: the later data, as a rewrite would
                continue;
            }
            k.lines.push_back(Line{Value{name, true, data}, {}, {}});
        }
        return Edit::kChanged;
    });
}

bool Registry::delete_key(const std::string& key) {
    auto path = key_path(key);
    if (!path || path->empty()) return false;
    return modify([&](Store& s) {
        if (find_key(s, *path) < 0) return Edit::kFailed;
        std::string below = *path + "\\";
        auto below_it = [&](const Key& k) {
            return k.path.size() > below.size() && iequal(std::string_view(k.path).substr(0, below.size()), below);
        };
        std::erase_if(s.keys, [&](const Key& k) { return !k.damaged && (iequal(k.path, *path) || below_it(k)); });
        return Edit::kChanged;
    });
}

std::vector<std::string> Registry::subkeys(const std::string& key) {
    std::vector<std::string> out;
    auto path = key_path(key);
    if (!path) return out;
    Store s = load();
    for (const Key& k : s.keys) {
        if (k.damaged || k.path.empty() || !iequal(parent_of(k.path), *path)) continue;
        out.push_back(k.path.substr(path->empty() ? 0 : path->size() + 1));
    }
    return out;
}

std::vector<std::string> Registry::value_names(const std::string& key) {
    std::vector<std::string> out;
    auto path = key_path(key);
    if (!path) return out;
    Store s = load();
    int i = find_key(s, *path);
    if (i < 0) return out;
    for (const auto& l : s.keys[static_cast<std::size_t>(i)].lines)
        if (l.value) out.push_back(l.value->name);
    return out;
}

}  // namespace pos::platform
