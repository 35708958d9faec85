// The states of the main transaction loop and the context they share (internal to the
// main_loop*.cpp files). Each state is one function that does its work and names the next state.
#pragma once

#include <cstdint>

#include "terminal/engine/core/top_display.h"

namespace pos::engine {

struct Engine;

namespace main_loop {

enum class State {
    kOrderStart,
    kEntryScreen,
    kFunctionKeys,
    kPrompt,
    kSoftKeys,
    kSoftKeysFlags,  // SOFT KEYS from its tax-exemption step
    kNewEntry,
    kNewEntryScreen,  // NEW ENTRY from its step that shows the entry screen
    kModeCheck,
    kEntryStep,
    kScannedPending,  // ENTRY STEP's pending scanned code
    kKeyWait,
    kItemEntry,
    kCodeEntry,
    kCodeItem,  // CODE ENTRY's item step
    kCommit,
    kQuantity,
    kCodeCollection,  // QUANTITY after the prompts (counter 8)
    kOrderKey,
    kSoftKeyResult,
    kTenderOptions,
    kLineAction,
    kLineFunction,
    kFinishOrder,
    kCloseOrder,
    kTender,
    kReprint,
    kSendOrder,
    kSendMessage,
    kSelectedLine,
    kScanned,
    kPresetPage,
    kGroupKeys,
    kResetModes,
    kResetEntry,
    kClearFields,
    kClearTenderField,
    kResume,
    kEnd,
};

// Pending steps of RESUME and CLEAR TENDER FIELD.
inline constexpr std::int16_t kPendingNewEntry = 1;
inline constexpr std::int16_t kPendingPrompt = 2;
inline constexpr std::int16_t kPendingEntryScreen = 3;
inline constexpr std::int16_t kPendingQuantity = 4;
inline constexpr std::int16_t kPendingCodeCollection = 5;
inline constexpr std::int16_t kPendingCommit = 6;

// Keys.
inline constexpr std::uint8_t kNoKey = 255;
inline constexpr std::uint8_t kKeyTender = 0;
inline constexpr std::uint8_t kKeySoftMenu = 2;
inline constexpr std::uint8_t kKeyLineAction = 3;
inline constexpr std::uint8_t kKeyVoidCode = 4;
inline constexpr std::uint8_t kKeyEditLines = 5;
inline constexpr std::uint8_t kKeyPresetPage = 6;
inline constexpr std::uint8_t kKeyOrder = 7;
inline constexpr std::uint8_t kKeyPageFlip = 10;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyTotal = 18;
inline constexpr std::uint8_t kKeyClear = 20;
inline constexpr std::uint8_t kKeyBack = 21;
inline constexpr std::uint8_t kKeyScan22 = 22;
inline constexpr std::uint8_t kKeyScan23 = 23;
inline constexpr std::uint8_t kKeyReview25 = 25;
inline constexpr std::uint8_t kKeyReview26 = 26;
inline constexpr std::uint8_t kKeyIgnored27 = 27;
inline constexpr std::uint8_t kKeyReview28 = 28;
inline constexpr std::uint8_t kKeyOrderOpened = 30;
inline constexpr std::uint8_t kKeyGuestCheck = 31;
inline constexpr std::uint8_t kKeyCardTender = '&';
inline constexpr std::uint8_t kKeyGroups = '+';
inline constexpr std::uint8_t kKeyAt = '@';
inline constexpr std::uint8_t kKeyQuery = 'Q';
inline constexpr std::uint8_t kKeyCode = 'P';
inline constexpr std::uint8_t kKeyStream = '8';
inline constexpr std::uint8_t kFirstPreset = 128;
inline constexpr std::uint8_t kFirstKeyCharacter = '0';

// A quantity typed before an item: at most as long as one part of the long entry field.
inline constexpr int kQuantityPart = 10;

// Messages and menus.
inline constexpr std::int16_t kMenuStandard = 1;
inline constexpr std::int16_t kMenuImproperEntry = 10;  // message 34
inline constexpr std::int16_t kMenuNotAcceptable = 11;  // message 35
inline constexpr std::int16_t kMenuSeeManager = 14;     // message 38
inline constexpr std::int16_t kMenuCompleteEntry = 17;  // message 41
inline constexpr std::int16_t kMenuSending = 54;        // message 78
inline constexpr std::int16_t kMenuLineLimit = 55;      // message 79
inline constexpr std::int16_t kMenuPrompt = 80;
inline constexpr std::int16_t kMessageImproper = 34;
inline constexpr std::int16_t kMessageNotInTable = 36;
inline constexpr std::int16_t kMessageTraining = 193;
inline constexpr std::int16_t kMessageReview = 298;
inline constexpr std::int16_t kMessageTenderNa = 394;
// The box of an order key that needs the check's lines (TOTAL) on a check that has none: an order
// re-opened whose lines are not fetched yet, or one with nothing rung.
inline constexpr char kEmptyCheckBox[] = "Check has NO Items";

// The loop's context between states.
struct Loop {
    Engine& e;
    std::uint8_t key = kNoKey;        // the key the state acts on
    std::int16_t field_outcome = -1;  // input_field's outcome of the entry step
    std::int16_t typed = 0;           // the typed length of the entry step
    std::int16_t order_start_mode = 0;
    std::int16_t soft_result = 0;  // the menu result SOFT-KEY RESULT acts on
    bool first_group = true;       // GROUP KEYS from group 1 ("+") or the next group
    // A code typed a key at a time: the item entry digits field from this column on was typed
    // (before it, a preset's group code).
    int code_typed_from = 0;
    // A quantity typed before the at sign, waiting for its item (a preset key or a typed code).
    char quantity[kQuantityPart] = {};
    int quantity_length = 0;
    // Line 1 as a refusal left it, shown again once the next entry step has rebuilt line 1.
    char line1_again[kLine1] = {};
    bool line1_pending = false;
};

using Step = State (*)(Loop&);

// The states, by file: main_loop.cpp (order start, prompts, resets), main_loop_entry.cpp (entry
// step, key wait, item and code entry, quantity, commit), main_loop_order.cpp (order keys,
// soft-key results, tenders, sending, selected lines, pages).
State order_start(Loop& l);
State entry_screen(Loop& l);
State function_keys(Loop& l);
State prompt(Loop& l);
State soft_keys(Loop& l);
State soft_keys_flags(Loop& l);
State new_entry(Loop& l);
State new_entry_screen(Loop& l);
State mode_check(Loop& l);
State reset_modes(Loop& l);
State reset_entry(Loop& l);
State clear_fields(Loop& l);
State clear_tender_field(Loop& l);
State resume(Loop& l);

State entry_step(Loop& l);
State scanned_pending(Loop& l);
State key_wait(Loop& l);
State item_entry(Loop& l);
State code_entry(Loop& l);
State code_item(Loop& l);
State commit(Loop& l);
State quantity(Loop& l);
State code_collection(Loop& l);

State order_key(Loop& l);
State soft_key_result(Loop& l);
State tender_options(Loop& l);
State line_action(Loop& l);
State line_function(Loop& l);
State finish_order(Loop& l);
State close_order(Loop& l);
State tender(Loop& l);
State reprint(Loop& l);
State send_order(Loop& l);
State send_message(Loop& l);
State selected_line(Loop& l);
State scanned(Loop& l);
State preset_page(Loop& l);
State group_keys(Loop& l);

// Shared steps.
// The entry screen of the kind: the PLU entry's display, the preset page or the group keys.
void show_entry_screen(Loop& l);
// Check display mode back (4, or 0 with a check service level), preset page toggle 0, the
// entered text to the pole and customer displays.
void end_item_display(Loop& l);
// Message 36 for a code that names no item, kept on line 1 past the next entry step's rebuild of
// the line (which would otherwise wipe it at once).
void refuse_code(Loop& l);
// After an entry step is prepared: line 1 as the last refusal left it.
void show_refusal_again(Loop& l);
bool empty_check(const Engine& e);
bool in_review(const Engine& e);
bool sending(const Engine& e);
std::int16_t service_level(const Engine& e);
// A digit option of the terminal record (offsets 82-93).
std::int16_t digit_option(const Engine& e, int offset);
// A word of the terminal options record (offsets 150-254).
std::int16_t option_word(const Engine& e, int offset);
// A word of the file header (offsets 202-248).
std::int16_t header_word(const Engine& e, int offset);

}  // namespace main_loop
}  // namespace pos::engine
