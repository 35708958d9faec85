/*
 * Builds the key of an employee's time record, reads that record into the server buffer, and
 * copies one block inside it.
 */
#include "terminal/engine/labor/time_record_io.h"

#include <cstring>

#include "common/records/employee_layout.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

void time_record_key(const char* number, char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    key[0] = '1';
    key[1] = '9';
    std::memcpy(key + 2, number, 4);
}

bool read_time_record_of(Engine& e, const char* number) {
    char key[server_record::kKeySize];
    time_record_key(number, key);
    // Preset to 1, so a read that leaves the status untouched counts as no record.
    std::int16_t status = 1;
    read_server_record(e, key, 1, status);
    return status == 0;
}

void copy_job_block(std::uint8_t* record) {
    namespace tr = employee_record::time;
    std::memmove(record + tr::kLastJobBlock, record + tr::kJobBlock, tr::kJobBlockSize);
}

}  // namespace pos::engine
