// The field form: the fields of a record entered one after another on the prompt line, with the
// values typed so far shown on display line 4.
#pragma once

#include <cstdint>

#include "terminal/engine/scanning/scanning_seams.h"

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kFormNothing = 1;
inline constexpr std::int16_t kFormEntered = 2;
inline constexpr std::int16_t kFormCancelled = 3;

// The employee fields: long name, short name, class code, accountability code.
extern const RecordField kEmployeeFormFields[4];

// mode 1: the caller's fields, with the amount rules of that mode; any other mode the employee
// fields. Edits the record in place; result 1 nothing entered, 2 something entered, 3 cancelled
// (the values entered before the cancel stay in the record).
void edit_record_fields_run(Engine& e, std::int16_t mode, const RecordField* fields, std::int16_t count,
                            std::uint8_t* record, std::int16_t& result);

}  // namespace pos::engine
