// Server reports and line transfers: a report file that the file server produces at the
// terminal's request, read block by block into the report lines, listed and printed from the
// manager's report menu; and the lines of an order that wait on the server, fetched into the check.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/engine/server/server_answers.h"

namespace pos::engine {

struct Engine;

inline constexpr std::uint8_t kReportPrintKey = 28;
inline constexpr std::int16_t kReportMenuFirst = 251;
inline constexpr std::int16_t kReportMenuLast = 268;
inline constexpr std::int16_t kReportHeaderMessage = 366;
inline constexpr std::int16_t kReportRuleMessage = 368;
inline constexpr char kVerifyCycle[] = "Verify CYCLE Request";
// The line above the closing's question that names the orders still open.
inline constexpr char kOrdersStillOpen[] = "Orders still open: ";

// The report's page code: r for 64 and 65, r + 10 below 10, r + 1 for 11-89, else r.
std::int16_t report_page_code(std::int16_t r);
// "RP" + r as 2 digits + MMDD + 3 blanks (11 characters).
std::string report_file_name(std::int16_t r, const char* month, const char* day);

void show_server_report(Engine& e, std::int16_t r);
// kind 1: the order's pending lines; 2 and 3: the current report request. out 0 when lines arrived.
void fetch_server_records(Engine& e, std::int16_t kind, std::int16_t& out);
// out 0 done, 1 lines still missing.
void load_pending_order_lines(Engine& e, std::int16_t kind, std::int16_t& out);
void host_functions_menu_run(Engine& e, std::int16_t kind);
void print_server_report(Engine& e);
void load_server_order_lines_run(Engine& e);

}  // namespace pos::engine
