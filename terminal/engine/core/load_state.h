// The engine state that program load builds and the panel, soft-key, drawer and housekeeping
// routines keep: the start-up words, the item and preset tables beside the working tables, the
// document buffers, the soft-key block and the panels' records as they go to the window side.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/table_layout.h"

namespace pos::engine {

inline constexpr int kPaletteSize = 17;
inline constexpr int kMaxGroups = 100;
inline constexpr int kPresetEntries = 100;
inline constexpr int kPageBlock = 200;
inline constexpr int kSpecialItems = 60;
inline constexpr int kSpecialItemKeys = 30;
inline constexpr int kFirstLevelEntries = 10;
inline constexpr int kSecondLevelEntries = 85;
inline constexpr int kThirdLevelEntries = 220;  // 120 from the first header block, 100 from the second
inline constexpr int kTrailerSize = 5000;

struct StartupState {
    std::int16_t flag = 0;  // -1 once the window side marked shutdown
    std::array<std::uint32_t, kPaletteSize> palette{};
    std::int16_t item_capacity = kItemCapacity;
    std::int16_t location_loaded = 0;
    std::uint16_t plu_file_crc = 0;  // request 432's result, for the host requests
    std::int16_t report_viewer_registered = 0;
};

// One group of the group list with its preset keys: 100 PLU index numbers (pages 1 and 2)
// and the 200-byte block of page 4.
struct PresetGroup {
    std::int16_t number = 0;
    std::array<std::int16_t, kPresetEntries> keys{};
    std::array<std::uint8_t, kPageBlock> page4{};
};

// A special item (an item of kind 5 or 6, in file order). Item entry lists it as a slot of the
// quick list, and its group is one of the item groups whose keys the preset panel can show.
struct SpecialItem {
    std::int16_t entry = 0;  // +n (kind 5: listed in ordinary entry) or -n (kind 6: in seat mode)
    std::int16_t group = 0;
    std::array<std::int16_t, kSpecialItemKeys> keys{};  // the group's keys: PLU index numbers
};

// What the item load builds beside tables 4 and 5, for item entry and the preset pages. Every
// list holds PLU index numbers (entries of table 4), which are in ascending order of the code.
struct ItemTables {
    std::int16_t count = 0;      // items loaded
    std::int16_t plu_count = 0;  // the entry limit: the items that item entry searches
    // The level lists from the item file's header blocks: the first level (list C, one entry per
    // leading digit), the second (list A, two-character group codes) and the third (list B,
    // three-character codes), in code order.
    std::int16_t first_level[kFirstLevelEntries] = {};
    std::int16_t first_level_count = 0;
    std::int16_t second_level[kSecondLevelEntries] = {};
    std::int16_t second_level_count = 0;
    std::int16_t third_level[kThirdLevelEntries] = {};
    std::int16_t third_level_count = 0;
    // Per leading digit, the first position (from 1, 0 none) in the second- and third-level lists.
    std::int16_t second_level_start[10] = {};
    std::int16_t third_level_start[10] = {};
    std::int16_t nine_start = 0;  // the index position where the codes beginning with "9" start
    std::array<std::int8_t, 3400> item_class{};
    // Per leading digit 1-8 and weekday 1-7, the time-pricing schedule (1-4, else none).
    std::uint8_t day_schedules[8][7] = {};
    std::array<SpecialItem, kSpecialItems> special{};
    std::int16_t special_count = 0;
    // Group 0 is the terminal's own preset set, whose keys are the current preset layout; groups
    // 1.. in order of first appearance.
    std::array<PresetGroup, kMaxGroups + 1> groups{};
    std::int16_t group_count = 0;
    std::int16_t tender_group = 0;
    std::array<std::uint8_t, kPageBlock> own_page3{};
    std::array<std::uint8_t, kPageBlock> own_page4{};
    // 1: the terminal's presets name groups by their first three digits, 2 by their first two; an
    // item found then goes on to the quantity prompts.
    std::int16_t preset_group_mode = 0;
    // The preset map of the tender screen when no groups were loaded: the listed media by key.
    std::int16_t tender_preset_layout[kPresetEntries] = {};
    // The load stopped short (silent server, failures, capacity): kept until a full load.
    bool incomplete = false;
    // The current preset layout, the PLU index number of preset number p at p - 1 (0 or less
    // none): the terminal's own set after a load, another loaded group's keys once an item group
    // header was touched; and the number of the group whose keys it holds.
    std::array<std::int16_t, kPresetEntries> layout{};
    std::int16_t layout_group = 0;

    std::array<std::int16_t, kPresetEntries>& preset_layout() { return layout; }
    const std::array<std::int16_t, kPresetEntries>& preset_layout() const { return layout; }
};

struct DocumentState {
    std::array<char, kTrailerSize> trailer{};
    std::int16_t trailer_length = 0;
    std::int16_t document_lines = 0;
    std::int16_t discount_count = 0;
    std::array<std::int16_t, kMaxDiscountDefinitions> discount_records{};
    std::array<std::array<char, 5>, kMaxDiscountDefinitions> discount_codes{};
    std::array<std::array<char, 32>, kMaxDiscountDefinitions> discount_texts{};
    std::int16_t long_setup = 0;
    std::int16_t printer_type_saved = 0;
};

inline constexpr int kSoftKeys = 12;
inline constexpr int kSoftKeyEntrySize = 11;
inline constexpr int kSoftKeyBlockSize = kSoftKeys * kSoftKeyEntrySize;
static_assert(kSoftKeyBlockSize == 132);

struct SoftKeyState {
    std::int16_t current_set = 0;  // shared by the function-key and soft-key selections
    std::array<std::int16_t, 9> caption_numbers{};
    std::array<std::int16_t, kSoftKeys> last_codes{};
    std::array<std::uint8_t, kSoftKeyBlockSize> block{};
    std::int16_t menu_mode = 0;
    // What the last soft-key menu left: its state (mode 1: 1, or 2 after key 50), the follow-up
    // word (4 unless the item-count option is set) and the key that ended it.
    std::int16_t menu_state = 0;
    std::int16_t menu_follow_up = 0;
    std::uint8_t menu_last_key = 255;
};

inline constexpr int kButtonEntrySize = ButtonPanelEntry::kSize;
inline constexpr int kPresetButtons = ButtonPanelEntry::kButtons;
inline constexpr int kPresetTableSize = ButtonPanelEntry::kPanel;
inline constexpr int kActiveButtons = 4;
inline constexpr int kActiveEntrySize = 19;
inline constexpr int kSaleUnits = 6;
inline constexpr int kSaleEntrySize = 29;
inline constexpr int kPageCache = 200;
static_assert(kPresetTableSize == 950 && kActiveButtons * kActiveEntrySize == 76 && kSaleUnits * kSaleEntrySize == 174);

struct PanelState {
    std::array<std::uint8_t, kPresetTableSize> preset_table{};
    std::array<std::uint8_t, kPresetTableSize> saved_table{};
    // Built pages by page id 1-200 (the preset pages' id of page set and half), kept so that
    // returning to a page needs no building.
    std::vector<std::array<std::uint8_t, kPresetTableSize>> page_cache;  // filled as pages are built
    std::array<std::int16_t, kPageCache> page_index{};
    std::int16_t current_page = 0;
    std::int16_t next_place = 0;  // the preset table's first free place (0-50)
    std::array<std::uint8_t, kActiveButtons * kActiveEntrySize> active{};
    std::array<std::int8_t, kActiveButtons> active_kinds{};
    std::array<std::array<char, 20>, 3> sale_captions{};
    std::array<std::uint8_t, kSaleUnits * kSaleEntrySize> sale{};
    std::int16_t keypad_open = 0;
    std::int16_t keypad_message = 0;
    std::array<char, 40> keypad_prompt{};
    std::int16_t keyboard_shown = 0;
    bool keyboard_hidden_once = false;
    std::int16_t table_map_shown = 0;
    std::int16_t table_refresh_minute = 0;
    std::uint16_t last_result = 0;
    std::uint16_t sku_hide_result = 0;
};

struct DrawerState {
    std::array<std::int16_t, 4> employees{};  // 9999: any operator
    std::int16_t opened = 0;                  // kicked for the current check
    std::int16_t open_count = 0;
    std::int16_t last_status = 0;
    std::int16_t no_drawer = 0;
    std::int16_t status_option = 0;  // the printer port index of request 87; 0 or less: no status
    std::int16_t drawer_key = 0;  // the operator's drawer key (employee record)
    char pin[4] = {' ', ' ', ' ', ' '};
};

struct HousekeepingState {
    std::int16_t calls = 0;
    std::int16_t done = 0;
    char last_date[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t next_refresh = -1;
    std::uint16_t last_download = 0;
    std::int16_t order_screen_idle = 0;
};

}  // namespace pos::engine
