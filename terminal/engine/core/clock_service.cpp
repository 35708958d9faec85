#include "terminal/engine/core/clock_service.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/top_display.h"
#include "platform/byte_order.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

// The clock line, as the order's line-2 template lays it out: "MM/DD/YY d TIME  HH:MM:SS  tt".
namespace clock_line {
constexpr char kPattern[] = "  /  /     TIME    :  :      ";
constexpr int kMonth = 0;
constexpr int kDay = 3;
constexpr int kYear = 6;
constexpr int kWeekday = 9;
constexpr int kHour = 17;
constexpr int kMinute = 20;
constexpr int kSecond = 23;
constexpr int kTerminal = 27;
constexpr int kSize = 29;
static_assert(sizeof kPattern - 1 == kSize && kSize == kClockLine);
// Compared with the line last shown: the tens of the seconds count, the rest does not.
constexpr int kCompared = 24;
}  // namespace clock_line

constexpr std::int16_t kClockKeypadMode = 4;
constexpr std::int16_t kClockKeypadMessage = 62;

// The PC's local time as the window side sets it (eight 16-bit words).
namespace system_time {
constexpr int kYear = 0;
constexpr int kMonth = 2;
constexpr int kWeekday = 4;
constexpr int kDay = 6;
constexpr int kHour = 8;
constexpr int kMinute = 10;
constexpr int kSecond = 12;
constexpr int kMilliseconds = 14;
constexpr int kSize = 16;
}  // namespace system_time

int two(const char* f) { return shell::field_to_int(f, 2); }

void set_clock(Engine& e) {
    ClockState& c = e.state.clock;
    std::int16_t entered = c.entered_weekday;
    c.weekday = entered >= 2 && entered <= 8 ? static_cast<std::int16_t>(entered - 1) : 1;
    if (c.entered_year[0] != ' ' || c.entered_year[1] != ' ') std::memcpy(c.year, c.entered_year, 2);
    // 0 means this PC is the server, whose clock the terminals follow and never set.
    if (request(e, shell::REQ_IS_SERVER_COMPUTER) == 0) return;
    std::uint8_t t[system_time::kSize];
    platform::put_u16(t + system_time::kYear, static_cast<std::uint16_t>(two(c.year) + 2000));
    platform::put_u16(t + system_time::kMonth, static_cast<std::uint16_t>(two(c.month)));
    platform::put_u16(t + system_time::kWeekday, static_cast<std::uint16_t>(c.weekday));
    platform::put_u16(t + system_time::kDay, static_cast<std::uint16_t>(two(c.day)));
    platform::put_u16(t + system_time::kHour, static_cast<std::uint16_t>(two(c.hour)));
    platform::put_u16(t + system_time::kMinute, static_cast<std::uint16_t>(two(c.minute)));
    platform::put_u16(t + system_time::kSecond, static_cast<std::uint16_t>(two(c.second)));
    platform::put_u16(t + system_time::kMilliseconds, 0);
    request_text(e, shell::REQ_SET_CLOCK, t, sizeof t);
}

void read_clock(Engine& e) {
    ClockState& c = e.state.clock;
    std::tm now = e.clock.local_time();
    shell::short_to_field(static_cast<std::int16_t>(now.tm_hour), c.hour, 2);
    shell::short_to_field(static_cast<std::int16_t>(now.tm_min), c.minute, 2);
    shell::short_to_field(static_cast<std::int16_t>(now.tm_sec), c.second, 2);
    shell::short_to_field(static_cast<std::int16_t>(now.tm_mon + 1), c.month, 2);
    shell::short_to_field(static_cast<std::int16_t>(now.tm_mday), c.day, 2);
    shell::short_to_field(static_cast<std::int16_t>(now.tm_year % 100), c.year, 2);
    // Monday 1 to Sunday 7.
    int weekday = now.tm_wday == 0 ? 7 : now.tm_wday;
    c.weekday = static_cast<std::int16_t>(weekday >= 2 && weekday <= 7 ? weekday : 1);
}

// The clock line is part of line 2: what line 2 shows there is the line last shown, so a line 2
// written by somebody else (the operator's name at sign-on) gets its clock back at the next tick.
void show_clock(Engine& e) {
    ClockState& c = e.state.clock;
    char* line = c.clock_line;
    std::memcpy(line, clock_line::kPattern, clock_line::kSize);
    std::memcpy(line + clock_line::kMonth, c.month, 2);
    std::memcpy(line + clock_line::kDay, c.day, 2);
    std::memcpy(line + clock_line::kYear, c.year, 2);
    line[clock_line::kWeekday] = static_cast<char>('0' + c.weekday % 10);
    std::memcpy(line + clock_line::kHour, c.hour, 2);
    std::memcpy(line + clock_line::kMinute, c.minute, 2);
    std::memcpy(line + clock_line::kSecond, c.second, 2);
    std::memcpy(line + clock_line::kTerminal, e.state.terminal.number_text + 1, 2);
    DisplayState& d = e.state.display;
    char* shown = d.line2 + kLine2Clock;
    if (c.force_redraw != 1 && std::memcmp(line, shown, clock_line::kCompared) == 0) return;
    std::memcpy(shown, line, clock_line::kSize);
    display_text_line2(e, d.line2);
    request_text(e, shell::REQ_LOGO_TEXT, line, clock_line::kSize);
    c.force_redraw = 0;
    // Shown again over itself, the window would lose the digits typed into it.
    const PanelState& p = e.state.panels;
    const bool up = p.keypad_open > 0 && p.keypad_message == kClockKeypadMessage;
    if (d.banner_open <= 0 && c.sign_on_wait > 0 && !up)
        set_keypad_prompt(e, kClockKeypadMode, kClockKeypadMessage);
    focus_key_screen(e);
}

}  // namespace

void clock_service(Engine& e, std::int16_t kind, std::int16_t& tick_counter) {
    switch (kind) {
        case kClockNothing:
            return;
        case kClockSet:
            set_clock(e);
            return;
        case kClockRead:
            read_clock(e);
            return;
        case kClockShow:
            show_clock(e);
            return;
        default:
            if (++tick_counter < kClockTicksPerShow) return;
            tick_counter = 0;
            read_clock(e);
            show_clock(e);
    }
}

}  // namespace pos::engine
