// A program's touch map as a test reads it (Pelmora and TKV_TS write it where POS_TOUCH_MAP
// says): a first line "# touch targets GENERATION", then a target a line, its fields separated by tabs:
// window, kind, id, x, y, width, height, enabled (1/0), caption.
#pragma once

#include <QRect>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::xtest {

struct MapTarget {
    std::string window;
    std::string kind;  // "button", "edit", "field", "list", "lit", "menu", "row"
    int id = 0;        // the control id (a dialog control's numeric object name); 0 for none
    QRect rect;
    bool enabled = false;
    std::string caption;
};

struct TouchMap {
    std::uint64_t generation = 0;
    std::vector<MapTarget> targets;

    // The first enabled button with this caption (on `window` when one is given); null if none.
    const MapTarget* button(std::string_view caption, std::string_view window = {}) const;
    // The first enabled button whose caption, without its leading and trailing blanks, is `key`
    // (the engine pads the keys it captions to their field's width); null if none.
    const MapTarget* key(std::string_view key) const;
    // The enabled button of this control id; null if none (for keys whose caption another key
    // shares, such as a keypad's "Enter" beside the key screen's).
    const MapTarget* button_with_id(int id) const;
    // The field of this control id (a display field of the top view); null if none.
    const MapTarget* field_with_id(int id) const;
    // The edit field of this control id (a dialog's line edit, as it shows its text); null if none.
    const MapTarget* edit_with_id(int id) const;
    // Whether the edit field of this control id shows `text`.
    bool edit_shows(int id, std::string_view text) const;
    // The shown list row whose first cell is `first` (a row's caption is its cells joined by
    // " | "); null if none.
    const MapTarget* row(std::string_view first) const;
    // The menu bar's or an open menu's item whose caption is `caption` without its '&' marks
    // ("&File" finds "File"): the first enabled one, else the first disabled one (its `enabled`
    // tells); null if none.
    const MapTarget* menu_item(std::string_view caption) const;
    // The control of this id (a dialog control whose object name is "1050"), of any kind, enabled
    // or not; null if none (and for id 0, which no control has).
    const MapTarget* control(int id) const;
    // The first target of this kind; null if none.
    const MapTarget* first(std::string_view kind) const;
    bool shows_window(std::string_view window) const;
    // Targets on `window`.
    int count(std::string_view window) const;
};

// The map in the file; nullopt while there is none or it is not a whole map.
std::optional<TouchMap> read_touch_map(const std::filesystem::path& file);

}  // namespace pos::xtest
