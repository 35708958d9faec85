// The employee records ("19" + employee number): the employee lists (reports 02 on shift, 03 off
// shift, 04 all) and the time record that a clock-out leaves in ORDER.QUE and on the journal
// printer, from a terminal's write of the record or from the closing's split of open shifts.
#pragma once

#include <cstdint>
#include <functional>

#include "fileserver/business/shared/report_lines.h"
#include "fileserver/service/queues/posting_context.h"
#include "common/records/employee_layout.h"

namespace pos::biz {

// Prints the time record: the journal printer of the kitchen routing (later work).
using JournalPrint = std::function<void(const std::uint8_t* record)>;

// Reports 2, 3 and 4 through send_report_line.
void list_employee_records(queues::ServerContext& ctx, ReportLines& out, int report);

// After a terminal's write of an employee's main record that clocks the employee out: the time
// record of the shift, appended to ORDER.QUE and printed, with the week hours as written (the
// terminal has added the shift to them). `before` is the stored record as it stood before the
// write (nullptr for a new record): only a write that ends a shift is journaled, one that left
// the record on shift or brought another time out or date out. A second write of the same
// clock-out, an edit of an off-shift record and a new record journal nothing. The stored record
// is not changed.
void journal_employee_shift(queues::ServerContext& ctx, const std::uint8_t* before,
                            const std::uint8_t* record, const JournalPrint& print);

// The closing: every employee on the clock gets the time record of the shift up to now and a new
// shift from now.
void split_open_shifts_at_closing(queues::ServerContext& ctx, const JournalPrint& print);

}  // namespace pos::biz
