// The deposit program's settings of one run, read from the credit key
// ("Software\Tolvan Kestrane Corporation\Credit Authorization") and its subkeys "Deposit Modem
// Settings" and "Deposit Backup Modem Settings". The modem dials with them: the deposit devices
// and numbers stand where the credit program has its authorization ones.
#pragma once

#include <string>

#include "common/cardsettings/credit_auth_config.h"

namespace pos::platform {
class Registry;
}

namespace pos::batch {

class CDepositConfig : public cr::ModemLines {
  public:
    // Both devices start as "NONE".
    CDepositConfig();

    // Fills the object from `reg`; false with `error` set ("Reg Read Error: ...") when a required
    // value is missing or empty. A missing key is created empty and fails the read.
    bool ReadRegistry(platform::Registry& reg, std::string& error);
    // One modem's settings from `subkey` (below the credit key); false with `error` set.
    bool ReadModemSettings(platform::Registry& reg, cr::CModemSettings& settings, const std::string& subkey,
                           std::string& error);

    bool IsServiceCES() const;
    bool IsServiceNDC() const;
    bool IsServiceNOVA() const;
    bool IsServicePaymentech() const;
    bool IsServiceVisaNet() const;
    // The backup device is usable: it differs from the main device (case-sensitively), is not
    // empty and is not "NONE".
    bool HasBackupDevice() const;

    std::string archive_dir = "C:\\Pos\\Deposits";  // or its -DIR subfolder
    bool log_transactions = false;                  // "Log Transactions"
    bool stop_remote_host = false;                  // "Stop PC Anywhere"
    std::string deposit_file_name;                  // from the command line, trimmed
    std::string service = "NONE";                   // "Service"
    // The ModemLines: "Deposit Device", "Deposit Device Backup", "Deposit Phone Nbr #1" (or
    // "Deposit Phone Nbr"), "#2", "Amex Deposit Phone Nbr #1", "#2", the two modems' settings,
    // and in amex_split_dial the command line's American Express switch.
};

}  // namespace pos::batch
