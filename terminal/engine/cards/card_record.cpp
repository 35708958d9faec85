#include "terminal/engine/cards/card_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/engine/cards/card_authorize.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/cards/over_tender.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;

// The record in the bridge's buffer that the card dialogs and the check verification dialog read
// and answer.
namespace card_record {
constexpr std::size_t kSize = 300;
constexpr std::size_t kSent = 200;
constexpr std::size_t kLine = 0;
constexpr std::size_t kCallKind = 128;     // 2 digits
constexpr std::size_t kModeWord = 130;     // 2 digits
constexpr std::size_t kLineNumber = 132;   // 3 digits
constexpr std::size_t kCardSetting = 135;  // 2 digits
constexpr std::size_t kAmountDue = 137;    // 8 characters, the check verification's
// The answer: a first byte below this is no answer.
constexpr unsigned char kFirstAnswerByte = 10;
constexpr std::size_t kDebitAmounts = 128;  // five of 8 characters, the first the service fee
constexpr std::size_t kReplyText = 150;
constexpr std::size_t kReplyTextSize = 50;
static_assert(kDebitAmounts + 5 * 8 <= kSent);
static_assert(kReplyText + kReplyTextSize == kSent);
}  // namespace card_record

namespace cr = card_record;

constexpr int kAmountText = 8;
constexpr int kDebitMark = 35;       // 'd' once a debit dialog answered
constexpr int kFeeDescription = 20;  // entry offset of the fee line's long description
constexpr int kCardNumber = 45;      // 16 characters
constexpr int kCardNumberWidth = 16;
constexpr int kProcessed = 81;       // '1' once processed
constexpr char kFeeCode[] = "89111";
constexpr char kFeeCaption[] = "SrvsFee ";
constexpr char kFeeDescriptionText[] = "Debit Service Fee";
static_assert(sizeof kFeeDescriptionText - 1 == 17);

void put_two(char* p, int v) {
    put_digits(p, v < 0 ? 0 : v % 100, 2);
}

// The card line the exchange is about: the one named in the exchange state, else the check's
// last line (the tender screen has just written it).
std::int16_t exchanged_line(Engine& e) {
    const std::int16_t named = e.state.cards.exchange.line;
    return named > 0 && named <= e.state.check.line_count ? named : e.state.check.line_count;
}

// The check's debits answered before line n: its debit count is theirs and this one.
int debits_before(Engine& e, std::int16_t n) {
    int count = 0;
    char other[cl::kSize];
    for (std::int16_t i = 1; i <= e.state.check.line_count; ++i) {
        if (i == n) continue;
        e.state.tables.read(Role::kCheckLines, i, other);
        if (other[cl::kLineType] == '4' && other[kDebitMark] == 'd') ++count;
    }
    return count;
}

// The debit service fee: an item line that charges the fee, split 1.
void add_fee_line(Engine& e, double fee) {
    char* entry = e.state.item.entry;
    std::memset(entry, ' ', er::kSize);
    entry[er::kSplit] = '1';
    std::memcpy(entry + er::kCode, kFeeCode, 5);
    std::memcpy(entry + er::kDescription, kFeeCaption, 8);
    std::memcpy(entry + kFeeDescription, kFeeDescriptionText, sizeof kFeeDescriptionText - 1);
    card_amount_text(fee, entry + er::kAmountCopy);
    card_amount_text(fee, entry + er::kAmount);
    std::int16_t written = 0;
    add_check_line(e, written);
}

// Sends the record with `code`, takes `answer_size` bytes back and, on an answer, writes the line
// back, keeps the reply text and a debit's amounts and adds a non-zero fee. The totals are
// refreshed in every case.
void exchange_record(Engine& e, shell::RequestCode code, std::int16_t call_kind, bool with_amount_due,
                     std::size_t answer_size, std::int16_t& result) {
    CardExchangeState& x = e.state.cards.exchange;
    const std::int16_t n = exchanged_line(e);
    x.line = 0;
    result = 1;
    std::memset(x.reply_text, ' ', sizeof x.reply_text);
    if (n < 1) return;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    char record[cr::kSize];
    std::memset(record, ' ', sizeof record);
    std::memcpy(record + cr::kLine, line, cl::kSize);
    put_two(record + cr::kCallKind, call_kind);
    put_two(record + cr::kModeWord, e.state.order.order_type);
    put_digits(record + cr::kLineNumber, n, 3);
    put_two(record + cr::kCardSetting, e.state.receipt.settings.card_setting);
    if (with_amount_due) {
        const CheckTotals& t = e.state.check_totals.totals;
        card_amount_text(t.SubTotal + t.TaxTotal + t.ChargeTotal, record + cr::kAmountDue);
    }
    const std::uint16_t ran = request_text(e, code, record, cr::kSent);
    if (ran == kNoCardDialog) {
        result = kCardDialogMissing;
        refresh_check_totals(e, 0);
        return;
    }
    char answer[cr::kSize];
    std::memset(answer, 0, sizeof answer);
    e.bridge.get_bridge_text(answer, answer_size);
    if (static_cast<unsigned char>(answer[0]) < cr::kFirstAnswerByte) {
        refresh_check_totals(e, 0);
        return;
    }
    result = 0;
    const bool debit = line[cl::kLineType] == '4';
    std::memcpy(line, answer + cr::kLine, cl::kSize);
    std::memcpy(x.reply_text, answer + cr::kReplyText, cr::kReplyTextSize);
    double fee = 0;
    if (debit) {
        line[kDebitMark] = 'd';
        x.debit_count = static_cast<std::int16_t>(debits_before(e, n) + 1);
        if (x.debit_count > kMostDebits) x.debit_count = kMostDebits;
        for (int i = 0; i < kDebitAmounts; ++i)
            std::memcpy(x.debit_amounts[x.debit_count - 1][i], answer + cr::kDebitAmounts + i * kAmountText,
                        kAmountText);
        parse_real_field(e, answer + cr::kDebitAmounts, kAmountText, fee);
    }
    e.state.tables.write(Role::kCheckLines, n, line);
    if (std::fabs(fee) >= 0.005) add_fee_line(e, fee);
    refresh_check_totals(e, 0);
}

// A card line that the card form left without a card (it was ended before a card was swiped,
// keyed or approved, or its card was refused) pays nothing: the check's last line, the one
// written for the form, is taken off, another line voided, so that neither the order nor the
// receipt shows a payment that never happened. A line that carries a card stays as it is: its
// request may still be answered.
void drop_cardless_line(Engine& e, std::int16_t n) {
    if (n < 1 || n > e.state.check.line_count) return;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    const bool card = line[cl::kLineType] == '6' || line[cl::kLineType] == '4';
    const bool no_number = std::all_of(line + kCardNumber, line + kCardNumber + kCardNumberWidth,
                                       [](char c) { return c == ' ' || c == '\0'; });
    if (!card || !no_number || line[kProcessed] == '1') return;
    if (n == e.state.check.line_count) {
        std::memset(line, ' ', cl::kSize);
        e.state.tables.write(Role::kCheckLines, n, line);
        --e.state.check.line_count;
    } else {
        line[cl::kVoid] = 'V';
        e.state.tables.write(Role::kCheckLines, n, line);
    }
    redisplay_check_lines(e, 0);
    refresh_check_totals(e, 0);
}

// The form gave the card's request up before its answer: the line waits with its card.
bool waits_for_answer(Engine& e, std::int16_t n) {
    if (n < 1 || n > e.state.check.line_count) return false;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    return line[kProcessed] != '1';
}

// The card refund's messages.
constexpr std::int16_t kCheckOpenMessage = 41;
constexpr std::int16_t kManagerOperation = 235;  // "MANAGER  Operation"
constexpr std::int16_t kReadFailedMessage = 750;
constexpr std::int16_t kNotMediaMessage = 35;
constexpr std::int16_t kVoidedMessage = 234;     // "Voided PREVIOUSLY"
constexpr std::int16_t kReversedMessage = 720;   // "This item  REVERSED"
constexpr std::int16_t kOrdersOpenMessage = 81;  // "CLOSE Open  ORDERS"
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kRefundReport = 27;
constexpr std::int16_t kRefundSoftKeys = 24;
constexpr int kOrderNumberDigits = 6;
constexpr int kHeaderRecord = 116;  // the queue record number of the line's order header
constexpr int kHeaderRecordDigits = 5;
constexpr int kLinkField = 0;       // the server's record link, 4 characters
constexpr int kTerminalField = 16;  // 4 characters
constexpr int kFirstAmount = 61;
constexpr char kRefundMark = 'r';

// Whether the order queue's line may be reversed; shows the refusal when not.
bool reversible(Engine& e, const char* line) {
    std::int16_t refusal = 0;
    if (line[cl::kStatus] != '1' || line[cl::kItem] != '9')
        refusal = kNotMediaMessage;
    else if (line[cl::kVoid] == 'V')
        refusal = kVoidedMessage;
    else if (line[cl::kRefund] == kRefundMark)
        refusal = kReversedMessage;
    if (refusal != 0) show_message_box(e, refusal);
    return refusal == 0;
}

void negate_amount(Engine& e, char* field) {
    double v = 0;
    parse_real_field(e, field, kAmountText, v);
    card_amount_text(-v, field);
}

// The reversal of the card line on the check: its entry part written as a new line, then the
// refund mark and both amounts negated; a balancing line of the tender's code and caption then
// takes up what the reversal leaves owing, so that the check settles at nothing.
void add_reversal_lines(Engine& e, const char* queued) {
    char* entry = e.state.item.entry;
    std::memcpy(entry, queued + cl::kEntry, er::kSize);
    std::int16_t written = 0;
    add_check_line(e, written);
    if (written != kLineWritten) return;
    const std::int16_t n = e.state.check.line_count;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    std::memset(line + kLinkField, ' ', 4);
    std::memset(line + kTerminalField, ' ', 4);
    line[cl::kRefund] = kRefundMark;
    negate_amount(e, line + kFirstAmount);
    negate_amount(e, line + cl::kAmount);
    e.state.tables.write(Role::kCheckLines, n, line);
    refresh_check_totals(e, 0);
    const double owed = e.state.check_totals.totals.AmountDue;
    if (std::fabs(owed) < 0.005) return;
    std::memset(entry, ' ', er::kSize);
    entry[er::kSplit] = line[cl::kSplit];
    entry[er::kCount] = '1';
    std::memcpy(entry + er::kCode, line + cl::kItem, cl::kItemLength);
    std::memcpy(entry + er::kDescription, line + cl::kDescription, 8);
    card_amount_text(owed, entry + er::kAmountCopy);
    card_amount_text(owed, entry + er::kAmount);
    add_check_line(e, written);
}

// Asks for the order number over the refund report; 0 when the operator ended.
std::uint32_t ask_refund_record(Engine& e) {
    std::int16_t report = kRefundReport;
    for (;;) {
        show_server_report(e, report);
        show_function_key_menu(e, kRefundSoftKeys);
        std::uint8_t key = 0;
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kOrderNumberDigits, 0, kFieldDigitsOrSign, text, length, outcome);
        if (key == 16 || key == 17) {
            report = key == 16 ? 23 : 25;
            continue;
        }
        if (key == 18) continue;
        if (key == 20 || length <= 0 || outcome == kFieldCleared) return 0;
        const int digits = length > kOrderNumberDigits ? kOrderNumberDigits : length;
        for (int i = 0; i < digits; ++i)
            if (text[i] < '0' || text[i] > '9') return 0;
        return static_cast<std::uint32_t>(field_digits(text, digits));
    }
}

}  // namespace

void exchange_card_tender_record_run(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    char line[cl::kSize];
    const std::int16_t n = exchanged_line(e);
    if (n > 0) e.state.tables.read(Role::kCheckLines, n, line);
    const bool debit = n > 0 && line[cl::kLineType] == '4';
    // A check goes to the check verification, a debit card to the debit dialog, any other card
    // to the credit card dialog.
    const bool check = n > 0 && is_check_tender_line(e, line);
    if (check)
        exchange_check_verify_record(e, call_kind, result);
    else
        exchange_record(e, debit ? shell::REQ_DEBIT_CARD_DIALOG : shell::REQ_CREDIT_CARD_DIALOG, call_kind,
                        false, cr::kSize, result);
    if (!check && result != kCardDialogMissing) drop_cardless_line(e, n);
    // Without the card dialogs the card entry takes the card and authorizes the line.
    if (result == kCardDialogMissing) {
        authorize_card_line_without_dialog(e, n, result);
        return;
    }
    // A card the dialog authorized: its amount and tip follow the approval, as they do after the
    // card entry's own.
    if (result == 0 && !check && !waits_for_answer(e, n)) {
        // Only a card that still waits for its amount and tip: one the form approved with its
        // tip to come later ("0.00" at 61, a table's order) has nothing to verify now.
        char approved[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, approved);
        if (approved[cl::kChargePoint] != '.') {
            std::int16_t over = 1;
            authorize_over_tender(e, over);
        }
    } else if (result == 0 && !check) {
        // The card waits for its answer: the list shows it by its last four digits meanwhile.
        redisplay_check_lines(e, 0);
    }
}

void exchange_check_verify_record(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    exchange_record(e, shell::REQ_CHECK_VERIFY_DIALOG, call_kind, true, cr::kSent, result);
}

void refund_card_transaction_run(Engine& e) {
    if (e.state.check.line_count > 0) {
        show_message_box(e, kCheckOpenMessage);
        return;
    }
    if (e.state.order.employee_level != kManagerLevel) {
        show_message_box(e, kManagerOperation);
        return;
    }
    const std::uint32_t record = ask_refund_record(e);
    if (record == 0) return;
    char line[cl::kSize];
    if (!read_queue_header(e, 0, record, line)) {
        show_message_box(e, kReadFailedMessage);
        return;
    }
    if (!reversible(e, line)) return;
    if (std::memcmp(line + cl::kOperator, e.state.order.employee_number, 4) != 0) {
        char text[20];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, "Operator ", 9);
        std::memcpy(text + 9, line + cl::kOperator, 4);
        beep_message(e, text);
    }
    // The line goes back marked only while its order is closed.
    char header[cl::kSize];
    const std::uint32_t header_record =
        static_cast<std::uint32_t>(field_digits(line + kHeaderRecord, kHeaderRecordDigits));
    if (!read_queue_header(e, 0, header_record, header) || header[0] != '1') {
        show_message_box(e, kOrdersOpenMessage);
        return;
    }
    line[cl::kRefund] = kRefundMark;
    if (!write_queue_header(e, record, line)) {
        show_message_box(e, kReadFailedMessage);
        return;
    }
    add_reversal_lines(e, line);
    refresh_check_totals(e, 0);
}

}  // namespace pos::engine
