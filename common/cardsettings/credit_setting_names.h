// The names of the credit settings' keys and values, their defaults and stored widths, in one
// place: the credit program's reader and the batch creation program's reader read the same
// schema and must not drift apart.
#pragma once

namespace pos::cr::names {

// Subkeys of kCreditAuthKey.
inline constexpr const char* kServerConnectionsKey = "File Server Connections";
inline constexpr const char* kMainModemKey = "Auth Modem Settings";
inline constexpr const char* kBackupModemKey = "Auth Backup Modem Settings";
inline constexpr const char* kAmxKey = "AMX";
inline constexpr const char* kCesKey = "CES";
inline constexpr const char* kNdcKey = "NDC";
inline constexpr const char* kNovaKey = "NOVA";
inline constexpr const char* kPaymentechKey = "Paymentech";
inline constexpr const char* kVisaNetKey = "VisaNet";

// "Service" texts (compared without regard to case).
inline constexpr const char* kServiceNone = "NONE";
inline constexpr const char* kServiceCes = "CES";
inline constexpr const char* kServiceNdc = "NDC";
inline constexpr const char* kServiceNova = "NOVA";
inline constexpr const char* kServicePaymentech = "Paymentech";
inline constexpr const char* kServiceVisaNet = "VISA Net";

// The main key.
inline constexpr const char* kService = "Service";
inline constexpr const char* kNextBatchNbr = "Next Batch Nbr";
inline constexpr const char* kNextTransactionNbr = "Next Transaction Nbr";
inline constexpr const char* kAuthDevice = "Auth Device";
inline constexpr const char* kAuthDeviceBackup = "Auth Device Backup";
// A device of this name (without regard to case) is no device.
inline constexpr const char* kNoDevice = "NONE";
inline constexpr const char* kAuthPhone1 = "Auth Phone Nbr #1";
inline constexpr const char* kAuthPhone2 = "Auth Phone Nbr #2";
inline constexpr const char* kAmexSplitDial = "Amex Split Dial";
inline constexpr const char* kAmexSplitDeposit = "Amex Split Deposit";
inline constexpr const char* kAmexPhone1 = "Amex Auth Phone Nbr #1";
inline constexpr const char* kAmexPhone2 = "Amex Auth Phone Nbr #2";
inline constexpr const char* kLogTransactions = "Log Transactions";
inline constexpr const char* kAmericanExpressAccepted = "American Express Accepted";
inline constexpr const char* kCarteBlancheAccepted = "Carte Blanche Accepted";
inline constexpr const char* kCheckVerificationAccepted = "Check Verification Accepted";
inline constexpr const char* kDebitAccepted = "Debit Accepted";
inline constexpr const char* kDinersClubAccepted = "Diners Club Accepted";
inline constexpr const char* kDiscoverAccepted = "Discover Accepted";
inline constexpr const char* kJbcAccepted = "JBC Accepted";
inline constexpr const char* kMasterCardAccepted = "Master Card Accepted";
inline constexpr const char* kVisaAccepted = "Visa Accepted";
inline constexpr const char* kTestCardNeverExpires = "Test Card Never Expires";
// Written back when "Next Batch Nbr" or "Next Transaction Nbr" is missing or empty.
inline constexpr const char* kFirstNumber = "1";
inline constexpr int kBatchNbrDigits = 3;  // "%03.3d": a minimum, a longer number stays whole

// "Auth Modem Settings", "Auth Backup Modem Settings".
inline constexpr const char* kModemType = "Modem Type";
inline constexpr const char* kPortSpeed = "Port Speed";
inline constexpr const char* kDataLength = "Data Length";
inline constexpr const char* kParity = "Parity";
inline constexpr const char* kStopBits = "Stop Bits";
inline constexpr const char* kModemInit1 = "Modem Init 1";
inline constexpr const char* kModemInit2 = "Modem Init 2";
inline constexpr const char* kCommandPrefix = "AT";
// What an empty or missing value reads as; the constructor's values are CModemSettings'.
inline constexpr const char* kDefaultModemType = "NONE";
inline constexpr const char* kDefaultPortSpeed = "1200";
inline constexpr const char* kDefaultDataLength = "7";
inline constexpr const char* kDefaultParity = "EVEN";
inline constexpr const char* kDefaultStopBits = "1";
inline constexpr const char* kDefaultInit1 = "AT&F";
inline constexpr const char* kDefaultInit2 = "ATE0Q0V0&C1&D2&M0&U2&N2";

// A value with its default and the width it is held at.
struct FixedSetting {
    const char* name;
    const char* fallback;
    int width;
};

// "AMX".
inline constexpr FixedSetting kAmxMerchantNbr{"Merchant Nbr", "0000000000", 10};

// "CES".
inline constexpr FixedSetting kCesMerchantNbr{"Merchant Nbr", "000000000000", 12};
inline constexpr FixedSetting kCesTerminalNbr{"Terminal Nbr", "000000", 6};
inline constexpr const char* kCesIndustryCode = "Industry Code";
inline constexpr const char* kCesDefaultIndustryCode = "Food/Restaurant";
// The only industry (compared with case) whose overage percentage is read.
inline constexpr const char* kCesRestaurantIndustry = "Food/Restaurant";
inline constexpr const char* kCesRetailIndustry = "Retail";
inline constexpr const char* kCesOveragePercentage = "Authorization Overage Percentage";
inline constexpr const char* kCesMultiTrans = "Multi-Trans Capable";
// The largest amount sent for authorization, money text; larger amounts are refused unsent.
inline constexpr const char* kCesMaximumAmount = "Maximum Authorization Amount";
inline constexpr long long kCesDefaultMaximumCents = 999999;  // 9 999.99

// "NDC".
inline constexpr const char* kNdcMerchantNbr = "Merchant Nbr";
inline constexpr const char* kNdcDefaultMerchantNbr = "2929";
inline constexpr FixedSetting kNdcBankId{"Bank ID Nbr", "095000", 6};
inline constexpr FixedSetting kNdcTerminalType{"Terminal Type", "SN2", 3};
inline constexpr const char* kNdcCheckMerchantNbr = "Check Auth Merchant Nbr";
inline constexpr const char* kNdcDefaultCheckMerchantNbr = "4113";
inline constexpr FixedSetting kNdcCheckBankId{"Check Auth Bank ID Nbr", "095000", 6};
inline constexpr FixedSetting kNdcCheckTerminalType{"Check Auth Terminal Type", "SN2", 3};
inline constexpr FixedSetting kNdcIndustryCode{"Industry Code", "F", 1};  // first character
inline constexpr const char* kNdcCheckService = "Check Authorization Service";
inline constexpr const char* kNdcDefaultCheckService = "NONE";
inline constexpr const char* kNdcAllowDuplicates = "Allow Duplicate Authorizations For Same Amount";
inline constexpr const char* kNdcDuplicatesOff = "NO";
inline constexpr const char* kNdcThresholdEnabled = "Enable Check Authorization Threshold";
inline constexpr const char* kNdcThreshold = "Check Authorization Threshold";
inline constexpr const char* kNdcForcedCheckCode = "Forced Check Authorization Code";

// "NOVA".
inline constexpr const char* kNovaBankId = "Bank ID Nbr";
inline constexpr const char* kNovaDefaultBankId = "401205";
inline constexpr FixedSetting kNovaTerminalNbr{"Terminal Nbr", "99977776", 16};  // at most 16 kept
inline constexpr const char* kNovaVendorId = "Vendor ID";
inline constexpr const char* kNovaDefaultVendorId = "NB";
inline constexpr FixedSetting kNovaMarketSegment{"Market Segment", "R - Food/Restaurant",
                                                 1};  // first character

// "Paymentech". A stored terminal number of "002" sends requests through the payment exchange
// files.
inline constexpr FixedSetting kPaymentechClientNbr{"Client Nbr", "0000", 4};
inline constexpr FixedSetting kPaymentechMerchantNbr{"Merchant Nbr", "000000000000", 12};
inline constexpr FixedSetting kPaymentechTerminalNbr{"Terminal Nbr", "000", 3};
// Missing or shorter than its width: the default; else its first three characters.
inline constexpr FixedSetting kPaymentechIndustryCode{"Industry Code", "000", 3};
// Our own value: how long the credit program waits for Txlink before it ends it. Missing, empty
// or not a positive number: the default.
inline constexpr const char* kPaymentechTxlinkWaitSeconds = "Txlink Wait Seconds";
inline constexpr int kDefaultTxlinkWaitSeconds = 45;

// "VisaNet".
inline constexpr FixedSetting kVisaNetAcquirerBin{"Acquirer BIN", "000000", 6};
inline constexpr FixedSetting kVisaNetAgentNbr{"Agent Nbr", "000000", 6};
inline constexpr FixedSetting kVisaNetChainNbr{"Chain Nbr", "000000", 6};
inline constexpr FixedSetting kVisaNetMerchantNbr{"Merchant Nbr", "000000000000", 12};
inline constexpr FixedSetting kVisaNetStoreNbr{"Store Nbr", "0000", 4};
inline constexpr FixedSetting kVisaNetTerminalNbr{"Terminal Nbr", "0000", 4};
inline constexpr FixedSetting kVisaNetDeviceCode{"Device Code", "D", 1};
inline constexpr FixedSetting kVisaNetIndustryCode{"Industry Code", "F", 1};  // first character
inline constexpr FixedSetting kVisaNetCurrencyCode{"Currency Code", "840", 3};
inline constexpr FixedSetting kVisaNetTimeZone{"Time Zone Differential", "000", 3};
inline constexpr FixedSetting kVisaNetCountryCode{"Country Code", "840", 3};
// Left-aligned; a shorter value is first filled on the right with kVisaNetZipFill.
inline constexpr FixedSetting kVisaNetMerchantZip{"Merchant ZIP", "000000000", 9};
inline constexpr char kVisaNetZipFill = '0';
inline constexpr FixedSetting kVisaNetCategoryCode{"Category Code", "0000", 4};
// Left-aligned, no default.
inline constexpr FixedSetting kVisaNetMerchantName{"Merchant Name", "", 25};
inline constexpr FixedSetting kVisaNetMerchantCity{"Merchant City", "", 13};
inline constexpr FixedSetting kVisaNetMerchantState{"Merchant State", "", 2};
// The default only when missing: an empty value stays blank.
inline constexpr FixedSetting kVisaNetLocationNbr{"Merchant Location Nbr", "00000", 5};
inline constexpr FixedSetting kVisaNetTerminalIdNbr{"Terminal ID Nbr", "00000000", 8};
inline constexpr FixedSetting kVisaNetRequestedAci{"Requested ACI", "Y", 1};  // first character

}  // namespace pos::cr::names
