// The engine state of card, check, debit and room-charge tenders: the card being entered, what
// the card dialogs answered, the room-charge posting, and the request posted in the terminal's
// credit record.
#pragma once

#include <cstdint>

namespace pos::engine {

inline constexpr int kMostDebits = 20;
inline constexpr int kDebitAmounts = 5;

// The card being entered (number, swipe, expiry, ZIP, keyed approval) and the order's stored card.
// Wiped when the tender ends: no card number outlives it.
struct CardEntryState {
    char number[20] = {};
    std::int16_t number_length = 0;
    char track[40] = {};        // track 2 from after the start sentinel
    std::int16_t track_length = 0;
    std::int16_t separator = 0;  // position of the field separator in the swipe, 0 none
    bool swiped = false;
    char expiry[4] = {'M', 'M', 'Y', 'Y'};  // MMYY
    char zip[9] = {};
    char approval[6] = {'R', 'R', 'R', 'R', 'R', 'R'};
    char approval_mark = '0';  // '1': keyed by the operator or taken from a stored card
    std::int16_t help_answer = 0;
    bool refund_chain = false;  // the refund flag of the card authorization loop
    // The order's stored card.
    bool has_stored = false;
    char stored_number[16] = {};
    double stored_amount = 0;
    char stored_expiry[4] = {};
    // The order identification kept while a card tender runs, restored when it is cancelled.
    char saved_order_id[15] = {};
    bool order_id_saved = false;
    // The check line being authorized, and a check's MICR text ('T' + transit + 'T' + the rest).
    std::int16_t line = 0;
    char micr[100] = {};
    std::int16_t micr_length = 0;
};

// The check tenders' configuration: a line coded "912" whose caption begins with one of the two
// captions is a check; a check whose caption begins with the 3-character code is sent as the
// second check kind. Blank: none configured.
struct CheckTenderSettings {
    char captions[2][8] = {{'C', 'h', 'e', 'c', 'k', ' ', ' ', ' '},
                           {'C', 'H', 'E', 'C', 'K', ' ', ' ', ' '}};
    char second_kind_code[3] = {' ', ' ', ' '};
};

// What the card dialogs and the check verification answered: the reply text for the slip and
// each debit's five amounts.
struct CardExchangeState {
    // The check line the next exchange sends (0: the check's last line, the one the tender screen
    // has just written); the exchange clears it.
    std::int16_t line = 0;
    char reply_text[100] = {};
    std::int16_t debit_count = 0;  // the check's debits answered, the last one's entries at [count - 1]
    char debit_amounts[kMostDebits][kDebitAmounts][8] = {};
};

// The room or folio being charged.
struct RoomChargeState {
    char folio[18] = {};
    std::int16_t folio_length = 0;
    std::int16_t charge_code = 0;  // 1-7 in the charge-code table
    std::int16_t posting_class = 0;
    char guest_choice = ' ';
    char guest_name[16] = {};
    std::int16_t guest_count = 0;
    // The check line of the room-charge tender being posted (0 none): the demonstration answer
    // is told by its item index value, and a posting marks it.
    std::int16_t line = 0;
    // The check's media class once a charge posted ("37", "36" a hotel folio, "34" class 13);
    // blank while none did.
    char media_class[2] = {' ', ' '};
};

// The card terminal on a serial port slot: its settings (terminal options), the exchange's own
// words, and the amounts of the frequent-shopper account posted through it. What the exchange
// keeps for later (its status and 40 characters) lives in memory table 10, not here.
struct CardTerminalState {
    std::int16_t port = 0;              // 1-5: the port slot; 0: no card terminal
    std::int16_t append_option = 0;     // 1: long messages carry the kept request
    std::int16_t frequent_shopper = 0;  // 1: "888" accounts are posted through the card terminal
    bool busy = false;                  // a framing or an exchange runs
    bool append = false;                // the message framed last was not 4 long
    std::int16_t status = 7;            // the last exchange's: 7 no reply kept, 6 a reply kept
    std::int16_t reply_status = 7;      // the last reply's kept status, 7 until one is kept
    std::int16_t state = 3;             // the card terminal's state word
    // The frequent-shopper account's amounts for the receipt: the check's purchase and
    // redemption (kept with the posting request) and the balance the card terminal answered.
    double purchases = 0;
    double redemptions = 0;
    double balance = 0;
};

struct CardState {
    CardEntryState entry;
    CardTerminalState terminal;
    CardExchangeState exchange;
    RoomChargeState room;
    CheckTenderSettings checks;
    // A request already posted in the credit record (a previous over-tender round): the wait
    // polls without writing it again.
    bool request_posted = false;
};

}  // namespace pos::engine
