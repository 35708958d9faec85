// What the modifier and seat loops, the combining of repeated items and the check's ID, age and
// tax keys keep between their calls.
#pragma once

#include <array>
#include <cstdint>

#include "terminal/engine/core/table_layout.h"

namespace pos::engine {

inline constexpr int kForcedGroups = 4;
inline constexpr int kModifierSlots = 8;
inline constexpr int kModifierTextLength = 12;

// One run of a modifier loop.
struct ModifierLoopState {
    std::int16_t line_counter = 0;  // table 8 lines 1..n
    std::int16_t list_rows = 0;     // rows of the order list; starts at the check's line count
    std::int16_t digit_count = 0;   // digits of a typed modifier code
    std::int16_t mode_word = 0;     // 20 after a seat key
    std::int16_t forced[kForcedGroups] = {};
    std::int16_t forced_count = 0;
    std::int16_t forced_index = 0;
    std::int16_t page = 0;  // 0 none, 1-4 the modifier pages (groups 47-50)
    char saved_amount[8] = {};
    char saved_quantity[8] = {};
    std::int16_t saved_half = 0;
    std::int16_t saved_group = 0;
    std::int16_t modifier_price = 0;  // cents, the low 16 bits of the found modifier's price
    std::int16_t to_go_added = 0;
    std::int16_t page_shown = 0;          // the panel shows a group's keys, not the key list
    std::int16_t saved_layout_group = 0;  // the preset layout the loop found
};

// The combination table: per item line of the check its item number, up to eight modifier texts
// in ascending order and its line number.
struct Combination {
    char item[5] = {};
    char texts[kModifierSlots][kModifierTextLength] = {};
    char line[3] = {};
};

struct CombinationState {
    std::int16_t count = 0;
    std::int16_t started = 0;  // combinations ever started (the order start clears it)
    std::int16_t slot = 0;     // 0-8
    std::int16_t reordering = 0;
    char last_item_quantity[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::array<Combination, kMaxCheckLines> table{};
};

// The check's ID, age and tax keys.
struct CheckKeysState {
    std::int16_t prompt_shown = 0;  // the ID prompt was shown for this check
    char discount_mark = ' ';       // '1' while the discount toggle is on
    char list_header[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t display_text_reset = -1;  // all bits set until the first store
    std::int16_t preset_second_half = 0;   // the built preset panel shows keys 51-100
    // The ID check's text, which the next prompt shows in place of its message.
    std::int16_t held_prompt = 0;
    char held_prompt_text[20] = {};
    // The card terminal (1: the terminal options give it a port slot) and whether a card
    // authorization runs on it.
    std::int16_t card_terminal = 0;
    std::int16_t card_authorizing = 0;
    // Timed items ("*IDTM"): minutes are charged in steps of the increment (0: by the minute).
    std::int16_t timed_increment = 0;
    // The split checks: the marks kept for printing (the tender screen sets them) and the count
    // of split checks the summary listed.
    std::int16_t print_marks[9] = {};
    std::int16_t splits_in_use = 0;
    // The check's funds: on deposit and deposited (the deposit account's, which nothing fills
    // yet) bound what its amount items redeem.
    double funds_on_deposit = 0;
    double funds_deposited = 0;
    double funds_redeemed = 0;
};

// The seat text's settings and the caption item entry keeps for it. The seat-text option has no
// place among the parameter records: a terminal without one gives seat text to seat lines only.
struct SeatTextState {
    std::int16_t option = 0;  // 2: seat text also for items without a description
    char caption[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t caption_count = 0;
};

struct ModifierState {
    ModifierLoopState loop;
    SeatTextState seat_text;
    CombinationState combinations;
    CheckKeysState keys;
};

}  // namespace pos::engine
