// The CES host behind CONNECT, byte for byte, as the credit program's CES link meets it: the
// greeting, the acknowledged request, the answer and its check byte, and each fault a scenario
// asks for. Check bytes are worked out by hand: the low seven bits of every byte after STX
// through ETX, XORed.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tools/modemsim/tests/modem_terminal.h"

namespace pos::modemsim::test {
namespace {

const std::string kEnq = "\x05", kAck = "\x06", kNak = "\x15", kEot = "\x04", kDc2 = "\x12";

// STX "E.AB" ETX: 45 ^ 2E ^ 41 ^ 42 ^ 03 = 6B.
const std::string kRequest = std::string(
                                 "\x02"
                                 "E.AB\x03") +
                             '\x6B';
// STX "T.AB" ETX: 54 ^ 2E ^ 41 ^ 42 ^ 03 = 7A.
const std::string kMultiRequest = std::string(
                                      "\x02"
                                      "T.AB\x03") +
                                  '\x7A';
// The answer echoes the request's two characters, then FS, field A, FS, field B "MMDD", ETX:
// STX "E." FS "AP123456" FS "1215" ETX: 45^2E^1C^41^50^31^32^33^34^35^36^1C^31^32^31^35^03 = 79.
const std::string kApproval = std::string(
                                  "\x02"
                                  "E.\x1c"
                                  "AP123456\x1c"
                                  "1215\x03") +
                              '\x79';
const std::string kApprovalBadLrc = std::string(
                                        "\x02"
                                        "E.\x1c"
                                        "AP123456\x1c"
                                        "1215\x03") +
                                    '\x78';
// "T." in place of "E.": 79 ^ 45 ^ 54 = 68.
const std::string kMultiApproval = std::string(
                                       "\x02"
                                       "T.\x1c"
                                       "AP123456\x1c"
                                       "1215\x03") +
                                   '\x68';
// STX "E." FS "DECLINED" FS "1215" ETX = 67.
const std::string kDecline = std::string(
                                 "\x02"
                                 "E.\x1c"
                                 "DECLINED\x1c"
                                 "1215\x03") +
                             '\x67';

struct Step {
    std::string send;
    std::string expect;  // read whole before the next step
    int quiet_ms = 0;    // then nothing more may come for this long
};

struct DialogueCase {
    const char* what;
    HostScenario scenario;
    std::vector<Step> steps;
    int requests;  // request frames the host kept
    int answers;   // answers the terminal acknowledged
    bool carrier;  // at the end
};

HostScenario dated(HostScenario s) {
    s.answer_date = "1215";
    s.enq_delay_ms = 10;
    return s;
}

class CesDialogue : public ModemCaseFixture<DialogueCase> {};

TEST_P(CesDialogue, TheHostAnswersByteForByteAndKeepsWhatItReceived) {
    const DialogueCase& c = std::get<1>(GetParam());
    sim.set_scenario(dated(HostScenario::approve()));  // the scenario queued below is the call's
    sim.queue_scenario(dated(c.scenario));
    ASSERT_EQ(term.exchange("ATE0V0\r", "ATE0V0\r0\r"), "ATE0V0\r0\r");
    ASSERT_EQ(term.exchange("ATDT5551234\r", "10\r"), "10\r");
    std::string sent_by_terminal;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        ASSERT_TRUE(term.send(s.send));
        sent_by_terminal += s.send;
        EXPECT_EQ(term.read(s.expect.size()), s.expect) << "step " << i;
        if (s.quiet_ms) {
            EXPECT_EQ(term.read_for(s.quiet_ms), "") << "step " << i;
        }
    }
    EXPECT_EQ(term.carrier(), c.carrier);
    ASSERT_EQ(sim.calls().size(), 1u);
    const CallRecord call = sim.calls()[0];
    if (c.carrier) {
        EXPECT_EQ(call.received, sent_by_terminal);
    }
    EXPECT_EQ(call.requests.size(), static_cast<std::size_t>(c.requests));
    EXPECT_EQ(call.answers_acknowledged, c.answers);
}

const DialogueCase kDialogues[] = {
    {"ApprovedThenEot",
     HostScenario::approve(),
     {{"", kEnq}, {kRequest, kAck + kApproval}, {kAck, kEot, 50}},
     1,
     1,
     true},
    {"Declined",
     HostScenario::decline("DECLINED"),
     {{"", kEnq}, {kRequest, kAck + kDecline}, {kAck, kEot}},
     1,
     1,
     true},
    {"NakTwiceThenTaken",
     HostScenario::nak(2),
     {{"", kEnq}, {kRequest, kNak}, {kRequest, kNak}, {kRequest, kAck + kApproval}, {kAck, kEot}},
     3,
     1,
     true},
    {"GarbledRequestIsRefused",
     HostScenario::approve(),
     {{"", kEnq},
      {std::string("\x02"
                   "E.AB\x03") +
           '\x6A',
       kNak},
      {kRequest, kAck + kApproval},
      {kAck, kEot}},
     2,
     1,
     true},
    {"BadCheckByteTwiceThenGood",
     HostScenario::bad_lrc(2),
     {{"", kEnq},
      {kRequest, kAck + kApprovalBadLrc},
      {kNak, kApprovalBadLrc},
      {kNak, kApproval},
      {kAck, kEot}},
     1,
     1,
     true},
    {"EotInsteadOfEnq", HostScenario::eot_instead_of_enq(), {{"", kEot, 50}}, 0, 0, true},
    {"NoEnq", HostScenario::no_enq(), {{"", "", 150}}, 0, 0, true},
    {"AcknowledgedNeverAnswered", HostScenario::no_answer(), {{"", kEnq}, {kRequest, kAck, 150}}, 1, 0, true},
    // DC2 every 20 ms for 100 ms: five keep-alives, then the answer.
    {"KeepAlivesThenAnswer",
     HostScenario::keep_alive(20, 100),
     {{"", kEnq}, {kRequest, kAck + kDc2 + kDc2 + kDc2 + kDc2 + kDc2 + kApproval}, {kAck, kEot}},
     1,
     1,
     true},
    {"SlowAnswer",
     HostScenario::slow(400),
     {{"", kEnq}, {kRequest, kAck, 100}, {"", kApproval}, {kAck, kEot}},
     1,
     1,
     true},
    {"CarrierDropsAfterTheRequest",
     HostScenario::carrier_drop(CarrierDrop::kAfterRequest),
     {{"", kEnq}, {kRequest, "3\r"}},
     1,
     0,
     false},
    {"CarrierDropsAfterTheAck",
     HostScenario::carrier_drop(CarrierDrop::kAfterAck),
     {{"", kEnq}, {kRequest, kAck + "3\r"}},
     1,
     0,
     false},
    // "T.": the next ENQ after each answer, until the terminal closes the call with EOT.
    {"MultiTransaction",
     HostScenario::approve(),
     {{"", kEnq},
      {kMultiRequest, kAck + kMultiApproval},
      {kAck, kEnq},
      {kMultiRequest, kAck + kMultiApproval},
      {kAck, kEnq},
      {kEot, "", 50}},
     2,
     2,
     true},
    {"ClosesAfterTheAnswerOfAMultiRequest",
     HostScenario::closes_after_answer(),
     {{"", kEnq}, {kMultiRequest, kAck + kMultiApproval}, {kAck, kEot, 50}},
     1,
     1,
     true},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, CesDialogue,
                         ::testing::Combine(::testing::Values(Lines::kInProcess, Lines::kSocket),
                                            ::testing::ValuesIn(kDialogues)),
                         [](const auto& info) {
                             return std::string(lines_name(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).what;
                         });

TEST(CesDialogueCalls, EachCallTakesTheNextQueuedScenarioThenTheDefault) {
    testsupport::TempSiteRoot site;
    ModemSim sim("COM6");
    ASSERT_TRUE(sim.start_in_process());
    ModemTerminal term;
    ASSERT_TRUE(term.open(Lines::kInProcess));
    sim.set_scenario(dated(HostScenario::approve()));
    sim.queue_scenario(dated(HostScenario::eot_instead_of_enq()));
    ASSERT_EQ(term.exchange("ATE0V0\r", "ATE0V0\r0\r"), "ATE0V0\r0\r");
    for (const std::string& greeting : {kEot, kEnq, kEnq}) {
        ASSERT_EQ(term.exchange("ATDT5551234\r", "10\r"), "10\r");
        EXPECT_EQ(term.read(1), greeting);
        term.port.set_dtr(false);
        term.port.set_dtr(true);
    }
    const std::vector<CallRecord> calls = sim.calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const CallRecord& c : calls) EXPECT_EQ(c.ended_by, "DTR");
}

}  // namespace
}  // namespace pos::modemsim::test
