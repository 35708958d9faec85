// The demo site as the run command starts it, on an X server of the test's own: the site laid
// out under a temporary root, TKV_TS (which starts TKV_FS) on a free loopback port printing its
// console status lines, and Pelmora as terminal 4 on the display, keeping its touch map. Readiness
// is polled for (the servers' status lines, the touch map), never slept for; everything started
// is stopped by its process id.
//
// Starting a site costs most of a case's time (the servers' link, Pelmora's load): the cases of
// suites derived from SharedDemoSite share one, within a suite and from suite to suite of one
// test process, the next case taking the terminal where the last left it at the sign-on dialog. What a case
// reads of the servers' console, of Pelmora's output, of ORDER.QUE and of the receipt tape is what came
// during the case.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/xtest/tests_e2e/sale_steps.h"
#include "tools/xtest/tests_e2e/touch_driver.h"
#include "tools/xtest/tests_e2e/x_display.h"

namespace pos::xtest {

// The programs and files of one started site, kept by the case that started it or, in a suite
// whose cases share a site, from case to case.
struct DemoSiteRun {
    testsupport::TempSiteRoot site;
    std::filesystem::path pos_dir;
    std::filesystem::path touch_map;
    std::uint16_t port = 0;
    // Declared before the servers: it stops after TKV_TS (and the credit program with it) ended.
    std::unique_ptr<modemsim::ModemSim> modem;
    XDisplay x;
    std::unique_ptr<TouchDriver> driver;
    testsupport::SpawnedProgram ts{25000};
    testsupport::SpawnedProgram pelmora{5000};
    tools::MuxSimulator receipt_sim;
    tools::SimulatedPort* receipt_printer = nullptr;
    bool started = false;  // the site is up (SetUp went through)
    bool spoiled = false;  // a case changed what the next one would meet (a simulator gone)
    std::string settings;  // the fixture's settings the site was started with (site_settings)
};

class PelmoraOnDemoSite : public ::testing::Test {
  protected:
    PelmoraOnDemoSite();
    // Skips only when Xvfb is not installed; then lays out the site, starts the X server (of
    // `screen_size`) and the servers, and waits for both servers' "site up". A case that takes
    // over a shared site finds it up and marks where its own output begins.
    void SetUp() override;
    // In a suite sharing its site: keeps the site for the next case when this one passed, its
    // programs still run and the terminal waits at the sign-on dialog (an empty order number
    // prompt is left with CLEAR, which signs off; an order open at its item entry is sent);
    // otherwise the next case starts its own.
    void TearDown() override;
    // Pelmora as terminal 4 on the display, against this site's TKV_TS.
    void start_pelmora();
    // Pelmora started and its load walked through (after_load; the picture of each OK box on the
    // way kept as `box_shots`_N when a name is given): the map once the sign-on dialog, through
    // which the demo site's terminals sign on, is up; nullopt when it did not come.
    std::optional<TouchMap> start_to_sign_on(const std::string& box_shots = {});
    // Pelmora started, signed on through the dialog with the sale's employee code, and the sale's
    // order opened (start_to_sign_on, sign_on, open_order): true once its preset page is up.
    bool start_order(const SaleScript& s);
    // Touches a program key on the left of the key screen by its control id (the preset grid's
    // keys carry control ids of their own, some the same number), once the order screen is up,
    // then waits for a map written after the touch that `after` holds for.
    std::optional<TouchMap> touch_program_key(int id, const std::function<bool(const TouchMap&)>& after);
    // The orders of the site's ORDER.QUE once the console says `posted` (", 3 lines\n" ends the
    // line of an order of three lines posted); none when it never said so.
    std::vector<QueuedOrder> orders_once_posted(const std::string& posted);
    // The orders of the site's ORDER.QUE queued during this case (a shared site's queue holds
    // those of the cases before).
    std::vector<QueuedOrder> queued_orders() const;

    // test-artifacts/screenshots/NAME.png under the build folder: the X server's whole screen
    // (another X server's, `on`, for a program on a display of its own). The picture is checked
    // to be of the screen's size and to show more than a blank screen.
    QImage keep_screenshot(const std::string& name) { return keep_screenshot(name, x); }
    QImage keep_screenshot(const std::string& name, XDisplay& on);

    // The printer simulator with the demo's kitchen printers (the grill and the pizza station on
    // COM1 behind a multiplexer, the bar alone on COM2), its tickets in the site's "printers"
    // folder and what it prints in simulator_output(); true once started.
    bool start_printer_simulator(testsupport::SpawnedProgram& sim);
    std::string simulator_output() const;

    // The device simulator (devicesim) with terminal 4's devices named by `devices` (e.g.
    // "--scale", "COM4", "--pole", "COM5"), in `devicesim`; what it prints in devices_output();
    // true once it says it is ready.
    bool start_device_simulator(const std::vector<std::string>& devices);
    std::string devices_output() const;
    // The device simulator with the devices of the demo's terminal `pelmora_terminal` on the ports
    // its records name: terminal 4's scale on COM4 and pole display on COM5; terminal 5's
    // scanner on COM4 and, on COM5, the PIN pad that the debit form opens (the data base
    // header's card setting). A terminal without devices of its own starts none: true.
    bool start_terminal_devices();
    // The devicesim words of those devices ("--scale", "COM4", ...), none for another terminal.
    std::vector<std::string> terminal_devices() const;
    // A line typed at devicesim's console (its standard input is a named pipe of the site's).
    bool devices_command(const std::string& line);
    testsupport::SpawnedProgram devicesim{5000};

    // What TKV_TS and TKV_FS printed during this case; what Pelmora printed during it.
    std::string console() const;
    // TKV_TS started in the site's folder as the site starts it (its port, its console status, and
    // `extra_env`), writing to console.out: truncated at the first start, appended to `again`.
    bool start_terminal_server(bool again, const std::vector<std::string>& extra_env = {});
    std::string pelmora_output() const;
    std::string diagnostics() const;

    // The X server's screen; a test fixture sets another before SetUp runs.
    QSize screen_size{XDisplay::kWidth, XDisplay::kHeight};
    // Pelmora's terminal number (4 unless a test sets another; start_terminal_devices gives it
    // its devices), and more words of its command line (the feed's host) and of its environment;
    // a test sets them before Pelmora starts.
    std::string pelmora_terminal = "4";
    std::vector<std::string> pelmora_more_args;
    std::vector<std::string> pelmora_more_env;

  private:
    std::shared_ptr<DemoSiteRun> run_;

  protected:
    testsupport::TempSiteRoot& site;
    std::filesystem::path& pos_dir;
    std::filesystem::path& touch_map;
    std::uint16_t& port;
    XDisplay& x;
    std::unique_ptr<TouchDriver>& driver;
    // Closed as an operator closes it, which stops TKV_FS too; killed only when it does not end.
    testsupport::SpawnedProgram& ts;
    testsupport::SpawnedProgram& pelmora;

    // Terminal 4's receipt printer with its cash drawer on COM3 (its options word 174), kept by
    // the printer simulator's code in this process and found under the site's names for COM3
    // (run/printersim-COM3.tty and .lines): the program load's print gets out, so no box stands
    // in the load's way. SetUp starts it; its tape is receipt_tape().
    bool start_receipt_printer();
    std::string receipt_tape();
    // The site's data base as the site tool prints it, a line per record (the key, the record
    // number, a flag, the data bytes), read from a copy: the file server keeps the files open.
    std::string data_base_text();
    // The 256 bytes of a record of the data base, key and data, as the file server holds them;
    // empty when it holds none.
    std::string stored_record(const std::string& key);
    // false (a fixture sets it before SetUp runs): the receipt printer has no paper (CTS off), so
    // the load's print fails and the load says "Printer Not Ready !!", a box to type at.
    bool receipt_paper = true;
    // true (a fixture sets it before SetUp runs): the credit simulator is installed as the site's
    // credit program, which TKV_TS starts with the site; its lines go to the console.
    bool credit_program = false;
    // true (a fixture sets it before SetUp runs): the site's own credit program TKV_CR answers the
    // card requests (TKV_TS starts it with the site) through the CES host behind the modem
    // simulator that this process runs on COM6 for the site, from before TKV_TS starts to after
    // it ended. The site's credit settings are those of a CES site on that modem: "Service"
    // "CES", "Credit Authorized Local" "No", "Auth Device" "COM6" and no backup, "Auth Phone Nbr
    // #1" 5550142 and "#2" 5550143, Visa, Master Card, American Express and Discover accepted,
    // "Log Transactions" "YES" (its trace log C:\Pos\TKV_CR.Log); CES "Merchant Nbr"
    // 000012345678, "Terminal Nbr" 000042, "Multi-Trans Capable" "NO".
    bool real_credit_program = false;
    // That modem simulator: its host's scenarios and what it received.
    modemsim::ModemSim& credit_modem() { return *run_->modem; }
    tools::MuxSimulator& receipt_sim;
    tools::SimulatedPort*& receipt_printer;

    // Set by a suite sharing its site (SharedDemoSite) for the suite's run: the site kept for
    // the next case, and the cases that start a site of their own all the same.
    static bool sharing_;
    static std::shared_ptr<DemoSiteRun> kept_;
    static std::vector<std::string> own_site_cases_;

  private:
    static std::shared_ptr<DemoSiteRun> next_run();
    // What this fixture starts a site with (screen, terminal, its arguments and environment, the
    // receipt paper, the credit program): a kept site started otherwise is not taken over.
    std::string site_settings() const;
    // The kept site stopped and a fresh one made in its place (the references into it stay).
    void renew_site();
    // The real TKV_CR linked into C:\Pos, the settings above written and the modem started.
    ::testing::AssertionResult prepare_real_credit_program();
    bool reusable_after_case();
    bool took_over_ = false;  // the site of the case before, Pelmora at its sign-on dialog
    std::size_t console_from_ = 0;
    std::size_t pelmora_output_from_ = 0;
    std::size_t receipt_tape_from_ = 0;
    std::size_t que_records_before_ = 0;  // ORDER.QUE's records when the case took the site over
};

// The cases of a suite derived from this share one started site, cases named in
// `own_site_cases` (in the suite's SetUpTestSuite) excepted: those need a fresh data base or
// Pelmora's start. A case starts a site of its own too after a case that failed, that left the
// terminal elsewhere than at the sign-on dialog, or that started a simulator of its own, and
// when the site was started with other settings (site_settings). The site is kept from suite to
// suite: the suites that tools/xtest/CMakeLists.txt runs in one process share it, and it stops
// with the last case of the process or before a case that does not share.
class SharedDemoSite : public PelmoraOnDemoSite {
  public:
    static void SetUpTestSuite() { share_site({}); }
    // Ends the suite's sharing; the site stays kept for the next sharing suite.
    static void TearDownTestSuite();
    // The kept site stopped (after the process's last case).
    static void stop_kept_site();

  protected:
    static void share_site(std::vector<std::string> own_site_cases);
};

// The cases that need nothing of a fixture of their own, on the shared site.
class PelmoraOnSharedSite : public SharedDemoSite {};

}  // namespace pos::xtest
