/*
 * Builds the engine, joins it to the caller's record tables and runs it to its end; the entry
 * points differ only in whose clock they pass and whether they publish the working tables.
 */
#include "terminal/program/engine_run.h"

#include <memory>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::shell {

namespace {

void run_published(EngineBridge& bridge, RecordTable& tables, engine::EngineClock& clock,
                   std::atomic<engine::WorkingTables*>* published) {
    // The engine's state is large: it lives on the heap, not on the engine thread's stack.
    auto e = std::make_unique<engine::InstalledEngine>(bridge, clock);
    e->state.tables.share(tables);
    // Declared after the engine, so it is destroyed first: the pointer is cleared before the
    // tables it names are freed, also when engine_abort unwinds.
    struct Withdraw {
        std::atomic<engine::WorkingTables*>* published;
        ~Withdraw() {
            if (published) published->store(nullptr);
        }
    } withdraw{published};
    // Stored only after share(), so a thread that sees the pointer finds the shared tables already
    // joined.
    if (published) published->store(&e->state.tables);
    engine::run_engine(*e);
}

}  // namespace

void run_terminal_engine(EngineBridge& bridge, RecordTable& tables, engine::EngineClock& clock) {
    run_published(bridge, tables, clock, nullptr);
}

void run_terminal_engine(EngineBridge& bridge, RecordTable& tables,
                         std::atomic<engine::WorkingTables*>& published) {
    engine::SystemEngineClock clock;
    run_published(bridge, tables, clock, &published);
}

void run_terminal_engine(EngineBridge& bridge, RecordTable& tables) {
    engine::SystemEngineClock clock;
    run_terminal_engine(bridge, tables, clock);
}

}  // namespace pos::shell
