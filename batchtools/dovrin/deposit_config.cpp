/*
 * Loads the settings of a run from the credit key and its modem subkeys, then answers questions
 * about the service and the backup device from the loaded fields. Reading goes in a fixed order
 * and stops at the first required value that fails, so the error names that one and the fields
 * read before it stay filled. The order matters also because several optional values fall back on
 * one read just before them.
 */
#include "batchtools/dovrin/deposit_config.h"

#include "batchtools/dovrin/deposit_setting_names.h"
#include "common/cardsettings/credit_setting_names.h"
#include "common/cardsettings/setting_text.h"
#include "common/cardsettings/settings_key.h"
#include "platform/registry.h"

namespace pos::batch {

namespace {

namespace cn = cr::names;

std::string ReadError(const std::string& key_path) {
    return "Reg Read Error: " + key_path;
}

std::string ReadError(const std::string& key_path, const char* value_name) {
    return "Reg Read Error: " + key_path + "\\" + value_name;
}

// open_credit_key: the key is created when missing; false when it can be neither opened nor made.
bool OpenCreditKey(platform::Registry& reg, const std::string& path, bool& existed) {
    existed = false;
    return reg.create_key(path, &existed);
}

// A value that must be there and hold text.
bool ReadRequired(const cr::SettingsKey& key, const char* name, std::string& text) {
    return key.ReadValue(name, text) && !text.empty();
}

// A value that may be missing or empty: `fallback` then.
std::string ReadOptional(const cr::SettingsKey& key, const char* name, const std::string& fallback) {
    std::string text;
    if (!key.ReadValue(name, text) || text.empty()) return fallback;
    return text;
}

// Modem commands are sent as the registry holds them, so a bare "&F" gets the attention prefix.
std::string WithCommandPrefix(const std::string& command) {
    const std::string prefix = cn::kCommandPrefix;
    // The prefix is matched without regard to case, so a command that already has it in other
    // capitals is not given a second one. Both callers pass text that is not empty.
    if (command.size() >= prefix.size() && cr::EqualsNoCase(command.substr(0, prefix.size()), prefix))
        return command;
    return prefix + command;
}

}  // namespace

CDepositConfig::CDepositConfig() {
    // Both fields come from the base class, which a member initializer list here could not name,
    // so they are assigned in the body.
    main_device = cn::kNoDevice;
    backup_device = cn::kNoDevice;
}

bool CDepositConfig::ReadRegistry(platform::Registry& reg, std::string& error) {
    const std::string path = cr::kCreditAuthKey;
    bool existed = false;
    if (!OpenCreditKey(reg, path, existed) || !existed) {
        error = ReadError(path);
        return false;
    }
    const cr::SettingsKey key(reg, path);

    // Any text passes here; a service name that matches no poster is refused later, when the
    // posting thread checks the batch.
    if (!ReadRequired(key, cn::kService, service)) {
        error = ReadError(path, cn::kService);
        return false;
    }
    if (!ReadRequired(key, names::kDepositDevice, main_device)) {
        error = ReadError(path, names::kDepositDevice);
        return false;
    }
    // Without a value of its own the backup equals the main device, which the tests below and in
    // HasBackupDevice take as no backup.
    backup_device = ReadOptional(key, names::kDepositDeviceBackup, main_device);

    phone1 = ReadOptional(key, names::kDepositPhone1, "");
    // The older name is tried only when the newer one gives nothing; if both fail, the error names
    // the newer.
    if (phone1.empty()) phone1 = ReadOptional(key, names::kDepositPhoneOld, "");
    if (phone1.empty()) {
        error = ReadError(path, names::kDepositPhone1);
        return false;
    }
    phone2 = ReadOptional(key, names::kDepositPhone2, phone1);

    // These may both stay empty without failing the read. The American Express switch is copied
    // into the object after this method returns, so it cannot be judged here.
    amex_phone1 = ReadOptional(key, names::kAmexDepositPhone1, "");
    amex_phone2 = ReadOptional(key, names::kAmexDepositPhone2, amex_phone1);

    log_transactions = key.Switch(cn::kLogTransactions);
    stop_remote_host = key.Switch(names::kStopPcAnywhere);

    if (!ReadModemSettings(reg, main_modem, path + "\\" + names::kDepositModemKey, error)) return false;
    // The backup modem's subkey is needed only for a device of its own. The first comparison minds
    // case: COM1 with a backup of com1 counts as two devices, and the subkey must then be
    // complete.
    if (backup_device != main_device && !cr::EqualsNoCase(backup_device, cn::kNoDevice)) {
        if (!ReadModemSettings(reg, backup_modem, path + "\\" + names::kDepositBackupModemKey, error))
            return false;
    }
    return true;
}

bool CDepositConfig::ReadModemSettings(platform::Registry& reg, cr::CModemSettings& settings,
                                       const std::string& subkey, std::string& error) {
    bool existed = false;
    // Whether the subkey existed is not judged: one made just now is empty and fails at the modem
    // type below.
    if (!OpenCreditKey(reg, subkey, existed)) {
        error = ReadError(subkey);
        return false;
    }
    const cr::SettingsKey key(reg, subkey);
    // The modem type only has to exist; empty text is accepted, unlike for the values in the table
    // below.
    if (!key.ReadValue(cn::kModemType, settings.modem_type)) {
        error = ReadError(subkey, cn::kModemType);
        return false;
    }
    const struct {
        const char* name;
        std::string* field;
    } required[] = {
        {cn::kPortSpeed, &settings.port_speed}, {cn::kDataLength, &settings.data_length},
        {cn::kParity, &settings.parity},        {cn::kStopBits, &settings.stop_bits},
        {cn::kModemInit1, &settings.init1},
    };
    for (const auto& r : required) {
        if (!ReadRequired(key, r.name, *r.field)) {
            error = ReadError(subkey, r.name);
            return false;
        }
    }
    settings.init1 = WithCommandPrefix(settings.init1);

    settings.init2 = ReadOptional(key, cn::kModemInit2, "");
    if (settings.init2.empty()) {
        // Reported in the text but not a failure: most modems need only the first string.
        error = ReadError(subkey, cn::kModemInit2);
    } else {
        settings.init2 = WithCommandPrefix(settings.init2);
    }
    // Success can come with error filled by the missing second string, so callers must go by the
    // return value and not by the text.
    return true;
}

bool CDepositConfig::IsServiceCES() const {
    return cr::EqualsNoCase(service, cn::kServiceCes);
}
bool CDepositConfig::IsServiceNDC() const {
    return cr::EqualsNoCase(service, cn::kServiceNdc);
}
bool CDepositConfig::IsServiceNOVA() const {
    return cr::EqualsNoCase(service, cn::kServiceNova);
}
bool CDepositConfig::IsServicePaymentech() const {
    return cr::EqualsNoCase(service, cn::kServicePaymentech);
}
bool CDepositConfig::IsServiceVisaNet() const {
    return cr::EqualsNoCase(service, cn::kServiceVisaNet);
}

bool CDepositConfig::HasBackupDevice() const {
    // ReadRegistry leaves no empty backup device after success; the empty test covers an object
    // filled in another way. A new object has the same device twice and gives false.
    return backup_device != main_device && !backup_device.empty() &&
           !cr::EqualsNoCase(backup_device, cn::kNoDevice);
}

}  // namespace pos::batch
