// The card authorization settings as the credit program reads them once at start: the key
// "Software\Tolvan Kestrane Corporation\Credit Authorization" and its subkeys, every value text,
// trimmed, a switch on when it reads "YES" without regard to case. Missing or empty values take
// the credit program's defaults; "Next Batch Nbr" and "Next Transaction Nbr" are written back as
// "1" when missing or empty. The object is filled on the program's main thread before the worker
// starts and only read afterwards, except the transaction counter, which only the worker
// advances.
#pragma once

#include <string>
#include <vector>

#include "common/cardsettings/credit_setting_names.h"

namespace pos::platform {
class Registry;
}

namespace pos::cr {

class SettingsKey;

inline constexpr const char* kCreditAuthKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

// One modem's line and initialisation settings ("Auth Modem Settings", "Auth Backup Modem
// Settings"). The constructor's values stand when the subkey is missing.
struct CModemSettings {
    std::string modem_type = "NONE";
    std::string port_speed = "1200";
    std::string data_length = "7";
    std::string parity = "EVEN";
    std::string stop_bits = "1";
    // The defaults get the "AT" prefix that the reader gives registry values too, so that a
    // modem whose subkey is missing is sent whole commands.
    std::string init1 = "AT&F";
    std::string init2 = "ATE0Q0V0&C1&D2&M0&U2&N";
};

struct CAmxSettings {
    std::string merchant_nbr;  // "%10.10s"
};

struct CCesSettings {
    bool multi_trans = false;    // "Multi-Trans Capable"
    int overage_percentage = 0;  // "Authorization Overage Percentage"
    std::string terminal_nbr;    // "%6.6s"
    std::string merchant_nbr;    // "%12.12s"
    std::string industry_code;   // default "Food/Restaurant"
    // "Maximum Authorization Amount" in cents (default 9 999.99).
    long long maximum_cents = 999999;
};

struct CNdcSettings {
    std::string forced_check_code;   // "Forced Check Authorization Code"
    std::string check_threshold;     // "Check Authorization Threshold"
    bool threshold_enabled = false;  // "Enable Check Authorization Threshold"
    bool allow_duplicates = true;    // "Allow Duplicate Authorizations For Same Amount"
    std::string check_service;       // "Check Authorization Service"
    std::string industry_code;       // first character
    std::string terminal_type;       // "%3.3s"
    std::string bank_id;             // "%6.6s"
    std::string merchant_nbr;
    std::string check_terminal_type;  // "%3.3s"
    std::string check_bank_id;        // "%6.6s"
    std::string check_merchant_nbr;
};

struct CNovaSettings {
    std::string bank_id;
    std::string terminal_nbr;  // at most 16 characters
    std::string vendor_id;
    std::string market_segment;  // first character
};

struct CPaymentechSettings {
    std::string client_nbr;     // "%4.4s"
    std::string merchant_nbr;   // "%12.12s"
    std::string terminal_nbr;   // "%3.3s"
    std::string industry_code;  // first three characters
    // "Txlink Wait Seconds": a payment library that never answers must not hold every terminal's
    // request (and the program's stop) behind it.
    int txlink_wait_seconds = names::kDefaultTxlinkWaitSeconds;
};

struct CVisaNetSettings {
    std::string acquirer_bin, agent_nbr, chain_nbr, merchant_nbr, store_nbr, terminal_nbr, device_code,
        industry_code, currency_code, time_zone_differential, country_code, merchant_zip, category_code,
        merchant_name, merchant_city, merchant_state, merchant_location_nbr, terminal_id_nbr, requested_aci;
};

// What a modem dials with: its ports, numbers and both modems' settings. The credit program fills
// it from "Auth Device", "Auth Phone Nbr #1" and the like, the deposit program from "Deposit
// Device", "Deposit Phone Nbr #1" and the like.
struct ModemLines {
    std::string main_device;     // "Auth Device"
    std::string backup_device;   // "Auth Device Backup"
    std::string phone1, phone2;  // "Auth Phone Nbr #1", "#2"
    std::string amex_phone1, amex_phone2;
    // Credit: "Amex Split Dial" (the American Express numbers for cards of type "AX"). Deposit:
    // the command line's American Express switch (the American Express numbers for the call).
    bool amex_split_dial = false;
    CModemSettings main_modem;
    CModemSettings backup_modem;
};

class CCreditAuthConfig : public ModemLines {
  public:
    // Fills the object from the machine's registry (or `reg`). 1 when the main key and the
    // configured processor's subkey could be opened, else 0; the credit program does not act on it.
    int ReadRegistry();
    int ReadRegistry(platform::Registry& reg);

    bool IsServiceCES() const;
    bool IsServiceNDC() const;
    bool IsServiceNOVA() const;
    bool IsServicePaymentech() const;
    bool IsServiceVisaNet() const;

    // The next transaction number of at most `digits` digits: the counter plus 1, back to 1 at
    // 10^digits; stored as "Next Transaction Nbr" when the main key opens.
    int NextTransactionNbr(int digits);

    // The backup device exists: it differs from the main device (case-sensitively), is not empty
    // and is not "NONE".
    bool HasBackupDevice() const;

    std::vector<std::string> host_list;  // "File Server Connections", in enumeration order
    std::string service = "NONE";
    std::string batch_nbr;  // "%03.3d"
    bool log_transactions = false;
    bool visa_accepted = false, master_card_accepted = false, jbc_accepted = false, discover_accepted = false,
         debit_accepted = false, diners_club_accepted = false, carte_blanche_accepted = false,
         check_verification_accepted = false, american_express_accepted = false;
    // "Test Card Never Expires": only while it is "YES" is the processors' test card taken as
    // never expiring.
    bool test_card_never_expires = false;
    CAmxSettings amx;
    CCesSettings ces;
    CNdcSettings ndc;
    CPaymentechSettings paymentech;
    CVisaNetSettings visanet;
    CNovaSettings nova;
    int transaction_counter = 1;

  private:
    // The steps of ReadRegistry, each on the store being read.
    void ReadServerConnections();
    void ReadModemSettings(const char* subkey, CModemSettings& modem);
    // False when the main key cannot be opened.
    bool ReadMainKey();
    void ReadAmxSettings();
    // False when the service names no processor or its subkey cannot be opened.
    bool ReadProcessorSettings();
    void ReadCesSettings(const SettingsKey& key);
    void ReadNdcSettings(const SettingsKey& key);
    void ReadNovaSettings(const SettingsKey& key);
    void ReadPaymentechSettings(const SettingsKey& key);
    void ReadVisaNetSettings(const SettingsKey& key);
    SettingsKey Subkey(const char* name) const;

    platform::Registry* reg_ = nullptr;  // the store read, for the transaction counter's writes
};

}  // namespace pos::cr
