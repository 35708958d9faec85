// The NOVA host: the plain exchange with an RS inside answers, the line kept when the request
// begins "#", and after the terminal's ACK a second message or silence when asked. Its answer:
// "AA" (or "ND"), "000", the approval at 6, the date MMDDYY at 12 and the time HHMMSS at 18
// (STX at 0), then FS "NV" FS, the message, FS and RS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

// A swiped sale of 25.00 ("*": nothing more waiting) and the same with "#" (more waiting).
const std::string kNovaSale =
    frame("*ANV0000000NB01VRT 1234560001|4111111111111111=1225|2500|000|    00000042|~0~", 0x1A);
const std::string kNovaSaleKeep =
    frame("#ANV0000000NB01VRT 1234560001|4111111111111111=1225|2500|000|    00000042|~0~", 0x13);
const std::string kNovaApproval = frame("AA000123456121524143045|NV|APPROVAL 123456|~", 0x08);
const std::string kNovaSecond = frame("AA000654321121524143045|NV|APPROVAL 654321|~", 0x08);

HostScenario nova_second(const std::string& text) {
    HostScenario s;
    s.second_message = true;
    s.second_answer = text;
    return s;
}

HostScenario nova_quiet() {
    HostScenario s;
    s.silent_after_ack = true;
    return s;
}

const std::vector<HostCase> kNovaCases = {
    {"Approved",
     HostScenario::approve(),
     {{"", kEnq}, {kNovaSale, kNovaApproval}, {kAck, kEot, 50}},
     1,
     1,
     true},
    {"Declined",
     HostScenario::decline("NO SUCH CARD"),
     {{"", kEnq}, {kNovaSale, frame("ND000      121524143045|NV|NO SUCH CARD|~", 0x3D)}, {kAck, kEot}},
     1,
     1,
     true},
    {"ShortRawAnswer",
     HostScenario::raw("SHORT TEXT"),
     {{"", kEnq}, {kNovaSale, frame("SHORT TEXT", 0x6C)}, {kAck, kEot}},
     1,
     1,
     true},
    {"HashKeepsTheLine",
     HostScenario::approve(),
     {{"", kEnq}, {kNovaSaleKeep, kNovaApproval}, {kAck, kEnq}, {kNovaSale, kNovaApproval}, {kAck, kEot, 50}},
     2,
     2,
     true},
    // The line kept wins over a second message: the terminal is already on its next request.
    {"HashKeepsTheLineWithoutASecondMessage",
     nova_second(""),
     {{"", kEnq}, {kNovaSaleKeep, kNovaApproval}, {kAck, kEnq, 50}},
     1,
     1,
     true},
    {"SecondMessageOfItsOwnThenEot",
     nova_second(""),
     {{"", kEnq}, {kNovaSale, kNovaApproval}, {kAck, kNovaSecond}, {kAck, kEot, 50}},
     1,
     2,
     true},
    // A second message refused with NAK comes again.
    {"SecondMessageGivenAndResent",
     nova_second("AA000777777121524143045\x1cNV\x1cREPLACED\x1c\x1e"),
     {{"", kEnq},
      {kNovaSale, kNovaApproval},
      {kAck, frame("AA000777777121524143045|NV|REPLACED|~", 0x27)},
      {kNak, frame("AA000777777121524143045|NV|REPLACED|~", 0x27)},
      {kAck, kEot}},
     1,
     2,
     true},
    {"SilentAfterTheAck",
     nova_quiet(),
     {{"", kEnq}, {kNovaSale, kNovaApproval}, {kAck, "", 150}},
     1,
     1,
     true},
    {"CarrierDropsAfterTheAnswerIsAcknowledged",
     HostScenario::carrier_drop(CarrierDrop::kAfterAck),
     {{"", kEnq}, {kNovaSale, kNovaApproval}, {kAck, kNoCarrier}},
     1,
     1,
     false},
};

class NovaDialogue : public HostDialogue {};

TEST_P(NovaDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kNova);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NovaDialogue, in_process(kNovaCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
