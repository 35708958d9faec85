// What the engine thread runs first: the panels of the window side, the program load (print
// templates, messages, parameters, documents, item and preset tables), the sign-on and the main
// loop.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr char kProgramBanner[] = " P E L M O R A  program load";
inline constexpr char kParameterTitle[] = "Moving  Facility & Terminal parameters->";

// The engine thread's body. After mark_engine_shutdown it only frees the working tables.
void run_engine(Engine& e);
void mark_engine_shutdown(Engine& e);
// Program load; returns when the main loop ends.
void load_program(Engine& e);
// Messages, parameter records, printer, documents and their progress; the options menu runs it
// again to reload.
void load_facility_parameters(Engine& e);
// From the order-open screen: starts the report viewer when the terminal option says so.
void open_report_viewer_run(Engine& e);

}  // namespace pos::engine
