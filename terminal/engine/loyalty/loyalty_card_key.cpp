/*
 * Takes the loyalty key from the card to the check, and later holds a stored-value tender to the
 * customer's funds. A swipe or a keyed entry becomes a customer number, the account is asked for,
 * and the reply feeds the panel, the check line and the offered discounts. The steps share
 * e.state.loyalty: the customer number must be stored there before the line is written, and the
 * reply taken before name, funds or offers are read from it. The tender check uses the funds that
 * the account reply and the panel left in that state.
 */
#include "terminal/engine/loyalty/loyalty_card_key.h"

#include <string.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loyalty/loyalty_messages.h"

namespace pos::engine {

namespace {

namespace lr = loyalty_reply;
using cl = CheckLine;
using er = ItemEntryRecord;

// The swipe dialog's two special answers; with any other value a track is waiting to be taken from
// the bridge.
constexpr std::uint16_t kSwipeCancelled = 0;
constexpr std::uint16_t kNoReader = 0xFFFF;
constexpr std::int16_t kReEnterCard = 72;
constexpr std::int16_t kEnterId = 194;
constexpr int kShortestTrack = 7;
// The mark between a loyalty card's fields on its first track.
constexpr char kCardMark = '^';
// These 18 characters end before column 20, so the name written there overwrites none of them.
constexpr char kLoyaltyEntry[] = "1 1 88881 LoyaltyC";
constexpr int kLineName = 20;  // entry column of the customer's name
constexpr int kLineNameLength = 14;
constexpr char kZeroAmount[] = "    0.00";
constexpr char kUnknownCustomer[] = "No cus";

// The up to 8 characters of the track that end before `end` (its start sentinel never).
void take_before(const char* text, int end, char* number) {
    const int from = std::max(1, end - kLoyaltyNumber);
    if (end <= from) return;
    std::memcpy(number, text + from, static_cast<std::size_t>(end - from));
}

// The customer number from the kept track; blanks where it has none.
void number_from_track(const LoyaltyState& l, std::int16_t mode, char* number) {
    // Three layouts are tried in order: a field closed by the last '^', the digits after '=' in
    // mode 5, then the characters before '=' or the end. Blanks first, since a short field fills
    // only part of the number.
    std::memset(number, ' ', kLoyaltyNumber);
    const char* t = l.track;
    const int n = static_cast<int>(std::find(t, t + kLoyaltyTrack, '\0') - t);
    // Without a '?' this is n, the end of the text, so the searches below stay inside the track
    // either way.
    const int end = static_cast<int>(std::find(t, t + n, '?') - t);
    int marks = 0;
    int last_mark = -1;
    for (int i = 0; i < kLoyaltyTrack; ++i) {
        if (t[i] != kCardMark) continue;
        ++marks;
        // Marks behind the '?' still count towards the two that select this layout, but only one
        // before it can close the number.
        if (i < end) last_mark = i;
    }
    if (marks > 1 && last_mark >= 0) {
        // The field that ends at the mark, not the mark before it.
        int from = last_mark;
        while (from > 1 && last_mark - from < kLoyaltyNumber && t[from - 1] != kCardMark) --from;
        // For "%12^345^?" the marks are at 3 and 7; the walk back stops at 4, behind the earlier
        // mark, and copies "345".
        std::memcpy(number, t + from, static_cast<std::size_t>(last_mark - from));
        return;
    }
    const int equals = static_cast<int>(std::find(t, t + end, '=') - t);
    // In mode 5 ";123=456789?" gives "456789"; in other modes the same track falls through and
    // gives "123".
    if (mode == 5 && equals < end) {
        const int from = equals + 1;
        std::memcpy(number, t + from, static_cast<std::size_t>(std::min(kLoyaltyNumber, end - from)));
        return;
    }
    // An empty card_name means no '%' track was read, so '=' closes the number; with a name the
    // characters right before the '?' are taken instead.
    take_before(t, equals < end && l.card_name[0] == '\0' ? equals : end, number);
}

// Left-justified, a leading '0' made a blank, then right-justified.
void justify_customer_number(char* number) {
    // "0123" padded with blanks ends as "     123". Only one zero goes, so "00123" keeps its
    // second one, and a lone "0" becomes all blanks, which customer_number reports as no number.
    char left[kLoyaltyNumber];
    std::memset(left, ' ', sizeof left);
    int first = 0;
    while (first < kLoyaltyNumber && number[first] == ' ') ++first;
    std::memcpy(left, number + first, static_cast<std::size_t>(kLoyaltyNumber - first));
    if (left[0] == '0') left[0] = ' ';
    int used = kLoyaltyNumber;
    while (used > 0 && left[used - 1] == ' ') --used;
    std::memset(number, ' ', kLoyaltyNumber);
    std::memcpy(number + kLoyaltyNumber - used, left, static_cast<std::size_t>(used));
}

// The keyed number (up to 8 digits); false when the operator cleared the field.
bool read_keyed_number(Engine& e, LoyaltyState& l) {
    show_prompt(e, kEnterId, 'x', kLoyaltyNumber);
    std::uint8_t key = 0;
    char text[kLoyaltyNumber];
    std::memset(text, ' ', sizeof text);
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kLoyaltyNumber, 0, kFieldDigitsOrSign, text, length, outcome);
    // Both ways of finishing the field count, but an empty entry is treated like a cleared one,
    // and l.keyed is then left untouched.
    if ((outcome != kFieldDone && outcome != kFieldEnded) || length <= 0) return false;
    std::memset(l.keyed, ' ', sizeof l.keyed);
    std::memcpy(l.keyed, text, static_cast<std::size_t>(std::min<int>(length, kLoyaltyNumber)));
    return true;
}

// The card's customer number, swiped or keyed; false when the operator gave none.
bool customer_number(Engine& e, std::int16_t mode, char* number) {
    LoyaltyState& l = e.state.loyalty;
    std::memset(number, ' ', kLoyaltyNumber);
    std::int16_t key = 0;
    std::int16_t outcome = 0;
    read_loyalty_card(e, key, outcome);
    if (outcome == 1) {
        number_from_track(l, mode, number);
    } else if (outcome == 2) {
        if (!read_keyed_number(e, l)) return false;
        std::memcpy(number, l.keyed, kLoyaltyNumber);
    } else {
        return false;
    }
    // The host messages carry the customer number only: the card itself is not kept.
    explicit_bzero(l.track, sizeof l.track);
    explicit_bzero(l.card_name, sizeof l.card_name);
    explicit_bzero(l.keyed, sizeof l.keyed);
    justify_customer_number(number);
    return std::any_of(number, number + kLoyaltyNumber, [](char c) { return c != ' '; });
}

// An amount written with a point, digits and blanks (and a '-'); 0 when it has no digit.
double amount_of(const char* text, int n) {
    // Blanks are skipped only before the first kept character; a later blank or any foreign
    // character ends the amount. The limit of 22 keeps the buffer zero-terminated for sscanf.
    char buffer[24] = {};
    int used = 0;
    for (int i = 0; i < n && used < 22; ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            buffer[used++] = c;
        else if (c != ' ' || used > 0)
            break;
    }
    double v = 0;
    if (used > 0 && std::sscanf(buffer, "%lf", &v) != 1) v = 0;
    return v;
}

// Writes exactly eight characters with no terminator, as the fixed columns need: 12.5 becomes "
// 12.50".
void put_amount(double v, char* text8) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%8.2f", v);
    std::memcpy(text8, buffer + std::strlen(buffer) - 8, 8);
}

// The account reply: its customer on line 1, its funds, and the customer's lists emptied.
void take_account(Engine& e) {
    LoyaltyState& l = e.state.loyalty;
    l.reply_length = take_loyalty_reply(e, l.reply);
    std::memcpy(l.second_field, l.reply + lr::kSecondField, kLoyaltyNumber);
    char line1[20];
    std::memset(line1, ' ', sizeof line1);
    std::memcpy(line1, l.reply + lr::kCustomer, kLoyaltyNumber);
    std::memcpy(line1 + kLoyaltyNumber + 1, l.second_field, kLoyaltyNumber);
    display_text(e, line1, sizeof line1);
    // Funds start from zero for each account, so a reply without a '$' leaves has_funds off and
    // the tender check then sets no limit. second_funds is filled only after the panel is
    // accepted.
    l.has_funds = 0;
    l.funds = 0;
    l.second_funds = 0;
    const char* dollar = std::find(l.reply + lr::kFundsAfter + 1, l.reply + kLoyaltyReplyMax, '$');
    if (dollar < l.reply + kLoyaltyReplyMax) {
        l.has_funds = 1;
        l.funds = amount_of(dollar + 1, static_cast<int>(l.reply + kLoyaltyReplyMax - dollar - 1));
    }
    std::fill(std::begin(l.coupons), std::end(l.coupons), std::int16_t{0});
    std::fill(std::begin(l.discounts), std::end(l.discounts), std::int16_t{0});
    std::fill(std::begin(l.pending), std::end(l.pending), std::int16_t{0});
}

// Anything but two digits counts as 0, which the callers read as no group or no count.
int two_digits(const char* p) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return 0;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// The offers: their amount, and each offered group's count.
void take_offers(Engine& e, double& amount) {
    LoyaltyState& l = e.state.loyalty;
    const char* offers = l.reply + lr::kOffers;
    const char* amount_text = offers + lr::kOfferAmount;
    // The amount counts only with its point at index 5, as in "   12.50"; otherwise it is 0.
    amount = amount_text[5] == '.' ? amount_of(amount_text, 8) : 0.0;
    DiscountGroups& g = e.state.discount_groups;
    if (two_digits(offers) > 0) {
        // Each offer is four characters, group then count: "0302" is group 3 offered twice, looked
        // up as "003". The list ends at an 'e' or where the customer field begins, and an entry
        // with an unknown group or no count is passed over.
        for (int at = 0; at + 4 <= lr::kOfferCustomer && offers[at] != 'e'; at += 4) {
            const int group = two_digits(offers + at);
            const int count = two_digits(offers + at + 2);
            if (count < 1 || group < 1 || group > kLoyaltyListEntries) continue;
            char number[3] = {static_cast<char>('0' + group / 100), static_cast<char>('0' + group / 10 % 10),
                              static_cast<char>('0' + group % 10)};
            std::int16_t found = 0;
            find_discount_definition(e, number, found);
            if (found < 1) continue;
            // The override is stored by the definition's position, while the loyalty lists below
            // are indexed by group number; the two need not agree.
            g.override_count[found - 1] = count;
            g.override_on = 1;
            g.off = 0;
            l.discounts[group - 1] = static_cast<std::int16_t>(count);
            l.pending[group - 1] = static_cast<std::int16_t>(count);
        }
    }
    // Runs even when nothing was offered.
    refresh_check_totals(e, 0);
}

// The panel's answer; 255 never ends the wait (the operator answers on the panel).
std::uint8_t panel_answer(Engine& e) {
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kLoyaltyAccepted || key == kLoyaltyAcceptedNew || key == kLoyaltyIgnored) return key;
    }
}

}  // namespace

// Outcome 0 is a cancel, 1 a track kept in the loyalty state, 2 no reader, which sends the caller
// to the keyed entry. An unreadable swipe shows the re-enter message and opens the dialog again,
// so the loop ends only with one of these three.
void read_loyalty_card(Engine& e, std::int16_t& key, std::int16_t& outcome) {
    LoyaltyState& l = e.state.loyalty;
    for (;;) {
        const std::uint16_t answer = request(e, shell::REQ_SWIPE_CARD_DIALOG);
        key = static_cast<std::int16_t>(answer);
        if (answer == kSwipeCancelled) {
            outcome = 0;
            return;
        }
        if (answer == kNoReader) {
            l.no_reader = 1;
            outcome = 2;
            return;
        }
        char text[kLoyaltyTrack + 1] = {};
        const std::size_t n = e.bridge.take_bridge_text(text, kLoyaltyTrack);
        const char* end = std::find(text, text + n, '?');
        const bool sentinel = text[0] == '%' || text[0] == ';';
        if (n < kShortestTrack || !sentinel || end == text + n) {
            // Card data must not stay on the stack, and unlike a plain memset this clearing cannot
            // be optimised away.
            explicit_bzero(text, sizeof text);
            display_message(e, kReEnterCard);
            continue;
        }
        // Clearing the whole array removes the tail of a longer earlier track, and the zeros mark
        // where this one ends.
        std::memset(l.track, 0, sizeof l.track);
        std::memcpy(l.track, text, n);
        std::memset(l.card_name, 0, sizeof l.card_name);
        // The buffer was zeroed, so looking at ten characters is harmless for a shorter track. A
        // track that starts with ';' and has no '%' there leaves card_name empty, which
        // number_from_track relies on.
        const char* percent = std::find(text, text + 10, '%');
        if (percent < text + 10 && percent + 1 < end)
            std::memcpy(l.card_name, percent + 1, static_cast<std::size_t>(end - percent - 1));
        explicit_bzero(text, sizeof text);
        outcome = 1;
        return;
    }
}

void add_loyalty_line(Engine& e) {
    const LoyaltyState& l = e.state.loyalty;
    const char* name = l.reply + lr::kName;
    // Compares only the prefix, without its terminating zero; such a reply puts no line on the
    // check.
    if (std::memcmp(name, kUnknownCustomer, sizeof kUnknownCustomer - 1) == 0) return;
    char* entry = e.state.item.entry;
    std::memset(entry, ' ', er::kSize);
    std::memcpy(entry, kLoyaltyEntry, sizeof kLoyaltyEntry - 1);
    std::memcpy(entry + kLineName, name, kLineNameLength);
    // The customer number stands in the count's place: without a point there it counts one.
    std::memcpy(entry + er::kQuantity, l.customer, kLoyaltyNumber);
    // The line pays and charges nothing: the customer's funds are no sale.
    std::memcpy(entry + er::kAmountCopy, kZeroAmount, 8);
    std::memcpy(entry + er::kAmount, kZeroAmount, 8);
    // The line type's offset is counted from the start of a check line, the entry buffer from the
    // line's entry part, hence the subtraction.
    entry[cl::kLineType - cl::kEntry] = 'w';
    std::int16_t result = 0;
    add_check_line(e, result);
}

void loyalty_card_key_run(Engine& e, std::int16_t mode, double& amount) {
    // Set first, so each early return below reports no offer amount.
    amount = 0;
    LoyaltyState& l = e.state.loyalty;
    char number[kLoyaltyNumber];
    if (!customer_number(e, mode, number)) return;
    std::memcpy(l.customer, number, kLoyaltyNumber);
    std::int16_t result = 0;
    // A result above 0 ends the retries; after the last failed try the check is still unchanged.
    for (int i = 0; i < kLoyaltyTries && result <= 0; ++i) send_loyalty_message_run(e, 1, result);
    if (result <= 0) {
        show_message_box(e, kCustomerQueryFailed);
        return;
    }
    take_account(e);
    const std::uint16_t shown =
        request_text(e, shell::REQ_LOYALTY_SHOW_ACCOUNT, l.reply, static_cast<std::size_t>(l.reply_length));
    // Read as signed, so 0xFFFF becomes -1 and fails just as 0 does.
    if (static_cast<std::int16_t>(shown) < 1) {
        show_message_box(e, kCustomerQueryFailed);
        return;
    }
    // The line is written once the panel shows the account: a customer that cannot be shown
    // leaves the check as it was.
    add_loyalty_line(e);
    const std::uint8_t answer = panel_answer(e);
    if (answer != kLoyaltyIgnored) {
        char accepted[kAcceptRecordSize] = {};
        e.bridge.get_bridge_text(accepted, sizeof accepted);
        l.second_funds = amount_of(accepted + kAddedFunds, 8);
    }
    // The panel is hidden for every answer, also an ignored one, which returns next with the line
    // kept but no offers applied.
    request(e, shell::REQ_LOYALTY_PANEL_HIDE);
    if (answer == kLoyaltyIgnored) return;
    if (answer == kLoyaltyAcceptedNew) add_loyalty_line(e);
    take_offers(e, amount);
}

void check_bank_funds_run(Engine& e, std::int16_t& result) {
    result = 0;
    const LoyaltyState& l = e.state.loyalty;
    TenderEntry& t = e.state.tender.entry;
    // Only a stored-value tender draws on the funds.
    if (!l.has_funds || t.kind != 8 || std::memcmp(t.code, "93", 2) != 0) return;
    // Sums the stored-value payments already on this check, voided ones left out, because the
    // funds in the state are not reduced as they are spent.
    double used = 0;
    char line[cl::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (std::memcmp(line + cl::kItem, "93", 2) != 0 || line[cl::kLineType] != '8') continue;
        if (line[cl::kVoid] == 'V') continue;
        used += amount_of(line + cl::kAmount, cl::kAmountLength);
    }
    // Nothing entered: nothing to limit.
    if (t.amount < 0.005) return;
    // With funds of 20.00, 5.00 added on the panel and 10.00 used, 15.00 is left, so a tender of
    // 30.00 is cut to 15.00.
    const double left = l.funds + l.second_funds - used;
    const double taken = std::min(t.amount, left);
    // Half a cent is the threshold, so rounding leftovers of the doubles do not pass as money.
    // Here result is 1 and the tender amount stays as entered.
    if (taken < 0.005) {
        beep_message(e, kExceededBankFunds);
        result = 1;
        return;
    }
    // A lowered tender still returns 0, so the new amount has to reach both the tender and the two
    // amount columns of the entry, or they would disagree.
    t.amount = taken;
    char* entry = e.state.item.entry;
    put_amount(taken, entry + er::kAmountCopy);
    put_amount(taken, entry + er::kAmount);
}

}  // namespace pos::engine
