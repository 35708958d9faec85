// The deposit program's own values in the credit key and its subkeys. The values it shares with
// the credit program ("Service", "Log Transactions", the modem settings' names) are in
// common/cardsettings/credit_setting_names.h.
#pragma once

namespace pos::batch::names {

inline constexpr const char* kDepositDevice = "Deposit Device";
inline constexpr const char* kDepositDeviceBackup = "Deposit Device Backup";
inline constexpr const char* kDepositPhone1 = "Deposit Phone Nbr #1";
// Sites set up before the second number existed have only this one.
inline constexpr const char* kDepositPhoneOld = "Deposit Phone Nbr";
inline constexpr const char* kDepositPhone2 = "Deposit Phone Nbr #2";
inline constexpr const char* kAmexDepositPhone1 = "Amex Deposit Phone Nbr #1";
inline constexpr const char* kAmexDepositPhone2 = "Amex Deposit Phone Nbr #2";
inline constexpr const char* kStopPcAnywhere = "Stop PC Anywhere";

// Subkeys of the credit key.
inline constexpr const char* kDepositModemKey = "Deposit Modem Settings";
inline constexpr const char* kDepositBackupModemKey = "Deposit Backup Modem Settings";

}  // namespace pos::batch::names
