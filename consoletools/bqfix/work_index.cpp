/*
 * Builds the 32-byte work key in place from a charge record and its number.
 */
#include "consoletools/bqfix/work_index.h"

#include <cstdio>
#include <cstring>

#include "consoletools/bqfix/charge_record.h"

namespace pos::bqfix {

// Copy lengths come from the charge fields, offsets from work_key; a changed field width stops the
// build here instead of shifting the key's parts.
static_assert(work_key::kAuth == work_key::kAccount + static_cast<int>(charge::kAccount.size));
static_assert(work_key::kZeros == work_key::kAuth + static_cast<int>(charge::kAuth.size));

void make_work_key(const std::uint8_t* record, long record_number, std::uint8_t* key) {
    std::memcpy(key + work_key::kAccount, charge::at(record, charge::kAccount), charge::kAccount.size);
    std::memcpy(key + work_key::kAuth, charge::at(record, charge::kAuth), charge::kAuth.size);
    std::memset(key + work_key::kZeros, 0, work_key::kRecordDigits - work_key::kZeros);
    char digits[8];
    // Padding keeps text order equal to number order: 7 gives "0007", 12345 gives "2345".
    std::snprintf(digits, sizeof digits, "%04ld", record_number % 10000);
    std::memcpy(key + work_key::kRecordDigits, digits, kWorkKeyBytes - work_key::kRecordDigits);
}

}  // namespace pos::bqfix
