// The end of an employee's working day: the checkout record posted to the file server, the tip
// allocation on the day's sales with its report, the tips the employee declares, and the tip
// summary of the server's tips reports.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Posts the checkout of the operator held in the operator record area (OrderFlow::employee);
// failed 1 when no order number or order could be obtained.
void send_checkout_record(Engine& e, std::int16_t& failed);

// Kind 1 the suggestion, kind 2 with the declared tips of the time record `time_record`, on the
// order list.
void print_tip_allocation_report(Engine& e, std::int16_t kind, const std::uint8_t* time_record);

enum class TipDeclaration {
    kDeclared,   // '!' took the declaration; the time record and the operator record hold it
    kStartAgain  // the key with code 34: the whole clock action starts again
};
// The allocation and the declaration loop of a clock-out that ends the working day, when tips are
// tracked: fills the allocated and declared tips and the suggestion flag of `time_record` (a
// 258-byte time record image) and the declared tips of the operator record.
TipDeclaration allocate_and_declare_tips(Engine& e, std::uint8_t* time_record);

// Appends the tip summary to the tips report (types 25 and 27) held in memory table 6: the
// reports room's seam (report_seams.h), which summarize_tips_report_run fills.
void summarize_tips_report(Engine& e, std::int16_t report);
void summarize_tips_report_run(Engine& e, std::int16_t report);

}  // namespace pos::engine
