// The words of the main transaction loop and the modes the special functions switch. The loop
// keeps its other words where the services already keep them: the preset page toggle and the
// order-key result (LoopState), the entry fields and the entry step word (KeyEntryState), the
// line-edit state (CheckWriterState), the double, tax-level, inventory-view, "86" and tare modes
// (ItemEntryState) and the reverse marker (SpecialFunctionModes).
#pragma once

#include <cstdint>

namespace pos::engine {

// Check display modes.
inline constexpr std::int16_t kDisplayPromptEntry = 0;
inline constexpr std::int16_t kDisplayDirectKeys = 4;  // entry on the prompt line, keys read directly
inline constexpr std::int16_t kDisplayGroupKeys = 5;   // item group keys shown

// Entry screen kinds.
inline constexpr std::int16_t kScreenPluEntry = 1;
inline constexpr std::int16_t kScreenPresetPage = 2;
inline constexpr std::int16_t kScreenGroupKeys = 3;

inline constexpr int kDigitFieldWidth = 7;
inline constexpr int kQuantityFieldWidth = 9;
inline constexpr int kPriceFieldWidth = 12;
inline constexpr int kTenderOptionField = 20;

struct MainLoopState {
    std::int16_t check_display_mode = 0;
    std::int16_t entry_screen_kind = kScreenPluEntry;
    std::int16_t order_display_state = 1;  // 3: preset or group page navigation active
    std::int16_t quick_list_state = 0;     // the second quick-list option as the loop found it
    std::int16_t sent_and_emptied = 0;     // the order was sent and the check is empty
    std::int16_t menu_suppressed = 0;
    std::int16_t first_line = 0;
    std::uint8_t tender_option_flag = 0;
    std::int16_t sent_order = 0;
    std::int16_t entry_length = 0;
    std::int16_t line_action_flags[2] = {0, 0};
    std::int16_t closed_review = 0;  // a closed order is shown for review
    std::int16_t entry_counter = 0;
    std::int16_t pending_step = 0;     // where RESUME and CLEAR TENDER FIELD go on
    std::int16_t pending_message = 0;  // the function-key menu RESUME shows
    char digit_field[kDigitFieldWidth] = {' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t digit_length = -1;  // -1: no digit field active
    std::int16_t pending_line_edit = 0;
    std::int16_t seat_entry_pending = 0;
    std::int16_t print_request = 0;
    std::int16_t print_flags[2] = {0, 0};
    std::int16_t modifier_flag = 0;
    std::int16_t modifier_count = 0;
    char quantity_field[kQuantityFieldWidth] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char price_field[kPriceFieldWidth] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char tender_option_field[kTenderOptionField] = {};
    std::int16_t tender_option_length = 0;
    std::int16_t special_entry = 0;
    std::int16_t tender_kind = 0;
    std::int16_t print_again = 0;
    char discount_key[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t soft_key_state = 0;   // what the soft-key menu answered last
    std::int16_t scanned_pending = 0;  // a scanned code waits in the scanner's field
    std::int16_t price_entry = 0;
    bool last_step_direct = false;  // the last entry step read its keys directly
};

// Modes and words the special functions set; the routines that read them are other work's.
struct FunctionModes {
    std::int16_t index = 0;       // the mnemonic matched last (1-58)
    std::int16_t entry_mode = 0;  // the entry mode of the last call
    char discount_marker = ' ';   // '2' while *Dsc is on
    std::uint8_t discount_kind = 0;
    char discount_name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t show_word = 0;
    std::int16_t modifier_mode = 0;
    std::int16_t seat_add = 0;
    std::int16_t seat_change = 0;
    std::int16_t sku_edit = 0;
    std::int16_t report_word = 0;
    std::int16_t units_count = 1;
    char card_slot[2] = {' ', ' '};
    std::int16_t function_used = 0;
    std::int16_t sending = 0;  // the main loop sends the check
    std::int16_t reprint_word = 0;
    std::int16_t gift_card_printed = 0;
    std::int16_t posting_code = 0;
    char order_flags[2] = {' ', ' '};
    std::int16_t previous_order = 0;  // 1 once an order was sent from this terminal
};

// The check options panel as it goes to the window side: 12 units of 19 bytes (a key character,
// a 10-character caption, the text and the face colour), row-major in 4 rows of 3.
struct OptionCaption {
    static constexpr int kSize = 19;
    static constexpr int kCount = 12;
    static constexpr int kPanel = kSize * kCount;
    static constexpr int kKey = 0;
    static constexpr int kCaption = 1;
    static constexpr int kCaptionLength = 10;
    static constexpr int kTextColour = 11;
    static constexpr int kFaceColour = 15;
};
static_assert(OptionCaption::kPanel == 228);

struct CheckOptionsState {
    std::uint8_t panel[OptionCaption::kPanel] = {};
    std::uint16_t choice = 0;  // the key of the button the operator pressed
};

}  // namespace pos::engine
