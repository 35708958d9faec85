/*
 * Turns a class 'Q' record in the shared server image into a sale or a return, deciding by whether
 * its date field is blank. A return has the late charge figured from the old stamp and then clears
 * it, while a sale writes a fresh stamp. Unless the sale is refused, the image then goes back to
 * the server, so the item's record must already be loaded there.
 */
#include "terminal/engine/scanning/serial_items.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/scanning/sku_record.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

namespace sr = sku_record;

constexpr std::int32_t kSerialMostDays = 10;

bool serial_blank(const std::uint8_t* f, std::size_t n) {
    return std::all_of(f, f + n, [](std::uint8_t c) { return c == ' '; });
}

void serial_today(Engine& e, char* mmddyy) {
    std::int16_t ticks = 0;
    // The read comes first because the date is taken from the clock state; the sale stamp takes
    // its time from the same reading.
    clock_service(e, kClockRead, ticks);
    const ClockState& c = e.state.clock;
    std::memcpy(mmddyy, c.month, 2);
    std::memcpy(mmddyy + 2, c.day, 2);
    std::memcpy(mmddyy + 4, c.year, 2);
}

}  // namespace

void compute_elapsed_day_charge(Engine& e) {
    const std::uint8_t* r = e.state.server.record;
    char today[6];
    serial_today(e, today);
    // A stamp later than today counts as 0 days and anything past 10 as 10, so the charge cannot
    // exceed rate 1 + rate 2 + 6 x rate 3.
    const std::int32_t days = std::clamp(
        date_to_day_number(today) - date_to_day_number(reinterpret_cast<const char*>(r + sr::kSerialDate)), 0,
        kSerialMostDays);
    char* field = e.state.scanned.day_charge;
    std::memset(field, ' ', kDayChargeField);
    if (days < 2) return;
    const std::int32_t rate1 = platform::get_i32(r + sr::kSerialRates[0]);
    const std::int32_t rate2 = platform::get_i32(r + sr::kSerialRates[1]);
    const std::int32_t rate3 = platform::get_i32(r + sr::kSerialRates[2]);
    // With rates 5000, 3000 and 1000, 2 days cost 5.00, 3 or 4 days 8.00, 5 days 9.00 and 10 days
    // 14.00. The sum is 64-bit because several 32-bit rates together can overflow 32 bits.
    std::int64_t charge = rate1;
    if (days >= 3) charge += rate2;
    if (days >= 4) charge += static_cast<std::int64_t>(days - 4) * rate3;
    format_amount_field(e, static_cast<double>(charge) / 1000.0, 2, kDayChargeField, field);
}

void mark_serial_item_sold(Engine& e, const char* code, std::int16_t& out) {
    out = 0;
    std::uint8_t* r = e.state.server.record;
    if (r[sr::kSerialClass] != sr::kSerialMark) return;
    ScannedCodeState& s = e.state.scanned;
    std::memcpy(s.serial_data, r + sr::kSerialData, kScanUpcField);
    std::memcpy(s.serial_code, code, kScanUpcField);
    char& mark = e.state.item.entry[ItemEntryRecord::kLineMark];
    if (!serial_blank(r + sr::kSerialDate, 6)) {
        mark = kSerialReturnedMark;
        // Must run before the date is blanked below, since the charge is counted from that date.
        compute_elapsed_day_charge(e);
        std::memset(r + sr::kSerialCodeRight, ' ', kScanUpcField);
        std::memset(r + sr::kSerialCodeLeft, ' ', kScanUpcField);
        std::memset(r + sr::kSerialDate, ' ', 6);
    } else {
        mark = kSerialSoldMark;
        if (serial_blank(r + sr::kItemNumber, sr::kItemNumberLength)) {
            show_message_box(e, kSerialNoItemMessage);
            out = 1;
            return;
        }
        std::memcpy(r + sr::kSerialStation, e.state.terminal.number_text, 3);
        std::memcpy(r + sr::kSerialItem, r + sr::kItemNumber, sr::kItemNumberLength);
        // The code both ways: right-justified as the look-up has it, left-justified as it was read.
        int first = 0;
        while (first < kScanUpcField && code[first] == ' ') ++first;
        int last = kScanUpcField;
        while (last > first && code[last - 1] == ' ') --last;
        // For "  1234567890" first is 2 and n is 10: the right-justified copy keeps two leading
        // blanks, the left-justified one ends in two. A blank code gives n = 0 and leaves both
        // fields blank.
        const int n = last - first;
        std::memset(r + sr::kSerialCodeRight, ' ', kScanUpcField);
        std::memcpy(r + sr::kSerialCodeRight + (kScanUpcField - n), code + first,
                    static_cast<std::size_t>(n));
        std::memset(r + sr::kSerialCodeLeft, ' ', kScanUpcField);
        std::memcpy(r + sr::kSerialCodeLeft, code + first, static_cast<std::size_t>(n));
        serial_today(e, reinterpret_cast<char*>(r + sr::kSerialDate));
        const ClockState& c = e.state.clock;
        std::memcpy(r + sr::kSerialTime, c.hour, 2);
        std::memcpy(r + sr::kSerialTime + 2, c.minute, 2);
        std::memcpy(r + sr::kSerialTime + 4, c.second, 2);
    }
    // Both a sale and a return arrive here; a refused item has already left, so its server record
    // stays as it was.
    std::int16_t written = 1;
    write_server_record(e, written);
}

}  // namespace pos::engine
