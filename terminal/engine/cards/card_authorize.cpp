/*
 * Takes card and check tender lines from pending to approved and writes the approval into the
 * check-line table. One entry point keys in a new card line, another works through the pending
 * lines, another takes one given line; card lines then share a routine that gets the card, fills
 * the request, waits for the answer and asks again after a decline. The entered card and the
 * server record live in the engine state between these steps, so the record must be read before it
 * is filled and filled before the wait. Card data is wiped when a run ends.
 */
#include "terminal/engine/cards/card_authorize.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/cards/check_tender.h"
#include "terminal/engine/cards/over_tender.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

namespace cr = credit_record;
using cl = CheckLine;
using er = ItemEntryRecord;
using cards::LineAuthorization;
using cards::Route;

constexpr std::int16_t kAmountPrompt = 592;
constexpr std::int16_t kCurrentOrder = 652;
constexpr std::int16_t kApprovedMessage = 658;
constexpr std::int16_t kCardLineTemplate = 487;
constexpr std::int16_t kToAuthorize = 651;
constexpr std::int16_t kReversalsActive = 186;
constexpr std::int16_t kCreditTransError = 309;
constexpr std::int16_t kNoOpenCredit = 641;
constexpr std::int16_t kCardSoftKeys = 15;
constexpr std::int16_t kSecondCardSoftKeys = 9;
constexpr char kStatusRefund = 4;

constexpr std::uint8_t kCardKeyA = 4;  // the tender screen's card keys
constexpr std::uint8_t kCardKeyB = 5;
constexpr std::int16_t kCardTenderCall = 2;

constexpr int kTemplateSize = 56;
constexpr int kMediaCodeField = 12;
// Typed into the same buffer as the media code, so it must not grow beyond kMediaCodeField.
constexpr int kAmountField = 7;
// This and the offsets below count from the start of the whole check line. Code that writes
// through the item entry subtracts cl::kEntry, as card_tender_entry_run does for kTypeEightAt.
constexpr int kCardNumberAt = 45;
constexpr int kCardNumberSize = 16;
constexpr int kPendingCharge = 65;  // "0.00": the line no longer waits
constexpr int kCheckMark = 44;
// A '1' here takes the line out of next_pending_line's search; approve_line sets it.
constexpr int kProcessed = 81;
constexpr int kApprovalAt = 82;
constexpr int kExpiryAt = 102;
constexpr int kApprovalEntryAt = 106;
constexpr int kEntryKindAt = 107;
constexpr int kCardTypeAt = 122;
constexpr int kLocalIndexAt = 98;
constexpr char kLocalIndex[] = "9999";
constexpr int kTypeEightAt = 35;

// The length blanked from cr::kData on. The kLines route, which also sends the order number and
// owner, blanks the longer kLineArea.
constexpr std::size_t kCardArea = 90;
constexpr std::size_t kLineArea = 110;
constexpr std::size_t kTrackField = 41;  // 56-96, 0-terminated
constexpr std::size_t kLocalAnswer = 51;
constexpr std::size_t kLocalNumber = 20;
constexpr std::size_t kApprovalSize = 6;

// Such a line is answered on the terminal by local_card_answer, with no request to the server.
bool local_line(const char* line) {
    return std::memcmp(line + kLocalIndexAt, kLocalIndex, 4) == 0;
}

bool order_mode_set(const Engine& e) {
    const std::int16_t mode = e.state.orders.settings.order_mode;
    return mode >= 1 && mode <= 4;
}

// Picks the mode for collect_card_tender_lines. The same key can give different modes: kCardKeyA
// gives 1 on the kCardTender route and 3 on the others, while key 0 gives 2 on every route.
std::int16_t collect_mode(const LineAuthorization& how) {
    if (how.route == Route::kCardTender) return how.key == kCardKeyA ? 1 : 2;
    return how.key == kCardKeyA || how.key == kCardKeyB ? 3 : 2;
}

// " Current   ORDER xxxxxx  nnnnnn": the order number and the order's table or customer, on the
// operator line, which is shown whole (blanks after the message).
void show_current_order(Engine& e) {
    char text[kLine2];
    std::memset(text, ' ', sizeof text);
    get_message_text(e, kCurrentOrder, 31, text);
    const char* header = e.state.order.header;
    // The offsets are those of the placeholders in message 652: the x's at 17 to 22 and the n's at
    // 25 to 30. A changed text has to keep them there.
    std::memcpy(text + 17, header + shared::oq::kOrderNumber.at, 6);
    std::memcpy(text + 25, header + shared::oq::kHdrCustomer.at, 6);
    display_text_line2(e, text);
}

// Steps 5 and 6 of a request the credit program answers: the record as read, the request area
// blanked and filled. The credit program reads NUL-terminated texts from fixed places (account
// 30-49, expiry 51-54, track 56 on): a 0 byte ends each of them.
void fill_request(Engine& e, const LineAuthorization& how, const char* line) {
    const CardEntryState& c = e.state.cards.entry;
    std::uint8_t* r = e.state.server.record;
    const bool check = how.route == Route::kCheck;
    // Clears what the record just read holds in this area, so it has to precede the writes below.
    // A field the route does not fill stays blank.
    std::memset(r + cr::kData, ' ', how.route == Route::kLines ? kLineArea : kCardArea);
    platform::put_u16(r + cr::kCardInput, c.swiped && !check ? 1 : 0);
    std::memcpy(r + cr::kTransaction, "10", 2);
    // Only a keyed card puts its number here. For a swiped card or a check the account stays blank
    // and the track field carries the data.
    if (!c.swiped && !check) std::memcpy(r + cr::kAccount, c.number, kLocalNumber);
    r[cr::kExpiry - 1] = 0;
    std::memcpy(r + cr::kExpiry, c.expiry, 4);
    r[cr::kExpiry + 4] = 0;
    std::size_t track = 0;
    char* t = reinterpret_cast<char*>(r + cr::kTrack);
    if (check) {
        // The test for a blank keeps an unset code from matching a line whose description begins
        // with blanks.
        const bool second =
            std::memcmp(line + cl::kDescription, e.state.cards.checks.second_kind_code, 3) == 0 &&
            e.state.cards.checks.second_kind_code[0] != ' ';
        std::memcpy(t, second ? "C1" : "C0", 2);
        track = 2;
        // MICR data, when there is some, wins over the keyed number.
        const char* data = c.micr_length > 0 ? c.micr : c.number;
        std::size_t n = static_cast<std::size_t>(c.micr_length > 0 ? c.micr_length : c.number_length);
        // The kind has taken two characters, which leaves 41 - 1 - 2 = 38; longer check data is
        // cut there so that the closing 0 stays inside the field.
        if (n > kTrackField - 1 - track) n = kTrackField - 1 - track;
        std::memcpy(t + track, data, n);
        track += n;
    } else if (c.swiped) {
        track = static_cast<std::size_t>(c.track_length);
        std::memcpy(t, c.track, track);
    }
    // For a keyed card track is still 0, so the track text becomes empty and not a run of blanks.
    t[track] = 0;
    double amount = 0;
    parse_real_field(e, line + cl::kAmount, cl::kAmountLength, amount);
    card_amount_text(amount, reinterpret_cast<char*>(r + cr::kAmount));
    if (how.route == Route::kLines) {
        std::memcpy(r + cr::kOrderNumber, line + cl::kOrder, 6);
        std::memcpy(r + cr::kOwner, line + cl::kOwner, 4);
    }
}

// Step 6 for a line taken without an on-line authorization: the answer made here.
void local_card_answer(Engine& e) {
    // Builds the record in the form of an answered request, so that the later steps of
    // authorize_tender_line read it the same way whether or not a server was asked.
    const CardEntryState& c = e.state.cards.entry;
    std::uint8_t* r = e.state.server.record;
    char key[server_record::kKeySize];
    credit_record_key(e, key);
    std::memcpy(r, key, sizeof key);
    // Copied before the number and the approval, so that these stay even where the template covers
    // their places.
    std::memcpy(r + cr::kData, kLocalAnswerTemplate, kLocalAnswer);
    r[cr::kData + kLocalAnswer] = 0;
    platform::put_u16(r + cr::kStatus, cr::kAnswered);
    r[cr::kKind] = cr::kCardSale + cr::kAnswerAdds;
    std::memcpy(r + cr::kMessage, c.number, kLocalNumber);
    // authorize_tender_line presets this to RRRRRR on each attempt, so that goes into the record
    // unless card entry has replaced it.
    std::memcpy(r + cr::kApproval, c.approval, kApprovalSize);
}

// The card of the line itself (the debit key's lines): its number and expiry, as keyed.
void take_line_card(Engine& e, const char* line) {
    // Loads the entry state as if the card had been keyed, so that fill_request sends the number
    // and expiry and no track. Trailing blanks are not counted in number_length; an all-blank
    // number gives 0. If the line has no expiry, the one already in the entry state stays.
    CardEntryState& c = e.state.cards.entry;
    std::memset(c.number, ' ', sizeof c.number);
    std::memcpy(c.number, line + kCardNumberAt, kCardNumberSize);
    int n = kCardNumberSize;
    while (n > 0 && c.number[n - 1] == ' ') --n;
    c.number_length = static_cast<std::int16_t>(n);
    c.swiped = false;
    c.track_length = 0;
    if (line[kExpiryAt] != ' ') std::memcpy(c.expiry, line + kExpiryAt, 4);
}

// Step 9: the approved line.
void approve_line(Engine& e, const LineAuthorization& how, std::int16_t n, char* line) {
    const CardEntryState& c = e.state.cards.entry;
    const std::uint8_t* r = e.state.server.record;
    const bool check = how.route == Route::kCheck;
    line[kEntryKindAt] = c.swiped ? '2' : '1';
    line[kApprovalEntryAt] = c.approval_mark;
    if (check) {
        line[kCheckMark] = 'C';
        // The account part of the MICR text: after its second delimiter, up to the third.
        if (c.micr_length > 0) {
            std::memset(line + kCardNumberAt, ' ', kCardNumberSize);
            int from = 0;
            int marks = 0;
            // Leaves from just past the second 'T'. With "T123456789T00112233T45" from ends at 11
            // and to stops at the 'T' at 19, so "00112233" is copied. With fewer than two marks
            // from reaches the end, nothing is copied and the field stays blank.
            while (from < c.micr_length && marks < 2)
                if (c.micr[from++] == 'T') ++marks;
            int to = from;
            while (to < c.micr_length && c.micr[to] != 'T' && to - from < kCardNumberSize) ++to;
            std::memcpy(line + kCardNumberAt, c.micr + from, static_cast<std::size_t>(to - from));
        }
    }
    // A check without MICR data is treated like a card here: its keyed number and the expiry go on
    // the line. The field is blanked first because the number may be shorter than 16.
    if (!check || c.micr_length == 0) {
        std::memset(line + kCardNumberAt, ' ', kCardNumberSize);
        std::memcpy(line + kCardNumberAt, c.number, static_cast<std::size_t>(c.number_length));
    }
    std::memcpy(line + kApprovalAt, r + cr::kApproval, kApprovalSize);
    if (!check || c.micr_length == 0) std::memcpy(line + kExpiryAt, c.expiry, 4);
    line[kProcessed] = '1';
    // Replaces the '8' that card_tender_entry_run may have put in this place.
    if (r[cr::kAnswerCode + 1] == 'X') line[kTypeEightAt] = 'x';
    line[cl::kMark] = 'Z';
    // Done only in order modes 1 to 4, and a charge that already has its decimal point is kept.
    if (order_mode_set(e) && line[cl::kChargePoint] != '.') std::memcpy(line + kPendingCharge, "0.00", 4);
    // The processed mark has to reach the table before next_pending_line searches again, or the
    // same line would be found once more.
    e.state.tables.write(Role::kCheckLines, n, line);
    char text[20];
    get_message_text(e, kApprovedMessage, sizeof text, text);
    // The answer code and approval replace the first eight characters of "APcccccc    Approved":
    // code "AP" with approval "123456" shows "AP123456    Approved".
    std::memcpy(text, r + cr::kAnswerCode, 2);
    std::memcpy(text + 2, r + cr::kApproval, kApprovalSize);
    display_text(e, text, sizeof text);
    redisplay_check_lines(e, 0);
}

// The first pending card line (of the collected ones) not processed yet; 0 none.
std::int16_t next_pending_line(Engine& e, std::int16_t mode) {
    // Refills e.state.tender.card_lines on every call, with the lines of this mode.
    // authorize_card_lines relies on the fresh count right after its first search.
    collect_card_tender_lines(e, mode);
    const CardTenderLines& c = e.state.tender.card_lines;
    char line[cl::kSize];
    for (int i = 0; i < c.count; ++i) {
        e.state.tables.read(Role::kCheckLines, c.lines[i], line);
        if (line[kProcessed] != '1') return c.lines[i];
    }
    return 0;
}

// A line counts as a check when its item begins with 912 and its description begins with one of
// the configured captions. Captions are compared without their trailing blanks, so "CHECK   "
// matches on five characters. A blank caption is skipped, since a comparison of zero characters
// would match every description.
bool check_line(const Engine& e, const char* line) {
    if (std::memcmp(line + cl::kItem, "912", 3) != 0) return false;
    for (const auto& caption : e.state.cards.checks.captions) {
        int n = 8;
        while (n > 0 && caption[n - 1] == ' ') --n;
        if (n > 0 && std::memcmp(line + cl::kDescription, caption, static_cast<std::size_t>(n)) == 0)
            return true;
    }
    return false;
}

// The card entry state and the record image lose their card data when a tender ends, however it
// ends.
struct WipeAtEnd {
    Engine& e;
    // Each run declares this guard first, so its early returns are covered too.
    // authorize_tender_line does not wipe by itself, because a chained line reuses the card
    // entered for the line before.
    ~WipeAtEnd() { cards::wipe_card_entry(e); }
};

}  // namespace

namespace cards {

// Runs one line until it is approved or the operator leaves. It returns kApproved, kToOverTender
// when that key is pressed, kCancelled when entry or waiting is broken off, and kNothingDone when
// there is no card data or no record. After a decline it clears how.line_card, and the caller's
// later lines see that too.
std::int16_t authorize_tender_line(Engine& e, LineAuthorization& how, std::int16_t n, bool& chain) {
    CardEntryState& c = e.state.cards.entry;
    chain = false;
    c.line = n;
    // A local copy, because a decline must make this line ask for a card while the caller sets
    // how.chained anew for the next line.
    bool chained = how.chained;
    for (;;) {
        // Step 3.
        collect_card_tender_lines(e, collect_mode(how));
        show_current_order(e);
        std::memcpy(c.approval, "RRRRRR", 6);
        c.approval_mark = '0';
        char line[cl::kSize];
        // Read again on each attempt, so changes made to the buffer before a decline are dropped.
        e.state.tables.read(Role::kCheckLines, n, line);
        bool local = local_line(line);
        // Step 4.
        if (!chained && !how.line_card) {
            // These starting values mean no key and nothing done, so an entry that sets neither
            // ends in kNothingDone below.
            std::uint8_t key = 255;
            std::int16_t length = 0;
            std::int16_t outcome = 1;
            if (how.route == Route::kCheck)
                enter_check_data(e, key, length, outcome);
            else
                enter_card_data(e, key, length, outcome);
            if (key == kRepeatKey) continue;
            if (key == kOverTenderKey) return kToOverTender;
            if (outcome == 2) continue;
            if (outcome == 4) return kCancelled;
            // Does not leave the routine: the test below still requires a card number or MICR data
            // before the line is answered locally.
            if (outcome == 3) local = true;
            if (outcome == 1 || (c.number_length == 0 && c.micr_length == 0)) return kNothingDone;
        } else if (how.line_card && !chained) {
            take_line_card(e, line);
        }
        // Steps 5 and 6.
        if (local) {
            local_card_answer(e);
        } else {
            // The record has to be read first, since fill_request changes only parts of it. If the
            // read fails, nothing has been sent and the line stays pending.
            if (!read_credit_record(e)) return kNothingDone;
            fill_request(e, how, line);
            const std::int16_t kind = line[cl::kLineType] == '4' ? cr::kDebitSale : cr::kCardSale;
            std::uint8_t key = 255;
            // Starts as not answered; only a 0 set by await_authorization lets the line go on.
            std::int16_t waited = 1;
            await_authorization(e, 0, kind, key, waited);
            if (waited != 0) return kCancelled;
        }
        const std::uint8_t* r = e.state.server.record;
        // Step 7.
        if (line[kCardTypeAt] == ' ' && line[kCardTypeAt + 1] == ' ')
            std::memcpy(line + kCardTypeAt, r + cr::kCardType, 2);
        // Step 8.
        if (!card_answer_approved(e)) {
            show_card_decline(e);
            // Ends a run of reversals on one card, so a later approval has to start a new chain.
            c.refund_chain = false;
            // The card is asked for again, whatever brought this one.
            chained = false;
            how.line_card = false;
            continue;
        }
        // Step 9.
        approve_line(e, how, n, line);
        // Pending reversals are chained onto one card when the order mode is 0. With two of them,
        // the first finds the second and sets refund_chain; the second finds none but still
        // returns chain as true, which takes the caller on to the amount step. A single reversal
        // leaves chain false.
        if (e.state.orders.settings.order_mode == 0 && line[cl::kRefund] == 'r') {
            const std::int16_t next = next_pending_line(e, 1);
            chain = next != 0 || c.refund_chain;
            if (chain) c.refund_chain = true;
        }
        return kApproved;
    }
}

}  // namespace cards

void card_tender_entry_run(Engine& e, std::int16_t& result) {
    WipeAtEnd wipe{e};
    result = 1;
    // Step 1: the media code, ended by a control key (the card key again).
    show_prompt(e, 0, 'x', 5);
    std::uint8_t key = 0;
    char text[kMediaCodeField];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kMediaCodeField, 0, kFieldDigitsOrScan, text, length, outcome);
    // Input that ends in another way, or is shorter than the five characters of a code, leaves
    // result at 1 with no line added.
    if (outcome != kFieldControlKey || length < 5) return;
    char code[5];
    std::memcpy(code, text, sizeof code);
    std::int16_t position = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, code, position, not_found);
    if (not_found != 0 || position <= 0) return;
    std::uint8_t item[ItemRecord::kSize] = {};
    read_item_record(e, position, item);
    char index[PluIndexEntry::kSize];
    read_plu_index(e, position, index);
    show_prompt(e, kAmountPrompt, 'x', kAmountField);
    input_field(e, key, kAmountField, 0, kFieldDigitsOrSign, text, length, outcome);
    if (outcome != kFieldDone && outcome != kFieldEnded) return;
    // Typed money is digits with at most one point; without one it is in cents.
    int points = 0;
    // The field also accepts a sign, but this loop refuses it, so the amount cannot be negative.
    for (int i = 0; i < length; ++i) {
        if (text[i] == '.')
            ++points;
        else if (text[i] < '0' || text[i] > '9')
            return;
    }
    if (length <= 0 || length > kAmountField || points > 1) return;
    char typed[kAmountField + 1] = {};
    std::memcpy(typed, text, static_cast<std::size_t>(length));
    double amount = std::strtod(typed, nullptr);
    // "1250" becomes 12.50, and "12.50" stays as typed. The test after this turns away zero, which
    // is also what a lone point yields.
    if (points == 0) amount /= 100.0;
    if (amount < 0.005) return;
    // Step 2: the card line, pending ('z').
    char* entry = e.state.item.entry;
    // Blanks, then the template, then the fields: each step overwrites part of the one before, so
    // the order matters.
    std::memset(entry, ' ', er::kSize);
    get_message_text(e, kCardLineTemplate, kTemplateSize, entry);
    std::memcpy(entry + er::kCode, code, 5);
    std::memcpy(entry + er::kDescription, index + PluIndexEntry::kShortName, 8);
    std::memset(entry + er::kClassMark, ' ', 36);
    card_amount_text(amount, entry + er::kAmountCopy);
    entry[er::kLineMark] = 'z';
    entry[cl::kLineType - cl::kEntry] = '6';
    if (item[ItemRecord::kKind] == 6 && item[ItemRecord::kTenderSubKind] == 8)
        entry[kTypeEightAt - cl::kEntry] = '8';
    std::int16_t written = kLineRefused;
    add_check_line(e, written);
    if (written != kLineWritten) return;
    refresh_check_totals(e, 0);
    select_soft_keys(e, kCardSoftKeys);
    // The line just added is the last one, so the line count is its number.
    std::int16_t n = e.state.check.line_count;
    LineAuthorization how{.route = Route::kCardTender, .key = 0, .line_card = false, .chained = false};
    for (;;) {
        bool chain = false;
        const std::int16_t r = cards::authorize_tender_line(e, how, n, chain);
        // A line that is neither approved nor sent to the amount step ends the run, and its code
        // replaces a 0 left by an earlier approved line.
        if (r != cards::kApproved && r != cards::kToOverTender) {
            result = r;
            break;
        }
        if (r == cards::kApproved) {
            result = 0;
            if (!chain) break;
            // With another reversal pending, the loop goes round with the card already entered.
            // With none left, control falls through to the amount step.
            const std::int16_t next = next_pending_line(e, 1);
            if (next != 0) {
                n = next;
                how.chained = true;
                continue;
            }
        }
        // Step 10.
        std::int16_t over = 1;
        authorize_over_tender(e, over);
        if (over == 1) {
            how.chained = false;
            continue;
        }
        if (over >= 0) result = cards::kCancelled;
        break;
    }
    refresh_check_totals(e, 0);
}

void authorize_card_lines(Engine& e, std::int16_t& result) {
    WipeAtEnd wipe{e};
    result = cards::kNothingDone;
    const std::uint8_t key = e.state.keys.last_key;
    const bool card_key = key == kCardKeyA || key == kCardKeyB;
    LineAuthorization how{.route = Route::kLines, .key = key, .line_card = false, .chained = false};
    const std::int16_t mode = collect_mode(how);
    // Has to run before the test on card_lines.count below, because it fills that list.
    std::int16_t n = next_pending_line(e, mode);
    // Cards already approved (processed) wait for their amount and tip only: the card keys take
    // them to that verification, never to the host again, which would charge the card twice.
    if (n == 0 && card_key && e.state.tender.card_lines.count > 0) {
        std::int16_t over = 1;
        authorize_over_tender(e, over);
        result = over == 0 ? cards::kApproved : cards::kNothingDone;
        return;
    }
    if (n == 0) {
        if (key == kCardKeyA) show_message_box(e, kNoOpenCredit);
        return;
    }
    // kCardKeyA uses the card number stored on the line itself and is followed by the amount step
    // even without a chain. For kCardKeyB and other keys the card is asked for.
    how.line_card = key == kCardKeyA;
    bool over_tender = how.line_card;
    while (n != 0) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        std::int16_t r = cards::kNothingDone;
        bool chain = false;
        if (check_line(e, line)) {
            // authorize_tender_line sets this for card lines; a check line does not pass through
            // it from here, so it is set by hand.
            e.state.cards.entry.line = n;
            authorize_check_tender(e, r);
        } else {
            // Without a card key only lines of type '6' with status '1' are taken. The first other
            // line stops the whole run, and result keeps what the earlier lines gave.
            if (!card_key && (line[cl::kLineType] != '6' || line[cl::kStatus] != '1')) {
                show_message_box(e, kCreditTransError);
                return;
            }
            // "$$$$$.$$  To Authorize" with the line's amount.
            char prompt[24];
            std::memset(prompt, ' ', sizeof prompt);
            std::memcpy(prompt, line + cl::kAmount, 8);
            std::memcpy(prompt + 10, "To Authorize", 12);
            // The amount fills 0 to 7 and the words 10 to 21, so 22 of the 24 characters are
            // shown.
            show_prompt_text(e, prompt, sizeof prompt - 2);
            display_message(e, kToAuthorize);
            if (line[cl::kRefund] == 'r') {
                display_message(e, kReversalsActive);
                char shown[kCardNumberSize];
                // The number is masked before it goes to the panel.
                cards::mask_card_number(line + kCardNumberAt, kCardNumberSize, shown);
                panels::show_card_status(e, kStatusRefund, shown, kCardNumberSize);
            }
            select_soft_keys(e, key == kCardKeyB ? kSecondCardSoftKeys : kCardSoftKeys);
            r = cards::authorize_tender_line(e, how, n, chain);
        }
        if (r == cards::kToOverTender) {
            over_tender = true;
        } else if (r != cards::kApproved) {
            result = r;
            return;
        } else {
            result = cards::kApproved;
            over_tender = over_tender || chain;
        }
        // True only after a chained reversal, so the next line then uses the card just entered.
        how.chained = chain;
        const std::int16_t next = next_pending_line(e, mode);
        // Without this return a line that stays pending would be taken again and again.
        if (next == n) return;  // not taken: nothing more to do with it here
        n = next;
        if (n == 0 && over_tender) {
            std::int16_t over = 1;
            authorize_over_tender(e, over);
            if (over == 1) {
                n = next_pending_line(e, mode);
                how.chained = false;
            } else if (over >= 0) {
                result = cards::kCancelled;
            }
            // Cleared so that lines taken after this need a new reason for another amount step.
            over_tender = false;
        }
    }
}

bool is_check_tender_line(const Engine& e, const char* line) {
    return check_line(e, line);
}

void authorize_card_line_without_dialog(Engine& e, std::int16_t n, std::int16_t& result) {
    WipeAtEnd wipe{e};
    result = cards::kNothingDone;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    std::int16_t r = cards::kNothingDone;
    if (check_line(e, line)) {
        e.state.cards.entry.line = n;
        authorize_check_tender(e, r);
    } else {
        // Neither flag is set, so authorize_tender_line still goes through enter_card_data. Key 0
        // gives collect mode 2.
        LineAuthorization how{.route = Route::kLines, .key = 0, .line_card = false, .chained = false};
        bool chain = false;
        r = cards::authorize_tender_line(e, how, n, chain);
        // The card amount and tip follow the approval, as after the card key.
        if (r == cards::kApproved) {
            std::int16_t over = 1;
            // The value returned in over is not looked at: once the line is approved, result says
            // so whatever this step reports.
            authorize_over_tender(e, over);
        }
    }
    // The caller sees two outcomes only; a cancelled entry also comes back as kNothingDone.
    result = r == cards::kApproved ? cards::kApproved : cards::kNothingDone;
}

void authorize_card_key_run(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    result = 1;
    static_assert(sizeof(e.state.item.entry) == er::kSize);
    char working[er::kSize];
    // The item entry is saved and put back, so changes made to it during authorization do not
    // reach the caller. The assertion keeps the buffer and the field the same size.
    std::memcpy(working, e.state.item.entry, sizeof working);
    // Other call kinds do nothing and return 1.
    if (call_kind == kCardTenderCall) {
        std::int16_t lines = cards::kNothingDone;
        authorize_card_lines(e, lines);
        refresh_check_totals(e, 0);
        result = lines == cards::kApproved ? 0 : 1;
    }
    std::memcpy(e.state.item.entry, working, sizeof working);
}

}  // namespace pos::engine
