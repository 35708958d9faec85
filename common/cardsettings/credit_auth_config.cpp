/*
 * Fills the settings object from the registry and later hands out transaction numbers from it.
 * ReadRegistry keeps the store, reads hosts and modems, then the main key, whose service text
 * picks the one processor subkey read last. Missing host or modem subkeys are passed over; a main
 * key or processor subkey that does not open makes the result 0, with everything read so far left
 * in place.
 */
#include "common/cardsettings/credit_auth_config.h"

#include <climits>
#include <cstdio>
#include <string>

#include "common/cardsettings/credit_setting_names.h"
#include "common/cardsettings/setting_text.h"
#include "common/cardsettings/settings_key.h"
#include "platform/registry.h"

namespace pos::cr {

namespace {

// The buffers the host list is enumerated with: a name or datum and its terminator must fit.
constexpr size_t kHostEnumBytes = 128;

// A batch or transaction number missing or empty is stored as "1" for the next reader, and read
// as the text that now stands.
std::string NumberWrittenBack(const SettingsKey& key, const char* name) {
    std::string text;
    if (!key.ReadValue(name, text) || text.empty()) {
        text = names::kFirstNumber;
        key.WriteValue(name, text);  // a failed write changes nothing of this run
    }
    return text;
}

// The precision is a minimum number of digits: 7 becomes "007", 1234 stays "1234", and 0 counts as
// batch 1, "001".
std::string BatchText(int batch) {
    if (batch == 0) batch = 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.*d", names::kBatchNbrDigits, batch);
    return buf;
}

// The prefix is looked for without regard to case, so "at&f" stays as written while "&F" becomes
// "AT&F".
std::string InitString(const SettingsKey& key, const char* name, const char* fallback) {
    std::string text = key.Text(name, fallback);
    if (!StartsWithNoCase(text, names::kCommandPrefix)) text = names::kCommandPrefix + text;
    return text;
}

}  // namespace

int CCreditAuthConfig::ReadRegistry() {
    return ReadRegistry(platform::Registry::machine());
}

int CCreditAuthConfig::ReadRegistry(platform::Registry& reg) {
    // Set before any step, because Subkey dereferences it. It is kept after the return for
    // NextTransactionNbr, so the store must outlive that use.
    reg_ = &reg;
    ReadServerConnections();
    ReadModemSettings(names::kMainModemKey, main_modem);
    ReadModemSettings(names::kBackupModemKey, backup_modem);
    if (!ReadMainKey()) return 0;
    ReadAmxSettings();
    return ReadProcessorSettings() ? 1 : 0;
}

// The key comes back unopened; each caller must open it and decide what a failure means.
SettingsKey CCreditAuthConfig::Subkey(const char* name) const {
    return SettingsKey(*reg_, std::string(kCreditAuthKey) + "\\" + name);
}

void CCreditAuthConfig::ReadServerConnections() {
    SettingsKey key = Subkey(names::kServerConnectionsKey);
    if (!key.Open()) return;
    for (const std::string& name : reg_->value_names(key.path())) {
        // The terminator counts, so a name of 127 characters passes and one of 128 is skipped
        // without ending the enumeration.
        if (name.size() + 1 > kHostEnumBytes) continue;
        std::string host;
        if (!key.ReadValue(name, host) || host.empty() || host.size() + 1 > kHostEnumBytes) continue;
        host_list.push_back(host);
    }
}

void CCreditAuthConfig::ReadModemSettings(const char* subkey, CModemSettings& modem) {
    SettingsKey key = Subkey(subkey);
    if (!key.Open()) return;
    // Here the default replaces only a missing value, whereas the settings below also take theirs
    // when the value is empty.
    modem.modem_type = key.TextIfPresent(names::kModemType, names::kDefaultModemType);
    modem.port_speed = key.Text(names::kPortSpeed, names::kDefaultPortSpeed);
    modem.data_length = key.Text(names::kDataLength, names::kDefaultDataLength);
    modem.parity = key.Text(names::kParity, names::kDefaultParity);
    modem.stop_bits = key.Text(names::kStopBits, names::kDefaultStopBits);
    modem.init1 = InitString(key, names::kModemInit1, names::kDefaultInit1);
    modem.init2 = InitString(key, names::kModemInit2, names::kDefaultInit2);
}

bool CCreditAuthConfig::ReadMainKey() {
    SettingsKey key(*reg_, kCreditAuthKey);
    if (!key.Open()) return false;
    service = key.Text(names::kService, names::kServiceNone);
    batch_nbr = BatchText(LeadingNumber(NumberWrittenBack(key, names::kNextBatchNbr)));
    transaction_counter = LeadingNumber(NumberWrittenBack(key, names::kNextTransactionNbr));
    main_device = key.Text(names::kAuthDevice, "");
    // The main device must be read first: a backup that is missing, empty or "NONE" becomes a copy
    // of it, which HasBackupDevice then recognises as no backup.
    backup_device = key.Text(names::kAuthDeviceBackup, main_device);
    if (EqualsNoCase(backup_device, names::kNoDevice)) backup_device = main_device;
    phone1 = key.Text(names::kAuthPhone1, "");
    phone2 = key.Text(names::kAuthPhone2, phone1);
    amex_split_dial = key.Switch(names::kAmexSplitDial);
    // Cleared first so that a repeated read with the split switched off keeps no earlier American
    // Express numbers.
    amex_phone1.clear();
    amex_phone2.clear();
    if (amex_split_dial) {
        amex_phone1 = key.Text(names::kAmexPhone1, "");
        amex_phone2 = key.Text(names::kAmexPhone2, "");
    }
    log_transactions = key.Switch(names::kLogTransactions);
    american_express_accepted = key.Switch(names::kAmericanExpressAccepted);
    carte_blanche_accepted = key.Switch(names::kCarteBlancheAccepted);
    check_verification_accepted = key.Switch(names::kCheckVerificationAccepted);
    debit_accepted = key.Switch(names::kDebitAccepted);
    diners_club_accepted = key.Switch(names::kDinersClubAccepted);
    discover_accepted = key.Switch(names::kDiscoverAccepted);
    jbc_accepted = key.Switch(names::kJbcAccepted);
    master_card_accepted = key.Switch(names::kMasterCardAccepted);
    visa_accepted = key.Switch(names::kVisaAccepted);
    test_card_never_expires = key.Switch(names::kTestCardNeverExpires);
    return true;
}

bool CCreditAuthConfig::ReadProcessorSettings() {
    struct Processor {
        bool (CCreditAuthConfig::*is_service)() const;
        const char* subkey;
        void (CCreditAuthConfig::*read)(const SettingsKey&);
    };
    // Each row ties a service test to its subkey and reader; a new processor needs all three.
    static constexpr Processor kProcessors[] = {
        {&CCreditAuthConfig::IsServiceCES, names::kCesKey, &CCreditAuthConfig::ReadCesSettings},
        {&CCreditAuthConfig::IsServiceNDC, names::kNdcKey, &CCreditAuthConfig::ReadNdcSettings},
        {&CCreditAuthConfig::IsServiceNOVA, names::kNovaKey, &CCreditAuthConfig::ReadNovaSettings},
        {&CCreditAuthConfig::IsServicePaymentech, names::kPaymentechKey,
         &CCreditAuthConfig::ReadPaymentechSettings},
        {&CCreditAuthConfig::IsServiceVisaNet, names::kVisaNetKey, &CCreditAuthConfig::ReadVisaNetSettings},
    };
    for (const Processor& p : kProcessors) {
        if (!(this->*p.is_service)()) continue;
        SettingsKey key = Subkey(p.subkey);
        // The service texts differ, so no later row could match once this one has.
        if (!key.Open()) return false;
        (this->*p.read)(key);
        return true;
    }
    // Service "NONE" ends here, so ReadRegistry returns 0 even though the main key was read.
    return false;
}

bool CCreditAuthConfig::IsServiceCES() const {
    return EqualsNoCase(service, names::kServiceCes);
}
bool CCreditAuthConfig::IsServiceNDC() const {
    return EqualsNoCase(service, names::kServiceNdc);
}
bool CCreditAuthConfig::IsServiceNOVA() const {
    return EqualsNoCase(service, names::kServiceNova);
}
bool CCreditAuthConfig::IsServicePaymentech() const {
    return EqualsNoCase(service, names::kServicePaymentech);
}
// The service text has a blank, "VISA Net", but the subkey is "VisaNet"; a service written like
// the subkey matches no processor.
bool CCreditAuthConfig::IsServiceVisaNet() const {
    return EqualsNoCase(service, names::kServiceVisaNet);
}

bool CCreditAuthConfig::HasBackupDevice() const {
    return backup_device != main_device && !backup_device.empty() &&
           !EqualsNoCase(backup_device, names::kNoDevice);
}

// The stored number is the last one handed out, so a stored "1" gives 2. With three digits the
// limit is 1000: 998 gives 999, and 999 goes back to 1. The sum is made in long long so that a
// counter at INT_MAX cannot overflow, and from ten digits on INT_MAX is the real bound.
int CCreditAuthConfig::NextTransactionNbr(int digits) {
    long long limit = 1;
    for (int i = 0; i < digits && limit <= INT_MAX; ++i) limit *= 10;
    long long next = static_cast<long long>(transaction_counter) + 1;
    if (next >= limit || next > INT_MAX) next = 1;
    transaction_counter = static_cast<int>(next);
    // Before any ReadRegistry there is no store, and the counter then advances in memory only; it
    // does so too when the key does not open.
    if (reg_ != nullptr) {
        SettingsKey key(*reg_, kCreditAuthKey);
        if (key.Open()) key.WriteValue(names::kNextTransactionNbr, std::to_string(transaction_counter));
    }
    return transaction_counter;
}

}  // namespace pos::cr
