// The key view's panels, pads, banners and prompts.
#include <span>

#include "terminal/shell/document/panel_key_codes.h"
#include "terminal/shell/document/request_dispatcher.h"

namespace pos::shell {

namespace {

constexpr std::size_t kPromptWidth = CPromptDefaults::kWidth;
// Lines outside this range are ignored by card_status_text.
constexpr int kFirstCardStatusLine = 1;
constexpr int kLastCardStatusLine = 9;
// The two answers of the swipe panel that swipe_panel_read treats specially; others are passed on
// as they are.
constexpr int kSwipeCancelled = -1;
constexpr int kSwipeTaken = 1;

// One row turns a request code into a command for a panel. The rows drive both the registration in
// add_panel_handlers and the lookup in panel_request, so a plain panel request needs a row and no
// handler of its own.
struct PanelRequest {
    RequestCode code;
    Panel panel;
    PanelCommand command;
    bool passes_answer;  // the request's result is the panel's answer
};

// Each code should stand here once, because the lookup takes the first match. Several codes may
// mean the same command, as the two that hide the table map do. Only kCreate rows pass the panel's
// answer back, and not all of them.
constexpr PanelRequest kPanelRequests[] = {
    {REQ_PRESET_PANEL_CREATE, Panel::kPresetGrid, PanelCommand::kCreate, false},
    {REQ_PRESET_PANEL_HIDE, Panel::kPresetGrid, PanelCommand::kHide, false},
    {REQ_PRESET_PANEL_SHOW, Panel::kPresetGrid, PanelCommand::kShow, false},
    {REQ_EDITS_PANEL_CREATE, Panel::kEditsPanel, PanelCommand::kCreate, false},
    {REQ_EDITS_PANEL_HIDE, Panel::kEditsPanel, PanelCommand::kHide, false},
    {REQ_EDITS_PANEL_SHOW, Panel::kEditsPanel, PanelCommand::kShow, false},
    {REQ_SALE_PANEL_CREATE, Panel::kSalePanel, PanelCommand::kCreate, false},
    {REQ_SALE_PANEL_HIDE, Panel::kSalePanel, PanelCommand::kHide, false},
    {REQ_SALE_PANEL_SHOW, Panel::kSalePanel, PanelCommand::kShow, false},
    {REQ_ACTIVE_PANEL_CREATE, Panel::kActionPanel, PanelCommand::kCreate, false},
    {REQ_ACTIVE_PANEL_HIDE, Panel::kActionPanel, PanelCommand::kHide, false},
    {REQ_ACTIVE_PANEL_SHOW, Panel::kActionPanel, PanelCommand::kShow, false},
    {REQ_KEYPAD_CREATE, Panel::kKeypad, PanelCommand::kCreate, true},
    {REQ_KEYPAD_HIDE, Panel::kKeypad, PanelCommand::kHide, false},
    {REQ_KEYPAD_SHOW, Panel::kKeypad, PanelCommand::kShow, false},
    {REQ_KEYBOARD_CREATE, Panel::kKeyboard, PanelCommand::kCreate, false},
    {REQ_KEYBOARD_HIDE, Panel::kKeyboard, PanelCommand::kHide, false},
    {REQ_KEYBOARD_SHOW, Panel::kKeyboard, PanelCommand::kShow, false},
    {REQ_INVENTORY_PANEL_CREATE, Panel::kInventoryPanel, PanelCommand::kCreate, true},
    {REQ_TABLE_MAP_PANEL, Panel::kTableMap, PanelCommand::kCreate, false},
    {REQ_TABLE_MAP_SHOW, Panel::kTableMap, PanelCommand::kShow, false},
    {REQ_TABLE_MAP_HIDE_94, Panel::kTableMap, PanelCommand::kHide, false},
    {REQ_TABLE_MAP_HIDE, Panel::kTableMap, PanelCommand::kHide, false},
    {REQ_SKU_PANEL_CREATE, Panel::kSkuPanel, PanelCommand::kCreate, false},
    {REQ_SKU_PANEL_HIDE, Panel::kSkuPanel, PanelCommand::kHide, false},
    {REQ_SKU_PANEL_SHOW, Panel::kSkuPanel, PanelCommand::kShow, false},
    {REQ_CARD_STATUS_CREATE, Panel::kCardStatus, PanelCommand::kCreate, false},
    {REQ_CARD_STATUS_HIDE, Panel::kCardStatus, PanelCommand::kHide, false},
    {REQ_FUEL_PANEL_CREATE, Panel::kFuelPump, PanelCommand::kCreate, true},
    {REQ_FUEL_PANEL_STOP, Panel::kFuelPump, PanelCommand::kHide, false},
    {REQ_ORDER_PANEL_OPEN, Panel::kOrderDisplay, PanelCommand::kCreate, true},
    {REQ_ORDER_PANEL_CLOSE, Panel::kOrderDisplay, PanelCommand::kClose, false},
    {REQ_LOYALTY_PANEL_OPEN, Panel::kLoyaltyPanel, PanelCommand::kCreate, true},
    {REQ_LOYALTY_PANEL_HIDE, Panel::kLoyaltyPanel, PanelCommand::kHide, false},
    {REQ_SWIPE_PANEL_CREATE, Panel::kSwipePanel, PanelCommand::kCreate, false},
    {REQ_SWIPE_PANEL_HIDE, Panel::kSwipePanel, PanelCommand::kHide, false},
    {REQ_SWIPE_PANEL_SHOW, Panel::kSwipePanel, PanelCommand::kShow, false},
};

// The pointer goes into the constant table and so stays valid; a code without a row gives null.
const PanelRequest* find_panel_request(RequestCode code) {
    for (const auto& p : kPanelRequests) {
        if (p.code == code) return &p;
    }
    return nullptr;
}

DispatchOutcome panel_request(DispatchContext& c, PostedRequest& r) {
    const PanelRequest* p = find_panel_request(r.code);
    if (!p) return {};
    const int answer = c.window.panel_command(p->panel, p->command);
    // Without passes_answer the panel's answer is dropped and the result stays as the request
    // brought it.
    if (p->passes_answer) r.result = static_cast<std::uint16_t>(answer);
    return {};
}

// The stored prompt of a number from 0 to 999, else the fallback text.
std::string prompt_or(DispatchContext& c, int number, std::string fallback) {
    // The check keeps the slot lookup in range: 1000 and -1 both give the caller's fallback
    // instead of reading past the stored prompts.
    if (number < 0 || number >= CPromptDefaults::kSlots) return fallback;
    return std::string(c.key_view.prompts.prompt(number));
}

DispatchOutcome load_program_keys(DispatchContext& c, PostedRequest& r) {
    c.doc.LoadProgramKeys(r.text.bytes());
    return {};
}

// The default case serves REQ_ACTIVE_PANEL_LOAD, the one other code registered for
// load_panel_codes. A further load code without its own case would fill the action panel.
Panel loaded_panel(RequestCode code) {
    switch (code) {
        case REQ_LOAD_PRESET_BUTTONS: return Panel::kPresetGrid;
        case REQ_LOAD_EDITS_BUTTONS: return Panel::kEditsPanel;
        case REQ_SALE_PANEL_LOAD: return Panel::kSalePanel;
        default: return Panel::kActionPanel;
    }
}

DispatchOutcome load_panel_codes(DispatchContext& c, PostedRequest& r) {
    const Panel panel = loaded_panel(r.code);
    // The number of bytes taken depends on the panel, not on the request. A span does no bounds
    // check, so load_size must not exceed the buffer's size for any of these panels.
    c.doc.LoadPanelCodes(panel, std::span<const std::uint8_t>(r.text.bytes().data(), PanelKeyCodes::load_size(panel)));
    return {};
}

// The value serves twice: it goes to the window with the mode, and when it isn't 0 it also names
// the stored prompt. Value 12 shows prompt 12, while 0 or a number without a slot, such as 1500,
// shows the text at the start of the buffer.
DispatchOutcome keypad_set_mode(DispatchContext& c, PostedRequest& r) {
    std::string prompt = buffer_prefix(r.text, kPromptWidth);
    if (r.value != 0) prompt = prompt_or(c, r.value, prompt);
    c.window.set_keypad_mode(r.count, r.value, prompt);
    return {};
}

DispatchOutcome table_set_status(DispatchContext& c, PostedRequest& r) {
    c.window.table_set_status(r.count, r.value);
    return {};
}

DispatchOutcome table_set_server(DispatchContext& c, PostedRequest& r) {
    c.window.table_set_server(r.count, buffer_text(r.text));
    return {};
}

DispatchOutcome table_status_report(DispatchContext& c, PostedRequest& r) {
    c.window.table_status_report(r.count);
    return {};
}

DispatchOutcome card_status_show_type(DispatchContext& c, PostedRequest& r) {
    c.window.card_status_show_type(r.count);
    return {};
}

// Line code byte, selector byte, then a NUL-terminated text whose trailing blanks are cut.
DispatchOutcome card_status_text(DispatchContext& c, PostedRequest& r) {
    const auto bytes = r.text.bytes();
    // The line code is a binary byte, not a digit. For a line out of range neither the window nor
    // the result is touched.
    const int line = bytes[0];
    if (line < kFirstCardStatusLine || line > kLastCardStatusLine) return {};
    // The text starts after the two code bytes and ends at the first 0 or at the buffer's end. The
    // blank trimming stops at 2, so a text of blanks becomes empty. The bytes 3, 1, "OK", two
    // blanks and 0 give an end of 6, trimmed to 4, which leaves "OK".
    std::size_t end = 2;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    while (end > 2 && bytes[end - 1] == ' ') --end;
    // The view points into the request's buffer and holds only while that buffer is unchanged.
    std::string_view text(reinterpret_cast<const char*>(bytes.data() + 2), end - 2);
    r.result = static_cast<std::uint16_t>(c.window.card_status_text(line, bytes[1], text));
    return {};
}

// The answer comes back in two parts: the text replaces the buffer's content whatever the answer
// is, and the number becomes the result.
DispatchOutcome fuel_panel_start(DispatchContext& c, PostedRequest& r) {
    PanelAnswer a = c.window.fuel_panel_start(r.count);
    r.text.put(a.text.data(), a.text.size());
    r.result = static_cast<std::uint16_t>(a.answer);
    return {};
}

// Serves the four order panel messages; the code goes along so that the window can tell how to
// read the bytes.
DispatchOutcome order_panel_message(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.order_panel_message(r.code, r.text.bytes()));
    return {};
}

DispatchOutcome loyalty_show_account(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.loyalty_show_account(r.text));
    return {};
}

DispatchOutcome swipe_panel_read(DispatchContext& c, PostedRequest& r) {
    // The buffer is emptied before the panel is asked, so that only a taken swipe leaves text in
    // it and old content can't pass for one.
    r.text.put("", 0);
    PanelAnswer a = c.window.swipe_panel_read();
    if (a.answer == kSwipeTaken) r.text.put(a.text.data(), a.text.size());
    // A cancelled swipe answers 0xFFFF, the 16-bit form of -1; a taken one answers 1.
    r.result = static_cast<std::uint16_t>(a.answer == kSwipeCancelled ? 0xFFFF : a.answer);
    return {};
}

// The bridge keeps the banners' open marks for text and close. Every open shows the picture
// banner again (its own Hide key only hid it), reusing the banner that exists.
DispatchOutcome logo_open(DispatchContext& c, PostedRequest&) {
    c.window.panel_command(Panel::kPictureBanner, PanelCommand::kCreate);
    // The mark is set whatever the window answered. logo_text and logo_close go by this mark and
    // don't ask the window.
    c.state.picture_banner_open = true;
    return {};
}

DispatchOutcome logo_close(DispatchContext& c, PostedRequest&) {
    // Closing without an open banner sends the window nothing, and since the mark is cleared each
    // time, a second close has no effect.
    if (c.state.picture_banner_open) c.window.panel_command(Panel::kPictureBanner, PanelCommand::kClose);
    c.state.picture_banner_open = false;
    return {};
}

DispatchOutcome logo_text(DispatchContext& c, PostedRequest& r) {
    // Text that arrives while the banner isn't marked open is dropped, not kept for the next open.
    if (c.state.picture_banner_open) c.window.set_picture_banner_text(buffer_text(r.text));
    return {};
}

DispatchOutcome customer_display_open(DispatchContext& c, PostedRequest& r) {
    std::string text = buffer_prefix(r.text, kPromptWidth);
    // A count from 1 picks a stored prompt, so slot 0 can't be reached from here. Count 0, or one
    // beyond the last slot, shows the buffer's first kPromptWidth characters.
    if (r.count >= 1) text = prompt_or(c, r.count, text);
    c.window.open_message_banner(text);
    c.state.message_banner_open = true;
    return {};
}

DispatchOutcome customer_display_close(DispatchContext& c, PostedRequest&) {
    // Follows the same rule as logo_close, with the mark that customer_display_open sets.
    if (c.state.message_banner_open) c.window.panel_command(Panel::kMessageBanner, PanelCommand::kClose);
    c.state.message_banner_open = false;
    return {};
}

// Prompt N's 40 characters and a terminator for the engine's prompt box (1 to 999; else empty).
DispatchOutcome get_prompt_text(DispatchContext& c, PostedRequest& r) {
    const int n = r.count;
    if (n >= 1 && n < CPromptDefaults::kSlots) {
        std::string_view p = c.key_view.prompts.prompt(n);
        r.text.put(p.data(), p.size());
    } else {
        // An empty text replaces the request's content, so the engine doesn't show leftover bytes
        // as a prompt.
        r.text.put("", 0);
    }
    // The banner is made for valid and invalid numbers alike. Its open mark isn't set here, so
    // customer_display_close acts only after customer_display_open.
    c.window.make_message_banner();
    return {};
}

}  // namespace

void add_panel_handlers(HandlerTable& t) {
    // The table's codes are entered first; a later line for the same code would replace the
    // table's handler.
    for (const auto& p : kPanelRequests) t[p.code] = panel_request;
    t[REQ_LOAD_PROGRAM_KEYS] = load_program_keys;
    // The four load codes share one handler, which gets the panel from the code through
    // loaded_panel.
    t[REQ_LOAD_PRESET_BUTTONS] = load_panel_codes;
    t[REQ_LOAD_EDITS_BUTTONS] = load_panel_codes;
    t[REQ_SALE_PANEL_LOAD] = load_panel_codes;
    t[REQ_ACTIVE_PANEL_LOAD] = load_panel_codes;
    t[REQ_KEYPAD_SET_MODE] = keypad_set_mode;
    t[REQ_TABLE_SET_STATUS] = table_set_status;
    t[REQ_TABLE_SET_SERVER] = table_set_server;
    t[REQ_TABLE_STATUS_REPORT] = table_status_report;
    t[REQ_CARD_STATUS_SHOW_TYPE] = card_status_show_type;
    t[REQ_CARD_STATUS_TEXT] = card_status_text;
    t[REQ_FUEL_PANEL_START] = fuel_panel_start;
    t[REQ_ORDER_PANEL_HEADER] = order_panel_message;
    t[REQ_ORDER_PANEL_VALUES] = order_panel_message;
    t[REQ_ORDER_PANEL_FLAGS] = order_panel_message;
    t[REQ_ORDER_PANEL_ITEM] = order_panel_message;
    t[REQ_LOYALTY_SHOW_ACCOUNT] = loyalty_show_account;
    t[REQ_SWIPE_PANEL_READ] = swipe_panel_read;
    t[REQ_LOGO_OPEN] = logo_open;
    t[REQ_LOGO_CLOSE] = logo_close;
    t[REQ_LOGO_TEXT] = logo_text;
    t[REQ_CUSTOMER_DISPLAY_OPEN] = customer_display_open;
    t[REQ_CUSTOMER_DISPLAY_CLOSE] = customer_display_close;
    t[REQ_GET_PROMPT_TEXT] = get_prompt_text;
}

}  // namespace pos::shell
