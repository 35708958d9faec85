// The engine: its one state, the bridge it reaches the window side through, its clock and the
// seams of the routines that the rooms above or later work build (each room's table is made when
// first asked for; install_engine_seams fills the hooks of the rooms above). Every engine routine is a free function that
// takes the engine first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "terminal/engine/core/engine_clock.h"
#include "terminal/engine/core/engine_state.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::engine {

struct Engine {
    Engine(shell::EngineBridge& bridge_, EngineClock& clock_) : bridge(bridge_), clock(clock_) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    shell::EngineBridge& bridge;
    EngineClock& clock;
    // The core room's seams and the seam log; each room above keeps its table through seams_of.
    EngineSeams seams;
    EngineState state;

    // The table of hooks of one room above the core (its <room>_seams.h reaches it by name).
    template <class Table>
    Table& seams_of() {
        auto& slot = seam_tables_[static_cast<std::size_t>(Table::kRoom)];
        if (!slot) slot = std::make_unique<Table>();
        return static_cast<Table&>(*slot);
    }

  private:
    std::array<std::unique_ptr<SeamTable>, static_cast<std::size_t>(SeamRoom::kCount)> seam_tables_;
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
