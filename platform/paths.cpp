#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace pos::platform {
namespace fs = std::filesystem;

namespace {

char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string folded(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = fold(c);
    return r;
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool name_exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An absolute, normalised folder without a trailing separator.
fs::path absolute_folder(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    if (ec) return {};
    a = a.lexically_normal();
    if (a.has_relative_path() && !a.has_filename()) a = a.parent_path();
    return a;
}

fs::path shares_root() {
    std::string s = env("POS_SHARES");
    return s.empty() ? site_root() / "shares" : absolute_folder(s);
}

// The entry of `dir` that `name` means. An exact or all-upper/all-lower spelling is found with a
// stat; only a mixed spelling costs a scan of the folder. Among several spellings of one name
// the first in byte order wins, so the answer never depends on the order of the folder.
std::optional<std::string> find_entry(const fs::path& dir, const std::string& name) {
    if (name_exists(dir / name)) return name;
    std::string upper = folded(name);
    if (upper != name && name_exists(dir / upper)) return upper;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower != name && lower != upper && name_exists(dir / lower)) return lower;

    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (iequal(n, name) && (!best || n < *best)) best = std::string(n);
    }
    ::closedir(d);
    return best;
}

// Windows drops trailing blanks and dots of a name ("RP051201   ", "POS-R.").
std::string strip_trailing(std::string_view c) {
    while (!c.empty() && (c.back() == ' ' || c.back() == '.')) c.remove_suffix(1);
    return std::string(c);
}

// The components of a Windows path with "." and ".." applied and names stripped. `ups` counts the
// ".." left over above the start, which only a relative path may use.
std::vector<std::string> normalise(std::string_view s, int* ups) {
    std::vector<std::string> out;
    *ups = 0;
    std::size_t i = 0;
    while (i <= s.size()) {
        std::size_t j = s.find('/', i);
        if (j == std::string_view::npos) j = s.size();
        std::string_view c = s.substr(i, j - i);
        i = j + 1;
        if (c == "..") {
            if (out.empty())
                ++*ups;
            else
                out.pop_back();
            continue;
        }
        std::string name = c == "." ? std::string() : strip_trailing(c);
        if (!name.empty()) out.push_back(std::move(name));
    }
    return out;
}

// Joins `base` (taken as it stands) with `comps`, each matched against what exists.
fs::path lookup(const fs::path& base, const std::vector<std::string>& comps) {
    fs::path full = base;
    for (const auto& c : comps) full /= c;
    if (name_exists(full)) return full;  // the usual case: the caller spelled it as it is

    fs::path cur = base;
    std::size_t k = 0;
    for (; k < comps.size(); ++k) {
        auto hit = find_entry(cur, comps[k]);
        if (!hit) break;
        cur /= *hit;
    }
    for (; k < comps.size(); ++k) cur /= comps[k];  // missing: created with the case given
    return cur;
}

bool is_drive_share(std::string_view share) {
    if (share.size() == 2 && share[1] == '$') share.remove_suffix(1);
    return share.size() == 1 && std::isalpha(static_cast<unsigned char>(share[0]));
}

// A resolved name and the folder its name is mapped to (a drive's folder, a share's folder).
struct Mapped {
    fs::path folder;
    fs::path path;
};

// The folder of drive `letter` as it is found (its name may differ in case).
fs::path drive_folder(char letter) {
    letter = fold(letter);
    if (letter == 'F') {
        std::string f = env("POS_DRIVE_F");
        if (!f.empty()) return absolute_folder(f);
        letter = 'C';  // the server itself: its own C: share
    }
    return lookup(site_root(), {std::string(1, letter)});
}

Mapped resolve_on_drive(char letter, std::string_view rest) {
    int ups = 0;
    std::vector<std::string> comps = normalise(rest, &ups);  // ".." stops at the drive's root
    fs::path folder = drive_folder(letter);
    return {folder, lookup(folder, comps)};
}

// A server or share name of a UNC path: a plain name. ".." or "." (or a name that is nothing
// once Windows has dropped its trailing dots and blanks) would lead out of the shares' folder.
bool plain_unc_name(std::string_view name) {
    return !strip_trailing(name).empty();
}

Mapped resolve_unc(std::string_view s) {
    std::size_t a = s.find('/');
    if (a == std::string_view::npos) return {};
    std::string_view name = s.substr(0, a);
    std::size_t b = s.find('/', a + 1);
    std::string_view share = s.substr(a + 1, (b == std::string_view::npos ? s.size() : b) - a - 1);
    std::string_view rest = b == std::string_view::npos ? std::string_view() : s.substr(b + 1);
    if (!plain_unc_name(name) || !plain_unc_name(share)) return {};
    if (is_local_machine_name(name)) {
        if (!is_drive_share(share)) return {};
        return resolve_on_drive(share[0], rest);
    }
    int ups = 0;
    std::vector<std::string> comps = normalise(rest, &ups);
    if (is_drive_share(share)) share = share.substr(0, 1);
    fs::path folder = lookup(shares_root(), {strip_trailing(name), strip_trailing(share)});
    return {folder, lookup(folder, comps)};
}

// A name relative to the working folder. When the working folder lies on a drive of the site,
// ".." stops at that drive's root, as Windows stops it; elsewhere it is taken as it stands.
Mapped resolve_relative(std::string_view v) {
    std::error_code ec;
    fs::path base = fs::current_path(ec);
    if (ec) return {};
    const fs::path root = site_root();
    const fs::path rel = base.lexically_relative(root);
    auto first = rel.begin();
    if (!rel.empty() && first != rel.end() && *first != ".." && first->string().size() == 1 &&
        std::isalpha(static_cast<unsigned char>(first->string()[0]))) {
        const fs::path folder = root / *first;
        std::vector<std::string> comps;
        for (auto it = std::next(first); it != rel.end(); ++it) comps.push_back(it->string());
        int ups = 0;
        std::vector<std::string> tail = normalise(v, &ups);
        while (ups-- > 0 && !comps.empty()) comps.pop_back();
        comps.insert(comps.end(), tail.begin(), tail.end());
        return {folder, lookup(folder, comps)};
    }
    int ups = 0;
    std::vector<std::string> comps = normalise(v, &ups);
    while (ups-- > 0) base = base.parent_path();
    return {base, lookup(base, comps)};
}

Mapped resolve_mapped(std::string_view windows_path) {
    if (windows_path.empty() || windows_path.find('\0') != std::string_view::npos) return {};
    std::string s(windows_path);
    std::replace(s.begin(), s.end(), '\\', '/');
    std::string_view v = s;
    if (v.starts_with("//?/UNC/")) return resolve_unc(v.substr(8));
    if (v.starts_with("//?/"))
        v.remove_prefix(4);  // long-path prefix before a drive path
    else if (v.starts_with("//./") || v == "//.")
        return {};  // device namespace: not a file
    if (v.starts_with("//")) return resolve_unc(v.substr(2));
    if (v.size() >= 2 && v[1] == ':' && std::isalpha(static_cast<unsigned char>(v[0])))
        return resolve_on_drive(v[0], v.substr(2));  // "C:x" too: there is no folder per drive
    if (v.starts_with("/")) return resolve_on_drive('C', v);
    return resolve_relative(v);
}

}  // namespace

fs::path site_root() {
    std::string r = env("POS_ROOT");
    return absolute_folder(r.empty() ? fs::path("site") : fs::path(r));
}

void use_site_root(const std::string& given) {
    if (!given.empty())
        ::setenv("POS_ROOT", fs::absolute(given).c_str(), 1);
    else if (env("POS_ROOT").empty())
        ::setenv("POS_ROOT", fs::absolute("site").c_str(), 1);
}

fs::path resolve_path(std::string_view windows_path) {
    return resolve_mapped(windows_path).path;
}

fs::path mapped_folder(std::string_view windows_path) {
    return resolve_mapped(windows_path).folder;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
    // "NAME.*" also matches "NAME" and "*." matches names without an extension, as on Windows.
    if (pattern.size() >= 2 && pattern.ends_with(".*") &&
        wildcard_match(pattern.substr(0, pattern.size() - 2), name))
        return true;
    if (pattern.size() >= 2 && pattern.ends_with(".") && name.find('.') == std::string_view::npos)
        return wildcard_match(pattern.substr(0, pattern.size() - 1), name);

    // Greedy match that backs up to the last '*' on a mismatch: linear for one '*', never
    // exponential.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<fs::path> match_wildcard(std::string_view windows_pattern) {
    std::string s(windows_pattern);
    std::replace(s.begin(), s.end(), '\\', '/');
    std::size_t slash = s.rfind('/');
    std::string pattern = slash == std::string::npos ? s : s.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : s.substr(0, slash == 0 ? 1 : slash);
    if (slash == std::string::npos && s.size() >= 2 && s[1] == ':') {  // "C:*.RTF"
        folder = s.substr(0, 2);
        pattern = s.substr(2);
    }
    fs::path dir;
    if (folder.empty()) {
        std::error_code ec;
        dir = fs::current_path(ec);
    } else {
        dir = resolve_path(folder);
    }
    std::vector<std::pair<std::string, std::string>> hits;  // folded name, name
    DIR* d = dir.empty() || pattern.empty() ? nullptr : ::opendir(dir.c_str());
    if (!d) return {};
    while (const dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (wildcard_match(pattern, n)) hits.emplace_back(folded(n), std::string(n));
    }
    ::closedir(d);
    std::sort(hits.begin(), hits.end());
    std::vector<fs::path> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(dir / h.second);
    return out;
}

namespace {

// `p` made absolute with every link that exists followed and ".." applied after that, as the
// kernel would walk it. nullopt when a link dangles or loops: where it leads is not known.
std::optional<fs::path> walk_real(const fs::path& p) {
    std::error_code ec;
    fs::path abs = p.is_absolute() ? p : fs::current_path(ec) / p;
    if (ec) return std::nullopt;
    fs::path cur = "/";
    for (const auto& c : abs.relative_path()) {
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            cur = cur.parent_path();
            continue;
        }
        fs::path next = cur / c;
        struct stat st;
        if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            next = fs::canonical(next, ec);
            if (ec) return std::nullopt;
        }
        cur = next;
    }
    return cur;
}

}  // namespace

bool inside_folder(const fs::path& p, const fs::path& folder) {
    if (p.empty() || folder.empty()) return false;
    auto real = walk_real(p);
    auto root = walk_real(folder);
    if (!real || !root) return false;
    fs::path rel = real->lexically_relative(*root);
    return !rel.empty() && *rel.begin() != "..";
}

bool inside_site_root(const fs::path& p) {
    return inside_folder(p, site_root());
}

fs::path resolve_inside_mapping(std::string_view windows_path) {
    const Mapped m = resolve_mapped(windows_path);
    if (m.path.empty() || !inside_folder(m.path, m.folder)) return {};
    return m.path;
}

std::string this_machine_name() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string n = buf;
    return n.substr(0, n.find('.'));
}

std::string site_server_name() {
    return env("POS_SERVER_NAME");
}

bool is_local_machine_name(std::string_view name) {
    if (name.empty()) return false;
    if (iequal(name, "localhost") || name == "127.0.0.1") return true;
    std::string self = this_machine_name();
    if (!self.empty() && iequal(name, self)) return true;
    std::string server = site_server_name();
    return !server.empty() && iequal(name, server);
}

}  // namespace pos::platform
