// The end of an employee's working day: the checkout record posted to the file server, the tip
// allocation on the day's sales with its report, the tips the employee declares, and the tip
// summary of the server's tips reports.
#include "terminal/engine/labor/checkout_record.h"

#include <cmath>
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/labor_settings.h"
#include "terminal/engine/server/server_answers.h"
#include "terminal/engine/server/server_requests.h"

namespace pos::engine {

namespace {

namespace er = employee_record;

// The checkout record's order number and order.
constexpr std::uint16_t kFunctionOrderNumber = 8;
// take_order_number is repeated until one call succeeds; after 18 failed calls the checkout is
// given up with failed 1 and nothing is posted.
constexpr int kNumberAttempts = 18;
constexpr int kOrderAttempts = 2;
// The block mark and the length that take_order_number demands of a reply: any other value makes
// the attempt count as failed.
constexpr std::uint8_t kLastBlock = 3;
constexpr std::uint16_t kNumberLength = 6;
// A first lead word of 2 after a refused order request ends the attempts at once; with any other
// value the second attempt is made.
constexpr std::uint16_t kOrderHeld = 2;
// Columns of the order header, set to '1' and '2' in the copy that goes back to the server.
constexpr std::size_t kClosedMark = 39;
constexpr std::size_t kPendingMark = 41;

// The checkout record's columns.
constexpr std::size_t kRecordTime = 4;
constexpr std::size_t kRecordKind = 8;
constexpr char kCheckoutKind = '7';
// Columns 16 to 125 are blanked before the fields go in, so a field placed there must be written
// after the blanking. CR and LF take 126 and 127, which means the order header used as the
// record's base has to be at least 128 characters long.
constexpr std::size_t kBlankFrom = 16;
constexpr std::size_t kBlankTo = 126;  // CR LF follow
constexpr std::size_t kRecordEmployee = 17;
constexpr std::size_t kRecordName = 32;
constexpr std::size_t kRecordNameLength = 6;
// Twelve fields of seven characters from column 40 end at column 123 (40 + 12 * 7 = 124), two
// columns short of the CR at 126. One more amount or a wider field would run over the line end.
constexpr std::size_t kRecordAmounts = 40;
constexpr int kRecordAmountWidth = 7;
constexpr int kDayAmounts = 12;

// The allocation line and the declaration.
constexpr std::int16_t kAllocationLineMessage = 169;  // " 8% xxxx Rptd Tips xxxxx      "
constexpr int kAllocationLine = 30;
constexpr std::int16_t kTipsPrompt = 129;  // "  TIPS   Reported   "
constexpr std::int16_t kTipsWidth = 5;
constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kDeclareKey = '!';
constexpr std::uint8_t kStartAgainKey = 34;

// The tip allocation report.
constexpr int kReportLine = 41;
// Hundredths of a percent: 800 is 8.00 %. It is taken when the tip rate setting is 8 or less.
constexpr std::int16_t kDefaultPercent = 800;
// The report lines are templates that are overwritten by column, so every text must keep its
// places. The percentage takes 24 to 27, from the blank before the x's up to the sign after them;
// the amount takes 31 to 37, and only this line has the sales at 14 to 21.
constexpr char kSalesLine[] = "@ Sales       $$$$$.$$ * xxx% =$$$$.$$   ";
constexpr char kChargedLine[] = "   Charged Tips          xxx%  $$$$.$$   ";
constexpr char kComputedLine[] = "   Computed Cash/Other   xxx%  $$$$.$$   ";
constexpr char kRuleLine[] = "                             __________  ";
constexpr char kSuggestLine[] = "   Suggest to Report     xxx$  $$$$.$$   ";
constexpr char kReportedLine[] = "   Reported Charge/Other xxx$  $$$$.$$   ";
static_assert(sizeof kSalesLine == kReportLine + 1 && sizeof kRuleLine == kReportLine + 1 &&
              sizeof kReportedLine == kReportLine + 1);
constexpr int kSalesAt = 14;
constexpr int kSalesWidth = 8;
constexpr int kPercentAt = 24;
constexpr int kPercentWidth = 4;
constexpr int kAmountAt = 31;
constexpr int kAmountWidth = 7;

// The tip summary.
constexpr std::int16_t kTipsReport = 25;
constexpr std::int16_t kTipsReportByServer = 27;
constexpr int kMostPairs = 100;
constexpr int kReportRecord = 128;
constexpr int kSummaryLine = 42;  // 40 characters, CR and LF
constexpr char kSummaryTitle[] = " Tip Summary         Primary Current    ";
constexpr int kSummaryTitleCr = 38;
constexpr int kSummaryTitleLength = 40;
constexpr int kSummaryCr = 40;
constexpr int kLowestServer = 1000;
constexpr int kHighestServer = 9999;

// Amounts in the operator and time records are 32-bit counts of cents; they are divided by 100
// only when they are shown.
std::int32_t amount_at(const std::uint8_t* record, std::size_t at) {
    return platform::get_i32(record + at);
}

std::int16_t hhmm_now(const Engine& e) {
    // Hour 17 and minute 45 give 1745. The clock's stored digits are used as they stand, so the
    // clock has to be read before this is called.
    return static_cast<std::int16_t>(field_digits(e.state.clock.hour, 2) * 100 +
                                     field_digits(e.state.clock.minute, 2));
}

// One Type 1 function 8 for a free order number: it counts when the reply is a last block with a
// status and the six characters.
bool take_order_number(Engine& e, char* number) {
    ServerLink& s = e.state.server;
    const std::uint8_t data[2] = {0, 0};
    const std::uint16_t r =
        e.bridge.bios_host_request(kFunctionOrderNumber, data, sizeof data, s.result, s.reply);
    if (r != shell::kHostDone || s.result[result_block::kMark] != kLastBlock ||
        platform::get_u16(s.result + result_block::kStatus) == 0 ||
        platform::get_u16(s.result + result_block::kLength) != kNumberLength)
        return false;
    // The reply lies in the engine's shared server state, so the six characters are copied to the
    // caller's buffer. They carry no closing zero, and a failed attempt leaves the buffer as it
    // was.
    std::memcpy(number, s.reply, kNumberLength);
    return true;
}

// The order with that number; false when none came (the order header and its words as they were
// before).
bool take_checkout_order(Engine& e, const char* number, char* order, std::int16_t& failed) {
    OrderState& o = e.state.order;
    // The request is ten characters: the six of the order number, then the four of the operator's
    // employee number.
    char data[10];
    std::memcpy(data, number, kNumberLength);
    std::memcpy(data + kNumberLength, e.state.orders.employee + er::kNumber, 4);
    for (int attempt = 0; attempt < kOrderAttempts; ++attempt) {
        std::int16_t out = 0;
        if (send_server_request(e, kFunctionOpenOrder, data, sizeof data, out) == 1) {
            // The order arrives in the shared order header's area and is copied out from there.
            // That overwrites whatever order was in the area, which is why send_checkout_record
            // saves and restores it around this call.
            std::memcpy(order, o.header, kOrderHeaderSize);
            return true;
        }
        if (o.lead_words[0] == kOrderHeld) break;
    }
    failed = 1;
    return false;
}

// The queue record of the checkout: the order's record number, date and columns 9-14, the time,
// the kind, the employee and the twelve day amounts.
void build_checkout_record(Engine& e, const char* order, char* record) {
    const std::uint8_t* op = e.state.orders.employee;
    // The fetched header is the base of the record, so it is copied first. Its columns 0-3 and
    // 9-15 survive; the time replaces 4-7, the kind replaces 8, and the blanking wipes the rest
    // before the employee's fields go in.
    std::memcpy(record, order, kOrderHeaderSize);
    put_digits(record + kRecordTime, hhmm_now(e), 4);
    record[kRecordKind] = kCheckoutKind;
    std::memset(record + kBlankFrom, ' ', kBlankTo - kBlankFrom);
    record[kBlankTo] = '\r';
    record[kBlankTo + 1] = '\n';
    std::memcpy(record + kRecordEmployee, op + er::kNumber, 4);
    std::memcpy(record + kRecordName, op + er::kShortName, kRecordNameLength);
    // Amount k is read 4 * k bytes after the first and lands at column 40 + 7 * k, so the third (k
    // = 2) fills 54 to 60. A value of 12345 cents is edited as 123.45.
    for (int k = 0; k < kDayAmounts; ++k) {
        char field[kRecordAmountWidth];
        const double amount = amount_at(op, er::sales::kAmounts + 4 * static_cast<std::size_t>(k)) / 100.0;
        format_amount_field(e, amount, 2, kRecordAmountWidth, field);
        std::memcpy(record + kRecordAmounts + kRecordAmountWidth * k, field, kRecordAmountWidth);
    }
}

// value / 100 with 2 decimals into `width` characters of the line at `at`.
void put_amount(Engine& e, char* line, int at, int width, double cents) {
    // The buffer limits `width` to 16; the callers use 8 for the sales and 7 for the other
    // amounts.
    char field[16];
    format_amount_field(e, cents / 100.0, 2, static_cast<std::int16_t>(width), field);
    std::memcpy(line + at, field, static_cast<std::size_t>(width));
}

// A percentage without decimals in the four characters at 24 (the engine's edit: 0 is blank).
void put_percent(Engine& e, char* line, double percent) {
    char field[kPercentWidth];
    format_amount_field(e, percent, 0, kPercentWidth, field);
    std::memcpy(line + kPercentAt, field, kPercentWidth);
}

void list_report_line(Engine& e, const char* line) {
    // Exactly 41 characters are taken, without a closing zero, so each line passed in must be at
    // least that long.
    char text[kReportLine];
    std::memcpy(text, line, kReportLine);
    add_list_line(e, text, kReportLine);
}

// The report's current figure: the suggestion after kind 1, the declared tips after kind 2.
std::int32_t report_figure(Engine& e, std::int16_t kind, const std::uint8_t* time_record) {
    const std::uint8_t* op = e.state.orders.employee;
    // The choice of the rate repeats the one in print_tip_allocation_report. The two must change
    // together, or '!' would declare another figure than the suggestion on the list.
    const std::int16_t setting = tip_rate_setting(e);
    const std::int16_t p = setting > 8 ? setting : kDefaultPercent;
    const double sales = amount_at(op, er::sales::kSales);
    // With p in hundredths of a percent the divisor is 10000: 800 on sales of 123456 cents gives
    // 9876.48, which is returned as 9876 cents.
    const double allocation = p / 10000.0 * sales;
    const std::int32_t declared = amount_at(time_record, er::time::kDeclaredTips);
    return kind == 2 ? declared : static_cast<std::int32_t>(std::lround(allocation));
}

// The typed tips: digits and at most one point. Digits alone count cents, as on the register's
// keys ("500" is 5.00); with a point they are an amount of money ("5.00", "12.5"), rounded to whole
// cents.
bool typed_cents(Engine& e, const char* text, std::int16_t length, std::int32_t& cents) {
    // A sign, a letter or a second point returns false and leaves `cents` untouched, so the caller
    // can simply ask again.
    int points = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '.')
            ++points;
        else if (text[i] < '0' || text[i] > '9')
            return false;
    }
    if (points > 1) return false;
    double value = 0;
    parse_real_field(e, text, length, value);
    // The product is rounded, not cut off: 0.29 * 100 falls just below 29 in binary floating
    // point, and a plain cast would lose a cent.
    if (points == 1) value *= 100.0;
    cents = static_cast<std::int32_t>(std::lround(value));
    return true;
}

// The tips report's line n (1-based) of memory table 6.
void report_line(Engine& e, int n, char* line) {
    e.state.tables.read(Role::kDocumentLines, n, line);
}

bool digit_at(const char* line, int column) {
    return line[column] >= '0' && line[column] <= '9';
}

// The sums for one combination of primary and current server. Both numbers are the same for all
// lines of a pair, so only one of primary_sum and current_sum ever grows, and it equals the total.
struct ServerPair {
    int primary = 0;
    int current = 0;
    double total = 0;
    double primary_sum = 0;
    double current_sum = 0;
    // The second amount of the detail lines, summed apart; the summary does not show it.
    double other_total = 0;
    double other_primary = 0;
    double other_current = 0;
};

}  // namespace

// Works in three steps that depend on each other: a free number, the order opened under that
// number, and the record built on that order's header. The order is handed back to the server
// before the record is posted, and a failure in either of the first two steps ends the checkout
// there.
void send_checkout_record(Engine& e, std::int16_t& failed) {
    failed = 0;
    std::int16_t ticks = 0;
    // build_checkout_record takes the hour and minute from the clock state, so the state is
    // refreshed first.
    clock_service(e, kClockRead, ticks);
    char number[kNumberLength];
    bool numbered = false;
    for (int attempt = 0; attempt < kNumberAttempts && !numbered; ++attempt)
        numbered = take_order_number(e, number);
    if (!numbered) {
        failed = 1;
        return;
    }
    // The checkout's order passes through the order header's area while it is fetched and handed
    // back: the order there before stays.
    OrderState& o = e.state.order;
    char header[kOrderHeaderSize];
    std::memcpy(header, o.header, sizeof header);
    const std::uint16_t words[2] = {o.lead_words[0], o.lead_words[1]};
    char order[kOrderHeaderSize];
    const bool ordered = take_checkout_order(e, number, order, failed);
    if (ordered) {
        // The two marks go into a copy, so that `order` stays as it was fetched for the record
        // built from it below.
        char handed_back[kOrderHeaderSize];
        std::memcpy(handed_back, order, sizeof handed_back);
        handed_back[kClosedMark] = '1';
        handed_back[kPendingMark] = '2';
        send_server_message(e, kFunctionReturnOrder, kOrderHeaderSize, handed_back);
    }
    // Restored on both paths, before the early return: a failed attempt may have changed the lead
    // words too. From here on only the local `order` is used.
    std::memcpy(o.header, header, sizeof header);
    o.lead_words[0] = words[0];
    o.lead_words[1] = words[1];
    if (!ordered) return;

    // The message is the order's record number in four bytes, followed by the record itself.
    std::uint8_t message[4 + kOrderHeaderSize];
    platform::put_u32(message, header_record(order));
    build_checkout_record(e, order, reinterpret_cast<char*>(message + 4));
    // Starts as not taken: if the exchange leaves `out` alone, the checkout counts as failed. Only
    // 0 means that it was posted.
    std::int16_t out = 1;
    exchange_server_record(e, kFunctionSendOrderFile25, 0, message, out);
    // The record that the file server did not take is no posted checkout.
    if (out != 0) failed = 1;
}

// Builds six lines from the templates and then lists them. `time_record` is read for kind 2 only;
// the sales and the charged tips come from the operator record. Nothing in either record is
// changed.
void print_tip_allocation_report(Engine& e, std::int16_t kind, const std::uint8_t* time_record) {
    const std::uint8_t* op = e.state.orders.employee;
    const std::int16_t setting = tip_rate_setting(e);
    const std::int16_t p = setting > 8 ? setting : kDefaultPercent;
    // The same setting in two scales: 800 is shown as 8 and multiplies the sales as 0.08.
    const double percent = p / 100.0;
    const double sales = amount_at(op, er::sales::kSales);
    const double charged = amount_at(op, er::sales::kChargeTips);
    const double allocation = p / 10000.0 * sales;

    char lines[6][kReportLine];
    std::memcpy(lines[0], kSalesLine, kReportLine);
    put_amount(e, lines[0], kSalesAt, kSalesWidth, sales);
    put_percent(e, lines[0], percent);
    put_amount(e, lines[0], kAmountAt, kAmountWidth, allocation);
    std::memcpy(lines[1], kChargedLine, kReportLine);
    put_percent(e, lines[1], percent);
    put_amount(e, lines[1], kAmountAt, kAmountWidth, charged);
    std::memcpy(lines[2], kComputedLine, kReportLine);
    put_percent(e, lines[2], percent);
    // What the allocation leaves after the charged tips: sales of 500.00 at 8 % allocate 40.00,
    // and with 25.00 charged 15.00 remain. It goes below zero when the charged tips exceed the
    // allocation.
    put_amount(e, lines[2], kAmountAt, kAmountWidth, allocation - charged);
    std::memcpy(lines[3], kRuleLine, kReportLine);
    std::memcpy(lines[4], kSuggestLine, kReportLine);
    put_percent(e, lines[4], percent);
    put_amount(e, lines[4], kAmountAt, kAmountWidth, allocation);
    std::memcpy(lines[5], kReportedLine, kReportLine);
    if (kind == 2) {
        const double declared = amount_at(time_record, er::time::kDeclaredTips);
        put_amount(e, lines[5], kAmountAt, kAmountWidth, declared);
        // The declared tips as a share of the sales: 4500 on 50000 cents is 9 %. A day without
        // sales would divide by zero, so it passes 0, which is edited as blank.
        put_percent(e, lines[5], sales != 0 ? declared * 100.0 / sales : 0.0);
    }

    char blank[kReportLine];
    std::memset(blank, ' ', sizeof blank);
    // The list is cleared first, so each new report replaces the one before instead of growing
    // below it.
    clear_list_view(e);
    list_report_line(e, blank);
    for (int i = 0; i < 5; ++i) list_report_line(e, lines[i]);
    list_report_line(e, blank);
    list_report_line(e, lines[5]);
}

TipDeclaration allocate_and_declare_tips(Engine& e, std::uint8_t* time_record) {
    std::uint8_t* op = e.state.orders.employee;
    const std::int16_t setting = tip_rate_setting(e);
    char line[kAllocationLine];
    get_message_text(e, kAllocationLineMessage, kAllocationLine, line);

    // The setting's four digits become the decimals of the rate: 1250 gives 0.125000. With a
    // setting of 0 or less the text stays at 8 percent.
    char rate[] = "0.080000";
    if (setting > 0) {
        char digits[4];
        put_digits(digits, setting, 4);
        std::memcpy(rate + 2, digits, 4);
    }
    char allocated_text[8];
    double allocation = 0;
    convert_entered_amount(e, 0, rate, 8, amount_at(op, er::sales::kSales), 0, allocation, allocated_text);

    // The report's current figure is what '!' takes: the suggestion after the report of kind 1,
    // the entered amount after kind 2; there is none without a report.
    const bool reported = setting >= 0;
    if (!reported) {
        std::memset(line, ' ', 9);
    } else {
        std::memcpy(line, rate + 2, 2);
        std::memcpy(line + 4, allocated_text + 1, 4);
        print_tip_allocation_report(e, 1, time_record);
    }
    platform::put_i32(time_record + er::time::kAllocatedTips,
                      static_cast<std::int32_t>(std::lround(allocation)));

    bool has_figure = reported;
    std::int32_t figure = reported ? report_figure(e, 1, time_record) : 0;
    // Tells a typed zero from a suggestion of zero: '!' does not take a suggestion of 0 as it
    // stands, but a typed 0 can be declared.
    bool entered = false;
    for (;;) {
        display_text(e, line, kAllocationLine);
        std::memset(line, ' ', 6);
        show_prompt(e, kTipsPrompt, 'x', kTipsWidth);
        // The keypad under the list: a terminal without a keyboard types the amount there.
        set_keypad_prompt(e, kTipsWidth, kTipsPrompt);
        std::uint8_t key = 0;
        char text[kTipsWidth];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kTipsWidth, 0, kFieldDigitsOrSign, text, length, outcome);
        // Checked before the field's outcome is looked at. A start again leaves the operator
        // record untouched, but `time_record` already holds the allocation and perhaps a typed
        // amount, so the caller cannot treat it as unchanged.
        if (stop_requested(e)) return TipDeclaration::kStartAgain;
        if (outcome == kFieldControlKey && key == kStartAgainKey) return TipDeclaration::kStartAgain;
        if (length > 0 && (outcome == kFieldDone || outcome == kFieldEnded)) {
            std::int32_t cents = 0;
            if (!typed_cents(e, text, length, cents)) continue;
            // The amount has to be in the time record before the next two calls, because both read
            // it from there. Typing it does not end the loop; '!' must still confirm it, and
            // another amount may replace it.
            platform::put_i32(time_record + er::time::kDeclaredTips, cents);
            print_tip_allocation_report(e, 2, time_record);
            figure = report_figure(e, 2, time_record);
            has_figure = true;
            entered = true;
            continue;
        }
        // Past this point the field is empty and was ended by a key; everything else asks again.
        if (outcome != kFieldEnded || length > 0) continue;
        if (key == kClearKey) {
            // The clear key drops the typed figure: back to the suggestion where there is a
            // report, otherwise to no figure, and then '!' is refused until an amount is typed.
            if (reported) {
                print_tip_allocation_report(e, 1, time_record);
                figure = report_figure(e, 1, time_record);
            } else {
                has_figure = false;
            }
            continue;
        }
        if (key != kDeclareKey || !has_figure || (!entered && figure == 0)) continue;
        // Written again even after a typed amount, since the figure may be the suggestion, which
        // is not in the time record yet. The operator record gets the same figure, and the
        // checkout slip shows its tips from there.
        platform::put_i32(time_record + er::time::kDeclaredTips, figure);
        platform::put_i32(op + er::sales::kTipsReported, figure);
        platform::put_i16(time_record + er::time::kTipsFromSuggestion, 1);
        return TipDeclaration::kDeclared;
    }
}

// Reads the report as pairs of lines, a header with two server numbers and a detail line with the
// amounts, and adds them up by pair of servers. Only after the last line is read are the title and
// one line per pair appended, so the summary never reads its own lines.
void summarize_tips_report_run(Engine& e, std::int16_t report) {
    if (report != kTipsReport && report != kTipsReportByServer) return;
    ServerReportState& r = e.state.reports;
    ServerPair pairs[kMostPairs];
    int found = 0;
    const int lines = r.line_count;
    for (int n = 1; n <= lines; ++n) {
        char line[kReportRecord];
        report_line(e, n, line);
        // A record without a line end stops the whole summary: nothing has been stored yet, so the
        // report stays as it was.
        if (std::memchr(line, '\n', kReportRecord) == nullptr) return;
        // A header line has digits at columns 1 and 6, where the two four-digit server numbers
        // begin; other lines are passed over one at a time.
        if (!digit_at(line, 1) || !digit_at(line, 6)) continue;
        const int primary = field_digits(line + 1, 4);
        const int current = field_digits(line + 6, 4);
        // A header on the last line has no detail line; the pairs found so far are still
        // summarized.
        if (n + 1 > lines) break;
        char detail[kReportRecord];
        report_line(e, n + 1, detail);
        // Steps over the detail line, so that it is not tested as a header, even when it is
        // rejected below.
        ++n;
        if (std::memchr(detail, '\n', kReportRecord) == nullptr) return;
        // The second amount takes columns 32 to 39, so a point at 37 leaves two decimals and marks
        // the line as one with amounts.
        if (detail[37] != '.' || primary < kLowestServer || primary > kHighestServer ||
            current < kLowestServer || current > kHighestServer)
            continue;
        int i = 0;
        while (i < found && (pairs[i].primary != primary || pairs[i].current != current)) ++i;
        if (i == found) {
            // With 100 pairs held, a new pair is left out, while lines of the pairs already known
            // are still added.
            if (found == kMostPairs) continue;
            pairs[found].primary = primary;
            pairs[found].current = current;
            ++found;
        }
        ServerPair& pair = pairs[i];
        double amount = 0;
        double other = 0;
        parse_real_field(e, detail + 25, 7, amount);
        parse_real_field(e, detail + 32, 8, other);
        pair.total += amount;
        pair.other_total += other;
        if (primary == current) {
            pair.primary_sum += amount;
            pair.other_primary += other;
        } else {
            pair.current_sum += amount;
            pair.other_current += other;
        }
    }
    if (found == 0) return;

    auto store = [&e, &r](const char* text, int length) {
        // The report lines' table ends at 900 lines: a summary line past it is only listed.
        char record[kReportRecord];
        // Table records are 128 characters, so the shorter line is padded with blanks. The list
        // gets the text without its CR and LF, hence length - 2.
        std::memset(record, ' ', sizeof record);
        std::memcpy(record, text, static_cast<std::size_t>(length));
        add_list_line(e, record, static_cast<std::int16_t>(length - 2));
        if (r.line_count >= kMostReportLines) return;
        // The table's lines count from 1, so the raised count is itself the number of the new
        // line.
        ++r.line_count;
        e.state.tables.write(Role::kDocumentLines, r.line_count, record);
    };
    char title[kSummaryTitleLength];
    std::memcpy(title, kSummaryTitle, sizeof title);
    // CR and LF replace the last two blanks of the 40-character title, so its text is 38
    // characters long.
    title[kSummaryTitleCr] = '\r';
    title[kSummaryTitleCr + 1] = '\n';
    store(title, kSummaryTitleLength);
    for (int i = 0; i < found; ++i) {
        const ServerPair& pair = pairs[i];
        char line[kSummaryLine];
        std::memset(line, ' ', sizeof line);
        put_digits(line + 1, pair.primary, 4);
        put_digits(line + 6, pair.current, 4);
        format_amount_field(e, pair.total, 2, 8, line + 11);
        // The total at column 11 appears again in one of two columns: for 1001 with 1001 at 19,
        // for 1001 with 1002 at 27. The other column stays blank.
        if (pair.primary == pair.current)
            format_amount_field(e, pair.primary_sum, 2, 8, line + 19);
        else
            format_amount_field(e, pair.current_sum, 2, 8, line + 27);
        line[kSummaryCr] = '\r';
        line[kSummaryCr + 1] = '\n';
        store(line, kSummaryLine);
    }
}

}  // namespace pos::engine
