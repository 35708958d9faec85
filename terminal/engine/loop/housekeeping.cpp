/*
 * Runs the terminal's upkeep from a hook that the engine calls over and over. A call counter
 * decides when the server's clock is read; that time drives both the hourly look at the item file
 * and the daily run of archive and file requests. The housekeeping state holds the counter, the
 * date of the last daily run and the next refresh time between calls.
 */
#include "terminal/engine/loop/housekeeping.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/load/parameter_records.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine::panels {

namespace {

constexpr std::int16_t kCycle = 30000;
constexpr int kDailyMinute = 240;  // 04:00, and three minutes more per terminal
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kReadWithTime = 5;
// The reply of a read with mode 5 carries "MMDD", the weekday, "HHMMSS" and "YY" after the record.
constexpr std::size_t kDateTime = server_record::kSize;

// A minute of -1 means that the time could not be read, and callers must test it before using the
// date. The date is MMDDYY without a terminator.
struct TimeOfDay {
    std::int16_t minute = -1;
    char date[6] = {};
};

// The location record read with mode 5: its reply carries the server's date and time.
TimeOfDay read_time_record(Engine& e) {
    TimeOfDay t;
    char key[server_record::kKeySize];
    record_key(key, "001601");
    std::int16_t out = 1;
    read_server_record(e, key, kReadWithTime, out);
    if (out != 0) return t;
    const auto* d = reinterpret_cast<const char*>(e.state.server.reply + kDateTime);
    auto two = [](const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); };
    // The hour is at offset 6 and the minute at 8, so "0405" gives 4 * 60 + 5 = 245.
    t.minute = static_cast<std::int16_t>(two(d + 6) * 60 + two(d + 8));
    std::memcpy(t.date, d, 4);
    std::memcpy(t.date + 4, d + 12, 2);
    return t;
}

void run_daily(Engine& e) {
    HousekeepingState& h = e.state.housekeeping;
    if (e.state.order.employee_level != kManagerLevel) {
        request(e, shell::REQ_ARCHIVE_ORDER_QUEUES);
        request(e, shell::REQ_SYNC_ZIP_BACKUPS);
        request(e, shell::REQ_RESERVED_402);
        request(e, shell::REQ_SYNC_SERVER_FILES);
    }
    h.done = 1;
    TimeOfDay t = read_time_record(e);
    request(e, shell::REQ_READ_HOST_LIST);
    request(e, shell::REQ_REFRESH_SKU_FILES);
    if (t.minute >= 0) std::memcpy(h.last_date, t.date, sizeof h.last_date);
}

}  // namespace

// The first call is due at once. Later the clock is read when the counter is back at 0, and
// terminal 5 is due from minute 240 + 15 = 255, 04:15, if the date has changed.
void run_housekeeping(Engine& e) {
    HousekeepingState& h = e.state.housekeeping;
    bool due = h.done == 0;
    if (h.calls == 0) {
        TimeOfDay t = read_time_record(e);
        if (t.minute >= 0) {
            refresh_item_file(e, t.minute);
            int from = kDailyMinute + 3 * e.state.terminal.number;
            if (h.done && t.minute >= from && std::memcmp(t.date, h.last_date, sizeof h.last_date) != 0) due = true;
        }
    }
    h.calls = static_cast<std::int16_t>(h.calls >= kCycle ? 0 : h.calls + 1);
    if (due) run_daily(e);
}

void note_table_refresh_time(Engine& e) {
    const TimeOfDay t = read_time_record(e);
    if (t.minute < 0) return;
    std::int16_t& kept = e.state.panels.table_refresh_minute;
    // With 600 kept, minute 601 changes nothing and 602 replaces it.
    if (t.minute > kept + 1) kept = t.minute;
}

void refresh_item_file(Engine& e, std::int16_t minute) {
    HousekeepingState& h = e.state.housekeeping;
    if (e.state.facility.loaded.terminal_word_252 != 1 || h.order_screen_idle != 1) return;
    // The first call just sets a time: at minute 600, terminal 3 gets 600 + 60 + 6 = 666, which
    // spreads the terminals out.
    if (h.next_refresh < 0) {
        h.next_refresh = static_cast<std::int16_t>(minute + 60 + 2 * e.state.terminal.number);
        return;
    }
    if (minute < h.next_refresh) return;
    h.next_refresh = static_cast<std::int16_t>(minute + 60);
    std::uint16_t result = request(e, shell::REQ_GET_PLU_FILE_CRC);
    if (result == h.last_download) return;
    load_item_tables(e, kFullLoad);
    result = request(e, shell::REQ_GET_PLU_FILE_CRC);
    h.last_download = result;
    show_prompt(e, 0, ' ', 0);
}

}  // namespace pos::engine::panels

namespace pos::engine {

void install_housekeeping(Engine& e) {
    e.seams.run_housekeeping = [](Engine& en) { panels::run_housekeeping(en); };
}

}  // namespace pos::engine
