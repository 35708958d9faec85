/*
 * Keeps the engine's side of the key screen panels in the shared PanelState and drives the window
 * side through requests. A button panel is a table of fixed-size byte entries (key byte, caption,
 * colours) that request_text loads before a plain request shows it. The preset grid is filled in
 * steps: clear_preset_table rewinds next_place, add_panel_button takes one place per call, and
 * show_button_panel sends the result. Open and shown flags let the keypad and keyboard routines
 * skip requests that would change nothing. install_panel_routines hooks the functions into the
 * engine's seams.
 */
#include "terminal/engine/screen/panels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {
namespace panels {

namespace {

// Cannot collide with a real entry: 246 - n runs from 245 down to 146 for entries 1-100.
constexpr std::uint8_t kEmptyKeyCode = 255;
constexpr std::int16_t kSuppressed = 1;
constexpr std::int16_t kReviewing = 1;
constexpr std::int16_t kBlankPrompt = 999;
constexpr std::int16_t kRepeatedPrompt = 596;
constexpr std::int16_t kOrderPrompt = 63;
constexpr int kActiveCaption = 10;
constexpr int kSaleCaption = 20;
constexpr std::int16_t kFourthButtonKind = 50;

// Palette entries, numbered from 1.
enum Colour { kWhite = 2, kBlack = 3, kYellow = 6, kRed = 8, kBlue = 10, kCyan = 12, kDeepBlue = 14 };

// The entry counts from 1, so kWhite (2) reads palette[1]; an entry of 0 would wrap to a huge
// index.
std::uint32_t colour(Engine& e, int entry) { return e.state.startup.palette[static_cast<std::size_t>(entry - 1)]; }

// Either state holds back the Active panel, the button grid and the table map. The keypad,
// keyboard, sale panel and card status routines do not ask.
bool suppressed(Engine& e) {
    return e.state.keys.prompt_suppression == kSuppressed || e.state.order.review_flag == kReviewing;
}

std::uint8_t* active_entry(Engine& e, int button) {
    return e.state.panels.active.data() + kActiveEntrySize * static_cast<std::size_t>(button - 1);
}

// Writes one entry: key byte at 0, caption at 1-10, text colour at 11, face colour at 15. The
// caption is copied at its full 10 characters, so it must be padded, not merely terminated; null
// leaves it blank. The kind is kept beside the table and is not sent with it.
void set_active(Engine& e, int button, std::int8_t kind, std::uint8_t key, const char* caption, int text, int face) {
    std::uint8_t* entry = active_entry(e, button);
    entry[0] = key;
    std::memset(entry + 1, ' ', kActiveCaption);
    if (caption) std::memcpy(entry + 1, caption, kActiveCaption);
    platform::put_u32(entry + 11, colour(e, text));
    platform::put_u32(entry + 15, colour(e, face));
    e.state.panels.active_kinds[static_cast<std::size_t>(button - 1)] = kind;
}

// Kind 0 and a blank caption are what update_active_panel later recognises as a free button.
void clear_active(Engine& e, int button) { set_active(e, button, 0, kEmptyKeyCode, nullptr, kWhite, kWhite); }

// The whole table goes out after a change, not just the altered button. last_result keeps the
// reply to the show request, not to the load.
void send_active(Engine& e) {
    request_text(e, shell::REQ_ACTIVE_PANEL_LOAD, e.state.panels.active.data(), e.state.panels.active.size());
    e.state.panels.last_result = request(e, shell::REQ_ACTIVE_PANEL_SHOW);
}

// The parameter_record constants are byte offsets, so their distance is halved to index the 16-bit
// option words.
bool table_service(Engine& e) {
    return e.state.facility.loaded.option_words[(parameter_record::kOptionTableService - parameter_record::kOptionWords) / 2] ==
           1;
}

// Gate of all the table map routines: when it fails they send nothing and leave table_map_shown as
// it was.
bool table_map_allowed(Engine& e) { return table_service(e) && !suppressed(e); }

}  // namespace

void create_keypad(Engine& e) {
    request(e, shell::REQ_KEYPAD_CREATE);
    e.state.panels.keypad_open = 1;
}

void hide_keypad(Engine& e) {
    if (e.state.panels.keypad_open <= 0) return;
    request(e, shell::REQ_KEYPAD_HIDE);
    e.state.panels.keypad_open = 0;
}

// The key screen gets the focus even when the keypad is already open; only the show request
// depends on the flag.
void show_keypad(Engine& e) {
    focus_key_screen(e);
    if (e.state.panels.keypad_open > 0) return;
    request(e, shell::REQ_KEYPAD_SHOW);
    e.state.panels.keypad_open = 1;
}

// The prompt buffer outlives the call, which is how number 0 can resend the last text with a new
// mode. For 999 and 0 the request carries the value 0 instead of a message number.
void set_keypad_prompt(Engine& e, std::int16_t mode, std::int16_t number) {
    PanelState& p = e.state.panels;
    // Message 596 holds its place against itself and 63 until another non-zero number, 999
    // included, replaces keypad_message. Number 0 passes but does not end the hold, because it
    // leaves keypad_message alone.
    if (p.keypad_message == kRepeatedPrompt && (number == kRepeatedPrompt || number == kOrderPrompt)) return;
    std::uint16_t value = 0;
    if (number == kBlankPrompt) {
        std::memset(p.keypad_prompt.data(), ' ', p.keypad_prompt.size());
    } else if (number != 0) {
        get_message_text(e, number, static_cast<std::int16_t>(p.keypad_prompt.size()), p.keypad_prompt.data());
        value = static_cast<std::uint16_t>(number);
    }
    if (number != 0) p.keypad_message = number;
    request_text(e, shell::REQ_KEYPAD_SET_MODE, p.keypad_prompt.data(), p.keypad_prompt.size(),
                 static_cast<std::uint16_t>(mode), value);
    // Setting a prompt counts as opening the keypad, so the next hide_keypad does send its
    // request.
    p.keypad_open = 1;
}

void create_keyboard(Engine& e) {
    request(e, shell::REQ_KEYBOARD_CREATE);
    e.state.panels.keyboard_shown = 1;
}

void hide_keyboard(Engine& e) {
    PanelState& p = e.state.panels;
    // The first call sends the request even if the keyboard was never shown here; later ones send
    // it only while the shown flag is set.
    if (p.keyboard_shown || !p.keyboard_hidden_once) request(e, shell::REQ_KEYBOARD_HIDE);
    p.keyboard_hidden_once = true;
    p.keyboard_shown = 0;
}

void show_keyboard(Engine& e) {
    // The qualified name turns off argument-dependent lookup, which would also consider a function
    // of the same name in pos::engine, where Engine lives.
    panels::hide_keypad(e);
    if (!e.state.panels.keyboard_shown) request(e, shell::REQ_KEYBOARD_SHOW);
    e.state.panels.keyboard_shown = 1;
}

// Captions that share their first 4 characters count as the same button. The text needs at least 4
// readable characters.
std::int16_t find_active_button(Engine& e, const char* text) {
    for (int b = 1; b <= kActiveButtons; ++b)
        if (std::memcmp(active_entry(e, b) + 1, text, 4) == 0) return static_cast<std::int16_t>(b);
    return 0;
}

// A positive kind adds a caption to the first free button, or toggles it off if it is already
// there with kind 1. A negative kind clears every button up to that kind: -2 clears kinds 0 to 2
// and leaves a 50 standing. Kind 0 clears all four.
void update_active_panel(Engine& e, std::int16_t kind, const char* text, std::int16_t length) {
    char caption[kActiveCaption];
    std::memset(caption, ' ', sizeof caption);
    if (text && length > 0) std::memcpy(caption, text, static_cast<std::size_t>(std::min<int>(length, kActiveCaption)));
    // Kind 50 owns button 4: it overwrites whatever is there and is handled before the suppression
    // test, so it shows even while the panel is suppressed.
    if (kind == kFourthButtonKind) {
        set_active(e, 4, kFourthButtonKind, kEmptyKeyCode, caption, kBlack, kDeepBlue);
        send_active(e);
        return;
    }
    if (suppressed(e)) return;
    if (kind < 0) {
        for (int b = 1; b <= kActiveButtons; ++b)
            if (e.state.panels.active_kinds[static_cast<std::size_t>(b - 1)] <= -kind) clear_active(e, b);
    } else if (kind == 0) {
        for (int b = 1; b <= kActiveButtons; ++b) clear_active(e, b);
    } else if (std::int16_t b = find_active_button(e, caption); b != 0) {
        // A caption of a higher kind stays as it is, so asking for it twice neither removes nor
        // duplicates it.
        if (e.state.panels.active_kinds[static_cast<std::size_t>(b - 1)] == 1) clear_active(e, b);
    } else {
        // Colours belong to the button's position, not to the caption: the first free button
        // decides them.
        static constexpr int kText[] = {kBlack, kWhite, kBlack, kBlack};
        static constexpr int kFace[] = {kCyan, kRed, kYellow, kDeepBlue};
        for (int b = 1; b <= kActiveButtons; ++b) {
            // The first 8 of the 10 caption characters decide whether the button is free. With all
            // four taken the new caption is dropped.
            const std::uint8_t* caption_now = active_entry(e, b) + 1;
            // A button never filled holds no caption at all.
            bool empty = std::memcmp(caption_now, e.state.text.blank_field, 8) == 0 ||
                         std::all_of(caption_now, caption_now + 8, [](std::uint8_t c) { return c == 0; });
            if (!empty) continue;
            set_active(e, b, static_cast<std::int8_t>(kind), kEmptyKeyCode, caption, kText[b - 1], kFace[b - 1]);
            break;
        }
    }
    send_active(e);
}

void remove_active_caption(Engine& e, const char* text) {
    const std::int16_t b = find_active_button(e, text);
    if (b == 0) return;
    clear_active(e, b);
    send_active(e);
}

void show_active_panel(Engine& e) { e.state.panels.last_result = request(e, shell::REQ_ACTIVE_PANEL_SHOW); }
void hide_active_panel(Engine& e) { request(e, shell::REQ_ACTIVE_PANEL_HIDE); }

// Entries hold the key byte at 0, a 20-character caption at 1-20, the text colour at 21 and the
// face colour at 25. Units past the third have no caption of their own and stay blank.
void build_sale_panel(Engine& e) {
    PanelState& p = e.state.panels;
    for (int unit = 0; unit < kSaleUnits; ++unit) {
        std::uint8_t* entry = p.sale.data() + kSaleEntrySize * static_cast<std::size_t>(unit);
        entry[0] = kEmptyKeyCode;
        std::memset(entry + 1, ' ', kSaleCaption);
        if (unit < 3) std::memcpy(entry + 1, p.sale_captions[static_cast<std::size_t>(unit)].data(), kSaleCaption);
        bool blue = unit == 0 || unit == 2;
        platform::put_u32(entry + 21, colour(e, blue ? kWhite : kBlack));
        platform::put_u32(entry + 25, colour(e, blue ? kBlue : kWhite));
    }
}

void show_sale_panel(Engine& e) {
    build_sale_panel(e);
    request_text(e, shell::REQ_SALE_PANEL_LOAD, e.state.panels.sale.data(), e.state.panels.sale.size());
    e.state.panels.last_result = request(e, shell::REQ_SALE_PANEL_SHOW);
}

// Shows the panel without rebuilding or loading it, so changed sale_captions need show_sale_panel.
void redisplay_sale_panel(Engine& e) { request(e, shell::REQ_SALE_PANEL_SHOW); }
void hide_sale_panel(Engine& e) { request(e, shell::REQ_SALE_PANEL_HIDE); }

namespace {

using pb = ButtonPanelEntry;

// Both name fields are 8 wide: an index entry's fills 5-12, a list entry's 6-13. Byte 13 is
// therefore the stock byte in one and the last caption character in the other.
constexpr int kPresetCaption = 8;
constexpr int kIndexName = 5;      // a PLU index entry's short name
constexpr int kListName = 6;       // a key list entry's short name, after the code and a blank
constexpr int kIndexStock = 13;    // binary 1: out of stock
constexpr char kModifierMark = '+';

// The button's colours (text, face) by the panel kind and the item: an item out of stock is
// white on red; preset keys white on blue, group keys black on cyan, list and modifier keys
// black on yellow.
std::pair<int, int> button_colours(std::int16_t kind, bool modifier, const char* text) {
    // The stock byte is tested only for index entries; in list and modifier texts the same
    // position belongs to the name.
    if (kind != kListButton && !modifier && static_cast<std::uint8_t>(text[kIndexStock]) == 1) return {kWhite, kRed};
    if (modifier || kind == kListButton) return {kBlack, kYellow};
    if (kind == kGroupButton) return {kBlack, kCyan};
    return {kWhite, kBlue};
}

}  // namespace

void clear_preset_table(Engine& e) {
    PanelState& p = e.state.panels;
    for (int b = 0; b < pb::kButtons; ++b) {
        std::uint8_t* button = p.preset_table.data() + b * pb::kSize;
        std::memset(button, 0, pb::kSize);
        button[pb::kKeyCode] = kEmptyKeyCode;
        std::memset(button + pb::kCaption, ' ', kPresetCaption);
        std::memset(button + pb::kCount, ' ', 2);
    }
    p.next_place = 0;
}

// Each accepted call uses up a place, even with the empty key code, so a gap in the grid must be
// added as a blank button.
void add_panel_button(Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text, std::int16_t count) {
    if (e.state.keys.prompt_suppression == kSuppressed) return;
    PanelState& p = e.state.panels;
    if (p.next_place < 0 || p.next_place >= pb::kButtons) return;
    std::uint8_t* button = p.preset_table.data() + p.next_place++ * pb::kSize;
    const bool modifier = text[0] == kModifierMark;
    button[pb::kKeyCode] = key_code;
    // The caption, left-justified: leading blanks of the name field are dropped.
    const char* name = text + (modifier || kind == kListButton ? kListName : kIndexName);
    // The field "  COLA  " gives skip 2 and copies 6 characters; the blanks set beforehand fill
    // the rest. An all-blank field gives skip 8 and copies nothing.
    int skip = 0;
    while (skip < kPresetCaption && name[skip] == ' ') ++skip;
    std::memset(button + pb::kCaption, ' ', kPresetCaption);
    std::memcpy(button + pb::kCaption, name + skip, static_cast<std::size_t>(kPresetCaption - skip));
    // The window reads a non-blank count field as the key's picture number, so a count of 0
    // leaves it blank.
    std::memset(button + pb::kCount, ' ', 2);
    // Two digits are all the field holds, so the count is capped: 7 becomes "07" and 150 becomes
    // "99".
    if ((modifier || kind == kListButton) && count > 0) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", std::min<int>(count, 99));
        std::memcpy(button + pb::kCount, digits, 2);
    }
    auto [text_colour, face] = button_colours(kind, modifier, text);
    platform::put_u32(button + pb::kFaceColour, colour(e, face));
    platform::put_u32(button + pb::kTextColour, colour(e, text_colour));
}

void show_button_panel(Engine& e) {
    // A tender screen that lists its media keeps the panel to itself.
    if (suppressed(e) || e.state.order.tender_mode == 1) return;
    panels::hide_keypad(e);
    // show_preset_panel sends no table itself, so the load has to come first.
    request_text(e, shell::REQ_LOAD_PRESET_BUTTONS, e.state.panels.preset_table.data(), pb::kPanel);
    panels::show_preset_panel(e);
}

void show_preset_panel(Engine& e) { e.state.panels.last_result = request(e, shell::REQ_PRESET_PANEL_SHOW); }
void hide_preset_panel(Engine& e) { request(e, shell::REQ_PRESET_PANEL_HIDE); }

// Other kinds do nothing. next_place is not part of the copy, so building a new page still starts
// with clear_preset_table.
void save_preset_panel(Engine& e, std::int16_t kind) {
    PanelState& p = e.state.panels;
    if (kind <= 0) p.saved_table = p.preset_table;
    if (kind == 5) p.preset_table = p.saved_table;
}

void restore_preset_page(Engine& e, std::int16_t kind, std::int16_t page, std::int16_t& out) {
    PanelState& p = e.state.panels;
    out = 0;
    if (page < 1 || page > kPageCache) return;
    auto slot = static_cast<std::size_t>(page - 1);
    if (kind == 1) {
        // A slot is valid only when it holds its own page id (page 7 in slot 6). This is tested
        // before page_cache is read, because the cache is not sized until the first store.
        if (p.page_index[slot] != page) return;
        p.preset_table = p.page_cache[slot];
        p.current_page = page;
        out = 1;
        return;
    }
    if (p.page_cache.size() < kPageCache) p.page_cache.resize(kPageCache);
    p.page_index[slot] = page;
    p.page_cache[slot] = p.preset_table;
}

void sync_request_84(Engine& e) { request(e, shell::REQ_SYNC_84); }

void sync_request_85(Engine& e) { request(e, shell::REQ_SYNC_85); }

void show_table_layout(Engine& e) {
    if (!table_map_allowed(e)) return;
    request(e, shell::REQ_TABLE_MAP_SHOW);
    e.state.panels.table_map_shown = 1;
}

void hide_table_layout(Engine& e) {
    if (!table_map_allowed(e)) return;
    request(e, shell::REQ_TABLE_MAP_HIDE);
    e.state.panels.table_map_shown = 0;
}

void open_table_layout(Engine& e) {
    if (table_map_allowed(e)) request(e, shell::REQ_TABLE_MAP_PANEL);
}

void set_table_status(Engine& e, std::int16_t table, std::int16_t status) {
    if (table_map_allowed(e))
        request(e, shell::REQ_TABLE_SET_STATUS, static_cast<std::uint16_t>(table), static_cast<std::uint16_t>(status));
}

void set_table_server(Engine& e, std::int16_t table, const char* text6) {
    if (!table_map_allowed(e)) return;
    char label[7];
    // Exactly 6 characters are read, with no terminator needed; the label is sent with its own, 7
    // bytes in all.
    std::memcpy(label, text6, 6);
    label[6] = '\0';
    request_text(e, shell::REQ_TABLE_SET_SERVER, label, sizeof label, static_cast<std::uint16_t>(table));
}

void show_card_status(Engine& e, char kind, const char* text, std::int16_t length) {
    char block[30] = {};
    block[0] = 1;
    block[1] = kind;
    // At most 27 characters follow the two lead bytes, so the last of the 30 bytes stays zero; a
    // negative length sends no text.
    std::memcpy(block + 2, text, static_cast<std::size_t>(std::clamp<int>(length, 0, 27)));
    request_text(e, shell::REQ_CARD_STATUS_TEXT, block, sizeof block);
}

void clear_card_status(Engine& e, char kind) {
    char block[20] = {};
    block[0] = 1;
    block[1] = kind;
    std::memset(block + 2, ' ', 8);
    request_text(e, shell::REQ_CARD_STATUS_TEXT, block, sizeof block);
}

}  // namespace panels

// The lambdas capture nothing and act on the engine passed at the call. Until this has run, the
// screen seams set here still hold the defaults of ScreenSeams, which only log.
void install_panel_routines(Engine& e) {
    EngineSeams& s = e.seams;
    s.hide_keypad = [](Engine& en) { panels::hide_keypad(en); };
    s.set_keypad_prompt = [](Engine& en, std::int16_t mode, std::int16_t n) { panels::set_keypad_prompt(en, mode, n); };
    s.hide_keyboard = [](Engine& en) { panels::hide_keyboard(en); };
    s.update_active_panel = [](Engine& en, std::int16_t kind, const char* text, std::int16_t length) {
        panels::update_active_panel(en, kind, text, length);
    };
    s.show_preset_panel = [](Engine& en) { panels::show_preset_panel(en); };
    screen_seams(e).add_panel_button = [](Engine& en, std::int16_t kind, std::uint8_t key, const char* text,
                                       std::int16_t count) { panels::add_panel_button(en, kind, key, text, count); };
    screen_seams(e).show_button_panel = [](Engine& en) { panels::show_button_panel(en); };
    screen_seams(e).check_preset_page = [](Engine& en, std::int16_t& out) { panels::check_preset_page(en, out); };
    s.hide_preset_panel = [](Engine& en) { panels::hide_preset_panel(en); };
    s.open_cash_drawer = [](Engine& en, std::int16_t kind, std::int16_t& out) { panels::open_cash_drawer(en, kind, out); };
}

}  // namespace pos::engine
