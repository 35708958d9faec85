/*
 * Collects the data for a check tender and has its line authorized. One input field accepts a
 * swiped card, a keyed card number or a MICR line, and the card entry state receives the result;
 * refused input starts the entry over. Outcome 0 means data taken, 3 data taken with the approval
 * mark at '1', 2 an approval code too short, and 4 entry given up. Authorization works on the line
 * number in that same state and goes on to the over-tender step only after an approval.
 */
#include "terminal/engine/cards/check_tender.h"

#include <string.h>

#include <cstring>

#include "terminal/engine/cards/card_authorize.h"
#include "terminal/engine/cards/over_tender.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/raw_key_read.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr char kLayoutTop[] = "TxxxxxxxxxTnnn-nnnnnn-nTcccc  ";
constexpr char kLayoutBottom[] = "xxxxxxxxxnnnnnnnnnnnnnn cccc  ";
constexpr std::int16_t kBadMicr = 35;
constexpr std::int16_t kCheckNumberRefused = 272;
constexpr int kEntryField = 24;
constexpr int kTailKeys = 50;
constexpr int kMostMicr = 100;
constexpr int kShortestMicr = 15;
// The transit number fills the first nine places: the first blank comes at place 10 or later.
constexpr int kFirstBlankAt = 10;
constexpr int kShortestApproval = 2;
constexpr std::uint8_t kCheckClearKey = 20;

// Stops at the first read without a key, and after 50 keys at the latest, so a steady stream of
// keys cannot hold the entry here.
void discard_pending_keys(Engine& e) {
    for (int i = 0; i < kTailKeys; ++i)
        if (read_key(e) == kNoKey) break;
}

bool all_digits(const char* t, int n) {
    for (int i = 0; i < n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    // Empty text does not count as digits, so it goes to take_micr, which refuses it as too short.
    return n > 0;
}

// The MICR line as read becomes 'T' + transit + 'T' + the rest, its next blank a 'T' too.
bool take_micr(Engine& e, const char* raw, int n) {
    CardEntryState& c = e.state.cards.entry;
    int first = 0;
    while (first < n && raw[first] != ' ') ++first;
    // At least nine characters must stand before the first blank, and a line without a blank is
    // refused. "123456789 0012345678 1001" has its blank at index 9 and becomes
    // "T123456789T0012345678T1001", 26 characters.
    if (n < kShortestMicr || first + 1 < kFirstBlankAt || first >= n) {
        show_message_box(e, kBadMicr);
        return false;
    }
    int m = 0;
    c.micr[m++] = 'T';
    std::memcpy(c.micr + m, raw, static_cast<std::size_t>(first));
    m += first;
    // The caller has cut trailing blanks from at most 100 characters, so the blank found is at
    // index 98 or lower and this 'T' at index 99 or lower.
    c.micr[m++] = 'T';
    bool second = false;
    for (int i = first + 1; i < n && m < kMostMicr; ++i) {
        char ch = raw[i];
        // Only the next blank after the transit number is replaced; later ones stay blanks.
        if (ch == ' ' && !second) {
            ch = 'T';
            second = true;
        }
        c.micr[m++] = ch;
    }
    while (m > 0 && c.micr[m - 1] == ' ') --m;
    c.micr_length = static_cast<std::int16_t>(m);
    return true;
}

}  // namespace

void enter_check_data(Engine& e, std::uint8_t& key, std::int16_t& length, std::int16_t& outcome) {
    CardEntryState& c = e.state.cards.entry;
    KeyEntryState& k = e.state.keys;
    length = 0;
    outcome = 4;
    for (;;) {
        display_text_line4(e, kLayoutTop, static_cast<std::int16_t>(sizeof kLayoutTop - 1));
        show_prompt_text(e, kLayoutBottom, static_cast<std::int16_t>(sizeof kLayoutBottom - 1));
        // Each turn resets the number, expiry and MICR line but not the approval code or its mark,
        // so a code entered in one turn still counts in the next.
        std::memset(c.number, ' ', sizeof c.number);
        c.number_length = 0;
        c.swiped = false;
        std::memcpy(c.expiry, "MMYY", 4);
        std::memset(c.micr, '0', sizeof c.micr);
        c.micr_length = 0;
        // Zeroed before the field opens, so a count above 0 afterwards means a swipe arrived
        // during this entry.
        k.card_text_count = 0;
        discard_pending_keys(e);
        k.field_leaves_swipe = true;
        char text[kMostMicr];
        std::memset(text, ' ', sizeof text);
        std::int16_t typed = 0;
        std::int16_t field = 0;
        input_field(e, key, kEntryField, 0, kFieldCharacterOrSwipe, text, typed, field);
        if (field == kFieldDone && typed == 0 && k.card_text_count > 0) {
            char swipe[40];
            const std::int16_t n = take_card_swipe(e, swipe);
            const bool taken = cards::take_swiped_card(e, swipe, n);
            // Wiped before the result is tested, so a refused swipe is erased too. Unlike a plain
            // memset on a buffer about to go out of use, explicit_bzero is not optimized away.
            explicit_bzero(swipe, sizeof swipe);
            if (!taken) continue;
            length = c.number_length;
            outcome = c.approval_mark == '1' ? 3 : 0;
            return;
        }
        // Tested before the give-up case below: the approval key can end the field with nothing
        // typed, which would otherwise return outcome 4.
        if (key == cards::kApprovalKey && (field == kFieldEnded || field == kFieldCleared)) {
            if (!cards::enter_approval_code(e)) {
                outcome = 4;
                return;
            }
            int code = 0;
            while (code < 6 && c.approval[code] != ' ') ++code;
            // The code is counted up to its first blank: "12" passes, while "1" resets the mark
            // and returns outcome 2.
            if (code < kShortestApproval) {
                c.approval_mark = '0';
                outcome = 2;
                return;
            }
            continue;
        }
        if (field == kFieldEnded && (key == kCheckClearKey || typed == 0)) {
            outcome = 4;
            return;
        }
        if (field == kFieldCleared) continue;
        // A fast reader's tail: the keys that came after the field was full.
        int n = typed;
        // Reads without a key use up a turn but do not end the loop, so a short gap between the
        // reader's characters does not cut the line off.
        for (int i = 0; i < kTailKeys; ++i) {
            const std::uint8_t tail = read_key(e);
            if (tail == kNoKey || tail < ' ' || tail > '~') continue;
            if (n < kMostMicr) text[n++] = static_cast<char>(tail);
        }
        while (n > 0 && text[n - 1] == ' ') --n;
        // An accepted MICR line contains a blank, so text of digits alone can only be a card
        // number.
        if (all_digits(text, n)) {
            // A card number keyed for the check.
            if (!cards::keyed_number_acceptable(e, text, n)) continue;
            std::memcpy(c.number, text, static_cast<std::size_t>(n));
            c.number_length = static_cast<std::int16_t>(n);
            if (!cards::enter_card_expiry(e)) {
                outcome = 4;
                return;
            }
            // A failed check digit restarts the whole entry, and the expiry must be keyed again.
            if (card_check_digit(c.number, c.number_length) != 0) {
                show_message_box(e, kCheckNumberRefused);
                continue;
            }
            length = c.number_length;
        } else {
            if (!take_micr(e, text, n)) continue;
            length = c.micr_length;
        }
        outcome = c.approval_mark == '1' ? 3 : 0;
        return;
    }
}

void authorize_check_tender(Engine& e, std::int16_t& result) {
    cards::LineAuthorization how{
        .route = cards::Route::kCheck, .key = e.state.keys.last_key, .line_card = false, .chained = false};
    std::int16_t n = e.state.cards.entry.line;
    if (n <= 0) {
        result = cards::kNothingDone;
        return;
    }
    bool chain = false;
    result = cards::authorize_tender_line(e, how, n, chain);
    // The caller is not given the over-tender result; it sees nothing done instead.
    if (result == cards::kToOverTender) result = cards::kNothingDone;
    if (result != cards::kApproved) return;
    // The charged tips of the check's cards are verified once it is approved.
    std::int16_t over = 1;
    // The outcome in `over` is not passed on, so the check's approval stands whatever this step
    // returns.
    authorize_over_tender(e, over);
}

}  // namespace pos::engine
