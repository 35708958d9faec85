// What terminal 4 reads back when the line, the host, the modems or the request itself go wrong:
// each row arranges one fault, posts one card and compares the answer with the one a
// cashier must see, then what the modems were asked to do. A failed exchange is tried once more
// on a new call before it becomes a refusal, so the host's failures are set for every call, or
// for the first call only when the second must succeed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/clock.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::cr::e2e {
namespace {

using modemsim::CarrierDrop;
using modemsim::DialOutcome;
using modemsim::HostScenario;
using modemsim::NumberBehaviour;

CardRequest keyed_card(const std::string& account, const std::string& expiry) {
    CardRequest r = CardRequest::keyed(account, expiry, "    25.00");
    r.address = "12345";
    r.cvv = "123";
    r.tail = "AUTH001";
    return r;
}

const CardRequest kVisa = keyed_card("4012888888881881", "1227");

struct FaultRow {
    const char* name;
    void (*arrange)(CreditSite&) = [](CreditSite&) {};
    CardRequest request = kVisa;
    ExpectedAnswer answer;
    // The numbers dialled on COM6 and on the backup COM7, one per call.
    std::vector<std::string> main_dials;
    std::vector<std::string> backup_dials = {};
    // On each call that connected: the request frames the host took, the NAKs the terminal sent
    // for answers with a wrong check byte, and whether the terminal ended the call with EOT.
    std::size_t requests_per_call = 1;
    std::size_t naks_per_call = 0;
    bool terminal_sends_eot = false;
    // Refused before the modem was spoken to at all.
    bool modem_untouched = false;
    // Keep-alives the host sent while it prepared the answer, at least.
    std::size_t keepalives = 0;
    // A simulator runs on COM6.
    bool main_modem = true;
    // Status lines TKV_TS must show.
    std::vector<std::string> status_lines = {};
    // The first command lines the main modem got.
    std::vector<std::string> first_commands = {};
};

void PrintTo(const FaultRow& row, std::ostream* os) {
    *os << row.name;
}

NumberBehaviour busy() {
    NumberBehaviour b;
    b.outcome = DialOutcome::kBusy;
    return b;
}

const std::string kNbr1 = kPhone1;
const std::string kNbr2 = kPhone2;
// The second init string a site without modem settings sends.
const std::string kInit2 = "ATE0Q0V0&C1&D2&M0&U2&N";

std::vector<FaultRow> fault_rows() {
    return {
        // ---- the host ----
        {.name = "EotForEnq",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::eot_instead_of_enq()); },
         .answer = refusal_of("Host Disconnect"),
         .main_dials = {kNbr1, kNbr1},
         .requests_per_call = 0,
         .terminal_sends_eot = true,
         .status_lines = {"Waiting ENQ", "Sending EOT", "Authorization Error"}},
        {.name = "FourNaks",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::nak(4)); },
         .answer = refusal_of("Excessive Retries"),
         .main_dials = {kNbr1, kNbr1},
         .requests_per_call = 4,
         .status_lines = {"Resend Auth Request", "Authorization Error"}},
        {.name = "ThreeNaksThenAccepted",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::nak(3)); },
         .answer = approval_of(),
         .main_dials = {kNbr1},
         .requests_per_call = 4,
         .status_lines = {"Resend Auth Request"}},
        {.name = "ThreeBadLrcsThenGood",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::bad_lrc(3)); },
         .answer = approval_of(),
         .main_dials = {kNbr1},
         .naks_per_call = 3,
         .status_lines = {"Re-Rcv Auth Response"}},
        {.name = "FourBadLrcs",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::bad_lrc(4)); },
         .answer = refusal_of("Bad LRC"),
         .main_dials = {kNbr1, kNbr1},
         .naks_per_call = 3,
         .terminal_sends_eot = true,
         .status_lines = {"Re-Rcv Auth Response", "Sending EOT", "Authorization Error"}},
        // TKV_CR waits 15 s for the answer, again from each keep-alive: 20 s of them, 5 s apart.
        {.name = "KeepAlivesPast15Seconds",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::keep_alive(5000, 20000)); },
         .answer = approval_of(),
         .main_dials = {kNbr1},
         .keepalives = 3},
        {.name = "NoEnq",
         .arrange = [](CreditSite& s) { s.modem().set_scenario(HostScenario::no_enq()); },
         .answer = refusal_of("ENQ Wait Timeout"),
         .main_dials = {kNbr1, kNbr1},
         .requests_per_call = 0,
         .terminal_sends_eot = true,
         .status_lines = {"Sending EOT", "Authorization Error"}},
        // ---- the line ----
        {.name = "CarrierDropBeforeTheAck",
         .arrange =
             [](CreditSite& s) {
                 s.modem().set_scenario(HostScenario::carrier_drop(CarrierDrop::kAfterRequest));
             },
         .answer = refusal_of("Line Disconnect Waiting ACK"),
         .main_dials = {kNbr1, kNbr1},
         .status_lines = {"Authorization Error"}},
        {.name = "CarrierDropAfterTheAck",
         .arrange =
             [](CreditSite& s) {
                 s.modem().set_scenario(HostScenario::carrier_drop(CarrierDrop::kAfterAck));
             },
         .answer = refusal_of("Line Disconnect Waiting STX"),
         .main_dials = {kNbr1, kNbr1},
         .status_lines = {"Authorization Error"}},
        {.name = "CarrierDropThenAnsweredOnTheSecondCall",
         .arrange =
             [](CreditSite& s) {
                 s.modem().queue_scenario(HostScenario::carrier_drop(CarrierDrop::kAfterAck));
             },
         .answer = approval_of(),
         .main_dials = {kNbr1, kNbr1},
         .status_lines = {"Authorization Error"}},
        // ---- the numbers and the modems ----
        {.name = "BusyOnNumber1AnsweredOnNumber2",
         .arrange = [](CreditSite& s) { s.modem().set_number(kNbr1, busy()); },
         .answer = approval_of(),
         .main_dials = {kNbr1, kNbr2},
         .status_lines = {"Dial: ATDT5551234 (Nbr1), Modem: 1", "Dial: ATDT5559876 (Nbr2), Modem: 1"},
         // Number #2 is dialled after the modem has been initialised again.
         .first_commands = {"AT", "AT&F", kInit2, "ATDT5551234", "AT&F", kInit2, "ATDT5559876"}},
        // Both numbers busy: the port stays open and there is no backup to try again on.
        {.name = "BusyOnBothNumbers",
         .arrange =
             [](CreditSite& s) {
                 s.modem().set_number(kNbr1, busy());
                 s.modem().set_number(kNbr2, busy());
             },
         .answer = refusal_of("Auth Nbr Busy"),
         .main_dials = {kNbr1, kNbr2},
         .status_lines = {"Dial: ATDT5559876 (Nbr2), Modem: 1"}},
        {.name = "MainModemSilentBackupAnswers",
         .arrange =
             [](CreditSite& s) {
                 s.modem().set_present(false);
                 s.add_backup_modem("COM7");
             },
         .answer = approval_of(),
         .main_dials = {},
         .backup_dials = {kNbr1},
         .status_lines = {"Dial: ATDT5551234 (Nbr1), Modem: 2"}},
        // The second try takes the backup modem once number #2 failed too on the main one.
        {.name = "BusyOnMainModemBackupAnswers",
         .arrange =
             [](CreditSite& s) {
                 s.modem().set_number(kNbr1, busy());
                 s.modem().set_number(kNbr2, busy());
                 s.add_backup_modem("COM7");
             },
         .answer = approval_of(),
         .main_dials = {kNbr1, kNbr2},
         .backup_dials = {kNbr1},
         .status_lines = {"Dial: ATDT5559876 (Nbr2), Modem: 1", "Dial: ATDT5551234 (Nbr1), Modem: 2"}},
        // ... and when the backup does not answer, the terminal learns why from its opening.
        {.name = "BusyOnMainModemBackupSilent",
         .arrange =
             [](CreditSite& s) {
                 s.modem().set_number(kNbr1, busy());
                 s.modem().set_number(kNbr2, busy());
                 s.add_backup_modem("COM7").set_present(false);
             },
         .answer = refusal_of("COM7, No Modem Response"),
         .main_dials = {kNbr1, kNbr2},
         .backup_dials = {}},
        // Without a backup the backup port is the main one: the same silent modem.
        {.name = "ModemNeverAnswers",
         .arrange = [](CreditSite& s) { s.modem().set_present(false); },
         .answer = refusal_of("COM6, No Modem Response"),
         .main_dials = {}},
        // Nothing behind COM6: the device file is missing (Windows' "file not found", 2).
        {.name = "NoDeviceOnTheModemPort",
         .arrange =
             [](CreditSite& s) {
                 s.without_main_modem();
                 s.set_value("Ports", "COM6", "run/no-modem-here.tty");
             },
         .answer = refusal_of("Could Not Create COM6 Er: 2"),
         .main_dials = {},
         .main_modem = false},
        // ---- the settings and the card ----
        {.name = "ServiceNamesNoProcessor",
         .arrange = [](CreditSite& s) { s.set_credit("Service", "Local Bank"); },
         .answer = refusal_of("Credit Service Not Defined"),
         .main_dials = {},
         .modem_untouched = true},
        {.name = "DinersClubNotAccepted",
         .request = keyed_card("36000000000008", "1227"),
         .answer = refusal_of("DC Card Not Accepted", "DC"),
         .main_dials = {},
         .modem_untouched = true},
        {.name = "NoCardTypeForTheNumber",
         .request = keyed_card("9100000000000000", "1227"),
         .answer = refusal_of("Invalid Card Type", ""),
         .main_dials = {},
         .modem_untouched = true},
        // The clock stands in March 2024.
        {.name = "KeyedCardExpiredLastMonth",
         .request = keyed_card("4012888888881881", "0224"),
         .answer = refusal_of("Card Expired"),
         .main_dials = {},
         .modem_untouched = true},
        {.name = "KeyedCardValidThroughThisMonth",
         .request = keyed_card("4012888888881881", "0324"),
         .answer = approval_of(),
         .main_dials = {kNbr1}},
        {.name = "SwipedCardExpiredLastMonth",
         .request = CardRequest::swiped_card("4012888888881881=24021015432198765", "    25.00"),
         .answer = refusal_of("Card Expired", "VI", 1),
         .main_dials = {},
         .modem_untouched = true},
    };
}

class CreditFault : public ::testing::TestWithParam<FaultRow> {};

void expect_calls(const std::vector<modemsim::CallRecord>& calls, const std::vector<std::string>& dials,
                  const FaultRow& row) {
    EXPECT_EQ(dialled_numbers(calls), dials);
    for (const auto& call : calls) {
        if (!call.connected) continue;
        SCOPED_TRACE("call to " + call.number);
        EXPECT_EQ(call.requests.size(), row.requests_per_call);
        const std::string controls = terminal_controls(call);
        EXPECT_EQ(count_of(controls, '\x15'), row.naks_per_call) << modemsim::shown_bytes(controls);
        EXPECT_EQ(!controls.empty() && controls.back() == '\x04', row.terminal_sends_eot)
            << modemsim::shown_bytes(controls);
        EXPECT_GE(count_of(call.sent, '\x12'), row.keepalives);
    }
}

TEST_P(CreditFault, TheTerminalReadsBackTheAnswerOfItsRow) {
    const FaultRow& row = GetParam();
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    row.arrange(site);
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    const Record posted = site.post(4, row.request);
    ASSERT_EQ(posted.size(), 258u) << site.diagnostics();
    const Record answer = site.answer(4);
    ASSERT_FALSE(answer.empty()) << site.diagnostics();
    EXPECT_TRUE(answered_as(answer, posted, row.answer, ms_since(began))) << site.diagnostics();
    EXPECT_EQ(site.token(4), 2);

    for (const std::string& line : row.status_lines) {
        EXPECT_TRUE(site.ts_log_shows(line)) << line << "\n" << site.diagnostics();
    }
    if (!row.first_commands.empty()) {
        const auto commands = site.modem().commands();
        EXPECT_EQ(
            std::vector<std::string>(commands.begin(),
                                     commands.begin() + std::min(commands.size(), row.first_commands.size())),
            row.first_commands);
    }
    if (row.main_modem) {
        expect_calls(site.modem().calls(), row.main_dials, row);
        if (row.modem_untouched) {
            EXPECT_EQ(site.modem().commands(), std::vector<std::string>{});
        }
    }
    if (site.backup_modem()) {
        SCOPED_TRACE("backup modem");
        expect_calls(site.backup_modem()->calls(), row.backup_dials, row);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, CreditFault, ::testing::ValuesIn(fault_rows()),
                         [](const ::testing::TestParamInfo<FaultRow>& info) { return info.param.name; });

}  // namespace
}  // namespace pos::cr::e2e
