// A demo site whose card requests the real credit program answers: TKV_TS (test mode) starts
// TKV_FS and TKV_CR, TKV_CR dials the CES host of the modem simulator that this process runs on
// COM6 (and on a backup port when a test adds one), and the test stands in for the terminals,
// writing their credit records through links of their own and reading the answers back.
//
// Every program runs with the clock pinned at kPinnedTime (it runs on from there). The settings
// are the fixture's own, written over the demo's before the start, so that a test knows every
// byte the host must receive. This process adopts the programs that lose their terminal server
// (it is their subreaper), so a test can learn how they ended.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/hostlink/ctsock.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::cr::e2e {

using Record = std::string;       // a 258-byte server record image
using QueueRecord = std::string;  // a 128-byte record of ORDER.QUE or CHARGE.QUE

inline constexpr const char* kPinnedTime = "2024-03-14 10:30:00";
inline constexpr const char* kCreditKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
inline constexpr const char* kCesKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\CES";
inline constexpr const char* kMainModemKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Auth Modem Settings";
inline constexpr const char* kBackupModemKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Auth Backup Modem Settings";
inline constexpr const char* kAmxKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\AMX";
inline constexpr const char* kNdcKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\NDC";
inline constexpr const char* kNovaKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\NOVA";
inline constexpr const char* kVisaNetKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\VisaNet";
inline constexpr const char* kPaymentechKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Paymentech";

// The fixture's settings (see CreditSite::prepare).
inline constexpr const char* kMainPort = "COM6";
inline constexpr const char* kPhone1 = "5551234";
inline constexpr const char* kPhone2 = "5559876";
inline constexpr const char* kMerchantNbr = "123456789012";
inline constexpr const char* kTerminalNbr = "000001";
// Split dialling (use_amex_split_dial).
inline constexpr const char* kAmexPhone1 = "5557001";
inline constexpr const char* kAmexPhone2 = "5557002";
inline constexpr const char* kAmxMerchantNbr = "0001234567";
// Paymentech (use_paymentech): client and merchant numbers held at their widths.
inline constexpr const char* kPmtClientNbr = "0702";
inline constexpr const char* kPmtMerchantNbr = "700000123456";

// What a terminal writes into its credit record; the rest of the record is zero bytes, as the
// terminal's own record is before its first request.
struct CardRequest {
    int type = 3;
    bool swiped = false;
    std::string transaction_code = "01 ";
    std::string account;  // keyed card
    std::string expiry;   // keyed card, "MMYY"
    // Track 2 data of a swiped card; for a check, or a keyed gift card, whatever the terminal
    // writes into the track field (56-96), NUL bytes included.
    std::string track;
    std::string address;  // keyed card: the address-verification text
    std::string cvv;      // keyed card: the card-verification text
    std::string amount;   // the 9-character amount text, e.g. "    25.00"
    // Bytes 106-255 (authorization code, order number, further data, tender kind, ...): at most
    // 150 bytes, the rest stays zero.
    std::string tail;

    static CardRequest keyed(std::string account, std::string expiry, std::string amount);
    static CardRequest swiped_card(std::string track, std::string amount);
};

class CreditSite {
  public:
    CreditSite();
    ~CreditSite();
    CreditSite(const CreditSite&) = delete;
    CreditSite& operator=(const CreditSite&) = delete;

    // Lays out the demo site (TKV_CR linked into C:\Pos) with the fixture's credit settings:
    // "Service" "CES", "Credit Authorized Local" "No", "Auth Device" COM6 and no backup, numbers
    // kPhone1 and kPhone2, Visa, Master Card, American Express and Discover accepted, "Log
    // Transactions" "YES", CES merchant kMerchantNbr, terminal kTerminalNbr, "Multi-Trans
    // Capable" "NO", no modem settings keys (the modem gets the built-in init strings).
    ::testing::AssertionResult prepare();

    // Variables given to TKV_TS and the programs it starts (NAME=value), before start().
    std::vector<std::string> extra_env;

    // Settings, before start().
    void set_credit(const std::string& name, const std::string& value);  // the main key
    void set_ces(const std::string& name, const std::string& value);
    void set_amx(const std::string& name, const std::string& value);
    void set_ndc(const std::string& name, const std::string& value);
    void set_nova(const std::string& name, const std::string& value);
    void set_visanet(const std::string& name, const std::string& value);

    // The processors, before start(): each writes the Service (or the split dialling) with the
    // fixture's settings of that host, so that a test knows every byte its requests carry, and
    // lets the simulator answer the numbers dialled for it with that host. The settings are
    // listed in credit_site.cpp; a test may change one afterwards.
    // "Amex Split Dial" "YES", numbers kAmexPhone1 and kAmexPhone2, AMX "Merchant Nbr"
    // kAmxMerchantNbr; the Service stays "CES" (its numbers reach the CES host).
    void use_amex_split_dial();
    void use_ndc();
    void use_nova();
    void use_visanet();
    // "Service" "Paymentech" with client kPmtClientNbr, merchant kPmtMerchantNbr and the given
    // "Terminal Nbr" ("002": every request through Txlink and the payment library), checks and
    // debit cards accepted; the simulator's Paymentech host answers the site's numbers. Txlink
    // and the stand-in payment library are installed as the demo site installs them (a site
    // laid out without them gets them here); fails when they are not built.
    ::testing::AssertionResult use_paymentech(const std::string& terminal_nbr);
    void set_paymentech(const std::string& name, const std::string& value);
    void set_value(const std::string& key, const std::string& name, const std::string& value);
    void delete_value(const std::string& key, const std::string& name);
    void delete_key(const std::string& key);
    std::string value_of(const std::string& key, const std::string& name) const;

    // The modem on COM6, and a second one on `port` named as "Auth Device Backup". Behaviour may
    // be set on them before and after start().
    modemsim::ModemSim& modem() { return *main_modem_; }
    modemsim::ModemSim& add_backup_modem(const std::string& port = "COM7");
    modemsim::ModemSim* backup_modem() { return backup_modem_.get(); }
    // Leaves COM6 without a modem (no simulator names the port): start() does not start it.
    void without_main_modem() { main_modem_wanted_ = false; }

    // Starts the modems for the site and TKV_TS in test mode on a free port; ready once a
    // terminal reaches its credit record and TKV_TS's trace log shows "Credit Auth Initialized"
    // (skipped with wait_for_credit false, for a site whose TKV_TS starts no credit program).
    ::testing::AssertionResult start(bool wait_for_credit = true);
    // SIGTERM to TKV_TS; its exit code (-1 when it did not end within `limit_ms`).
    int stop_terminal_server(int limit_ms = 60000);

    // ---- the terminals ----
    // The record "21" + the terminal's number as read through the terminal's link (empty when
    // it could not be read). Terminal 0 reads the token record "21000" through terminal 4's link.
    Record read(int terminal);
    // The terminal's record as read with the request laid over it from byte 22, written back
    // with its record number (so the token goes to 1). The image written, or empty.
    Record post(int terminal, const CardRequest& request);
    // Writes an image as it stands through the terminal's link.
    bool write(int terminal, const Record& image);
    // The record once answered (status 2, type raised by 10), or empty after `limit_ms`.
    Record answer(int terminal, int limit_ms = 120000);
    // Terminal n's token in the token record; -1 when it could not be read.
    int token(int terminal);

    // ---- files ----
    const std::filesystem::path& root() const { return site_.path(); }
    std::filesystem::path pos_dir() const { return site_.path() / "C" / "Pos"; }
    // A file of C:\Pos found without regard to case (empty path when missing).
    std::filesystem::path pos_file(const std::string& name) const;
    std::string ts_log() const;     // C:\Pos\TKV_TS.Log
    std::string cr_log() const;     // C:\Pos\TKV_CR.Log
    std::string ts_output() const;  // TKV_TS's standard output and error
    // The processor exchange records (kind "5" at byte 8) of ORDER.QUE / CHARGE.QUE, in order.
    std::vector<QueueRecord> order_que_journal() const;
    std::vector<QueueRecord> charge_que_journal() const;
    // Polls until TKV_TS's trace log holds `text`.
    bool ts_log_shows(const std::string& text, int limit_ms = 60000) const;

    // ---- the programs ----
    std::uint16_t port() const { return port_; }
    testsupport::SpawnedProgram& terminal_server() { return ts_; }
    // The TKV_CR that TKV_TS started (its child named TKV_CR); -1 when there is none.
    pid_t credit_pid() const;
    // The Txlink that TKV_CR runs now; -1 when there is none.
    pid_t txlink_pid() const;
    // Everything that helps when a check fails: TKV_TS's output and the two trace logs' tails.
    std::string diagnostics() const;

  private:
    shell::CTSock* link(int terminal);
    Record read_key(shell::CTSock& link, const std::string& five);

    testsupport::TempSiteRoot site_;
    std::unique_ptr<modemsim::ModemSim> main_modem_;
    std::unique_ptr<modemsim::ModemSim> backup_modem_;
    bool main_modem_wanted_ = true;
    testsupport::SpawnedProgram ts_{60000};
    std::uint16_t port_ = 0;
    std::map<int, std::unique_ptr<shell::CTSock>> links_;
};

// ---- byte fields of a record image ----
int word_at(const std::string& image, std::size_t offset);
void put_word_at(std::string& image, std::size_t offset, int value);
// `text` padded with blanks to `width` (texts of the system's own, compared as they stand).
std::string padded(const std::string& text, std::size_t width);

// ---- processes ----
// The child of `parent` whose command name is `name`; -1 when there is none.
pid_t find_child(pid_t parent, const std::string& name);
// How a process that has ended but is not yet reaped ended (exit code, 128 + signal); nullopt
// while it runs or once it is gone.
std::optional<int> zombie_exit_code(pid_t pid);
// Sets "CreditAuthEvent" and waits (up to a minute) for the credit program `credit` of `site` to
// end: its exit code (from its zombie, or from the terminal server's notice once that reaped it),
// or nullopt when it still runs or its end could not be seen. `failure` says why.
std::optional<int> end_credit_program_by_event(const CreditSite& site, pid_t credit, std::string* failure);
// The exit code of a child of this process (an adopted orphan too) once it ends within
// `limit_ms`; nullopt otherwise.
std::optional<int> wait_child(pid_t pid, int limit_ms);

}  // namespace pos::cr::e2e
