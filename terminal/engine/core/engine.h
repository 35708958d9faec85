// The engine: its one state, the bridge it reaches the window side through, its clock and the
// seams of the routines that later work builds. Every engine routine is a free function that
// takes the engine first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/engine/core/engine_clock.h"
#include "terminal/engine/core/engine_state.h"
#include "terminal/engine/items/item_road_seams.h"
#include "terminal/engine/core/later_routines.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::engine {

struct Engine {
    Engine(shell::EngineBridge& bridge_, EngineClock& clock_) : bridge(bridge_), clock(clock_) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    shell::EngineBridge& bridge;
    EngineClock& clock;
    EngineSeams seams;
    ItemRoadSeams item_seams;
    LoopSeams loop_seams;
    OrderSeams order_seams;
    ReportSeams report_seams;
    EngineState state;
};

// One request without text.
std::uint16_t request(Engine& e, shell::RequestCode code, std::uint16_t count = 0, std::uint16_t value = 0);
// One request with n bytes of text (a 0 byte follows them in the bridge's buffer).
std::uint16_t request_text(Engine& e, shell::RequestCode code, const void* text, std::size_t n,
                           std::uint16_t count = 0, std::uint16_t value = 0);

// A host transaction's result as the engine reads it: signed, so that the window side's
// "not done" (0xFFFE, 0xFFFF) and a timed-out wait (0) are all failures.
inline bool host_succeeded(std::uint16_t result) { return static_cast<std::int16_t>(result) > 0; }

}  // namespace pos::engine
