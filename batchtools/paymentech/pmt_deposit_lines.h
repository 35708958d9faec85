// The lines of the Paymentech deposit file, without their line end and framing: the batch
// headers, the detail line of each card kind and the trailer.
#pragma once

#include <string>

#include "batchtools/paymentech/pmt_response.h"

namespace pos::batch::pmt {

inline constexpr char kFS = 0x1C;
inline constexpr char kRS = 0x1E;

struct PmtHeader {
    std::string client_nbr;    // 4
    std::string merchant_nbr;  // 12
    std::string terminal_nbr;  // 3
    int batch_number = 0;
    int transaction_count = 0;
    long net_cents = 0;  // sales less credits
};

// `record_type` "51" for the first header line, "54" for the second.
std::string HeaderLine(const PmtHeader& header, const char* record_type);
std::string TrailerLine(int sequence);

struct PmtDetail {
    const char* charge = nullptr;
    int sequence = 0;
    bool credit = false;
    long amount_cents = 0;  // absolute value
    std::string card_type;
    PmtResponse response;
};

// The industry addendum's code decides the tail of a credit card line: "002" restaurant, "004"
// retail; no other code has a layout, and such a line is refused (false).
bool HasIndustryLayout(const std::string& industry_code);
// Requires HasIndustryLayout(industry_code).
std::string CreditCardLine(const PmtDetail& d, const std::string& industry_code, int batch_number);
std::string DebitLine(const PmtDetail& d);
std::string StoredValueLine(const PmtDetail& d);

}  // namespace pos::batch::pmt
