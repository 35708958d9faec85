// The employee's time record as the clock routines read and change it.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The time record's key: "19" + the employee number (4 characters) + 16 blanks.
void time_record_key(const char* number, char* key);
// Reads the time record of the employee `number` (4 characters) into the server record buffer;
// false when there is none.
bool read_time_record_of(Engine& e, const char* number);
// The job block (bytes 70-81) copied to the job block of the last clock action (214-225).
void copy_job_block(std::uint8_t* record);

}  // namespace pos::engine
