// The engine thread's body in the program: the transaction engine on the program's bridge and
// on the record tables that the window side shares. It loads the program and runs the main loop;
// it returns when the order-open screen says stop (the program then closes) and leaves by
// engine_abort when the window side closes first.
#pragma once

#include <atomic>

#include "terminal/engine/core/engine_clock.h"
#include "terminal/shell/core/engine_bridge.h"
#include "common/records/record_table.h"

namespace pos::engine {
class WorkingTables;
}

namespace pos::shell {

void run_terminal_engine(EngineBridge& bridge, RecordTable& tables, engine::EngineClock& clock);
// With the system's clock.
void run_terminal_engine(EngineBridge& bridge, RecordTable& tables);
// With the system's clock; `published` holds the engine's working tables while the engine runs
// (none before and after), for the window side to read the engine's own stores while the engine
// waits on one of its requests.
void run_terminal_engine(EngineBridge& bridge, RecordTable& tables,
                         std::atomic<engine::WorkingTables*>& published);

}  // namespace pos::shell
