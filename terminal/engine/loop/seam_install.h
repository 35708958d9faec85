// The engine put together: fills every room's seam hooks whose routines a room above builds, so
// that each room calls down only and reaches what sits above it through its own seams. Every
// engine that runs the terminal's work (the program, the tests, the benchmarks) is installed once,
// right after it is made; the hooks of routines that later work builds keep recording.
#pragma once

#include "terminal/engine/core/engine.h"

namespace pos::engine {

void install_engine_seams(Engine& e);

// An engine made and installed in one step: what the program runs, and what tests and
// benchmarks make in place of a bare Engine.
struct InstalledEngine : Engine {
    InstalledEngine(shell::EngineBridge& bridge_, EngineClock& clock_) : Engine(bridge_, clock_) {
        install_engine_seams(*this);
    }
};

}  // namespace pos::engine
