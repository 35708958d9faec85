/*
 * Reports employees' clock times and turns each ended shift into a time record in the order queue.
 * Two paths lead there: an employee record being written is compared with the stored one to see
 * whether it ends a shift, and the closing ends and restarts the shifts still open. Both go
 * through journal_shift, which mends the employee record in the caller's buffer, builds the time
 * record, appends it and prints it. The listing and the closing share one walk over the employee
 * keys, whose callback decides whether to go on.
 */
#include "fileserver/business/records/employee_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fileserver/business/shared/biz_shared_numbers.h"
#include "fileserver/business/shared/report_line.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

namespace er = pos::employee_record;
namespace et = pos::employee_record::time;

constexpr int kMaxListed = 500;
constexpr std::size_t kKeyBytes = 22;
constexpr std::int32_t kWeekHoursLimit = 20000;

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
inline constexpr std::size_t kSales = 104;        // six digits
inline constexpr std::size_t kShiftRate = 110;
inline constexpr std::size_t kAllocatedTips = 116;  // five digits
inline constexpr std::size_t kDeclaredTips = 121;
}  // namespace tr

std::int16_t word(const std::uint8_t* r, std::size_t at) { return platform::get_i16(r + at); }

void put_text(std::uint8_t* r, std::size_t at, const char* text, std::size_t n) { std::memcpy(r + at, text, n); }

// Right-justified with leading blanks.
void put_right(std::uint8_t* r, std::size_t at, long value, int width) {
    // Taking the last `width` characters keeps the columns in place whatever the value: with width
    // 4, 75 gives two blanks and "75", and 12345 gives "2345".
    char text[24];
    std::snprintf(text, sizeof text, "%*ld", width, value);
    put_text(r, at, text + std::strlen(text) - static_cast<std::size_t>(width), static_cast<std::size_t>(width));
}

// Zero-filled, a '-' in the first position for a negative value.
void put_zero_filled(std::uint8_t* r, std::size_t at, long value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*ld", width, value < 0 ? -value : value);
    put_text(r, at, text + std::strlen(text) - static_cast<std::size_t>(width), static_cast<std::size_t>(width));
    // The sign replaces the first digit instead of widening the field: -42 with width 6 is written
    // as "000042" and becomes "-00042".
    if (value < 0) r[at] = '-';
}

// Bytes 0 to 5 hold "19" and the employee number. Everything from byte 7 on must be blank; byte 6
// is not looked at.
bool is_main_record(const std::uint8_t* key) {
    for (std::size_t i = 7; i < kKeyBytes; ++i)
        if (key[i] != ' ') return false;
    return true;
}

std::string hhmm(int value) {
    char text[8];
    // The remainder keeps the text at four digits, as the report columns expect: 830 gives "0830",
    // 12345 gives "2345".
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
    // cfind puts the key it found into `key`, which is why the loops test that same buffer. The
    // search may land on a key below "19", and the loop after it steps over those.
    int more = ctx.keyed->cfind(1, 2, key, &n, &tag, &found);
    while (more && std::memcmp(key, "19", 2) < 0) more = ctx.keyed->cfind(1, 3, key, &n, &tag, &found);
    for (; more && std::memcmp(key, "19", 2) == 0; more = ctx.keyed->cfind(1, 3, key, &n, &tag, &found)) {
        // Deleted keys are passed over, but the walk still moves on, since `continue` runs the
        // loop's own cfind step.
        if (tag == kdb::kDeletedTag) continue;
        if (!fn(n, key)) return;
    }
}

void build_time_record(queues::ServerContext& ctx, const std::uint8_t* e, std::uint8_t* r) {
    // The fields below do not cover the whole record, so it is blanked first.
    queues::make_blank_record(r);
    ctx.clock.refresh();
    put_zero_filled(r, tr::kClockOutTime, word(e, et::kTimeOut), 4);
    r[tr::kKind] = '2';
    put_zero_filled(r, tr::kClockOutDate, word(e, et::kDateOut), 4);
    // The clock's date is MMDDYY; this takes the two year digits.
    put_text(r, tr::kYear, ctx.clock.date + 4, 2);
    // Gives a single digit only for 0 to 9; journal_shift brings the word into 1 to 7 before it
    // calls here.
    r[tr::kJob] = static_cast<std::uint8_t>('0' + word(e, et::kClockInWeekday));
    put_text(r, tr::kNumber, reinterpret_cast<const char*>(e + er::kNumber), 4);
    put_text(r, tr::kText, reinterpret_cast<const char*>(e + et::kFurtherText), 11);
    put_text(r, tr::kName, reinterpret_cast<const char*>(e + er::kShortName), 12);
    for (int i = 0; i < 4; ++i)
        put_right(r, tr::kJobValues + 4 * static_cast<std::size_t>(i),
                  word(e, et::kLastJobBlock + 2 * static_cast<std::size_t>(i)), 4);
    const std::size_t times[6] = {et::kTimeIn,  et::kTimeOut,   et::kDateIn,
                                  et::kDateOut, et::kWeekHours, et::kTimeWorked};
    // Six columns of 5 from byte 74 end at byte 103, right before the sales at 104. The order of
    // `times` is therefore the record's layout: the week hours are the total, the time worked is
    // the shift.
    for (int i = 0; i < 6; ++i) put_right(r, tr::kTimes + 5 * static_cast<std::size_t>(i), word(e, times[i]), 5);
    put_zero_filled(r, tr::kSales, platform::get_i32(e + et::kSalesAtClockOut), 6);
    put_zero_filled(r, tr::kShiftRate, platform::get_i32(e + et::kShiftRate), 6);
    put_zero_filled(r, tr::kAllocatedTips, platform::get_i32(e + et::kAllocatedTips), 5);
    put_zero_filled(r, tr::kDeclaredTips, platform::get_i32(e + et::kDeclaredTips), 5);
    queues::set_line_end(r);
}

// Mends the job code in `e` (and, with `add_shift`, adds the shift to the week hours there),
// then appends and prints the time record.
void journal_shift(queues::ServerContext& ctx, std::uint8_t* e, bool add_shift, const JournalPrint& print) {
    if (add_shift) {
        std::int32_t week = word(e, et::kWeekHours);
        // A total above 20000 is dropped and the count starts again with this shift; 20000 itself
        // is kept. The limit also leaves room for the sum in the 16-bit word it is stored in,
        // whose largest value is 32767.
        if (week > kWeekHoursLimit) week = 0;
        add_hhmm(week, word(e, et::kTimeWorked));
        platform::put_i16(e + et::kWeekHours, static_cast<std::int16_t>(week));
    }
    // The time record's job digit is the word at 84 (the clock-in weekday, 0 after a clock-out).
    const std::int16_t job = word(e, et::kClockInWeekday);
    // Anything outside 1 to 7 becomes 1, so the 0 left by a clock-out is journaled as '1'. The
    // change is made in the caller's buffer: the closing stores it with the employee record, while
    // journal_employee_shift works on a copy and drops it.
    if (job < 1 || job > 7) platform::put_i16(e + et::kClockInWeekday, 1);
    std::uint8_t r[queues::oq::kRecordBytes];
    build_time_record(ctx, e, r);
    // A return of 0 means that nothing was appended, so nothing is printed either. Otherwise the
    // queue is synced before the print.
    if (queues::append_order_record(ctx, r) == 0) return;
    ctx.queue.sync();
    if (print) print(r);
}

// Whether a write of `record` (off shift) ends a shift: the stored record was on shift, or held
// another clock-out. A new record (no `before`) ended none.
bool write_clocks_out(const std::uint8_t* before, const std::uint8_t* record) {
    if (before == nullptr) return false;
    const int out = word(before, et::kTimeOut), out_date = word(before, et::kDateOut);
    // No stored clock-out at all, or a stored record on shift: the off-shift record now written is
    // what ends the shift.
    if (out + out_date == 0 || word(before, et::kOffShift) == 0) return true;
    // Keeps a shift from being journaled twice when an off-shift record is merely edited. With
    // 1700 on 0412 stored, a write with the same pair ends nothing, while one with 1730 counts as
    // another clock-out.
    return out != word(record, et::kTimeOut) || out_date != word(record, et::kDateOut);
}

}  // namespace

void list_employee_records(queues::ServerContext& ctx, ReportLines& out, int report) {
    // Kind 0 opens the report, 1 carries a line and 2 closes it; opening and closing are sent even
    // when no employee is listed.
    out.send_report_line(0, nullptr);
    int listed = 0;
    each_employee_key(ctx, [&](std::uint16_t n, const std::uint8_t* key) {
        std::uint8_t e[256];
        int status = 1;
        ctx.keyed->crdbk(ctx.pos_r_fcb, n, e, &status);
        // An unreadable record ends the listing here, whereas the closing passes over it and goes
        // on.
        if (status != 0) return false;
        if (std::memcmp(key + 18, "    ", 4) != 0) return true;  // not a main record
        const int out_time = word(e, et::kTimeOut), in_time = word(e, et::kTimeIn);
        // Report 4 lists everybody, report 3 those off shift or with a clock-out time, and any
        // other number those who clocked in and have no clock-out time.
        bool listed_here = report == 4;
        if (report == 3) listed_here = word(e, et::kOffShift) == 1 || out_time >= 1;
        if (report != 3 && report != 4) listed_here = out_time <= 0 && in_time >= 1;
        if (!listed_here) return true;
        ReportLine line;
        line.put(1, std::string_view(reinterpret_cast<const char*>(key + 2), 4));
        line.put(6, std::string_view(reinterpret_cast<const char*>(e + er::kShortName), 10));
        line.put(27, hhmm(word(e, et::kLastJobBlock)));
        // Zero times leave their columns blank instead of showing "0000".
        if (in_time != 0) line.put(17, hhmm(in_time));
        if (out_time != 0) line.put(22, hhmm(out_time));
        if (word(e, et::kTimeWorked) != 0) line.put(32, hhmm(word(e, et::kTimeWorked)));
        out.send_report_line(1, line.data());
        // Counted after sending, so the line numbered kMaxListed is still sent and then the walk
        // stops.
        return ++listed < kMaxListed;
    });
    out.send_report_line(2, nullptr);
}

void journal_employee_shift(queues::ServerContext& ctx, const std::uint8_t* before,
                            const std::uint8_t* record, const JournalPrint& print) {
    // Called with whatever record is written, so other kinds and an employee's further records are
    // turned away first. Then the record must be off shift with a clock-in time, and the request
    // must come from address 2 to 60.
    if (std::memcmp(record, "19", 2) != 0 || !is_main_record(record)) return;
    if (word(record, et::kOffShift) != 1 || word(record, et::kTimeIn) <= 0) return;
    const int address = ctx.requesting_address;
    if (address < 2 || address > 60) return;
    if (!write_clocks_out(before, record)) return;
    // The terminal's record is stored as it came, its week hours already counting the shift.
    std::uint8_t e[256];
    // journal_shift may change the job word, and the caller's record must stay untouched. 256
    // bytes are read from it.
    std::memcpy(e, record, sizeof e);
    journal_shift(ctx, e, false, print);
}

void split_open_shifts_at_closing(queues::ServerContext& ctx, const JournalPrint& print) {
    ctx.requesting_address = 2;
    each_employee_key(ctx, [&](std::uint16_t n, const std::uint8_t* key) {
        // Skips keys with a blank employee number and records that are not main ones.
        if (std::memcmp(key + 2, "    ", 4) == 0 || !is_main_record(key)) return true;
        std::uint8_t e[256];
        int status = 1;
        ctx.keyed->crdbk(ctx.pos_r_fcb, n, e, &status);
        // Only employees still on shift are split; 0 in this word means on shift.
        if (status != 0 || word(e, et::kOffShift) != 0) return true;
        ctx.clock.refresh();
        // The first four clock digits become one number: "2330" gives 2330. The date is turned
        // into MMDD in the same way.
        const std::int16_t now = static_cast<std::int16_t>((ctx.clock.time[0] - '0') * 1000 + (ctx.clock.time[1] - '0') * 100 +
                                                           (ctx.clock.time[2] - '0') * 10 + (ctx.clock.time[3] - '0'));
        const std::int16_t today = static_cast<std::int16_t>((ctx.clock.date[0] - '0') * 1000 + (ctx.clock.date[1] - '0') * 100 +
                                                             (ctx.clock.date[2] - '0') * 10 + (ctx.clock.date[3] - '0'));
        // The shift is ended in the buffer first, because the time record is built from these
        // fields.
        platform::put_i16(e + et::kOffShift, 1);
        platform::put_i16(e + et::kTimeOut, now);
        platform::put_i16(e + et::kDateOut, today);
        platform::put_i16(e + et::kTimeWorked, static_cast<std::int16_t>(elapsed_hhmm(
                                                   nullptr, word(e, et::kTimeIn), nullptr, now)));
        // Without a clock-in time there is no shift to journal, yet the record is still closed and
        // reopened below. The week hours are added here, since no terminal has counted this shift.
        if (word(e, et::kTimeIn) > 0) journal_shift(ctx, e, true, print);
        // Stores the ended shift, with the week hours and job word that journal_shift changed,
        // before the fields are reused for the next one.
        ctx.keyed->cwrbk(ctx.pos_r_fcb, n, e, &status);
        // The new shift begins at the very minute the old one ended, so no time is lost or counted
        // twice: a clock-in at 1800 split at 2330 is journaled as 1800 to 2330 and goes on from
        // 2330. The week hours stay in the buffer and carry over.
        platform::put_i16(e + et::kTimeIn, now);
        platform::put_i16(e + et::kDateIn, today);
        platform::put_i16(e + et::kTimeOut, 0);
        platform::put_i16(e + et::kDateOut, 0);
        // Back on shift with no clock-out, so a later clock-out is recognized by write_clocks_out
        // as ending this second part.
        platform::put_i16(e + et::kOffShift, 0);
        ctx.keyed->cwrbk(ctx.pos_r_fcb, n, e, &status);
        return true;
    });
}

}  // namespace pos::biz
