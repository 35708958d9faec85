#include "terminal/program/engine_run.h"

#include <memory>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::shell {

void run_terminal_engine(EngineBridge& bridge, RecordTable& tables, engine::EngineClock& clock) {
    // The engine's state is large: it lives on the heap, not on the engine thread's stack.
    auto e = std::make_unique<engine::InstalledEngine>(bridge, clock);
    e->state.tables.share(tables);
    engine::run_engine(*e);
}

void run_terminal_engine(EngineBridge& bridge, RecordTable& tables) {
    engine::SystemEngineClock clock;
    run_terminal_engine(bridge, tables, clock);
}

}  // namespace pos::shell
