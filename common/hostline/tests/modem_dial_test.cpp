// Dialling the authorization number: initialisation, the numbers tried, the results and the
// status lines the owner shows; and hanging up.
#include <gtest/gtest.h>

#include "common/hostline/tests/modem_fixture.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::test {
namespace {

// The fixture sets only devices and phone numbers, so both init strings are what the configuration
// holds by default for the main modem. A changed default has to be followed here, because the
// tests compare whole command lists.
const std::string kInit1 = "AT&F";
const std::string kInit2 = "ATE0Q0V0&C1&D2&M0&U2&N";
// The fixture's phone1 and phone2, each with "ATDT" put in front because they are stored as bare
// numbers.
const std::string kDial1 = "ATDT5551234567";
const std::string kDial2 = "ATDT5559876543";

class ModemDial : public ModemFixture {
  protected:
    // The address of request_ is passed only as a mark that comes back with each status line. On
    // failure text_ holds the reason, which is why the assertions on success print it.
    int Dial(const std::string& card_type = "VI") { return modem_.Dial(&request_, text_, card_type); }
    // Counts over the peer's whole command list, which keeps growing through a test, so callers
    // compare with a running total and not with the dials of one call.
    std::size_t DialCount() const {
        std::size_t n = 0;
        // With position 0, rfind matches only at the start of the command, so init strings and
        // "ATH" add nothing; the bool adds 0 or 1.
        for (const auto& c : peer_->commands()) n += c.rfind("ATD", 0) == 0;
        return n;
    }

    int request_ = 0;  // stands for the request whose connection gets the status lines
    std::string text_;
};

TEST_F(ModemDial, ConnectsAndShowsItsProgress) {
    text_ = "stale";
    // No port has been opened yet, so the dial fails at once and the stale text must be replaced,
    // not kept or appended to.
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "Port Open Error");

    OpenMain();
    peer_->queue_dial_result(Verbal("CONNECT 9600"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    // "AT" was sent by OpenMain; the dial itself sends the two init strings and then the number.
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", kInit1, kInit2, kDial1}));
    EXPECT_EQ(owner_.lines, (std::vector<std::string>{"Dial: ATDT5551234567 (Nbr1), Modem: 1",
                                                      "Modem Response: |CONNECT 9600|"}));
    // Both status lines must carry the pointer given to Dial, since it is the owner's only link
    // from a line to its request.
    for (const void* r : owner_.requests) EXPECT_EQ(r, &request_);
    EXPECT_TRUE(lines_->dtr());
    EXPECT_TRUE(lines_->rts());
    EXPECT_EQ(modem_.IsCarrierDetected(), 1);
    EXPECT_TRUE(modem_.first_number());

    // The line is up: nothing more to do.
    EXPECT_EQ(Dial(), 1);
    // The second call returns 1 on the strength of the carrier: still the four commands and two
    // status lines of the first.
    EXPECT_EQ(peer_->commands().size(), 4u);
    EXPECT_EQ(owner_.lines.size(), 2u);
}

TEST_F(ModemDial, NumericResultsWithEchoWaitThroughTheRinging) {
    OpenMain();
    peer_->set_verbal(false);
    peer_->set_echo(true);
    // Results 2 and 11 (RING and RINGING) do not end the wait, but each is shown; only 1, the
    // connect, does. The echoed dial command gets no status line of its own.
    peer_->queue_dial_result(Numeric(2) + Numeric(11) + Numeric(1), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_EQ(owner_.lines,
              (std::vector<std::string>{"Dial: ATDT5551234567 (Nbr1), Modem: 1", "Modem Response: |2|",
                                        "Modem Response: |11|", "Modem Response: |1|"}));
}

TEST_F(ModemDial, EachFailureHasItsText) {
    owner_.config.phone2 = owner_.config.phone1;  // one number: one dial a call
    OpenMain();
    struct Row {
        std::string result;  // empty: the modem says nothing
        const char* text;
        const char* response;
    };
    // BUSY comes once as a word and once as 7, and both give the same text, while the status line
    // shows the response just as the modem sent it. The silent row has no response to show, so its
    // text stands in that place.
    const Row rows[] = {
        {Verbal("BUSY"), "Auth Nbr Busy", "BUSY"},
        {Numeric(7), "Auth Nbr Busy", "7"},
        {Verbal("NO CARRIER"), "No Carrier", "NO CARRIER"},
        {Verbal("ERROR"), "Modem Reported ERROR", "ERROR"},
        {Verbal("NO DIALTONE"), "No Dial Tone", "NO DIALTONE"},
        {Verbal("NO DIAL TONE"), "No Dial Tone", "NO DIAL TONE"},
        {Verbal("NO ANSWER"), "No Answer", "NO ANSWER"},
        {"", "No Answer", "No Answer"},
    };
    std::size_t dials = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        if (r.result.empty()) {
            // Only the silent row waits out a time-out. It has to stay last: the short second is
            // not put back, and rows after it would leave the modem less time to answer.
            ShortSeconds(50);
            modem_.SetExchangeTimeouts();
        } else {
            peer_->queue_dial_result(r.result, false);
        }
        owner_.lines.clear();
        EXPECT_EQ(Dial(), 0);
        EXPECT_EQ(text_, r.text);
        // One more dial in each row shows that a failed dial leaves the port open and usable, as
        // nothing reopens it between rows.
        EXPECT_EQ(DialCount(), ++dials);
        EXPECT_EQ(owner_.lines,
                  (std::vector<std::string>{"Dial: ATDT5551234567 (Nbr1), Modem: 1",
                                            std::string("Modem Response: |") + r.response + "|"}));
    }
}

TEST_F(ModemDial, BusyOnNumberOneTriesNumberTwoAfterInitialisingAgain) {
    OpenMain();
    // The results answer the dials in the order queued: BUSY for number one, CONNECT for number
    // two.
    peer_->queue_dial_result(Verbal("BUSY"), false);
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    // Both init strings go out again before the second dial, but not the "AT", which belongs to
    // opening the port.
    EXPECT_EQ(peer_->commands(),
              (std::vector<std::string>{"AT", kInit1, kInit2, kDial1, kInit1, kInit2, kDial2}));
    EXPECT_EQ(owner_.lines, (std::vector<std::string>{
                                "Dial: ATDT5551234567 (Nbr1), Modem: 1", "Modem Response: |BUSY|",
                                "Dial: ATDT5559876543 (Nbr2), Modem: 1", "Modem Response: |CONNECT|"}));
    EXPECT_FALSE(modem_.first_number());

    // Both busy: the text of the last.
    modem_.HangUp();
    // The hang-up before this is needed: with the line still up, Dial would return 1 without
    // dialling and leave these results unused.
    peer_->queue_dial_result(Verbal("BUSY"), false);
    peer_->queue_dial_result(Verbal("NO ANSWER"), false);
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "No Answer");
    // Two dials from the first call, BUSY and CONNECT, and two from this one.
    EXPECT_EQ(DialCount(), 4u);
}

TEST_F(ModemDial, BusyWithNumberTwoTheSameAsNumberOneFailsAfterOneDial) {
    owner_.config.phone2 = owner_.config.phone1;
    OpenMain();
    peer_->queue_dial_result(Verbal("BUSY"), false);
    // This result must stay unused. A wrong second dial would take it and connect, and Dial would
    // return 1 instead of 0.
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "Auth Nbr Busy");
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", kInit1, kInit2, kDial1}));
}

TEST_F(ModemDial, AnInitialisationTheModemRefusesEndsTheDial) {
    owner_.config.phone2 = owner_.config.phone1;
    OpenMain();
    // A refused first init string ends the dial before the second is sent. The text joins the
    // command and the modem's response with a slash.
    peer_->set_reply(kInit1, Verbal("ERROR"));
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "Modem Err: AT&F/ERROR");
    // The first string must be accepted again, or the refusal of the second would never be
    // reached.
    peer_->set_reply(kInit1, Verbal("OK"));
    peer_->set_verbal(false);
    // 4 is the numeric form of ERROR; the text quotes the digit as received.
    peer_->set_reply(kInit2, Numeric(4));
    EXPECT_EQ(Dial(), 0);
    EXPECT_EQ(text_, "Modem Err: ATE0Q0V0&C1&D2&M0&U2&N/4");
    EXPECT_EQ(DialCount(), 0u);
    // Status lines begin with the dial command, so a failure during initialisation shows none and
    // is reported through the text alone.
    EXPECT_TRUE(owner_.lines.empty());

    // A command that cannot be written.
    lines_->set_input(platform::kMsCts, false);
    EXPECT_EQ(Dial(), 0);
    // A failed write has no modem response to quote, so the text is general and the log holds the
    // detail.
    EXPECT_EQ(text_, "Modem FAILURE");
    EXPECT_NE(LogText().find("  Write Failure\r\n"), std::string::npos);
}

TEST_F(ModemDial, EmptyInitStringsAreNotSent) {
    // Only the first string is emptied, so the second must still be sent, with no blank command in
    // its place.
    owner_.config.main_modem.init1 = "";
    OpenMain();
    peer_->queue_dial_result(Verbal("CONNECT 2400"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", kInit2, kDial1}));
}

// Six characters or fewer are no number. Without a first number the second is dialled; without
// either nothing is.
TEST_F(ModemDial, AMissingFirstNumberDialsTheSecondAndWithoutEitherNothingIsDialled) {
    const struct {
        const char* first;
        const char* second;
        const char* line;  // the dial's status line; none: "No Phone Nbr"
    } rows[] = {
        {"", "", nullptr},
        {"555123", "", nullptr},
        {"555123", "555123", nullptr},
        {"", "5559876543", "Dial: ATDT5559876543 (Nbr2), Modem: 1"},
        {"555123", "5559876543", "Dial: ATDT5559876543 (Nbr2), Modem: 1"},
    };
    OpenMain();
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.first) + " / " + r.second);
        owner_.config.phone1 = r.first;
        owner_.config.phone2 = r.second;
        owner_.lines.clear();
        // Taken afresh for each row, as the peer's command list runs on through all of them.
        const std::size_t dials = DialCount();
        if (r.line == nullptr) {
            EXPECT_EQ(Dial(), 0);
            EXPECT_EQ(text_, "No Phone Nbr");
            EXPECT_EQ(DialCount(), dials);
            EXPECT_TRUE(owner_.lines.empty());
        } else {
            // Queued only for a row that dials, so that no result is left over to answer a later
            // row.
            peer_->queue_dial_result(Verbal("CONNECT"), true);
            ASSERT_EQ(Dial(), 1) << text_;
            ASSERT_FALSE(owner_.lines.empty());
            EXPECT_EQ(owner_.lines.front(), r.line);
            EXPECT_EQ(DialCount(), dials + 1);
            // Brings the line down; otherwise the next row would find the carrier up and Dial
            // would return 1 without looking at the numbers.
            ASSERT_EQ(modem_.HangUp(), 1);
        }
        // False in every row: neither a call on number two nor a call that dialled nothing counts
        // as being on number one.
        EXPECT_FALSE(modem_.first_number());
    }
}

TEST_F(ModemDial, AmericanExpressCardsUseTheirNumbersUnderSplitDialling) {
    owner_.config.amex_phone1 = "18005550100";
    owner_.config.amex_phone2 = "18005550199";
    // Full seconds: the modem's answers to the init strings and the dials get their whole time,
    // however slow the peer is to answer; only the hang-ups between the rows take a second.
    OpenMain();
    struct Row {
        bool split;
        const char* card;
        const char* line;
    };
    // It takes both the switch and the card type, in either case, to choose the Amex numbers. With
    // one of the two missing, the ordinary number is dialled although the Amex numbers are
    // configured.
    const Row rows[] = {
        {true, "AX", "Dial: ATDT18005550100 (Amex Nbr1), Modem: 1"},
        {true, "ax", "Dial: ATDT18005550100 (Amex Nbr1), Modem: 1"},
        {true, "VI", "Dial: ATDT5551234567 (Nbr1), Modem: 1"},
        {false, "AX", "Dial: ATDT5551234567 (Nbr1), Modem: 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        owner_.config.amex_split_dial = r.split;
        owner_.lines.clear();
        peer_->queue_dial_result(Verbal("CONNECT"), true);
        ASSERT_EQ(Dial(r.card), 1) << text_;
        ASSERT_FALSE(owner_.lines.empty());
        EXPECT_EQ(owner_.lines.front(), r.line);
        ASSERT_EQ(modem_.HangUp(), 1);
    }
    // A busy Amex number falls back to the second Amex number, not to the ordinary phone2.
    owner_.config.amex_split_dial = true;
    owner_.lines.clear();
    peer_->queue_dial_result(Verbal("BUSY"), false);
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    ASSERT_EQ(Dial("AX"), 1) << text_;
    EXPECT_EQ(owner_.lines.at(2), "Dial: ATDT18005550199 (Amex Nbr2), Modem: 1");
}

TEST_F(ModemDial, TheBackupModemDialsWithItsOwnSettings) {
    // Both devices are COM6 in this fixture, so the same peer answers; the init strings and the
    // "Modem: 2" are what tell the backup from the main modem.
    owner_.config.backup_modem.init1 = "ATZ";
    owner_.config.backup_modem.init2 = "ATS0=0";
    std::string text;
    ASSERT_EQ(modem_.OpenModemPort(true, text), 1) << text;
    peer_->queue_dial_result(Verbal("CONNECT"), true);
    ASSERT_EQ(Dial(), 1) << text_;
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "ATZ", "ATS0=0", kDial1}));
    EXPECT_EQ(owner_.lines.front(), "Dial: ATDT5551234567 (Nbr1), Modem: 2");
}

class ModemHangUp : public ModemFixture {};

TEST_F(ModemHangUp, NothingToDoWithoutACarrier) {
    EXPECT_EQ(modem_.HangUp(), 1);  // no port
    OpenMain();
    EXPECT_EQ(modem_.HangUp(), 1);
    // With no carrier the hang-up returns success without touching DTR or sending anything; the
    // one command is OpenMain's "AT".
    EXPECT_EQ(peer_->dtr_drops(), 0);
    EXPECT_EQ(peer_->commands().size(), 1u);
}

TEST_F(ModemHangUp, ADtrDropBringsTheLineDown) {
    OpenMain();
    // Raises the carrier directly, so the hang-up is tested without a dial and its commands.
    peer_->set_carrier(true);
    EXPECT_EQ(modem_.HangUp(), 1);
    EXPECT_EQ(peer_->dtr_drops(), 1);
    EXPECT_TRUE(lines_->dtr());  // raised again for the next call
    EXPECT_EQ(modem_.IsCarrierDetected(), 0);
    // No escape or "ATH" follows, because the carrier was gone after the DTR drop.
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT"}));
}

TEST_F(ModemHangUp, AModemThatIgnoresDtrIsToldToHangUp) {
    OpenMain();
    peer_->set_drops_on_dtr(false);
    peer_->set_carrier(true);
    EXPECT_EQ(modem_.HangUp(), 1);
    // The drop comes first; only when the carrier outlasts it does the modem get the escape "+++",
    // an "AT" and then "ATH".
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "+++", "AT", "ATH"}));
    EXPECT_EQ(peer_->dtr_drops(), 2);  // the hang-up's own and the escape's
}

TEST_F(ModemHangUp, ALineThatStaysUpIsGivenUpAfterTheDtrCycling) {
    OpenMain();
    // Every attempt here has to run out its waits, so the seconds are cut short.
    ShortSeconds();
    modem_.SetExchangeTimeouts();
    peer_->set_drops_on_dtr(false);
    peer_->set_drops_on_hang_up(false);
    peer_->set_carrier(true);
    EXPECT_EQ(modem_.HangUp(), 0);
    std::size_t hang_ups = 0;
    for (const auto& c : peer_->commands()) hang_ups += c == "ATH";
    // The escape and "ATH" are tried five times before the cycling starts.
    EXPECT_EQ(hang_ups, 5u);
    // The hang-up's drop and the five escapes' drops, then the cycling's.
    EXPECT_GT(peer_->dtr_drops(), 6);
}

TEST_F(ModemHangUp, AStopEndsTheDtrCycling) {
    OpenMain();
    peer_->set_drops_on_dtr(false);
    peer_->set_drops_on_hang_up(false);
    peer_->set_carrier(true);
    // Set before the call, yet all five escapes are still made: the stop cuts off only the
    // cycling, and the result is 0 because the line is still up.
    stop_.set();
    EXPECT_EQ(modem_.HangUp(), 0);
    // The hang-up's drop and the five escapes' drops, still held long enough to be seen; no
    // cycling after them.
    EXPECT_EQ(peer_->dtr_drops(), 6);
}

}  // namespace
}  // namespace pos::cr::test
