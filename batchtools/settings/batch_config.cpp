/*
 * Reads from the registry what a deposit needs into CBatchConfig. ReadRegistry takes the main key
 * first, for the service, the Amex switches and the batch number, then finds the service in a
 * table and hands that processor's subkey to its reader. The readers are chains of small helpers
 * that differ in two ways: whether empty text is refused, and how text is brought to the width of
 * its field. A chain stops at the first value that fails and leaves the earlier ones filled in, so
 * the object is fit for use only after a true result.
 */
#include "batchtools/settings/batch_config.h"

#include <cstdio>
#include <string>

#include "common/cardsettings/credit_setting_names.h"
#include "common/cardsettings/setting_text.h"
#include "common/cardsettings/settings_key.h"
#include "platform/registry.h"

namespace pos::batch {

namespace names = cr::names;
using cr::SettingsKey;

namespace {

// The batch numbers the deposit layouts have room for.
constexpr int kLastBatchNbr = 999;

// A key of the schema, created when it is missing: the site then finds it to fill in.
bool OpenOrCreate(platform::Registry& reg, const std::string& path) {
    return reg.create_key(path);
}

// A value that must hold text; false when it is missing or empty.
bool Required(const SettingsKey& key, const char* name, std::string& text) {
    return key.ReadValue(name, text) && !text.empty();
}

// Right-aligned and filled with blanks on the left: the merchant number "4321" in a width of 12
// gets eight blanks before it. On failure `out` keeps what it held.
bool RequiredRight(const SettingsKey& key, const names::FixedSetting& s, std::string& out) {
    std::string text;
    if (!Required(key, s.name, text)) return false;
    out = cr::RightInWidth(text, s.width);
    return true;
}

// Cuts to the leading characters, so a descriptive text such as "R - Food" gives the code "R". The
// length is not checked here; where a short text must be refused, the reader does that itself, as
// ReadPaymentech does.
bool RequiredFirst(const SettingsKey& key, const names::FixedSetting& s, std::string& out) {
    std::string text;
    if (!Required(key, s.name, text)) return false;
    out = cr::FirstChars(text, s.width);
    return true;
}

// A value that need only be there: empty text is taken as it stands.
bool Present(const SettingsKey& key, const char* name, std::string& text) {
    return key.ReadValue(name, text);
}

bool ReadCes(const SettingsKey& key, CBatchConfig& c) {
    std::string industry;
    if (!RequiredRight(key, names::kCesMerchantNbr, c.ces.merchant_nbr) ||
        !RequiredRight(key, names::kCesTerminalNbr, c.ces.terminal_nbr) ||
        !Present(key, names::kCesIndustryCode, industry))
        return false;
    c.ces.industry_code = industry;
    // Compared with the whole text, so an empty code or "Retail Store" also turns the food switch
    // on. That is why the value must at least be present: a missing one would pass for a
    // restaurant.
    c.ces_food_industry = !cr::EqualsNoCase(industry, names::kCesRetailIndustry);
    std::string percentage;
    // The result is left aside because the percentage is optional; a missing one leaves the text
    // empty for LeadingNumber.
    key.ReadValue(names::kCesOveragePercentage, percentage);
    c.ces.overage_percentage = cr::LeadingNumber(percentage);
    c.ces.multi_trans = key.Switch(names::kCesMultiTrans);
    return true;
}

// The numbers of fixed width are aligned, so a bank ID of "95" becomes "    95", while the
// merchant number and the check service are kept as they were typed.
bool ReadNdc(const SettingsKey& key, CBatchConfig& c) {
    return Required(key, names::kNdcMerchantNbr, c.ndc.merchant_nbr) &&
           RequiredRight(key, names::kNdcBankId, c.ndc.bank_id) &&
           RequiredRight(key, names::kNdcTerminalType, c.ndc.terminal_type) &&
           RequiredFirst(key, names::kNdcIndustryCode, c.ndc.industry_code) &&
           Required(key, names::kNdcCheckService, c.ndc.check_service);
}

bool ReadNova(const SettingsKey& key, CBatchConfig& c) {
    // The terminal number goes into the deposit lines whole, unlike the credit program's 16.
    return Required(key, names::kNovaBankId, c.nova.bank_id) &&
           Required(key, names::kNovaTerminalNbr.name, c.nova.terminal_nbr) &&
           Required(key, names::kNovaVendorId, c.nova.vendor_id) &&
           RequiredFirst(key, names::kNovaMarketSegment, c.nova.market_segment);
}

bool ReadPaymentech(const SettingsKey& key, CBatchConfig& c) {
    const names::FixedSetting& industry = names::kPaymentechIndustryCode;
    std::string code;
    // The length is tested before the cut: "0045" becomes "004", while "00" is too short for the
    // code and fails the read.
    if (!RequiredRight(key, names::kPaymentechClientNbr, c.paymentech.client_nbr) ||
        !RequiredRight(key, names::kPaymentechMerchantNbr, c.paymentech.merchant_nbr) ||
        !RequiredRight(key, names::kPaymentechTerminalNbr, c.paymentech.terminal_nbr) ||
        !Required(key, industry.name, code) || code.size() < static_cast<size_t>(industry.width))
        return false;
    c.paymentech.industry_code = cr::FirstChars(code, industry.width);
    return true;
}

// Left-aligned in its width; the value need only be there.
bool PresentLeft(const SettingsKey& key, const names::FixedSetting& s, std::string& out) {
    std::string text;
    if (!Present(key, s.name, text)) return false;
    // Empty text comes out as blanks over the whole width, so the fields behind it in a record
    // keep their places.
    out = cr::LeftInWidth(text, s.width);
    return true;
}

bool PresentRight(const SettingsKey& key, const names::FixedSetting& s, std::string& out) {
    std::string text;
    if (!Present(key, s.name, text)) return false;
    out = cr::RightInWidth(text, s.width);
    return true;
}

// Only the restaurant ("R") and the general ("F") detail layouts exist; a deposit under any other
// code would be refused by the processor after the batch was posted.
bool KnownVisaNetIndustry(const std::string& code) {
    // Case counts here, unlike in the service name: "r" is refused. The code has been cut to its
    // width by then, so "Rest" arrives as "R" and passes.
    return code == "R" || code == "F";
}

bool ReadVisaNet(const SettingsKey& key, CBatchConfig& c) {
    cr::CVisaNetSettings& v = c.visanet;
    if (!RequiredRight(key, names::kVisaNetAcquirerBin, v.acquirer_bin) ||
        !RequiredRight(key, names::kVisaNetAgentNbr, v.agent_nbr) ||
        !RequiredRight(key, names::kVisaNetChainNbr, v.chain_nbr) ||
        !RequiredRight(key, names::kVisaNetMerchantNbr, v.merchant_nbr) ||
        !RequiredRight(key, names::kVisaNetStoreNbr, v.store_nbr) ||
        !RequiredRight(key, names::kVisaNetTerminalNbr, v.terminal_nbr) ||
        !RequiredRight(key, names::kVisaNetDeviceCode, v.device_code) ||
        !RequiredFirst(key, names::kVisaNetIndustryCode, v.industry_code) ||
        !RequiredRight(key, names::kVisaNetCurrencyCode, v.currency_code) ||
        !RequiredRight(key, names::kVisaNetTimeZone, v.time_zone_differential) ||
        !RequiredRight(key, names::kVisaNetCountryCode, v.country_code) ||
        !PresentLeft(key, names::kVisaNetMerchantZip, v.merchant_zip) ||
        !RequiredRight(key, names::kVisaNetCategoryCode, v.category_code) ||
        !PresentLeft(key, names::kVisaNetMerchantName, v.merchant_name) ||
        !PresentLeft(key, names::kVisaNetMerchantCity, v.merchant_city) ||
        !PresentRight(key, names::kVisaNetLocationNbr, v.merchant_location_nbr) ||
        !PresentRight(key, names::kVisaNetTerminalIdNbr, v.terminal_id_nbr) ||
        !RequiredFirst(key, names::kVisaNetRequestedAci, v.requested_aci))
        return false;
    const names::FixedSetting& state = names::kVisaNetMerchantState;
    std::string state_text;
    // Too short a state is refused rather than filled up, and a longer one is cut: "I" fails,
    // "ILL" becomes "IL".
    if (!Present(key, state.name, state_text) || state_text.size() < static_cast<size_t>(state.width))
        return false;
    v.merchant_state = cr::LeftInWidth(state_text, state.width);
    return KnownVisaNetIndustry(v.industry_code);
}

}  // namespace

// The order of the steps shows in the registry: the service is tested before the batch number is
// touched, so a site without a service gets the main key created but no "Next Batch Nbr".
bool CBatchConfig::ReadRegistry(platform::Registry& reg) {
    const std::string main_path = cr::kCreditAuthKey;
    if (!OpenOrCreate(reg, main_path)) return false;
    SettingsKey main_key(reg, main_path);

    if (!Required(main_key, names::kService, service)) return false;
    amex_split_dial = main_key.Switch(names::kAmexSplitDial) ? 1 : 0;
    amex_split_deposit = main_key.Switch(names::kAmexSplitDeposit) ? 1 : 0;

    std::string batch_text;
    if (!main_key.ReadValue(names::kNextBatchNbr, batch_text) || batch_text.empty()) {
        batch_text = names::kFirstNumber;
        // A first number that cannot be stored fails the read, so no batch goes out under a number
        // the registry does not hold.
        if (!main_key.WriteValue(names::kNextBatchNbr, batch_text)) return false;
    }
    int batch = cr::LeadingNumber(batch_text);
    // Text without a usable number, such as "X" or "0", counts as batch 1. The registry keeps its
    // text; just a missing or empty value is written above.
    if (batch == 0) batch = 1;
    // The deposit layouts hold three digits: a longer number would shift every field behind it.
    if (batch > kLastBatchNbr) return false;
    char buf[16];
    // Filled with zeros to the fixed number of digits: 7 becomes "007".
    std::snprintf(buf, sizeof buf, "%0*d", names::kBatchNbrDigits, batch);
    batch_number = buf;

    // One row for each processor: the test of the service name, the subkey and the reader. A new
    // processor needs a row here besides its reader, or its service falls through to the end and
    // reads nothing.
    struct Processor {
        bool (CBatchConfig::*is_service)() const;
        const char* subkey;
        bool (*read)(const SettingsKey&, CBatchConfig&);
    };
    static constexpr Processor kProcessors[] = {
        {&CBatchConfig::IsServiceCES, names::kCesKey, &ReadCes},
        {&CBatchConfig::IsServiceNDC, names::kNdcKey, &ReadNdc},
        {&CBatchConfig::IsServiceNOVA, names::kNovaKey, &ReadNova},
        {&CBatchConfig::IsServicePaymentech, names::kPaymentechKey, &ReadPaymentech},
        {&CBatchConfig::IsServiceVisaNet, names::kVisaNetKey, &ReadVisaNet},
    };
    for (const Processor& p : kProcessors) {
        if (!(this->*p.is_service)()) continue;
        const std::string path = main_path + "\\" + p.subkey;
        // A missing subkey is created and then read all the same. Being empty, it fails at the
        // first required value, and the site finds the key waiting to be filled in.
        if (!OpenOrCreate(reg, path)) return false;
        return p.read(SettingsKey(reg, path), *this);
    }
    // A service no writer knows reads nothing more; the job then finds no writer for it.
    return true;
}

// This test and the four after it compare the whole name without regard to case, so "ces" selects
// CES. They look at `service` alone and mean nothing before ReadRegistry has set it.
bool CBatchConfig::IsServiceCES() const {
    return cr::EqualsNoCase(service, names::kServiceCes);
}
bool CBatchConfig::IsServiceNDC() const {
    return cr::EqualsNoCase(service, names::kServiceNdc);
}
bool CBatchConfig::IsServiceNOVA() const {
    return cr::EqualsNoCase(service, names::kServiceNova);
}
bool CBatchConfig::IsServicePaymentech() const {
    return cr::EqualsNoCase(service, names::kServicePaymentech);
}
bool CBatchConfig::IsServiceVisaNet() const {
    return cr::EqualsNoCase(service, names::kServiceVisaNet);
}

}  // namespace pos::batch
