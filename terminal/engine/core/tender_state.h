// The engine state of the tender screen and its helpers: the screen's settings, the tender being
// written, the card lines still to be processed, the day's category totals, the recently entered
// item keys, the gift card answer, the prepay and the pending item credits.
#pragma once

#include <cstdint>

#include "terminal/engine/core/card_tender_lines.h"

namespace pos::engine {

inline constexpr int kRecentItemKeys = 40;
inline constexpr std::int16_t kFirstRecentSlot = 3;
inline constexpr std::int16_t kLastRecentSlot = 22;
inline constexpr int kDayTotals = 11;
inline constexpr int kMostPendingCredits = 99;

// Settings that have no place among the parameter records: a site that needs another value sets
// it with its terminal's set-up; until then a terminal runs with the values shown.
struct TenderSettings {
    std::int16_t decimal_entry = 0;         // 0: an amount typed without a point is in cents
    std::int16_t cash_only = 0;             // 1: "CAUTION--Cash ONLY"
    std::int16_t restricted = 0;            // 1: no tender but cards ("Tendering restricted")
    std::int16_t large_change = 0;          // 2: change up to 1000.00 without a manager
    std::int16_t refund_option = 0;         // 1-3: refunds without a manager
    std::int16_t drawer_at_settlement = 0;  // 1: the drawer opens only when the check settles
    std::int16_t notice_option = 0;         // 1: the server message goes out at the tender
    std::int16_t notice_message = 0;        // its server message number
    std::int16_t local_credit = 0;          // 1: "LOCAL Credit Active"
    std::int16_t beverage_counters = 0;     // guests above it are reminded of their drinks
    std::int16_t tip_option = 0;            // 1: the card verification asks for the charged tip
};

// The tender being entered and written.
struct TenderEntry {
    double amount = 0;  // a charge media's amount while its account is chosen (the funds may lower it)
    char code[5] = {' ', ' ', ' ', ' ', ' '};
    char caption[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t tender_class = 0;  // 1-4 (4 refunds and tenders below 0.005)
    std::int16_t kind = 0;          // the kind digit: 3 food stamps, 4 debit, 5 room, 6 card, 8 charge
    std::int16_t sub_kind = 0;
    std::int32_t allowance = 0;     // cents over the balance a tender may go; 0 none
    std::int16_t documents = 0;     // tenders written on this check
    double food_stamp_change = 0;
    char value[4] = {' ', ' ', ' ', ' '};  // the 4 characters media lines carry at 122
    double credit_limit = 0;        // the charge account's, once one was chosen; 0 none
};

// The gift card answer kept for the tender and the receipt.
struct GiftCardState {
    std::int16_t mode = 0;  // 1 or 2 from the answer
    char fields[2][8] = {};
    char value[4] = {};
    double balance = 0;
    double charge = 0;
    double tender = 0;
    double total = 0;
    char tender_text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t tenders = 0;  // gift card answers taken on this terminal
    bool declined = false;     // the last answer's response was 78: nothing was redeemed
};

struct PrepayState {
    std::int16_t open = 0;
    std::int16_t by_card = 0;
    double amount = 0;
    char pump_text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

struct TenderState {
    TenderSettings settings;
    TenderEntry entry;
    CardTenderLines card_lines;
    GiftCardState gift;
    PrepayState prepay;
    std::int16_t screen_mode = 0;  // 0 none, 1 amount, 2 cash only, 3-4 documents, 5 card pending, 6 leave
    std::int16_t silent = 0;       // replaying: no dialogs, no text blocks
    std::int16_t count_panel_ready = 0;
    std::int16_t drive_up_count = 0;
    std::int16_t declined_line = 0;  // the last card line declined, negated
    double coupon_total = 0;
    double tip_amount = 0;
    char mark_character = '1';
    // The day's running cent totals of the checks' eleven categories: sales by the six tax
    // classes, tax, paid and discounts, the second due, coupons, card tenders (with the tips).
    std::int32_t day_totals[kDayTotals] = {};
    char close_flag = ' ';  // '1' once this check was added
    // Pending item credits: their source lines (records 701 on of the check table) and whether
    // this check has had them posted.
    std::int16_t pending_credits = 0;
    std::int16_t credits_posted = 0;
    // The recently entered item keys.
    char recent_codes[kRecentItemKeys][5] = {};
    std::int16_t recent_count = 0;
    std::int16_t recent_slot = kFirstRecentSlot;
    // The employee number of the last valid employee swipe.
    char swiped_employee[4] = {' ', ' ', ' ', ' '};
};

}  // namespace pos::engine
