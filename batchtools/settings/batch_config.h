// The credit settings as the batch creation program reads them: the credit program's schema (value
// names, widths and service tests shared with it), but only what a deposit file needs, and strict:
// a required value that is missing or empty fails the whole read, so that no deposit is built from
// a default the site never set. The main key is created when missing, and "Next Batch Nbr" is
// written as "1" when missing or empty (the only value this program ever writes).
#pragma once

#include <string>

#include "common/cardsettings/credit_auth_config.h"

namespace pos::platform {
class Registry;
}

namespace pos::batch {

class CBatchConfig {
  public:
    // Fills the object from `reg`; false when any required value could not be read (the job then
    // ends with exit code 1 and calls no writer).
    bool ReadRegistry(platform::Registry& reg);

    bool IsServiceCES() const;
    bool IsServiceNDC() const;
    bool IsServiceNOVA() const;
    bool IsServicePaymentech() const;
    bool IsServiceVisaNet() const;

    cr::CCesSettings ces;
    // The CES "Industry Code" as this program keeps it: on unless the text is "Retail" (without
    // regard to case). The text read stays in ces.industry_code.
    bool ces_food_industry = false;
    cr::CNdcSettings ndc;
    cr::CNovaSettings nova;
    cr::CVisaNetSettings visanet;
    cr::CPaymentechSettings paymentech;
    int amex_split_deposit = 0;
    int amex_split_dial = 0;
    std::string service;
    std::string batch_number;  // three digits, "%03.3d"
};

}  // namespace pos::batch
