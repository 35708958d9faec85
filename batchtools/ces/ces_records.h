// The three messages of the CES deposit file, each built whole as one line's text (without its
// line end).
#pragma once

#include <string>
#include <string_view>

#include "batchtools/settings/batch_config.h"

namespace pos::batch {

class CCesRequestFields;
class CCesResponseFields;

// An amount text as the CES fields carry it: blanks trimmed, minus sign and point removed, "00"
// for nothing left, a leading "0" before a single digit, at most 12 characters ("12.50" "1250",
// "0.05" "005", "5" "05").
std::string CesAmountDigits(std::string_view text);

// "E." (or "T." when multi-trans capable), merchant and terminal numbers; no fields.
std::string BuildCesHeader(const CBatchConfig& config);

// What one detail message is built from: the charge, its journaled exchange (both cleared when
// none was found) and its sequence number.
struct CesDetailInput {
    const char* charge = nullptr;
    const CCesRequestFields* request = nullptr;
    const CCesResponseFields* response = nullptr;
    int sequence = 0;
};
std::string BuildCesDetail(const CBatchConfig& config, const CesDetailInput& in);

std::string BuildCesTrailer(int transaction_count, long net_amount);

}  // namespace pos::batch
