// The processor subkeys: each value with its default when missing or empty and held at the width
// its host formats take, so that the links send what they hold.
#include <string>

#include "common/cardsettings/credit_auth_config.h"
#include "common/cardsettings/credit_setting_names.h"
#include "common/cardsettings/money_text.h"
#include "common/cardsettings/setting_text.h"
#include "common/cardsettings/settings_key.h"

namespace pos::cr {

namespace {

using names::FixedSetting;

// "%n.ns" of the value or its default.
std::string Right(const SettingsKey& key, const FixedSetting& s) {
    // As in printf, a short value is filled with blanks on the left and a long one loses its end:
    // at width 6, "123" becomes three blanks and "123", and "12345678" becomes "123456".
    return RightInWidth(key.Text(s.name, s.fallback), s.width);
}

// The first characters of the value or its default.
std::string First(const SettingsKey& key, const FixedSetting& s) {
    // The default is cut as well, so the market segment "R - Food/Restaurant" is held as "R".
    return FirstChars(key.Text(s.name, s.fallback), s.width);
}

}  // namespace

// Runs for every service once the main key is read. Without the subkey the merchant number stays
// as it was, not the ten zeros that an empty value gives.
void CCreditAuthConfig::ReadAmxSettings() {
    SettingsKey key = Subkey(names::kAmxKey);
    if (!key.Open()) return;
    amx.merchant_nbr = Right(key, names::kAmxMerchantNbr);
}

// Like the other processor readers, expects the key already opened by ReadProcessorSettings.
void CCreditAuthConfig::ReadCesSettings(const SettingsKey& key) {
    ces.merchant_nbr = Right(key, names::kCesMerchantNbr);
    ces.terminal_nbr = Right(key, names::kCesTerminalNbr);
    ces.industry_code = key.Text(names::kCesIndustryCode, names::kCesDefaultIndustryCode);
    ces.overage_percentage = 0;
    // The code is compared after its default is applied, so a missing industry code also counts as
    // a restaurant; "Retail" keeps 0 whatever percentage is stored.
    if (ces.industry_code == names::kCesRestaurantIndustry)
        ces.overage_percentage = LeadingNumber(key.Text(names::kCesOveragePercentage, ""));
    ces.multi_trans = key.Switch(names::kCesMultiTrans);
    // A value that is no amount keeps the default: the bound never goes away by a typing slip.
    long long maximum = 0;
    // "250.00" gives 25000 cents. "250" has no point and "0.00" is not above zero, so both fall
    // back to 999999. The conversion must stand before the comparison, since it fills the maximum
    // being compared.
    ces.maximum_cents = MoneyTextCents(key.Text(names::kCesMaximumAmount, ""), maximum) && maximum > 0
                            ? maximum
                            : names::kCesDefaultMaximumCents;
}

void CCreditAuthConfig::ReadNdcSettings(const SettingsKey& key) {
    // Both merchant numbers are kept at their full length, unlike the bank and terminal fields,
    // which are held at fixed widths.
    ndc.merchant_nbr = key.Text(names::kNdcMerchantNbr, names::kNdcDefaultMerchantNbr);
    ndc.bank_id = Right(key, names::kNdcBankId);
    ndc.terminal_type = Right(key, names::kNdcTerminalType);
    ndc.check_merchant_nbr = key.Text(names::kNdcCheckMerchantNbr, names::kNdcDefaultCheckMerchantNbr);
    ndc.check_bank_id = Right(key, names::kNdcCheckBankId);
    ndc.check_terminal_type = Right(key, names::kNdcCheckTerminalType);
    ndc.industry_code = First(key, names::kNdcIndustryCode);
    ndc.check_service = key.Text(names::kNdcCheckService, names::kNdcDefaultCheckService);
    std::string duplicates;
    key.ReadValue(names::kNdcAllowDuplicates, duplicates);
    // The reverse of Switch: only "NO", in upper or lower case, forbids duplicates, and other text
    // such as "N" leaves them allowed.
    ndc.allow_duplicates = !EqualsNoCase(duplicates, names::kNdcDuplicatesOff);
    ndc.threshold_enabled = key.Switch(names::kNdcThresholdEnabled);
    ndc.check_threshold = key.Text(names::kNdcThreshold, "");
    ndc.forced_check_code = key.Text(names::kNdcForcedCheckCode, "");
}

void CCreditAuthConfig::ReadNovaSettings(const SettingsKey& key) {
    nova.bank_id = key.Text(names::kNovaBankId, names::kNovaDefaultBankId);
    nova.terminal_nbr = First(key, names::kNovaTerminalNbr);
    nova.vendor_id = key.Text(names::kNovaVendorId, names::kNovaDefaultVendorId);
    nova.market_segment = First(key, names::kNovaMarketSegment);
}

void CCreditAuthConfig::ReadPaymentechSettings(const SettingsKey& key) {
    paymentech.client_nbr = Right(key, names::kPaymentechClientNbr);
    paymentech.merchant_nbr = Right(key, names::kPaymentechMerchantNbr);
    paymentech.terminal_nbr = Right(key, names::kPaymentechTerminalNbr);
    const FixedSetting& industry = names::kPaymentechIndustryCode;
    std::string code = key.Text(industry.name, industry.fallback);
    // A short code is replaced whole, not filled up: "57" becomes "000", while "5812" is cut to
    // "581". The test must come before the cut, which would not show whether the value was too
    // short.
    if (code.size() < static_cast<size_t>(industry.width)) code = industry.fallback;
    paymentech.industry_code = FirstChars(code, industry.width);
    const int wait = LeadingNumber(key.Text(names::kPaymentechTxlinkWaitSeconds, ""));
    // A wait of "60" is taken as it stands; "0" becomes 45, so the wait is never zero or negative.
    paymentech.txlink_wait_seconds = wait > 0 ? wait : names::kDefaultTxlinkWaitSeconds;
}

void CCreditAuthConfig::ReadVisaNetSettings(const SettingsKey& key) {
    CVisaNetSettings& v = visanet;
    v.acquirer_bin = Right(key, names::kVisaNetAcquirerBin);
    v.agent_nbr = Right(key, names::kVisaNetAgentNbr);
    v.chain_nbr = Right(key, names::kVisaNetChainNbr);
    v.merchant_nbr = Right(key, names::kVisaNetMerchantNbr);
    v.store_nbr = Right(key, names::kVisaNetStoreNbr);
    v.terminal_nbr = Right(key, names::kVisaNetTerminalNbr);
    v.device_code = Right(key, names::kVisaNetDeviceCode);
    v.industry_code = First(key, names::kVisaNetIndustryCode);
    v.currency_code = Right(key, names::kVisaNetCurrencyCode);
    v.time_zone_differential = Right(key, names::kVisaNetTimeZone);
    v.country_code = Right(key, names::kVisaNetCountryCode);

    const FixedSetting& zip = names::kVisaNetMerchantZip;
    std::string zip_text = key.TextIfPresent(zip.name, zip.fallback);
    // Zeros go on the right before the alignment, which would otherwise leave blanks there:
    // "90210" becomes "902100000". An empty value ends as nine zeros, the same as a missing one.
    if (zip_text.size() < static_cast<size_t>(zip.width)) zip_text.resize(zip.width, names::kVisaNetZipFill);
    v.merchant_zip = LeftInWidth(zip_text, zip.width);

    v.category_code = Right(key, names::kVisaNetCategoryCode);
    // Name, city and state have no default, so a missing one is held as blanks over its full
    // width, 25 for the name.
    v.merchant_name =
        LeftInWidth(key.Text(names::kVisaNetMerchantName.name, ""), names::kVisaNetMerchantName.width);
    v.merchant_city =
        LeftInWidth(key.Text(names::kVisaNetMerchantCity.name, ""), names::kVisaNetMerchantCity.width);
    v.merchant_state =
        LeftInWidth(key.Text(names::kVisaNetMerchantState.name, ""), names::kVisaNetMerchantState.width);
    const FixedSetting& location = names::kVisaNetLocationNbr;
    // A missing number gives "00000" but an empty one five blanks; Text would turn both into
    // zeros. The terminal ID below follows the same rule with eight characters.
    v.merchant_location_nbr =
        RightInWidth(key.TextIfPresent(location.name, location.fallback), location.width);
    const FixedSetting& terminal_id = names::kVisaNetTerminalIdNbr;
    v.terminal_id_nbr =
        RightInWidth(key.TextIfPresent(terminal_id.name, terminal_id.fallback), terminal_id.width);
    v.requested_aci = First(key, names::kVisaNetRequestedAci);
}

}  // namespace pos::cr
