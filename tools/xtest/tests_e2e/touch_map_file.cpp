/*
 * Turns the text of a touch map into a TouchMap and answers lookups over it. Reading is all or
 * nothing: the first line gives the generation, each later line must parse as one target, and any
 * bad line discards the whole map. The lookups scan the targets in file order, so where several
 * match the earlier line wins, except that a menu item prefers an enabled match. The pointers they
 * return point into the map's own targets vector and hold only while that map lives and its
 * targets are not changed.
 */
#include "tools/xtest/tests_e2e/touch_map_file.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/testsupport/temp_site.h"

namespace pos::xtest {

namespace {

// The trailing blank belongs to the prefix, so what follows it is the bare number that number()
// accepts.
constexpr std::string_view kFirstLine = "# touch targets ";

// Empty fields are kept, so n tabs give n + 1 fields: "a\t\tb" gives "a", "" and "b", and an empty
// line gives one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
        fields.push_back(line.substr(from, tab - from));
    }
    fields.push_back(line.substr(from));
    return fields;
}

// The whole string must be the number: "", "12x", " 12" and a value too big for int all fail.
bool number(const std::string& s, int* out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_target(const std::string& line, MapTarget* t) {
    const std::vector<std::string> f = split_tabs(line);
    int n[6];
    // A tab inside a caption would make a tenth field, and the line is refused.
    if (f.size() != 9) return false;
    for (int i = 0; i < 6; ++i) {
        if (!number(f[static_cast<std::size_t>(2 + i)], &n[i])) return false;
    }
    // Nothing is written to the target until all six numbers have parsed.
    t->window = f[0];
    t->kind = f[1];
    t->id = n[0];
    t->rect = QRect(n[1], n[2], n[3], n[4]);
    t->enabled = n[5] == 1;
    t->caption = f[8];
    return true;
}

// The caption as a menu shows it: "&&" is one '&', any other '&' only marks the mnemonic.
std::string without_mnemonic(std::string_view caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and then copies whatever follows it, so "R&&D" gives "R&D" and "&File"
        // gives "File"; a lone '&' at the very end is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

}  // namespace

const MapTarget* TouchMap::button(std::string_view caption, std::string_view window) const {
    for (const MapTarget& t : targets) {
        if (t.kind == "button" && t.enabled && t.caption == caption && (window.empty() || t.window == window)) return &t;
    }
    return nullptr;
}

const MapTarget* TouchMap::key(std::string_view key) const {
    for (const MapTarget& t : targets) {
        if (t.kind != "button" || !t.enabled) continue;
        std::string_view c = t.caption;
        // For a caption of blanks only, npos is cut down to the size here, and npos + 1 wraps to 0
        // below, so the view ends up empty.
        c.remove_prefix(std::min(c.find_first_not_of(' '), c.size()));
        c.remove_suffix(c.size() - std::min(c.find_last_not_of(' ') + 1, c.size()));
        if (c == key) return &t;
    }
    return nullptr;
}

const MapTarget* TouchMap::button_with_id(int id) const {
    for (const MapTarget& t : targets) {
        if (t.kind == "button" && t.enabled && t.id == id) return &t;
    }
    return nullptr;
}

const MapTarget* TouchMap::field_with_id(int id) const {
    for (const MapTarget& t : targets) {
        if (t.kind == "field" && t.id == id) return &t;
    }
    return nullptr;
}

const MapTarget* TouchMap::edit_with_id(int id) const {
    for (const MapTarget& t : targets) {
        if (t.kind == "edit" && t.id == id) return &t;
    }
    return nullptr;
}

bool TouchMap::edit_shows(int id, std::string_view text) const {
    const MapTarget* e = edit_with_id(id);
    return e && e->caption == text;
}

const MapTarget* TouchMap::row(std::string_view first) const {
    // With the separator included, "2" does not match a row that starts "20 | ".
    const std::string start = std::string(first) + " | ";
    for (const MapTarget& t : targets) {
        if (t.kind == "row" && t.caption.rfind(start, 0) == 0) return &t;
    }
    return nullptr;
}

const MapTarget* TouchMap::menu_item(std::string_view caption) const {
    const std::string shown = without_mnemonic(caption);
    const MapTarget* disabled = nullptr;
    for (const MapTarget& t : targets) {
        if (t.kind != "menu" || t.caption != shown) continue;
        if (t.enabled) return &t;
        if (!disabled) disabled = &t;
    }
    return disabled;
}

const MapTarget* TouchMap::control(int id) const {
    // Id 0 means no id and many targets may carry it, so a match would be arbitrary.
    if (id == 0) return nullptr;
    for (const MapTarget& t : targets) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

const MapTarget* TouchMap::first(std::string_view kind) const {
    for (const MapTarget& t : targets) {
        if (t.kind == kind) return &t;
    }
    return nullptr;
}

bool TouchMap::shows_window(std::string_view window) const { return count(window) > 0; }

int TouchMap::count(std::string_view window) const {
    int n = 0;
    for (const MapTarget& t : targets) n += t.window == window ? 1 : 0;
    return n;
}

std::optional<TouchMap> read_touch_map(const std::filesystem::path& file) {
    const std::string text = testsupport::read_file(file);
    // A whole map ends with its last line's line end.
    if (text.compare(0, kFirstLine.size(), kFirstLine) != 0 || text.back() != '\n') return std::nullopt;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    TouchMap map;
    int generation = 0;
    if (!number(line.substr(kFirstLine.size()), &generation)) return std::nullopt;
    map.generation = static_cast<std::uint64_t>(generation);
    while (std::getline(in, line)) {
        MapTarget t;
        // A blank line in the middle has one field, so it fails here too.
        if (!parse_target(line, &t)) return std::nullopt;
        map.targets.push_back(std::move(t));
    }
    return map;
}

}  // namespace pos::xtest
