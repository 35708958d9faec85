#include "terminal/engine/cards/frequent_shopper.h"

#include <cmath>
#include <cstring>

#include "terminal/engine/cards/card_terminal.h"
#include "terminal/engine/core/card_terminal_frame.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr char kShopperAccountPrefix[] = "888";
constexpr std::int16_t kShopperPostingMessage = 200;
constexpr std::int16_t kShopperNotParticipating = 574;
constexpr std::int16_t kShopperOffLinePrinted = 575;  // and 576
constexpr std::int16_t kShopperOffLineShown = 577;
constexpr std::int16_t kShopperNewCardOffer = 578;  // and 579
constexpr std::int16_t kShopperBalanceReceived = 2;
constexpr std::int16_t kShopperNotTakingPart = 3;
constexpr std::int16_t kShopperDeclined = 4;
constexpr std::int16_t kShopperDeclinedNewCard = 5;
constexpr std::int16_t kShopperPrintedLine = 40;
constexpr int kShopperAccountLength = 12;
// The posting request: '^' 'F', the account (12), the purchase and the redemption in cents (8
// digits each), blanks, '^'.
constexpr int kShopperRequestAccount = 2;
constexpr int kShopperRequestPurchase = 14;
constexpr int kShopperRequestRedemption = 22;
constexpr int kShopperCentsDigits = 8;
// The kept reply (0-based): 'O' or 'D' at 1, 'R' at 2, 'N' or the balance in cents at 4-11, '-'
// at 12, the account prefix at 29-32.
constexpr int kShopperReplyKind = 1;
constexpr int kShopperBalanceMark = 2;
constexpr int kShopperBalanceAt = 4;
constexpr int kShopperBalanceDigits = 8;
constexpr int kShopperNegativeMark = 12;
constexpr int kShopperPrefixAt = 29;
constexpr char kShopperNewCardPrefix[] = "5509";
constexpr char kShopperPurchasesLine[] = "### Freq SHOPPER Purchases  $$$$$.$$ ###";
constexpr char kShopperRedeemedLine[] = "### Freq SHOPPER Redeemed   $$$$$.$$ ###";
constexpr char kShopperBalanceLine[] = "### Freq SHOPPER Balance    $$$$$.$$ ###";
constexpr int kShopperAmountAt = 28;
constexpr int kShopperAmountWidth = 8;

bool frequent_shopper_account(const Engine& e) {
    return e.state.cards.terminal.frequent_shopper == 1 &&
           std::memcmp(e.state.check_totals.member_account, kShopperAccountPrefix, 3) == 0;
}

void put_shopper_cents(char* at, double amount) {
    long long cents = std::llround(std::fabs(amount) * 100.0);
    for (int i = kShopperCentsDigits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + cents % 10);
        cents /= 10;
    }
}

// The account's amounts as this check has them: what it came to and what it redeemed.
void take_check_amounts(Engine& e) {
    CardTerminalState& t = e.state.cards.terminal;
    const DisplayTotals& d = e.state.check_totals.display;
    t.purchases = d.sub_total + d.tax + d.charge;
    t.redemptions = e.state.modifiers.keys.funds_redeemed;
}

// The posting request of the check's account, kept to be sent (status 1).
void keep_posting_request(Engine& e, char* request) {
    const CardTerminalState& t = e.state.cards.terminal;
    std::memset(request, ' ', kKeptCharacters);
    request[0] = '^';
    request[1] = 'F';
    std::memcpy(request + kShopperRequestAccount, e.state.check_totals.member_account, kShopperAccountLength);
    put_shopper_cents(request + kShopperRequestPurchase, t.purchases);
    put_shopper_cents(request + kShopperRequestRedemption, t.redemptions);
    request[kKeptCharacters - 1] = '^';
}

void print_shopper_line(Engine& e, const char* text, double amount) {
    if (amount == 0) return;
    char line[kShopperPrintedLine];
    std::memcpy(line, text, sizeof line);
    format_amount_field(e, amount, 2, kShopperAmountWidth, line + kShopperAmountAt);
    print_line(e, line, kShopperPrintedLine);
}

void shopper_off_line(Engine& e) {
    print_message_line(e, kShopperOffLinePrinted, kShopperPrintedLine);
    display_message(e, kShopperOffLineShown);
}

// The kept reply read; `used` when it was one of 'O', 'D' or a balance reply.
std::int16_t take_shopper_reply(Engine& e, std::int16_t status, const char* reply, bool& used) {
    CardTerminalState& t = e.state.cards.terminal;
    used = true;
    if (reply[kShopperReplyKind] == 'O') {
        shopper_off_line(e);
        return kNoReply;
    }
    if (reply[kShopperReplyKind] == 'D') {
        beep_until_clear(e, 0);  // the alarm until CLEAR
        if (std::memcmp(reply + kShopperPrefixAt, kShopperNewCardPrefix, 4) != 0) return kShopperDeclined;
        print_message_line(e, kShopperNewCardOffer, kShopperPrintedLine);
        return kShopperDeclinedNewCard;
    }
    if (reply[kShopperBalanceMark] != 'R') {
        used = false;
        return status;
    }
    if (reply[kShopperBalanceAt] == 'N') {
        display_message(e, kShopperNotParticipating);
        return kShopperNotTakingPart;
    }
    long long cents = 0;
    for (int i = 0; i < kShopperBalanceDigits; ++i) {
        const char c = reply[kShopperBalanceAt + i];
        if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    }
    t.balance = static_cast<double>(cents) / 100.0;
    if (reply[kShopperNegativeMark] == '-') t.balance = -t.balance;
    print_shopper_line(e, kShopperPurchasesLine, t.purchases);
    print_shopper_line(e, kShopperRedeemedLine, t.redemptions);
    print_shopper_line(e, kShopperBalanceLine, t.balance);
    return kShopperBalanceReceived;
}

}  // namespace

void authorize_deposit_account_run(Engine& e) {
    if (!frequent_shopper_account(e)) return;
    take_check_amounts(e);
    std::int16_t status = kept_card_terminal_status(e);
    char kept[kKeptCharacters];
    read_kept_card_terminal_data(e, kept);
    // A check that has not used the card terminal yet posts its account's purchase.
    if (status == 0) {
        keep_posting_request(e, kept);
        status = kKeptRequest;
    }
    if (status < 1) return;
    if (status == kKeptRequest) {
        display_message(e, kShopperPostingMessage);
        char message[kCardTerminalReply];
        std::memcpy(message, kept, kKeptCharacters);
        std::int16_t count = kKeptCharacters;
        frame_kept_request(e, message, count);
        std::int16_t result = 1;
        exchange_card_terminal_message_run(e, 1, message, count, result);
        // The answer is read as a balance reply is; none leaves the request kept as it is.
        if (result == 0) {
            char reply[kKeptCharacters];
            const std::int16_t kept_status = read_card_terminal_reply(2, message, count, reply);
            if (kept_status == kKeptReply) std::memcpy(kept, reply, sizeof kept);
            if (kept_status != 0) status = kept_status;
            std::memset(reply, 0, sizeof reply);
        }
        std::memset(message, 0, sizeof message);
    }
    if (status == kNoReply) {
        shopper_off_line(e);
    } else if (status >= kShopperBalanceReceived && status <= kKeptReply) {
        bool used = false;
        status = take_shopper_reply(e, status, kept, used);
        // A reply used is wiped: it carries the account's prefix.
        if (used) std::memset(kept, ' ', sizeof kept);
    }
    keep_card_terminal_status(e, status);
    keep_card_terminal_data(e, kept);
    std::memset(kept, 0, sizeof kept);
}

}  // namespace pos::engine
