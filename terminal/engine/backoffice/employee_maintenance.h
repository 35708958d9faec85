// The back office's employee maintenance: an employee's two records edited or deleted, a loaner
// card lent to an employee, and an employee's report (time record and checkout slip).
#pragma once

namespace pos::engine {

struct Engine;

// Choice 5: the names, class and accountability through the field form, into both records.
void edit_employee_record(Engine& e);
// Choice 9: both records removed after the manager confirms.
void delete_employee(Engine& e);
// Choice 15: a loaner card's sales record names the employee it is lent to.
void assign_loaner_card(Engine& e);
// Choice 13 and the option menu: the employee's time record shown and checkout slip printed.
void print_employee_report_run(Engine& e);

}  // namespace pos::engine
