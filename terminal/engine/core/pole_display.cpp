/*
 * Builds the 40-character customer pole text in a shared buffer and sends it to the display's
 * port, and rotates idle messages through that same path. The buffer persists between calls, so a
 * code that writes one line leaves the other as it was. The rotation is restarted with kind 0 and
 * then advanced by repeated calls with kind 1, while no check has lines.
 */
#include "terminal/engine/core/pole_display.h"

#include <cstdlib>
#include <cstring>

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kPoleDisplayKind = 3;
constexpr int kLineType = 79;       // working check line column 80
constexpr int kUnitPriced = 44;     // column 45
constexpr int kUnitPricePoint = 74;  // column 75
constexpr int kHighestPort = 10;
constexpr std::int16_t kRestartInterval = 30;
constexpr std::int16_t kInterval = 4;
constexpr std::int16_t kComposePoleMessage = 3;

void send(Engine& e) {
    const FacilityParameters& f = e.state.facility;
    std::int16_t port = f.display_scanner_port;
    if (port < 1 || port > kHighestPort || port == f.scanner_port) return;
    request_text(e, shell::REQ_POLE_DISPLAY_TEXT, e.state.pole.buffer, kPoleText, static_cast<std::uint16_t>(port));
}

}  // namespace

void show_pole_display(Engine& e, std::int16_t code, const char* text) {
    const char* line = e.state.check.working_line;
    if (e.state.facility.customer_display_kind != kPoleDisplayKind || line[kLineType] == 'M') return;
    if (line[kUnitPriced] == 'U' && line[kUnitPricePoint] != '.' && code != 1 && code != 7) return;
    PoleState& p = e.state.pole;
    switch (code) {
        case 1:
            std::memcpy(p.buffer, text, kPoleText);
            break;
        case 2:
            std::memcpy(p.buffer, text, kPoleLine);
            if (e.state.order.tender_mode <= 0) std::memcpy(p.buffer + kPoleLine, p.customer_line2, kPoleLine);
            break;
        case 4:
            std::memset(p.buffer, ' ', kPoleText);
            std::memcpy(p.buffer, text, kPoleLine);
            break;
        case 5:
        case 6:
            std::memcpy(p.buffer, text, kPoleLine);
            return;
        case 7:
            std::memcpy(p.buffer + kPoleLine, text, kPoleLine);
            break;
        default:
            return;
    }
    p.buffer[kPoleText] = '\0';
    send(e);
}

void rotate_pole_messages(Engine& e, std::int16_t kind) {
    PoleState& p = e.state.pole;
    std::int16_t mode = e.state.facility.pole_message_mode;
    if (mode < 1 || mode > 5 || p.last_record < kFirstPoleLine || e.state.check.line_count != 0) return;
    std::int16_t unused = 0;
    clock_service(e, kClockRead, unused);
    const ClockState& c = e.state.clock;
    // Minutes since midnight, so 14:05 gives 845 and the intervals below are in minutes.
    p.now_minute = static_cast<std::int16_t>(shell::field_to_int(c.hour, 2) * 60 + shell::field_to_int(c.minute, 2));
    if (kind == 0) {
        p.last_change = p.now_minute;
        p.interval = e.state.display.kept_line1_flag > 0 ? kRestartInterval : kInterval;
        // One before the first record, because the next step increments before it reads.
        p.current_record = kFirstPoleLine - 1;
        return;
    }
    if (kind != 1) return;
    // At most twice: past the last message the rotation starts over, and the second pass stops
    // at once because the minute has just been taken.
    for (int pass = 0; pass < 2; ++pass) {
        // The absolute value keeps midnight from stalling the rotation: from 23:59 to 00:00 it
        // gives 1439, not -1439.
        if (std::abs(p.now_minute - p.last_change) < p.interval) return;
        p.last_change = p.now_minute;
        ++p.current_record;
        p.interval = kInterval;
        char message[kPoleText];
        std::memset(message, 0, sizeof message);
        if (p.current_record <= p.last_record)
            e.state.tables.read(Role::kPoleLines, p.current_record - kFirstPoleLine + 1, message);
        // An empty message ends the rotation just as running past the last record does, so
        // messages after a gap are not reached.
        if (p.current_record <= p.last_record && message[0] != '\0') {
            show_pole_display(e, 1, message);
            compose_customer_display_text(e, kComposePoleMessage, message);
            return;
        }
        p.current_record = kFirstPoleLine - 1;
    }
}

}  // namespace pos::engine
