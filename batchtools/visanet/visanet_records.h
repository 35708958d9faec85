// The four records of the VisaNet deposit file, each built whole as one line's text (without its
// line end) from the settings and, for a detail, the charge and the processor's response.
#pragma once

#include <string>

#include "common/cardsettings/credit_auth_config.h"

namespace pos::batch::visanet {

// What one detail record is built from.
struct DetailInput {
    const char* charge = nullptr;    // the charge record
    const char* response = nullptr;  // the matched exchange journal response, or nullptr
    long amount = 0;                 // cents as the charge holds it: below 0 for a credit
    long second_amount = 0;          // cents; a credit carries none
    int sequence = 0;
    bool food_industry = false;  // industry "F": the long form with the second amount
};

std::string BuildHeader(const cr::CVisaNetSettings& settings, const std::string& month_day,
                        const std::string& batch_number);
std::string BuildParameter(const cr::CVisaNetSettings& settings);
std::string BuildDetail(const DetailInput& in);
std::string BuildTrailer(const std::string& month_day, const std::string& batch_number, int details,
                         long sales_total, long credit_total);

}  // namespace pos::batch::visanet
