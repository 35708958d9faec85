// The fuel reports (by dispenser 70-72, by product 80-83) and the shift and day rolls (90, 91)
// over the dispenser/product records of FUEL.QUE.
#include <array>
#include <cstdio>
#include <cstring>

#include "fileserver/business/shared/biz_shared_numbers.h"
#include "fileserver/business/fuel/fuel_counter.h"
#include "fileserver/business/fuel/fuel_data_base.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

constexpr std::size_t kLine = 40;
constexpr int kSlots = fuel::kProducts + 1;  // the tenth slot holds the totals
constexpr int kShiftRoll = 90;
constexpr int kDayRoll = 91;
constexpr int kFirstRoll = 85;

// Indexed by Period. Each word is padded to seven characters, which with the 33 before it makes
// both block headings exactly 40 wide.
constexpr const char* kPeriodWords[fuel::kPeriods] = {"SHIFT  ", "DAY    ", "To DATE"};
constexpr const char* kDispenserColumns = " # Name  B% Count    $ Sales  Gal Volume";
constexpr const char* kProductColumns = " # Name     Count    $ Sales  Gal Volume";
constexpr const char* kTotals = "   Totals ------------------------------";
constexpr const char* kProductHeading = "       PRODUCT   Sales & Volume  ";
constexpr const char* kBlankLine = "                                        ";

// Places in a product line: slot, name, blend percentage, count, amount, volume.
constexpr std::size_t kSlotAt = 0;
constexpr std::size_t kNameAt = 3;
constexpr std::size_t kBlendAt = 8;
constexpr std::size_t kCountAt = 12;
constexpr int kCountWidth = 5;
constexpr std::size_t kAmountAt = 17;
constexpr int kAmountWidth = 11;
constexpr std::size_t kVolumeAt = 28;
constexpr int kVolumeWidth = 12;
// The columns must meet without gaps: 12 + 5 = 17, 17 + 11 = 28, 28 + 12 = 40. A changed width has
// to be taken from a neighbour.
static_assert(kVolumeAt + kVolumeWidth == kLine && kAmountAt + kAmountWidth == kVolumeAt);

enum Value { kCount, kAmount, kVolume, kValues };
using Slots = std::array<std::array<std::int64_t, kValues>, kSlots + 1>;  // slots 1..10

// Adds one record's period to its product's slot and to slot 10, so the totals need no pass of
// their own. `slot` must be 1..9; passing 10 would count the record twice in the totals. Values
// stay in thousandths, the count too.
void add_period(Slots& slots, int slot, const std::uint8_t* r, int period) {
    const std::int64_t v[kValues] = {fuel::counter_value(r + fuel::count_at(period)),
                                     fuel::counter_value(r + fuel::amount_at(period)),
                                     fuel::counter_value(r + fuel::volume_at(period))};
    for (int k = 0; k < kValues; ++k) {
        slots[static_cast<std::size_t>(slot)][k] += v[k];
        slots[kSlots][k] += v[k];
    }
}

}  // namespace

// The date fields are set first because the heading takes its date from them. The heading is given
// the last digit of the number, '2' for 72 as for 82. Line kind 0 begins the report, and each
// report must end with kind 2.
void FuelDataBase::start_report(int number) {
    set_date_time_fields(s_);
    area_.number = static_cast<std::int16_t>(number);
    lines_.set_fuel_heading(static_cast<char>('0' + number % 10), s_.ctx.clock.date);
    lines_.send_report_line(0, nullptr);
}

void FuelDataBase::send_line(const char* text40) { lines_.send_report_line(1, text40); }

// Fills exactly 40 characters and adds no terminating zero. The numbers go through `text` so that
// snprintf's own zero does not land in the line. Slot 10 prints without a name, and a negative
// blend leaves its column blank.
void FuelDataBase::product_line(int slot, int blend, const std::int64_t* values, char* line) {
    std::memset(line, ' ', kLine);
    char text[16];
    std::snprintf(text, sizeof text, "%2d", slot % 100);
    std::memcpy(line + kSlotAt, text, 2);
    if (slot < kSlots) {
        std::snprintf(text, sizeof text, "PRD%d", slot % 10);
        std::memcpy(line + kNameAt, text, 4);
    }
    if (blend >= 0) {
        std::snprintf(text, sizeof text, "%3d", blend % 1000);
        std::memcpy(line + kBlendAt, text, 3);
    }
    // A count of 3000 thousandths prints as 3.
    format_real_field(s_.report, static_cast<float>(values[kCount] / 1000), 0, kCountWidth, line + kCountAt);
    fuel::format_thousandths(s_.report, values[kAmount], kAmountWidth, line + kAmountAt);
    fuel::format_thousandths(s_.report, values[kVolume], kVolumeWidth, line + kVolumeAt);
}

void FuelDataBase::report_fuel_dispensers(int number) {
    // The last digit is the Period index: 70 the shift, 71 the day, 72 to date.
    const int period = number % 10;
    start_report(number);
    if (period < fuel::kPeriods && open_que()) {
        Slots slots{};
        std::array<int, kSlots + 1> blends{};
        int dispenser = -1;
        auto print_block = [&] {
            char line[kLine + 1];
            send_line(kBlankLine);
            std::snprintf(line, sizeof line, " DISPENSER # %02d  Sales & Volume  %s", dispenser % 100, kPeriodWords[period]);
            send_line(line);
            send_line(kDispenserColumns);
            for (int slot = 1; slot <= kSlots; ++slot) {
                if (slot == kSlots) send_line(kTotals);
                product_line(slot, slot < kSlots ? blends[static_cast<std::size_t>(slot)] : -1,
                             slots[static_cast<std::size_t>(slot)].data(), line);
                send_line(line);
            }
        };
        std::uint8_t r[fuel::kRecordBytes];
        // Stops at the first record that cannot be read; what was added up to then is still
        // printed.
        for (int n = 1; n <= fuel::kCounterRecords && read(n, r); ++n) {
            const int d = fuel::decimal_digits(r + fuel::kDispenser, 2);
            // Blocks follow the dispenser digits stored in the records, not the record number. A
            // change of digits prints the finished block and starts the sums and blends afresh, so
            // a dispenser's records must lie together to share one block.
            if (d != dispenser) {
                if (dispenser >= 0) print_block();
                dispenser = d;
                slots = {};
                blends = {};
            }
            const int p = fuel::decimal_digits(r + fuel::kProduct, 2);
            // The product digits index the slots, so a record with a product outside 1..9 is left
            // out.
            if (p < 1 || p > fuel::kProducts) continue;
            add_period(slots, p, r, period);
            blends[static_cast<std::size_t>(p)] = platform::get_i16(r + fuel::kBlend);
        }
        // The last dispenser's block has no next dispenser to end it.
        if (dispenser >= 0) print_block();
        close_que();
    }
    // Sent even when the file could not be opened, so the terminal still gets a report with a
    // beginning and an end.
    lines_.send_report_line(2, nullptr);
}

void FuelDataBase::report_fuel_products(int number) {
    if (number >= kFirstRoll) {
        // Turns the number into the count of periods to clear: 90 gives 1, the shift, and 91 gives
        // 2, the shift and the day. Other numbers from 85 on roll nothing and just get the empty
        // report.
        if (number == kShiftRoll || number == kDayRoll) roll(number - 89);
        // The closing's day roll sends nothing; a roll asked for by a terminal is answered.
        if (number != kDayRoll) lines_.empty_report();
        return;
    }
    start_report(number);
    if (open_que()) {
        std::array<Slots, fuel::kPeriods> periods{};
        std::uint8_t r[fuel::kRecordBytes];
        // Declared outside the loop because its final value tells whether all records were read:
        // 649 after a full pass, less after a failed read.
        int n = 1;
        for (; n <= fuel::kCounterRecords && read(n, r); ++n) {
            // Here the product comes from the record's position, not its digits: record 9 is
            // product 9, record 10 is product 1 of the next dispenser.
            const int p = (n - 1) % fuel::kProducts + 1;
            for (int period = fuel::kShift; period <= fuel::kToDate; ++period) add_period(periods[static_cast<std::size_t>(period)], p, r, period);
        }
        close_que();
        // After an incomplete read no block is printed at all, since totals over part of the
        // dispensers would look like the site's totals.
        for (int period = fuel::kShift; period <= fuel::kToDate && n > fuel::kCounterRecords; ++period) {
            char line[kLine + 1];
            send_line(kBlankLine);
            send_line(kBlankLine);
            std::snprintf(line, sizeof line, "%s%s", kProductHeading, kPeriodWords[period]);
            send_line(line);
            send_line(kProductColumns);
            for (int slot = 1; slot <= kSlots; ++slot) {
                if (slot == kSlots) send_line(kTotals);
                product_line(slot, -1, periods[static_cast<std::size_t>(period)][static_cast<std::size_t>(slot)].data(), line);
                send_line(line);
            }
        }
    }
    lines_.send_report_line(2, nullptr);
}

bool FuelDataBase::roll_day() {
    if (!roll(kDayRoll - 89)) return false;
    // On disk before the closing marks the roll done.
    auto file = s_.ctx.fs.open(s_.ctx.resolve(fuel::kFileName), platform::OpenMode::kReadWrite);
    // A missing file leaves nothing to sync and counts as done.
    return !file || file->sync();
}

// Clears the first `which` periods in every dispenser/product record. A missing file is a success
// with nothing to do. The first failed read or write ends the roll with false; records already
// written stay cleared, and a second roll does them no harm because it only sets zeros again.
bool FuelDataBase::roll(int which) {
    if (!que_exists()) return true;
    if (!open_que()) return false;
    std::uint8_t r[fuel::kRecordBytes];
    bool whole = true;
    for (int d = 1; d <= fuel::kDispensers && whole; ++d) {
        for (int p = 1; p <= fuel::kProducts && whole; ++p) {
            const int n = fuel::counter_record(d, p);
            if (!read(n, r)) {
                whole = false;
                break;
            }
            // `which` is at most 2, so the loop ends before kToDate and the totals to date are
            // kept.
            for (int period = fuel::kShift; period < which; ++period) {
                // Amount, rest and blend part lie side by side, so one memset of 18 bytes clears
                // all three: bytes 26-43 for the shift, 44-61 for the day. Volume and count have
                // places of their own.
                std::memset(r + fuel::amount_at(period), 0, 3 * fuel::kCounterBytes);
                std::memset(r + fuel::volume_at(period), 0, fuel::kCounterBytes);
                std::memset(r + fuel::count_at(period), 0, fuel::kCounterBytes);
            }
            // The whole record goes back as it was read apart from the cleared counters, so its
            // date, setup words and line end are kept.
            whole = write(n, r);
        }
    }
    close_que();
    return whole;
}

}  // namespace pos::biz
