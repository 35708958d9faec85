// Dialling the processor's deposit number and hanging up, as the deposit program does: number #2
// by the kind of failure and the ports there are, the numbers as the settings hold them, no
// status lines, and a hang-up by escape and "ATH" without a DTR drop.
#include <gtest/gtest.h>

#include "common/hostline/tests/modem_deposit_fixture.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::test::deposit_dial {
namespace {

const std::string kInit1 = "AT&F";
const std::string kInit2 = "ATE0Q0V0&C1&D2&M0&U2&N";
const std::string kDial1 = "ATDT5551234567";
const std::string kDial2 = "ATDT5559876543";

class DepositDial : public DepositModemFixture {
  protected:
    int Dial(const std::string& card_type = "VI") { return modem_.Dial(nullptr, text_, card_type); }
    // The dial commands since the `from`th command.
    std::vector<std::string> DialsSince(std::size_t from) const {
        const auto all = peer_->commands();
        std::vector<std::string> dials;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].rfind("ATD", 0) == 0) dials.push_back(all[i]);
        return dials;
    }

    std::string text_;
};

TEST_F(DepositDial, ConnectsWithoutStatusLinesAndTracesWhatItSends) {
    text_ = "stale";
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "Port Open Error");

    OpenDeposit();
    peer_->queue_dial_result(Verbal("CONNECT 2400"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", kInit1, kInit2, kDial1}));
    EXPECT_TRUE(owner_.lines.empty());
    const auto trace = TraceMessages();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "SND: |ATDT5551234567<CR>|"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "RCV: |CONNECT 2400<CR>|"), trace.end());
}

// COM7 names the same line as COM6: a backup device of its own by name, as the rules see it.
TEST_F(DepositDial, NumberTwoByTheFailureAndThePorts) {
    MapPort("COM7", pty_.slave_path());
    enum Ports { kMainOnly, kMainWithBackup, kOnBackup };
    struct Row {
        const char* name;
        std::string result;  // empty: the modem says nothing at all
        Ports ports;
        bool number_two;
        const char* text;  // when #2 is not dialled
    };
    const Row rows[] = {
        {"no carrier, one modem", Verbal("NO CARRIER"), kMainOnly, true, ""},
        {"no carrier, backup left", Verbal("NO CARRIER"), kMainWithBackup, true, ""},
        {"no carrier on the backup", Verbal("NO CARRIER"), kOnBackup, true, ""},
        {"busy, one modem", Verbal("BUSY"), kMainOnly, true, ""},
        {"busy, backup left", Numeric(7), kMainWithBackup, true, ""},
        {"busy on the backup", Verbal("BUSY"), kOnBackup, true, ""},
        {"no answer, backup left", Verbal("NO ANSWER"), kMainWithBackup, true, ""},
        {"no answer on the backup", Numeric(8), kOnBackup, true, ""},
        {"error, one modem", Verbal("ERROR"), kMainOnly, true, ""},
        {"error, backup left", Verbal("ERROR"), kMainWithBackup, false, "Modem Reported ERROR"},
        {"error on the backup", Numeric(4), kOnBackup, true, ""},
        {"no dial tone, one modem", Verbal("NO DIALTONE"), kMainOnly, false, "No Dial Tone"},
        {"no dial tone, backup left", Verbal("NO DIAL TONE"), kMainWithBackup, false, "No Dial Tone"},
        {"no dial tone on the backup", Numeric(6), kOnBackup, false, "No Dial Tone"},
        {"silence, one modem", "", kMainOnly, true, ""},
        {"silence, backup left", "", kMainWithBackup, false, "Modem Timed Out"},
        {"silence on the backup", "", kOnBackup, true, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        modem_.ClosePort();
        peer_->set_carrier(false);
        peer_->clear_dial_results();
        owner_.config.backup_device = r.ports == kMainOnly ? "COM6" : "COM7";
        modem_.set_timing(ModemTiming{});
        OpenDeposit(r.ports == kOnBackup);
        // Short seconds only for the 20 s result wait that silence sits out (the next answer, to
        // number two's dial, then has a second); the modem's answers get its whole second.
        if (r.result.empty()) ShortSeconds(50);
        modem_.SetExchangeTimeouts();
        const std::size_t from = peer_->commands().size();
        peer_->queue_dial_result(r.result, false);
        peer_->queue_dial_result(Verbal("CONNECT"), true);
        if (r.number_two) {
            EXPECT_EQ(Dial(), 1) << text_;
            EXPECT_EQ(DialsSince(from), (std::vector<std::string>{kDial1, kDial2}));
        } else {
            EXPECT_EQ(Dial(), 0);
            EXPECT_EQ(text_, r.text);
            EXPECT_EQ(DialsSince(from), (std::vector<std::string>{kDial1}));
        }
    }
}

TEST_F(DepositDial, TheTextOfTheLastFailure) {
    struct Row {
        const char* name;
        const char* phone2;
        std::string result1, result2;
        std::size_t dials;
        const char* text;
    };
    const Row rows[] = {
        {"busy on both", "5559876543", Verbal("BUSY"), Verbal("BUSY"), 2, "Auth Nbr Busy"},
        {"no answer on #2", "5559876543", Verbal("BUSY"), Verbal("NO ANSWER"), 2, "No Answer"},
        {"no carrier on #2", "5559876543", Verbal("NO ANSWER"), Verbal("NO CARRIER"), 2, "No Carrier"},
        // Without a usable #2 the failure of #1 stands.
        {"busy, no #2", "", Verbal("BUSY"), "", 1, "Auth Nbr Busy"},
        {"no carrier, #2 too short", "555123", Verbal("NO CARRIER"), "", 1, "No Carrier"},
    };
    OpenDeposit();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        peer_->clear_dial_results();
        owner_.config.phone2 = r.phone2;
        const std::size_t from = peer_->commands().size();
        peer_->queue_dial_result(r.result1, false);
        peer_->queue_dial_result(r.result2, false);
        EXPECT_EQ(Dial(), 0);
        EXPECT_EQ(text_, r.text);
        EXPECT_EQ(DialsSince(from).size(), r.dials);
    }
}

TEST_F(DepositDial, TheNumbersAsTheSettingsHoldThem) {
    owner_.config.amex_phone1 = "18005550100";
    owner_.config.amex_phone2 = "18005550199";
    struct Row {
        const char* name;
        const char* phone1;
        const char* phone2;
        bool amex;
        bool busy_first;
        std::vector<std::string> dials;
    };
    const Row rows[] = {
        {"no #1: #2 at once", "", "5559876543", false, false, {kDial2}},
        {"#2 the same as #1 is dialled again", "5551234567", "5551234567", false, true, {kDial1, kDial1}},
        {"blanks stay", " 5551234567 ", "5559876543", false, false, {"ATDT 5551234567 "}},
        {"American Express whatever the card",
         "5551234567",
         "5559876543",
         true,
         true,
         {"ATDT18005550100", "ATDT18005550199"}},
    };
    OpenDeposit();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        peer_->set_carrier(false);
        peer_->clear_dial_results();
        owner_.config.phone1 = r.phone1;
        owner_.config.phone2 = r.phone2;
        owner_.config.amex_split_dial = r.amex;
        const std::size_t from = peer_->commands().size();
        if (r.busy_first) peer_->queue_dial_result(Verbal("BUSY"), false);
        peer_->queue_dial_result(Verbal("CONNECT"), true);
        ASSERT_EQ(Dial("VI"), 1) << text_;
        EXPECT_EQ(DialsSince(from), r.dials);
    }

    peer_->set_carrier(false);
    owner_.config.amex_split_dial = false;
    owner_.config.phone1 = "";
    owner_.config.phone2 = "555123";
    const std::size_t from = peer_->commands().size();
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "No Phone Nbr");
    EXPECT_EQ(peer_->commands().size(), from);
}

// The NOVA poster reads the switch after the dial: it tells the number this call went out on,
// whatever an earlier dial of the run came to.
TEST_F(DepositDial, TheFirstNumberSwitchTellsTheNumberOfThisCall) {
    OpenDeposit();
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_TRUE(modem_.first_number());

    peer_->set_carrier(false);
    peer_->queue_dial_result(Verbal("BUSY"), false);
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_FALSE(modem_.first_number());

    peer_->set_carrier(false);
    const std::size_t from = peer_->commands().size();
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_EQ(DialsSince(from), (std::vector<std::string>{kDial1}));
    EXPECT_TRUE(modem_.first_number());
}

class DepositHangUp : public DepositModemFixture {};

TEST_F(DepositHangUp, StopsAtTheFirstHangUpAnsweredOk) {
    EXPECT_EQ(modem_.HangUp(), 1);  // no port
    OpenDeposit();
    EXPECT_EQ(modem_.HangUp(), 1);  // no carrier: nothing sent
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT"}));

    peer_->set_carrier(true);
    peer_->queue_reply("ATH", Verbal("ERROR"));
    EXPECT_EQ(modem_.HangUp(), 1);
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "+++", "ATH", "+++", "ATH"}));
    EXPECT_EQ(peer_->dtr_drops(), 0);
    EXPECT_EQ(modem_.IsCarrierDetected(), 0);
    const auto trace = TraceMessages();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "SND: |+++|"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "SND: |ATH<CR>|"), trace.end());
}

TEST_F(DepositHangUp, AModemThatKeepsTheLineIsCycledWithDtr) {
    OpenDeposit();
    struct Row {
        const char* name;
        bool answers_escape;
        bool drops_on_dtr;
        std::size_t escapes, hang_ups;
        int result;
        // The modem's second: whole where the modem answers, so that its answers get their full
        // time however slow the peer is; short where only time-outs and the cycling end a wait.
        std::int64_t ms_per_second;
    };
    const Row rows[] = {
        // "ATH" is answered OK but the line stays: no second attempt, DTR brings it down.
        {"hang-up ignored", true, true, 1, 1, 1, 1000},
        // No answer to the escape: three attempts of three escapes each, no "ATH" at all.
        {"escape unanswered", false, true, 9, 0, 1, 20},
        // Nothing brings it down: given up after the cycling (its minute in 6 s).
        {"line held", true, false, 1, 1, 0, 100},
    };
    peer_->set_drops_on_hang_up(false);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        modem_.set_timing(ModemTiming{r.ms_per_second});
        modem_.SetExchangeTimeouts();
        const std::size_t escapes = CommandCount("+++");
        const std::size_t hang_ups = CommandCount("ATH");
        const int drops = peer_->dtr_drops();
        peer_->set_answers_escape(r.answers_escape);
        peer_->set_drops_on_dtr(r.drops_on_dtr);
        peer_->set_carrier(true);
        EXPECT_EQ(modem_.HangUp(), r.result);
        // The peer notes what it read on its own thread: the commands sent are waited for.
        testsupport::poll_for(
            [&] {
                return CommandCount("+++") - escapes >= r.escapes &&
                       CommandCount("ATH") - hang_ups >= r.hang_ups;
            },
            60000);
        EXPECT_EQ(CommandCount("+++") - escapes, r.escapes);
        EXPECT_EQ(CommandCount("ATH") - hang_ups, r.hang_ups);
        EXPECT_GT(peer_->dtr_drops(), drops);
    }
}

}  // namespace
}  // namespace pos::cr::test::deposit_dial
