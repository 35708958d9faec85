// The routing worker's passes against the multiplexer simulator: switching, locations that go
// off, printers that share a location, failing writes, the status line.
#include <string>

#include "fileserver/service/routing/tests/routing_fixture.h"
#include "platform/testsupport/poll.h"

namespace pos::routing::testing {
namespace {

class RoutingThreadTest : public RoutingFixture {};

// COM1 channel 3, COM2 channel 3, then port 0 (throw away).
const std::string kThreeLocations = prefix({0x13, 0x23, 0x00});

TEST_F(RoutingThreadTest, SwitchingPulsesToHomeThenToTheChannelAndNotAgainForTheSameChannel) {
    com(1).clear_pulses();
    const int before = com(1).selected_channel();
    put(1, kThreeLocations + "FIRST TICKET");
    pass_at(1);
    EXPECT_EQ(com(1).received(3), "FIRST TICKET");
    // From where it stood to home (channel 1), then two more.
    const int to_home = (4 - before + 1) % 4 == 0 ? 4 : (4 - before + 1) % 4;
    EXPECT_EQ(com(1).pulses(), to_home + 2);
    EXPECT_EQ(com(1).selected_channel(), 3);
    put(1, "SECOND");
    pass_at(2);
    EXPECT_EQ(com(1).received(3), "FIRST TICKETSECOND");
    EXPECT_EQ(com(1).pulses(), to_home + 2);
}

TEST_F(RoutingThreadTest, WithoutCarrierDetectTwentyPulsesThenTheTextIsThrownAwayWithAnAlert) {
    com(1).set_carrier_fault(true);
    com(1).clear_pulses();
    put(1, kThreeLocations + "LOST");
    pass_at(1);
    EXPECT_EQ(com(1).pulses(), 20);
    EXPECT_TRUE(was_shown("2:Error switching MUX Port: 1, Channel: 3"));
    EXPECT_TRUE(was_shown("3:Remote Printer 1 Off, 4 Chars Discarded"));
    EXPECT_EQ(logged_with("Error Switching Mux Port: 1, Channel: 3"), 1);
    EXPECT_FALSE(spool.has_work(1));
    EXPECT_FALSE(worker.port_object(1)->IsPortOpen());
}

TEST_F(RoutingThreadTest, ALocationNotReadyFor20SecondsPassesTheTextToTheNextLocation) {
    com(1).set_ready(3, false);
    put(1, kThreeLocations + "TO THE SECOND");
    pass_at(0);
    EXPECT_EQ(worker.line_state(1, 3).kind, LineState::kNotReady);
    EXPECT_EQ(logged_with("First Printer Status Check Error Port: 1, Channel: 3"), 1);
    pass_at(19.9);
    EXPECT_EQ(com(2).received(3), "");
    pass_at(20);
    EXPECT_EQ(worker.line_state(1, 3).kind, LineState::kOff);
    EXPECT_EQ(com(2).received(3), "TO THE SECOND");
    EXPECT_EQ(com(1).received(3), "");
    // Back on: the next character sent there makes it ready again.
    com(1).set_ready(3, true);
    put(1, prefix({0x13, 0x13, 0x13}) + "X");
    pass_at(21);
    EXPECT_EQ(com(1).received(3), "X");
    EXPECT_EQ(worker.line_state(1, 3).kind, LineState::kReady);
}

TEST_F(RoutingThreadTest, BothLocationsOffThrowTheTextAwayWithAnAlertAndTheStatusLineNamesThem) {
    com(1).set_ready(3, false);
    com(2).set_ready(3, false);
    put(1, kThreeLocations + "NOWHERE");
    pass_at(0);
    pass_at(20);  // COM1:3 off; COM2:3 first found not ready
    pass_at(40);  // COM2:3 off; port 0 throws the text away
    EXPECT_FALSE(spool.has_work(1));
    EXPECT_TRUE(was_shown("3:Remote Printer 1 Off, 7 Chars Discarded"));
    EXPECT_EQ(com(2).received(3), "");
    clear_logged();
    pass_at(56);
    EXPECT_TRUE(was_shown("2:PR OFF:   1:03   2:03   "));
    // Each entry of the line is traced as it is added.
    const std::vector<std::string> stages = {"[CRoutingThread::Run] PR OFF:   1:03   ",
                                             "[CRoutingThread::Run] PR OFF:   1:03   2:03   "};
    EXPECT_EQ(logged_lines(), stages);
}

// Every location of the text is off: the text is kept (never thrown away for that) and printed
// once a location is back.
TEST_F(RoutingThreadTest, ATextWhoseLocationsAreAllOffWaitsAndThePrinterOffLineIsClearedOnce) {
    com(1).set_ready(3, false);
    put(1, prefix({0x13, 0x13, 0x13}) + "A");
    pass_at(0);
    pass_at(20);  // off at each of its three locations
    pass_at(36);
    EXPECT_TRUE(was_shown("2:PR OFF:   1:03   "));
    EXPECT_TRUE(spool.has_work(1));
    EXPECT_FALSE(was_shown("Discarded"));
    com(1).set_ready(3, true);
    put(1, prefix({0x13, 0x13, 0x13}) + "B");
    pass_at(37);
    EXPECT_EQ(com(1).received(3), "AB");
    pass_at(53);
    pass_at(69);
    int blanks = 0;
    for (auto& s : shown_texts()) blanks += s == "2:" + std::string(80, ' ');
    EXPECT_EQ(blanks, 1);
    EXPECT_EQ(com(1).received(3), "AB");
}

// Printer 2 is in mid-ticket on COM1 channel 3 when its paper runs out for 40 seconds; printer 5
// has a ticket for the same location. Printer 5's ticket never lands inside printer 2's.
TEST_F(RoutingThreadTest, APrinterInMidTicketKeepsItsLocationUntilItsTextEnds) {
    const std::string two = prefix({0x13, 0x23, 0x23}) + std::string(100, 'B') + std::string(100, 'b');
    const std::string five = prefix({0x13, 0x23, 0x23}) + std::string(50, 'E');
    com(1).accept_more(3, 100);
    put(2, two);
    pass_at(0);
    EXPECT_EQ(com(1).received(3), std::string(100, 'B'));
    EXPECT_EQ(worker.holder(1, 3), 2);
    put(5, five);
    for (double t : {5.0, 10.0, 15.0}) pass_at(t);
    EXPECT_EQ(com(1).received(3), std::string(100, 'B'));
    pass_at(20);  // COM1:3 off: printer 2's rest goes on to COM2:3, then printer 5's ticket
    for (double t : {25.0, 30.0, 35.0}) pass_at(t);
    com(1).accept_more(3, SIZE_MAX);
    for (double t : {40.0, 45.0}) pass_at(t);
    EXPECT_EQ(com(1).received(3), std::string(100, 'B'));
    EXPECT_EQ(com(2).received(3), std::string(100, 'b') + std::string(50, 'E'));
}

// A slow printer whose CTS drops for 15 seconds at a time is never marked off; its ticket takes
// longer than 30 seconds, and another printer's ticket for the location waits for its end.
TEST_F(RoutingThreadTest, ASlowTicketIsNotInterruptedByAnotherPrinterOnTheSameLocation) {
    const std::string loc = prefix({0x13, 0x13, 0x13});
    com(1).accept_more(3, 30);
    put(2, loc + std::string(30, 'a') + std::string(30, 'b') + std::string(30, 'c') + std::string(30, 'd'));
    pass_at(0);
    put(5, loc + "FIVE");
    double t = 0;
    for (int round = 0; round < 3; ++round) {
        t += 15;
        pass_at(t - 0.5);  // still not ready, 14.5 s
        com(1).accept_more(3, 30);
        pass_at(t);  // 30 more of printer 2's ticket
    }
    EXPECT_EQ(com(1).received(3),
              std::string(30, 'a') + std::string(30, 'b') + std::string(30, 'c') + std::string(30, 'd'));
    com(1).accept_more(3, SIZE_MAX);
    pass_at(t + 1);
    pass_at(t + 2);
    EXPECT_EQ(com(1).received(3).substr(120), "FIVE");
}

TEST_F(RoutingThreadTest, WritesThatFailWithCtsOnAreTriedABoundedNumberOfTimes) {
    com(1).hang_up();  // the device is gone, its lines still say ready
    put(1, kThreeLocations + "MOVED");
    pass_at(0);
    EXPECT_EQ(logged_with("Error Sending Char to Port: 1, Channel: 3"), kSendTries);
    EXPECT_EQ(worker.line_state(1, 3).kind, LineState::kOff);
    EXPECT_EQ(com(2).received(3), "MOVED");
    // Closed, so that the port is opened afresh (a device that came back is a new one).
    EXPECT_FALSE(worker.port_object(1)->IsPortOpen());
}

TEST_F(RoutingThreadTest, EachCharacterSentReadsThePrintersLinesOnce) {
    const std::string text = "KITCHEN TICKET OF FORTY CHARACTERS .....";
    put(1, kThreeLocations + "X");
    pass_at(0);  // the channel selected
    const long before = com(1).line_reads();
    put(1, kThreeLocations + text);
    pass_at(1);
    EXPECT_EQ(com(1).received(3), "X" + text);
    EXPECT_EQ(com(1).line_reads() - before, static_cast<long>(text.size()));
    // A printer that is not ready: its character stays held, nothing is written.
    com(1).set_ready(3, false);
    put(1, "Y");
    pass_at(2);
    EXPECT_EQ(com(1).received(3), "X" + text);
    com(1).set_ready(3, true);
    pass_at(3);
    EXPECT_EQ(com(1).received(3), "X" + text + "Y");
}

TEST_F(RoutingThreadTest, TheTraceLogCountsTheCharactersSentNeverShowsThem) {
    put(1, kThreeLocations + "4111111111111111");
    pass_at(0);
    EXPECT_EQ(logged_with("Sent 16 Chars to Port: 1, Channel: 3"), 1);
    EXPECT_EQ(logged_with("4111"), 0);
}

TEST_F(RoutingThreadTest, EveryPrinterWithTextIsServedOnEveryPass) {
    // Printers 1 to 20, each its own channel of COM1 or COM2.
    std::string want[3][5];
    for (int p = 1; p <= 20; ++p) {
        int port = p % 2 + 1, channel = (p % 4) + 1;
        std::string text = "P" + std::to_string(p) + ";";
        put(p, prefix({port * 16 + channel, port * 16 + channel, port * 16 + channel}) + text);
        want[port][channel] += text;
    }
    pass_at(0);
    for (int p = 1; p <= 20; ++p) EXPECT_FALSE(spool.has_work(p)) << p;
    std::string all;
    for (int port : {1, 2})
        for (int ch = 1; ch <= 4; ++ch) all += com(port).received(ch);
    for (int p = 1; p <= 20; ++p) EXPECT_NE(all.find("P" + std::to_string(p) + ";"), std::string::npos) << p;
}

TEST_F(RoutingThreadTest, TheLastByteHeldWhenTheLocationWentBusyIsPrintedWithoutNewText) {
    com(1).accept_more(3, 3);
    put(1, kThreeLocations + "ABCD");
    pass_at(0);
    EXPECT_EQ(com(1).received(3), "ABC");
    com(1).accept_more(3, SIZE_MAX);
    pass_at(1);
    EXPECT_EQ(com(1).received(3), "ABCD");
}

TEST_F(RoutingThreadTest, Port5TextStaysForItsReaderAndForwardingAsksAPrinterUpTo15) {
    // Location 0 port 5: the worker leaves the text alone.
    put(3, prefix({0x57, 0x57, 0x57}) + "FOR REPORT");
    pass_at(0);
    EXPECT_EQ(spool.pending(3), 14u);
    // COM1:3 off, then port 5 channel 7: the text is forwarded to printer 7's spool.
    com(1).set_ready(3, false);
    put(4, prefix({0x13, 0x57, 0x57}) + "FWD");
    pass_at(1);
    pass_at(21);
    EXPECT_FALSE(spool.has_work(4));
    std::string got;
    for (std::uint16_t c; (c = spool.get_port5_char(7)) != kSpoolNothing;) got += static_cast<char>(c);
    EXPECT_EQ(got, "FWD");
    // Port 5 channel 0 names no printer.
    put(6, prefix({0x13, 0x50, 0x50}) + "KEPT");
    pass_at(22);
    pass_at(43);
    EXPECT_TRUE(was_shown("2:Bad Remote Printer Location 0"));
    EXPECT_TRUE(spool.has_work(6));
}

// A port-5 location names one of the printers in service (ten here): printer 10 takes the text,
// printer 11 is no printer of the site and the text stays with the alert.
TEST_F(RoutingThreadTest, AForwardNamesOnlyThePrintersInService) {
    ASSERT_EQ(worker.printers_in_service(), 10);
    com(1).set_ready(3, false);
    put(4, prefix({0x13, 0x5B, 0x5B}) + "HELD");
    put(6, prefix({0x13, 0x5A, 0x5A}) + "TO TEN");
    pass_at(1);
    pass_at(21);
    pass_at(22);
    std::string got;
    for (std::uint16_t c; (c = spool.get_port5_char(10)) != kSpoolNothing;) got += static_cast<char>(c);
    EXPECT_EQ(got, "TO TEN");
    EXPECT_FALSE(spool.has_work(6));
    EXPECT_TRUE(spool.has_work(4));
    EXPECT_EQ(spool.get_port5_char(11), kSpoolNothing);
    EXPECT_TRUE(was_shown("2:Bad Remote Printer Location 11"));
}

// A write that fails with CTS on is tried again on the printer's own channel: the multiplexer
// goes home and is switched back before each new try.
TEST_F(RoutingThreadTest, AFailedWriteSelectsTheChannelAgainAfterHomeBeforeItsNextTry) {
    std::vector<int> channel_at_pause;
    worker.set_pause([&](int ms) {
        if (ms == 1) channel_at_pause.push_back(com(1).selected_channel());
    });
    put(1, kThreeLocations + "A");
    pass_at(0);
    ASSERT_EQ(com(1).received(3), "A");
    com(1).hang_up();
    com(1).clear_pulses();
    put(1, "B");
    pass_at(1);
    EXPECT_EQ(logged_with("Error Sending Char to Port: 1, Channel: 3"), kSendTries);
    // Home after each failed try but the last, then three more pulses back to channel 3: a
    // full turn of the four channels to see home, and two on.
    ASSERT_EQ(channel_at_pause.size(), static_cast<std::size_t>(kSendTries - 1));
    for (int channel : channel_at_pause) EXPECT_EQ(channel, 1);
    EXPECT_EQ(com(1).selected_channel(), 3);
    EXPECT_EQ(com(1).pulses(), (kSendTries - 1) * (2 + 4 + 2));
}

TEST_F(RoutingThreadTest, TheWorkerPrintsOnItsOwnAndStops) {
    worker.set_outputs({});  // the real clock
    worker.set_stop_wait_ms(20000);
    spool.set_on_text([this] { worker.SignalWork(); });
    ASSERT_NE(worker.Start(nullptr), nullptr);
    put(1, kThreeLocations + "BY ITSELF");
    EXPECT_TRUE(testsupport::poll_for([&] { return com(1).received(3) == "BY ITSELF"; }, 20000))
        << com(1).received(3);
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
}

}  // namespace
}  // namespace pos::routing::testing
