/*
 * Interprets a text definition file and prints the report it describes. The server number picks
 * the file and the line style; a UserReport object then takes the definition line by line,
 * starting an output line with its text, fetching a value or working on the running sums, and
 * writing the result into one of three columns. The output line goes out as soon as a definition
 * line does not ask to be continued. The sums live in that object, so they carry from line to line
 * and end with the report. A value that cannot be fetched counts as zero and does not stop the
 * report.
 */
#include "fileserver/business/reports/user_report.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "fileserver/business/reports/dept_report.h"
#include "fileserver/business/shared/report_records.h"
#include "fileserver/service/shared/bcd.h"
#include "platform/byte_order.h"
#include "common/frames/message_bodies.h"

namespace pos::biz {

namespace {

// ReportDefinitionLine: one text line of the definition file.
namespace def {
constexpr std::size_t kRead = 127;
// Twelve command positions and 40 of text. Each line is padded or cut to this length before use,
// which is why the fixed positions below are read without a length check.
constexpr std::size_t kUsed = 52;
constexpr std::size_t kCommand = 0;
constexpr std::size_t kSource = 1;  // command 1; the level for commands 2, 3 and 4
constexpr std::size_t kAccumulate = 2;
constexpr std::size_t kFormat = 3;
constexpr std::size_t kContinue = 4;
constexpr std::size_t kSlot = 5;
constexpr std::size_t kClass = 7;       // sources 0, 4, 5; the counter record for source 1
constexpr std::size_t kNumber = 8;      // three digits
constexpr std::size_t kDispenser = 7;   // two digits, source 3
constexpr std::size_t kProduct = 9;     // source 3
constexpr std::size_t kSelector = 10;   // source 2; the fuel field code of source 3
constexpr std::size_t kText = 12;
}  // namespace def

struct Slot {
    std::size_t column, width;
};
// Columns 14-21, 22-29 and 31-39 of the output line. comma_separated_line cuts the line at the
// same starting columns, so the two tables have to change together.
constexpr std::array<Slot, 3> kSlots = {{{14, 8}, {22, 8}, {31, 9}}};
constexpr int kLevels = 10;

// Accumulators are 10-digit packed decimals with three implied decimals, as the department
// totals; held here as their 10-digit value, a negative one as its ten's complement.
constexpr std::int64_t kModulus = 10000000000LL;
constexpr std::int64_t kNegativeFrom = 9000000000LL;

// Brings a value into 0 to 9999999999. The modulus is added because % keeps the sign of a negative
// operand: -5 becomes 9999999995, and a sum beyond ten digits loses its carry.
std::int64_t wrap(std::int64_t v) { return ((v % kModulus) + kModulus) % kModulus; }
// The top tenth of the range stands for negatives: 9000000000 is -1000000000, and 8999999999 is
// the largest positive value.
bool negative(std::int64_t v) { return v >= kNegativeFrom; }

// Returns the ten digits as they stand, with no sign decoded, which is the form the sums use. A
// character that is not a digit counts as 0.
std::int64_t bcd_value(const std::uint8_t* field) {
    char digits[dept::kBcdDigits];
    shared::bcd_unpack(field, digits, dept::kBcdDigits);
    std::int64_t v = 0;
    for (char d : digits) v = v * 10 + (d >= '0' && d <= '9' ? d - '0' : 0);
    return v;
}

// FuelFieldTable: the fuel field code to the offset of its 6-byte counter in a FUEL.QUE record.
int fuel_field_offset(char code) {
    // The highest offset, 110, plus the six bytes of a counter ends at 116, inside the 128-byte
    // record. A new entry needs the same room.
    static constexpr std::pair<char, int> kTable[] = {
        {'1', 20}, {'2', 22}, {'3', 24}, {'4', 26}, {'5', 32}, {'6', 38}, {'7', 44}, {'8', 50}, {'9', 56},
        {'A', 62}, {'B', 68}, {'C', 74}, {'D', 80}, {'E', 86}, {'F', 92}, {'G', 98}, {'H', 104}, {'I', 110}};
    for (auto [c, offset] : kTable)
        if (c == code) return offset;
    return -1;
}

constexpr int kFuelDispensers = 72;
constexpr int kFuelProducts = 9;
constexpr std::size_t kFuelRecord = 128;
constexpr std::size_t kCounterBase = 22;
// The range checked before a counter is read. Counter 119 lies at 22 + 2 * (119 - 101) = 58 and
// counter 158 at 136, both inside the 256-byte record.
constexpr int kFirstCounter = 119, kLastCounter = 158, kCounterOrigin = 101;

class UserReport {
public:
    UserReport(queues::ServerContext& ctx, DeptTotals& departments, ReportOutput& out, int address, int variant,
               int setting)
        : ctx_(ctx), departments_(departments), out_(out), address_(address), variant_(variant), setting_(setting) {}

    void run(platform::RandomFile& definition);

private:
    // A blank or any other non-digit gives 0, so a short line padded with blanks selects the zero
    // case of its missing fields.
    static int digit(const std::string& l, std::size_t at) {
        const char c = l[at];
        return c >= '0' && c <= '9' ? c - '0' : 0;
    }
    // Wrapping first guarantees ten digits, which the text and packed buffers are sized for.
    // Formats 4 to 9 are passed on as 0, with the argument after the width 0 instead of 1.
    void print_value(std::int64_t value, int slot, int format) {
        std::uint8_t bcd[dept::kBcdBytes];
        char digits[dept::kBcdDigits + 1];
        std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(wrap(value)));
        shared::bcd_pack(digits, bcd, dept::kBcdDigits);
        const Slot& s = kSlots[static_cast<std::size_t>(slot)];
        format_bcd_field(bcd, line_.at(s.column), static_cast<int>(s.width), format < 4 ? format : 0,
                         format < 4 ? 1 : 0, setting_);
    }
    std::int64_t fetch(const std::string& l);
    std::int64_t fuel_value(const std::string& l);
    void command(const std::string& l);
    void print_line();

    queues::ServerContext& ctx_;
    DeptTotals& departments_;
    ReportOutput& out_;
    const int address_, variant_, setting_;
    // Indexed by column, then level. Level 0 is cleared after each printed line; levels 1 to 9
    // keep adding up until command 3 or 4 clears them.
    std::array<std::array<std::int64_t, kLevels>, 3> sums_{};
    std::uint8_t counters_[2][kRecordBytes] = {};
    DeptRecord order_totals_ = {};
    std::unique_ptr<platform::RandomFile> fuel_;
    // Set at the first fuel fetch, so a file that does not open is tried once and not again for
    // each fuel line.
    bool fuel_tried_ = false;
    ReportLine line_;
};

// Reads one counter from the record of a dispenser and product, in thousandths. The records run
// product by product within each dispenser: dispenser 2, product 3 is record 9 + 3 = 12, at byte
// 11 * 128 = 1408. An unknown field code, a number out of range or a short read gives 0.
std::int64_t UserReport::fuel_value(const std::string& l) {
    const int dispenser = digit(l, def::kDispenser) * 10 + digit(l, def::kDispenser + 1);
    const int product = digit(l, def::kProduct);
    const int offset = fuel_field_offset(l[def::kSelector]);
    if (!fuel_tried_) {
        fuel_tried_ = true;
        fuel_ = ctx_.fs.open(ctx_.resolve("FUEL.QUE"), platform::OpenMode::kRead);
    }
    // Dispenser 00 would seek before the start of the file.
    if (!fuel_ || dispenser < 1 || dispenser > kFuelDispensers || product < 1 || product > kFuelProducts || offset < 0)
        return 0;
    const long n = (dispenser - 1) * kFuelProducts + product;
    std::uint8_t r[kFuelRecord];
    if (fuel_->read_at(static_cast<std::uint64_t>(n - 1) * kFuelRecord, r, sizeof r) != static_cast<long>(sizeof r))
        return 0;
    const std::int32_t whole = platform::get_i32(r + offset);
    const std::int16_t thousandths = platform::get_i16(r + offset + 4);
    // Widened before multiplying, because a 32-bit whole part times 1000 can exceed 32 bits. 12
    // and 345 give 12345.
    return static_cast<std::int64_t>(whole) * 1000 + thousandths;
}

// Returns the raw value; the caller wraps it, since counters may be negative. The 16-bit counters
// of source 1 are not scaled, so a count of 5 is 5, while 5.000 from the fuel file is 5000.
std::int64_t UserReport::fetch(const std::string& l) {
    const int number = digit(l, def::kNumber) * 100 + digit(l, def::kNumber + 1) * 10 + digit(l, def::kNumber + 2);
    switch (digit(l, def::kSource)) {
        case 0:
        case 4:
        case 5: {
            const int c = digit(l, def::kClass);
            // Classes other than 1, 2 and 9 are taken as 1, so class 2 with number 045 reads
            // department 2045 and a blank class reads 1045.
            const int department = (c == 1 || c == 2 || c == 9 ? c : 1) * 1000 + number;
            DeptRecord r;
            if (!departments_.read_dept_record(department, r)) return 0;
            const int source = digit(l, def::kSource);
            return bcd_value(r + (source == 0 ? dept::kSales : source == 4 ? dept::kUnits : dept::kFrequency));
        }
        case 1: {
            if (number < kFirstCounter || number > kLastCounter) return 0;
            const std::uint8_t* r = counters_[l[def::kClass] == '1' ? 1 : 0];
            return platform::get_i16(r + kCounterBase + 2 * static_cast<std::size_t>(number - kCounterOrigin));
        }
        case 2: {
            const char which = l[def::kSelector];
            return bcd_value(order_totals_ + (which == '1' ? dept::kSales : which == '2' ? dept::kUnits : dept::kFrequency));
        }
        case 3:
            return fuel_value(l);
        default:
            return 0;
    }
}

void UserReport::command(const std::string& l) {
    const int slot_digit = digit(l, def::kSlot);
    // Slot digits 1, 2 and 3 are columns 0, 1 and 2; 0 or a blank also means the last column.
    const int slot = slot_digit == 0 ? 2 : slot_digit - 1;
    const int format = digit(l, def::kFormat);
    const char kind = l[def::kCommand];
    // Handled before the slot check, because a division always takes its operands from the second
    // and third columns and prints in the first, whatever the slot digit says.
    if (kind == '5') {
        const std::int64_t divisor = sums_[1][0], dividend = sums_[2][0];
        if (divisor == 0 || dividend == 0 || negative(divisor) || negative(dividend)) return;
        // Gives two decimals with a zero third one, using the low eight digits of the dividend.
        // 50.000 / 200.000 is 50000 * 100 / 200000 = 25, times 10 is 250, shown as 0.250.
        const std::int64_t q = (dividend % 100000000LL) * 100 / divisor * 10;
        sums_[0][0] = wrap(q);
        print_value(sums_[0][0], 0, format);
        return;
    }
    if (slot > 2) return;  // slot digits 4 to 9 name no column
    auto& levels = sums_[static_cast<std::size_t>(slot)];
    const int level = digit(l, def::kSource);
    switch (kind) {
        case '1': {
            std::int64_t v = wrap(fetch(l));
            const int accumulate = digit(l, def::kAccumulate);
            if (accumulate == 1 && v != 0) v = wrap(-v);
            // The value goes into all ten levels at once, so each level totals everything since
            // its own last clearing. Accumulate 2 leaves the sums alone, and the print below then
            // repeats the current level 0.
            if (accumulate != 2)
                for (std::int64_t& s : levels) s = wrap(s + v);
            print_value(levels[0], slot, format);
            break;
        }
        case '2':
        case '3':
            if (level == 0) break;
            // Printed before command 3 clears it; the other way round the total would show as
            // zero.
            print_value(levels[static_cast<std::size_t>(level)], slot, format);
            if (kind == '3') levels[static_cast<std::size_t>(level)] = 0;
            break;
        case '4':
            if (level != 0) levels[static_cast<std::size_t>(level)] = 0;
            break;
        default:
            break;
    }
}

// Variants 5 and up are turned into comma-separated text here, after the columns are filled.
// Clearing level 0 makes it the total of a single output line.
void UserReport::print_line() {
    if (variant_ >= 5) comma_separated_line(line_);
    out_.report_line_out(1, address_, line_.data());
    for (auto& levels : sums_) levels[0] = 0;
}

void UserReport::run(platform::RandomFile& definition) {
    // Both counter records and the order totals are read once, before the first command, so each
    // line of the report works from the same copy of them.
    read_keyed_record(ctx_, "17800", counters_[0]);
    read_keyed_record(ctx_, "17801", counters_[1]);
    departments_.read_dept_record(dept::kOrderTotals, order_totals_);
    out_.report_line_out(0, address_, nullptr);
    if (variant_ <= 4) {
        out_.report_line_out(1, address_, ReportLine().data());
        out_.report_line_out(1, address_, ReportLine(" ---------------------------------------").data());
    }
    std::string text;
    for (std::uint64_t at = 0;;) {
        char block[4096];
        const long got = definition.read_at(at, block, sizeof block);
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
    }
    bool line_due = true;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        // Only the first 127 characters are kept, but the next line still starts after the
        // newline, so the tail of a long line is not taken for a command.
        std::string l = text.substr(from, std::min(end - from, def::kRead));
        from = end + 1;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        l.resize(def::kUsed, ' ');
        // Only the first definition line of an output line supplies text. Lines that follow a
        // continue digit of 1 add their values to the same output line.
        if (line_due) {
            // The output line is a blank and the line's text, cut at the 40 columns.
            line_.clear();
            line_.put(1, std::string_view(l).substr(def::kText));
            line_due = false;
        }
        command(l);
        if (digit(l, def::kContinue) != 1) {
            print_line();
            line_due = true;
        }
    }
    out_.report_line_out(2, address_, nullptr);
}

void log_request_bytes(queues::ServerContext& ctx) {
    const std::uint16_t lcode = platform::get_u16(ctx.message + frames::type1::kLcode);
    const std::uint16_t length = platform::get_u16(ctx.message + frames::type1::kMslng);
    char head[80];
    std::snprintf(head, sizeof head, "Message Type: %hd, Len: %hd, Msg: [", static_cast<short>(lcode),
                  static_cast<short>(length));
    std::string text = head;
    // The request's own bytes only, however long it says it is.
    std::size_t end = length < ctx.message_length ? length : ctx.message_length;
    if (end > sizeof ctx.message) end = sizeof ctx.message;
    // Printable characters are logged as they are and other bytes in hex, so a zero byte appears
    // as <00>.
    for (std::size_t i = frames::type1::kPayload; i < end; ++i) {
        const std::uint8_t c = ctx.message[i];
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", c);
            text += hex;
        }
    }
    ctx.log(text + "]");
}

}  // namespace

std::string user_report_file_name(int variant) {
    if (variant >= 1 && variant <= 9) return std::string("RPT21") + static_cast<char>('A' + variant - 1) + ".DAT";
    return "RPT21.DAT";
}

// Trailing blanks are cut from each range and leading ones stay. An empty range becomes 0, except
// the first, which holds text, so there are always three commas. The result is built apart because
// the ranges are views into the line that is cleared at the end.
void comma_separated_line(ReportLine& line) {
    static constexpr std::array<std::pair<std::size_t, std::size_t>, 4> kRanges = {{{0, 14}, {14, 8}, {22, 9}, {31, 9}}};
    std::string result;
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        std::string_view range = line.view().substr(kRanges[i].first, kRanges[i].second);
        while (!range.empty() && range.back() == ' ') range.remove_suffix(1);
        if (!range.empty()) {
            result += range;
        } else if (i > 0) {
            result += '0';
        }
        if (i < 3) result += ',';
    }
    line.clear();
    line.put(0, result);
}

void user_report(queues::ServerContext& ctx, DeptTotals& departments, ReportOutput& out, int address, int server,
                 int setting) {
    int variant = server & 0xFF;
    // 11 and up fall back to 0. 10 stays: it uses RPT21.DAT like 0, but prints comma-separated and
    // without the heading, since run and print_line test the variant itself.
    if (variant >= 11) variant = 0;
    const std::string name = user_report_file_name(variant);
    auto definition = ctx.fs.open(ctx.resolve(name), platform::OpenMode::kRead);
    if (!definition) {
        const ReportLine rule(" ---------------------------------------");
        out.report_line_out(0, address, nullptr);
        out.report_line_out(1, address, rule.data());
        out.report_line_out(1, address, ReportLine(" " + name + " Def File Not Found").data());
        out.report_line_out(1, address, rule.data());
        out.report_line_out(2, address, nullptr);
        log_request_bytes(ctx);
        ctx.log("Error Opening Report 21 Data File: " + name);
        return;
    }
    UserReport(ctx, departments, out, address, variant, setting).run(*definition);
}

}  // namespace pos::biz
