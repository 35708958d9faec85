#include "terminal/engine/check/check_menus.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"

namespace pos::engine {

namespace {

using oc = OptionCaption;

constexpr int kLevels = 9;
constexpr int kPercentWidth = 3;
constexpr int kSetLevels = 3;

struct Option {
    char key;
    const char* caption;
};

// The line options by slot: the standing captions, then what types 1 and 2 show instead
// (nullptr: the same; "": blank).
struct LineOption {
    Option option;
    const char* sent_line;
    const char* split_only;
};

constexpr LineOption kLineOptions[oc::kCount] = {
    {{'V', "VOIDtoggle"}, nullptr, ""},      {{'1', "Ck # 1 set"}, nullptr, nullptr},
    {{'2', "Ck # 2 set"}, nullptr, nullptr}, {{'3', "Ck # 3 set"}, nullptr, nullptr},
    {{'H', "HOLDtoggle"}, "ReorderItm", ""}, {{'4', "Ck # 4 set"}, nullptr, nullptr},
    {{'5', "Ck # 5 set"}, nullptr, nullptr}, {{'6', "Ck # 6 set"}, nullptr, nullptr},
    {{'R', "REVERSE Sw"}, "Split Item", ""}, {{'7', "Ck # 7 set"}, nullptr, nullptr},
    {{'8', "Ck # 8 set"}, nullptr, nullptr}, {{'9', "Ck # 9 set"}, "ChangeMods", nullptr},
};

constexpr Option kDiscountOptions[oc::kCount] = {
    {'V', "Use Item %"}, {'1', "   %   #1"},  {'2', "   %   #2"},  {'3', "   %   #3"},
    {'H', "Use *Dsc %"}, {'4', "   %   #4"},  {'5', "   %   #5"},  {'6', "   %   #6"},
    {'R', "Enter %%  "}, {'7', "Enter -$$ "}, {'8', "Add   +$$ "}, {'9', "Toggle Off"},
};

// From the tender screen the money entries have no place.
constexpr int kTenderBlanked[] = {10, 11, 12};

void set_unit(Engine& e, int slot, std::uint8_t key, const char* caption) {
    std::uint8_t* unit = e.state.check_options.panel + (slot - 1) * oc::kSize;
    unit[oc::kKey] = key;
    std::memset(unit + oc::kCaption, ' ', oc::kCaptionLength);
    std::size_t n = std::strlen(caption);
    std::memcpy(unit + oc::kCaption, caption, n < oc::kCaptionLength ? n : oc::kCaptionLength);
    platform::put_u32(unit + oc::kTextColour, kOptionTextColour);
    platform::put_u32(unit + oc::kFaceColour, kOptionFaceColour);
}

// Tenths of a percent of discount level 1-9; 0 when the level is not configured.
std::int16_t level_percent(const Engine& e, int level) {
    if (level < 1 || level > kLevels) return 0;
    const std::uint8_t* p = e.state.facility.loaded.discount_options + 2 * (level - 1);
    return static_cast<std::int16_t>(platform::get_u16(p));
}

// The percentage of the k-th level (1-3) of a set of level digits over the first characters of
// the caption: the whole percent, right-justified in three.
void show_level(Engine& e, int slot, const char* levels, int k) {
    char digit = levels[k - 1];
    if (digit < '1' || digit > '6') return;
    std::int16_t tenths = level_percent(e, digit - '0');
    if (tenths <= 0) return;
    char text[kPercentWidth + 1];
    int percent = tenths / 10;
    text[0] = percent >= 100 ? static_cast<char>('0' + percent / 100 % 10) : ' ';
    text[1] = percent >= 10 ? static_cast<char>('0' + percent / 10 % 10) : ' ';
    text[2] = static_cast<char>('0' + percent % 10);
    std::memcpy(e.state.check_options.panel + (slot - 1) * oc::kSize + oc::kCaption, text, kPercentWidth);
}

}  // namespace

void build_check_option_captions(Engine& e, std::int16_t type) {
    for (int slot = 1; slot <= oc::kCount; ++slot) {
        const LineOption& o = kLineOptions[slot - 1];
        const char* caption = o.option.caption;
        if (type == kOptionsSentLine && o.sent_line) caption = o.sent_line;
        if (type == kOptionsSplitOnly && o.split_only) caption = o.split_only;
        set_unit(e, slot, static_cast<std::uint8_t>(o.option.key), caption);
    }
}

void build_item_discount_captions(Engine& e, std::int16_t type) {
    for (int slot = 1; slot <= oc::kCount; ++slot)
        set_unit(e, slot, static_cast<std::uint8_t>(kDiscountOptions[slot - 1].key),
                 kDiscountOptions[slot - 1].caption);
    // The item's own levels (its record's allowed levels) after 'V', the *Dsc key's levels (the
    // digits of its name after the mnemonic) after 'H'.
    const char* item_levels = e.state.item.attributes;
    const char* key_levels = e.state.functions.discount_name + 4;
    for (int k = 1; k <= kSetLevels; ++k) {
        show_level(e, 1 + k, item_levels, k);
        show_level(e, 5 + k, key_levels, k);
    }
    if (type == kOptionsTenderDiscount)
        for (int slot : kTenderBlanked) set_unit(e, slot, kOptionNoKey, "          ");
}

void show_check_options(Engine& e, std::int16_t type) {
    if (type < kOptionsItemDiscount && type != kOptionsAsShown) build_check_option_captions(e, type);
    if (type >= kOptionsItemDiscount) build_item_discount_captions(e, type);
    request_text(e, shell::REQ_LOAD_EDITS_BUTTONS, e.state.check_options.panel, oc::kPanel);
    e.state.check_options.choice = request(e, shell::REQ_EDITS_PANEL_SHOW);
}

void run_options_window(Engine& e) {
    request(e, shell::REQ_EDITS_PANEL_SHOW);
}

void open_check_options_panel(Engine& e) {
    request(e, shell::REQ_EDITS_PANEL_HIDE);
}

}  // namespace pos::engine
