// The deposit settings as the program reads them from the credit key and its modem subkeys.
#include "batchtools/dovrin/deposit_config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace deposit_config_test {

using Values = std::vector<std::pair<std::string, std::string>>;

const std::string kKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
const std::string kModemKey = kKey + "\\Deposit Modem Settings";
const std::string kBackupModemKey = kKey + "\\Deposit Backup Modem Settings";

// A complete set of main values with no backup device. Tests start from it and change one or two
// values, so a result can be traced to that change.
const Values kMain = {
    {"Service", "VISA Net"},
    {"Deposit Device", "COM6"},
    {"Deposit Phone Nbr #1", "5550101"},
    {"Deposit Phone Nbr #2", "5550102"},
    {"Log Transactions", "yes"},
    {"Stop PC Anywhere", "No"},
};
// Modem Type is present but empty, which the read accepts; a missing one is an error. The two init
// strings differ on purpose: one lacks the AT prefix and the other has it in lower case.
const Values kModem = {
    {"Modem Type", ""}, {"Port Speed", "2400"}, {"Data Length", "7"},       {"Parity", "EVEN"},
    {"Stop Bits", "1"}, {"Modem Init 1", "&F"}, {"Modem Init 2", "atE0V0"},
};

// Takes its list by value, so the shared constants stay as they are.
Values Without(Values values, const std::string& name) {
    std::erase_if(values, [&](const auto& v) { return v.first == name; });
    return values;
}
// Removing the name first keeps it from appearing twice, so the new data replaces the old.
Values With(Values values, const std::string& name, const std::string& data) {
    values = Without(std::move(values), name);
    values.emplace_back(name, data);
    return values;
}

class DepositConfigTest : public ::testing::Test {
  protected:
    // Declared before the registry, whose folder lies inside it: members are built in this order
    // and destroyed in reverse.
    testsupport::TempSiteRoot site;
    platform::Registry reg{site.path() / "registry"};

    // Each key's values are replaced as a whole, so nothing from an earlier call lingers in the
    // main and modem keys. An empty `backup` leaves the backup subkey untouched, neither written
    // nor cleared.
    void Store(const Values& main, const Values& modem, const Values& backup = {}) {
        ASSERT_TRUE(reg.replace_values(kKey, main));
        ASSERT_TRUE(reg.replace_values(kModemKey, modem));
        if (!backup.empty()) {
            ASSERT_TRUE(reg.replace_values(kBackupModemKey, backup));
        }
    }
};

TEST_F(DepositConfigTest, ReadsTheDepositValuesAndTheirFallbacks) {
    // The numbered first phone value is taken out, leaving the old unnumbered name as the sole
    // source for phone1. The backup modem differs from the main one in its speed, so 9600 against
    // 2400 shows which subkey each record came from.
    Store(With(With(Without(kMain, "Deposit Phone Nbr #1"), "Deposit Phone Nbr", "5550199"),
               "Deposit Device Backup", "COM7"),
          kModem, With(kModem, "Port Speed", "9600"));
    CDepositConfig config;
    std::string error;
    ASSERT_TRUE(config.ReadRegistry(reg, error)) << error;
    EXPECT_EQ(config.service, "VISA Net");
    EXPECT_TRUE(config.IsServiceVisaNet());
    EXPECT_FALSE(config.IsServicePaymentech());
    EXPECT_EQ(config.main_device, "COM6");
    EXPECT_EQ(config.backup_device, "COM7");
    EXPECT_TRUE(config.HasBackupDevice());
    EXPECT_EQ(config.phone1, "5550199") << "the old single number stands in for #1";
    EXPECT_EQ(config.phone2, "5550102");
    EXPECT_EQ(config.amex_phone1, "");
    EXPECT_EQ(config.amex_phone2, "");
    EXPECT_TRUE(config.log_transactions);
    EXPECT_FALSE(config.stop_remote_host);
    EXPECT_EQ(config.main_modem.port_speed, "2400");
    EXPECT_EQ(config.main_modem.modem_type, "");
    // "&F" was stored without the prefix, and the read put "AT" in front.
    EXPECT_EQ(config.main_modem.init1, "AT&F");
    EXPECT_EQ(config.main_modem.init2, "atE0V0") << "a prefix in any case is kept";
    EXPECT_EQ(config.backup_modem.port_speed, "9600");
}

TEST_F(DepositConfigTest, SecondNumbersAndBackupFallBackToTheFirst) {
    // Each second number falls back within its own pair: phone2 takes 5550101 from the main first
    // number, amex_phone2 takes 5550300 from the Amex one. The device "none" is kept as text but
    // counts as no backup.
    Store(With(With(Without(kMain, "Deposit Phone Nbr #2"), "Amex Deposit Phone Nbr #1", "5550300"),
               "Deposit Device Backup", "none"),
          kModem);
    CDepositConfig config;
    std::string error;
    ASSERT_TRUE(config.ReadRegistry(reg, error)) << error;
    EXPECT_EQ(config.phone2, "5550101");
    EXPECT_EQ(config.amex_phone2, "5550300");
    EXPECT_EQ(config.backup_device, "none");
    EXPECT_FALSE(config.HasBackupDevice());
    // With no backup device the backup subkey is never read: it keeps the record's defaults.
    EXPECT_EQ(config.backup_modem.port_speed, "1200");
}

// Each row spoils one value of an otherwise good set, so the error can name nothing else. Blank or
// empty data fails like a missing value for Service and Data Length. The last row names a backup
// device without storing its modem values, which makes the backup settings required.
TEST_F(DepositConfigTest, EachMissingValueNamesItself) {
    const std::string key = kKey + "\\";
    const std::string modem = kModemKey + "\\";
    const struct {
        const char* what;
        Values main;
        Values modem;
        std::string error;
    } rows[] = {
        {"Service", Without(kMain, "Service"), kModem, key + "Service"},
        {"empty Service", With(kMain, "Service", " "), kModem, key + "Service"},
        {"Deposit Device", Without(kMain, "Deposit Device"), kModem, key + "Deposit Device"},
        {"no phone number", Without(kMain, "Deposit Phone Nbr #1"), kModem, key + "Deposit Phone Nbr #1"},
        {"Modem Type", kMain, Without(kModem, "Modem Type"), modem + "Modem Type"},
        {"Port Speed", kMain, Without(kModem, "Port Speed"), modem + "Port Speed"},
        {"Data Length", kMain, With(kModem, "Data Length", ""), modem + "Data Length"},
        {"Parity", kMain, Without(kModem, "Parity"), modem + "Parity"},
        {"Stop Bits", kMain, Without(kModem, "Stop Bits"), modem + "Stop Bits"},
        {"Modem Init 1", kMain, Without(kModem, "Modem Init 1"), modem + "Modem Init 1"},
        {"backup modem", With(kMain, "Deposit Device Backup", "COM7"), kModem,
         kBackupModemKey + "\\Modem Type"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Store(r.main, r.modem);
        CDepositConfig config;
        std::string error;
        EXPECT_FALSE(config.ReadRegistry(reg, error));
        // Rows hold just the registry path; the prefix common to all messages is added here.
        EXPECT_EQ(error, "Reg Read Error: " + r.error);
        // Store does not clear the backup subkey when given no backup values, so it is removed
        // here and every row starts without one.
        reg.delete_key(kBackupModemKey);
    }
}

// With the whole key absent the message ends at the key's path and names no value. The failed read
// still creates the key, which is why the second read gets further and stops at Service.
TEST_F(DepositConfigTest, AMissingKeyIsCreatedAndFailsTheRead) {
    CDepositConfig config;
    std::string error;
    EXPECT_FALSE(config.ReadRegistry(reg, error));
    EXPECT_EQ(error, "Reg Read Error: Software\\Tolvan Kestrane Corporation\\Credit Authorization");
    EXPECT_TRUE(reg.key_exists(kKey));
    // The next run finds the empty key and names the first value it lacks.
    EXPECT_FALSE(config.ReadRegistry(reg, error));
    EXPECT_EQ(error, "Reg Read Error: " + kKey + "\\Service");
}

// The second init string is optional: the read returns true even though `error` is filled, so
// success must be judged by the return value and not by an empty message.
TEST_F(DepositConfigTest, AMissingSecondInitStringIsReportedButReads) {
    Store(kMain, Without(kModem, "Modem Init 2"));
    CDepositConfig config;
    std::string error;
    cr::CModemSettings settings;
    EXPECT_TRUE(config.ReadModemSettings(reg, settings, kModemKey, error));
    EXPECT_EQ(error, "Reg Read Error: " + kModemKey + "\\Modem Init 2");
    // A missing string stays empty and gets no "AT" prefix, unlike init1 below.
    EXPECT_EQ(settings.init2, "");
    EXPECT_EQ(settings.init1, "AT&F");
}

}  // namespace deposit_config_test
}  // namespace pos::batch
