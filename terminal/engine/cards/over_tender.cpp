#include "terminal/engine/cards/over_tender.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/tender/tender_options.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
namespace pr = parameter_record;

constexpr int kAmountText = 8;
constexpr int kCardNumber = 45;
constexpr int kCardNumberLength = 16;
constexpr int kTip = 61;         // the charged tip once verified
constexpr int kKindMark = 35;    // '8': an over-tender may be authorized
constexpr int kShownDigits = 4;  // of a card number on the screen
constexpr double kCent = 0.005;

constexpr std::int16_t kNoCardLines = 641;   // "No OPEN Credit TRANS"
constexpr std::int16_t kDueThisCheck = 642;  // " DUE This check"
constexpr int kDueCaption = 15;
constexpr std::int16_t kExcessTendering = 44;  // "Excess tendering"
constexpr std::int16_t kExcessTip = 343;       // "Excess TIP Entered"
constexpr std::int16_t kVerifyTips = 342;      // "OK    To VERIFY Tips"
constexpr std::int16_t kChargedTips = 143;     // "Charged Tips"
constexpr std::int16_t kRefundLine = 186;
constexpr std::int16_t kOpenWithoutCards = -9;  // the tip limit word that opens the screen anyway
constexpr char kOverLine[] = "------- $$$$$.$$ ------- Over";
constexpr int kOverAmount = 8;
constexpr char kAuthorizeOver[] = "Do YOU Authorize OVER-TENDER ";

constexpr std::int16_t kResultFinished = 0;
constexpr std::int16_t kResultNothing = 1;
constexpr std::int16_t kResultLastLine = 4;

// The tender screen's card keys, which open the screen to adjust the cards already approved: at
// the keypad the first ends the screen, the second goes on to the next card.
constexpr std::uint8_t kEndKey = 4;
constexpr std::uint8_t kNextCardKey = 5;

double amount_at(Engine& e, const char* field) {
    double v = 0;
    parse_real_field(e, field, kAmountText, v);
    return v;
}

// The tip limit word of the parameters: above 0 the largest tip in whole units, 0 none, -9 the
// screen opens without card lines.
std::int16_t tip_limit(const Engine& e) {
    return e.state.facility.loaded.header_words[(pr::kHeaderCardAndTipLimit - pr::kHeaderWords) / 2];
}

int split_index(char split) {
    return split >= '1' && split <= '9' ? split - '1' : 0;
}

// A card number as the screen shows it: its last four digits, 'x' before them.
void masked_number(const char* number, char* shown) {
    int length = kCardNumberLength;
    while (length > 0 && (number[length - 1] == ' ' || number[length - 1] == '\0')) --length;
    for (int i = 0; i < kCardNumberLength; ++i)
        shown[i] = i >= length ? ' ' : (i < length - kShownDigits ? 'x' : number[i]);
}

// Line 1: the card (masked), 7 characters of its amount (never more than the balance) and the
// split's balance.
void show_card_line(Engine& e, const char* line, double amount, double balance) {
    char text[kLine1];
    std::memset(text, ' ', sizeof text);
    masked_number(line + kCardNumber, text);
    char shown[kAmountText];
    if (amount > balance) {
        card_amount_text(balance, shown);
    } else {
        std::memcpy(shown, line + cl::kAmount, kAmountText);
    }
    std::memcpy(text + kCardNumberLength, shown + 1, 7);
    char due[kAmountText];
    card_amount_text(balance, due);
    std::memcpy(text + kCardNumberLength + 7, due + 1, 7);
    display_text(e, text, kLine1);
}

void show_due(Engine& e, double balance) {
    char text[kLine1];
    std::memset(text, ' ', sizeof text);
    get_message_text(e, kDueThisCheck, kDueCaption, text);
    card_amount_text(balance, text + kDueCaption + 1);
    display_text(e, text, kLine1);
}

// Line 4: the charged tips and the card amounts with their sum.
void show_sums(Engine& e, double tip, double amount) {
    char text[kLine4];
    std::memset(text, ' ', sizeof text);
    get_message_text(e, kChargedTips, 12, text);
    card_amount_text(tip, text + 13);
    card_amount_text(amount, text + 22);
    card_amount_text(tip + amount, text + 31);
    display_text_line4(e, text, kLine4);
}

class Verification {
  public:
    explicit Verification(Engine& e) : e_(e) {}

    std::int16_t run() {
        const std::uint8_t last = e_.state.keys.last_key;
        tip_mode_ = last != kNextCardKey;
        adjust_mode_ = last == kEndKey || last == kNextCardKey;
        collect_card_tender_lines(e_, 1);
        const CardTenderLines& c = e_.state.tender.card_lines;
        if (c.count == 0 && tip_limit(e_) != kOpenWithoutCards) {
            show_message_box(e_, kNoCardLines);
            return kResultNothing;
        }
        // What each split owes before its cards: card tenders waiting for their verification
        // are not counted as paid by the totals.
        for (int s = 0; s < kSplitChecks; ++s) owed_[s] = e_.state.check_totals.split[s].due;
        show_due(e_, owed_[split_index(static_cast<char>('0' + e_.state.check.current_check))]);
        int index = 0;
        while (index < c.count) {
            const Step step = verify(c.lines[index], index);
            if (step.leave) return step.result;
            if (step.go_to >= 0) {
                index = step.go_to;
                continue;
            }
            if (step.again) continue;
            // A verified line carries its tip at 61 and is no longer collected.
            collect_card_tender_lines(e_, 1);
            if (index >= c.count) index = 0;
        }
        return kResultFinished;
    }

  private:
    struct Step {
        bool leave = false;
        bool again = false;
        int go_to = -1;
        std::int16_t result = kResultFinished;  // when the screen is left
    };

    // The keypad's outcome other than an accepted amount: the screen ends, or another line.
    // Keys 24 and 10 name a card line by its place; a row picked in the list names a check line;
    // CLEAR, key 2 and key 4 end the screen. While adjusting, key 5 goes on to the next card, and
    // on the last card it ends the screen as the last-line key.
    Step moved(std::int16_t outcome, int index) {
        const CardTenderLines& c = e_.state.tender.card_lines;
        const std::uint8_t key = e_.state.keys.last_key;
        Step s;
        if (key == kEndKey) {
            s.leave = true;
            return s;
        }
        if (key == kNextCardKey) {
            if (!adjust_mode_) {
                s.again = true;
            } else if (index + 1 < c.count) {
                s.go_to = index + 1;
            } else {
                s.leave = true;
                s.result = kResultLastLine;
            }
            return s;
        }
        if (key == 24 || key == 10) {
            s.go_to = outcome >= 1 && outcome <= c.count ? outcome - 1 : 0;
            return s;
        }
        if (key == 20 || key == 2) {
            s.leave = true;
            return s;
        }
        for (int i = 0; i < c.count; ++i)
            if (c.lines[i] == outcome) s.go_to = i;
        if (s.go_to < 0) s.again = true;
        return s;
    }

    Step verify(std::int16_t n, int index) {
        char line[cl::kSize];
        e_.state.tables.read(Role::kCheckLines, n, line);
        const char split = line[cl::kSplit];
        const double balance = owed_[split_index(split)] - verified_[split_index(split)];
        double amount = amount_at(e_, line + cl::kAmount);
        show_card_line(e_, line, amount, balance);
        pop_display_window(e_);
        // The list lights the card line that waits, and only it: the list's rows are the check's
        // lines by number, and the rows lit before (the card lines collected, the last card) go.
        refresh_list_row(e_, 0);
        select_list_row(e_, n);
        const bool refund = line[cl::kRefund] == 'r';
        if (refund) display_message(e_, kRefundLine);
        if (!tip_mode_ && amount > balance) amount = balance;
        const std::int16_t position = static_cast<std::int16_t>(index + 1);
        // A refused excess asks for the amount again even where the line carried one.
        if (!(tip_mode_ && std::fabs(amount) >= kCent) || edit_again_) {
            edit_again_ = false;
            char text[kAmountText];
            double typed = 0;
            std::int16_t digits = 0;
            std::int16_t outcome = 0;
            enter_tender_amount(e_, kPromptAmount, typed, text, digits, outcome, position,
                                refund ? '1' : ' ');
            if (outcome != kAmountAccepted) return moved(outcome, index);
            if (typed > balance + kCent) {
                show_message_box(e_, kExcessTendering);
                typed = balance;
            }
            amount = typed;
        }
        double tip = 0;
        char tip_text[kAmountText];
        std::memcpy(tip_text, "    0.00", kAmountText);
        bool tip_entered = false;
        if (e_.state.order.order_type <= 0 && e_.state.tender.settings.tip_option == 1) {
            for (;;) {
                std::int16_t digits = 0;
                std::int16_t outcome = 0;
                enter_tender_amount(e_, kPromptTips, tip, tip_text, digits, outcome, position, ' ');
                if (outcome != kAmountAccepted) return moved(outcome, index);
                const std::int16_t limit = tip_limit(e_);
                if (limit > 0 && tip > limit) {
                    show_message_box(e_, kExcessTip);
                    continue;
                }
                tip_entered = digits > 0;
                break;
            }
            if (refund) amount -= tip;
        }
        show_sums(e_, tip, amount);
        const double excess = amount - balance;
        if (excess > kCent) {
            if (line[kKindMark] != '8' || !authorize_over(excess)) {
                show_message_box(e_, kExcessTendering);
                edit_again_ = true;
                return Step{.again = true};
            }
        }
        if (e_.state.order.order_type > 0 || !tip_entered || ask_ok_cancel(e_, kVerifyTips) == kAnswerOk) {
            card_amount_text(amount + tip, line + cl::kAmount);
            std::memcpy(line + kTip, tip_text, kAmountText);
            line[cl::kChanged] = '1';
            std::memcpy(line + cl::kOperator, e_.state.order.employee_number, 4);
            e_.state.tables.write(Role::kCheckLines, n, line);
            verified_[split_index(split)] += amount;
            e_.state.check.current_check =
                static_cast<std::int16_t>(split >= '1' && split <= '9' ? split - '0' : 1);
            if (e_.state.tender.card_lines.highest_split > '1') {
                refresh_check_totals(e_, 0);
                print_card_slip(e_, 1);
            }
            return {};
        }
        return Step{.again = true};
    }

    bool authorize_over(double excess) {
        char text[sizeof kOverLine];
        std::memcpy(text, kOverLine, sizeof kOverLine);
        char shown[kAmountText];
        card_amount_text(excess, shown);
        std::memcpy(text + kOverAmount, shown, kAmountText);
        display_text(e_, text, static_cast<std::int16_t>(sizeof kOverLine - 1));
        return ask_ok_cancel_text(e_, kAuthorizeOver, static_cast<std::int16_t>(sizeof kAuthorizeOver)) ==
               kAnswerOk;
    }

    Engine& e_;
    bool tip_mode_ = true;
    bool adjust_mode_ = false;
    bool edit_again_ = false;
    double owed_[kSplitChecks] = {};
    double verified_[kSplitChecks] = {};
};

}  // namespace

void authorize_over_tender(Engine& e, std::int16_t& result) {
    // The card paths' hand-over is kept in the seam log as their calls through seams are.
    e.seams.log.record("authorize_over_tender", {});
    Verification v(e);
    result = v.run();
}

}  // namespace pos::engine
