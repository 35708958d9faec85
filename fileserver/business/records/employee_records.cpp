#include "fileserver/business/records/employee_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fileserver/business/shared/biz_shared_numbers.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/service/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

constexpr int kMaxListed = 500;
constexpr std::size_t kKeyBytes = 22;
constexpr std::int32_t kAccumulatedLimit = 20000;

// The time record in ORDER.QUE (kind '2').
namespace tr {
inline constexpr std::size_t kClockOutTime = 4;   // HHMM
inline constexpr std::size_t kKind = 8;
inline constexpr std::size_t kClockOutDate = 9;   // MMDD
inline constexpr std::size_t kYear = 13;
inline constexpr std::size_t kJob = 16;
inline constexpr std::size_t kNumber = 17;
inline constexpr std::size_t kText = 21;          // 11 characters
inline constexpr std::size_t kName = 32;          // 12 characters
inline constexpr std::size_t kJobValues = 50;     // four of 4
inline constexpr std::size_t kTimes = 74;         // six of 5: in, out, in date, out date, total, shift
inline constexpr std::size_t kLong1 = 104;        // six digits
inline constexpr std::size_t kLong2 = 110;
inline constexpr std::size_t kLong4 = 116;        // five digits
inline constexpr std::size_t kLong3 = 121;
}  // namespace tr

std::int16_t word(const std::uint8_t* r, std::size_t at) { return platform::get_i16(r + at); }

void put_text(std::uint8_t* r, std::size_t at, const char* text, std::size_t n) { std::memcpy(r + at, text, n); }

// Right-justified with leading blanks.
void put_right(std::uint8_t* r, std::size_t at, long value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%*ld", width, value);
    put_text(r, at, text + std::strlen(text) - static_cast<std::size_t>(width), static_cast<std::size_t>(width));
}

// Zero-filled, a '-' in the first position for a negative value.
void put_zero_filled(std::uint8_t* r, std::size_t at, long value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*ld", width, value < 0 ? -value : value);
    put_text(r, at, text + std::strlen(text) - static_cast<std::size_t>(width), static_cast<std::size_t>(width));
    if (value < 0) r[at] = '-';
}

bool is_main_record(const std::uint8_t* key) {
    for (std::size_t i = 7; i < kKeyBytes; ++i)
        if (key[i] != ' ') return false;
    return true;
}

std::string hhmm(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", value % 10000);
    return text;
}

// Walks the keys from "19" on while they begin "19"; the callback gets the record number and
// the key.
template <typename Fn>
void each_employee_key(queues::ServerContext& ctx, Fn fn) {
    if (!ctx.keyed) return;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "19", 2);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int more = ctx.keyed->cfind(1, 2, key, &n, &tag, &found);
    while (more && std::memcmp(key, "19", 2) < 0) more = ctx.keyed->cfind(1, 3, key, &n, &tag, &found);
    for (; more && std::memcmp(key, "19", 2) == 0; more = ctx.keyed->cfind(1, 3, key, &n, &tag, &found)) {
        if (tag == kdb::kDeletedTag) continue;
        if (!fn(n, key)) return;
    }
}

void build_time_record(queues::ServerContext& ctx, const std::uint8_t* e, std::uint8_t* r) {
    queues::make_blank_record(r);
    ctx.clock.refresh();
    put_zero_filled(r, tr::kClockOutTime, word(e, emp::kClockOut), 4);
    r[tr::kKind] = '2';
    put_zero_filled(r, tr::kClockOutDate, word(e, emp::kClockOutDate), 4);
    put_text(r, tr::kYear, ctx.clock.date + 4, 2);
    r[tr::kJob] = static_cast<std::uint8_t>('0' + word(e, emp::kJob));
    put_text(r, tr::kNumber, reinterpret_cast<const char*>(e + emp::kNumber), 4);
    put_text(r, tr::kText, reinterpret_cast<const char*>(e + emp::kText), 11);
    put_text(r, tr::kName, reinterpret_cast<const char*>(e + emp::kName), 12);
    for (int i = 0; i < 4; ++i) put_right(r, tr::kJobValues + 4 * static_cast<std::size_t>(i), word(e, emp::kJobValues + 2 * static_cast<std::size_t>(i)), 4);
    const std::size_t times[6] = {emp::kClockIn, emp::kClockOut, emp::kClockInDate, emp::kClockOutDate, emp::kAccumulated, emp::kShiftHours};
    for (int i = 0; i < 6; ++i) put_right(r, tr::kTimes + 5 * static_cast<std::size_t>(i), word(e, times[i]), 5);
    put_zero_filled(r, tr::kLong1, platform::get_i32(e + emp::kLong1), 6);
    put_zero_filled(r, tr::kLong2, platform::get_i32(e + emp::kLong2), 6);
    put_zero_filled(r, tr::kLong4, platform::get_i32(e + emp::kLong4), 5);
    put_zero_filled(r, tr::kLong3, platform::get_i32(e + emp::kLong3), 5);
    queues::set_line_end(r);
}

// Adds the shift to the accumulated hours and mends the job code in `e`, then appends and prints
// the time record.
void journal_shift(queues::ServerContext& ctx, std::uint8_t* e, const JournalPrint& print) {
    std::int32_t accumulated = word(e, emp::kAccumulated);
    if (accumulated > kAccumulatedLimit) accumulated = 0;
    add_hhmm(accumulated, word(e, emp::kShiftHours));
    platform::put_i16(e + emp::kAccumulated, static_cast<std::int16_t>(accumulated));
    const std::int16_t job = word(e, emp::kJob);
    if (job < 1 || job > 7) platform::put_i16(e + emp::kJob, 1);
    std::uint8_t r[queues::oq::kRecordBytes];
    build_time_record(ctx, e, r);
    if (queues::append_order_record(ctx, r) == 0) return;
    ctx.queue.sync();
    if (print) print(r);
}

}  // namespace

void list_employee_records(queues::ServerContext& ctx, ReportLines& out, int report) {
    out.send_report_line(0, nullptr);
    int listed = 0;
    each_employee_key(ctx, [&](std::uint16_t n, const std::uint8_t* key) {
        std::uint8_t e[256];
        int status = 1;
        ctx.keyed->crdbk(ctx.pos_r_fcb, n, e, &status);
        if (status != 0) return false;
        if (std::memcmp(key + 18, "    ", 4) != 0) return true;  // not a main record
        const int out_time = word(e, emp::kClockOut), in_time = word(e, emp::kClockIn);
        bool listed_here = report == 4;
        if (report == 3) listed_here = word(e, emp::kClockedOut) == 1 || out_time >= 1;
        if (report != 3 && report != 4) listed_here = out_time <= 0 && in_time >= 1;
        if (!listed_here) return true;
        ReportLine line;
        line.put(1, std::string_view(reinterpret_cast<const char*>(key + 2), 4));
        line.put(6, std::string_view(reinterpret_cast<const char*>(e + emp::kName), 10));
        line.put(27, hhmm(word(e, emp::kJobValues)));
        if (in_time != 0) line.put(17, hhmm(in_time));
        if (out_time != 0) line.put(22, hhmm(out_time));
        if (word(e, emp::kShiftHours) != 0) line.put(32, hhmm(word(e, emp::kShiftHours)));
        out.send_report_line(1, line.data());
        return ++listed < kMaxListed;
    });
    out.send_report_line(2, nullptr);
}

void journal_employee_shift(queues::ServerContext& ctx, const std::uint8_t* record, const JournalPrint& print) {
    if (std::memcmp(record, "19", 2) != 0 || !is_main_record(record)) return;
    if (word(record, emp::kClockedOut) != 1 || word(record, emp::kClockIn) <= 0) return;
    const int address = ctx.requesting_address;
    if (address < 2 || address > 60) return;
    // The terminal's record is stored as it came; only the time record carries the new total.
    std::uint8_t e[256];
    std::memcpy(e, record, sizeof e);
    journal_shift(ctx, e, print);
}

void split_open_shifts_at_closing(queues::ServerContext& ctx, const JournalPrint& print) {
    ctx.requesting_address = 2;
    each_employee_key(ctx, [&](std::uint16_t n, const std::uint8_t* key) {
        if (std::memcmp(key + 2, "    ", 4) == 0 || !is_main_record(key)) return true;
        std::uint8_t e[256];
        int status = 1;
        ctx.keyed->crdbk(ctx.pos_r_fcb, n, e, &status);
        if (status != 0 || word(e, emp::kClockedOut) != 0) return true;
        ctx.clock.refresh();
        const std::int16_t now = static_cast<std::int16_t>((ctx.clock.time[0] - '0') * 1000 + (ctx.clock.time[1] - '0') * 100 +
                                                           (ctx.clock.time[2] - '0') * 10 + (ctx.clock.time[3] - '0'));
        const std::int16_t today = static_cast<std::int16_t>((ctx.clock.date[0] - '0') * 1000 + (ctx.clock.date[1] - '0') * 100 +
                                                             (ctx.clock.date[2] - '0') * 10 + (ctx.clock.date[3] - '0'));
        platform::put_i16(e + emp::kClockedOut, 1);
        platform::put_i16(e + emp::kClockOut, now);
        platform::put_i16(e + emp::kClockOutDate, today);
        platform::put_i16(e + emp::kShiftHours,
                          static_cast<std::int16_t>(elapsed_hhmm(nullptr, word(e, emp::kClockIn), nullptr, now)));
        if (word(e, emp::kClockIn) > 0) journal_shift(ctx, e, print);
        ctx.keyed->cwrbk(ctx.pos_r_fcb, n, e, &status);
        platform::put_i16(e + emp::kClockIn, now);
        platform::put_i16(e + emp::kClockInDate, today);
        platform::put_i16(e + emp::kClockOut, 0);
        platform::put_i16(e + emp::kClockOutDate, 0);
        platform::put_i16(e + emp::kClockedOut, 0);
        ctx.keyed->cwrbk(ctx.pos_r_fcb, n, e, &status);
        return true;
    });
}

}  // namespace pos::biz
