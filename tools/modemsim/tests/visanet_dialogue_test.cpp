// The VisaNet host: the request acknowledged with ACK before the answer, "K2." calls kept open,
// DLE EOT from a terminal that gives up. Its answer, STX at 0: the request's first 17 characters
// at 1, the result "00" (or "05") at 18, the approval at 20, the date MMDDYY at 26, the time
// HHMMSS at 32 and the message in 16 characters at 38.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

// A keyed card of 25.00, transaction 0001; "K0." alone, "K2." with more waiting.
const std::string kVisaNetRequest = frame(
    "K0.123456000000654321000100011R840840943210000007085812Y000154@T4111111111111111|1225||||2500||||||",
    0x6E);
const std::string kVisaNetRequestKeep = frame(
    "K2.123456000000654321000100011R840840943210000007085812Y000154@T4111111111111111|1225||||2500||||||",
    0x6C);
const std::string kVisaNetGarbled = frame(
    "K0.123456000000654321000100011R840840943210000007085812Y000154@T4111111111111111|1225||||2500||||||",
    0x6F);
const std::string kVisaNetApproval = frame("K0.1234560000006500123456121524143045APPROVAL 123456 ", 0x53);
const std::string kVisaNetApprovalBadLrc =
    frame("K0.1234560000006500123456121524143045APPROVAL 123456 ", 0x52);

HostScenario visanet_eot_for_request() {
    HostScenario s;
    s.eot_for_request = true;
    return s;
}

const std::vector<HostCase> kVisaNetCases = {
    {"AcknowledgedThenApproved",
     HostScenario::approve(),
     {{"", kEnq}, {kVisaNetRequest, kAck + kVisaNetApproval}, {kAck, kEot, 50}},
     1,
     1,
     true},
    {"Declined",
     HostScenario::decline("DECLINED"),
     {{"", kEnq},
      {kVisaNetRequest, kAck + frame("K0.1234560000006505      121524143045DECLINED        ", 0x59)},
      {kAck, kEot}},
     1,
     1,
     true},
    {"K2KeepsTheLine",
     HostScenario::approve(),
     {{"", kEnq},
      {kVisaNetRequestKeep, kAck + frame("K2.1234560000006500123456121524143045APPROVAL 123456 ", 0x51)},
      {kAck, kEnq},
      {kVisaNetRequest, kAck + kVisaNetApproval},
      {kAck, kEot, 50}},
     2,
     2,
     true},
    // Three refusals, then the terminal gives up with DLE EOT and the call is over.
    {"ThreeNaksThenDleEot",
     HostScenario::nak(3),
     {{"", kEnq},
      {kVisaNetRequest, kNak},
      {kVisaNetRequest, kNak},
      {kVisaNetRequest, kNak},
      {kDleEot, "", 50},
      {kVisaNetRequest, "", 50}},
     3,
     0,
     true,
     true},
    {"GarbledRequestIsRefused",
     HostScenario::approve(),
     {{"", kEnq}, {kVisaNetGarbled, kNak}, {kVisaNetRequest, kAck + kVisaNetApproval}, {kAck, kEot}},
     2,
     1,
     true},
    {"EotRightAfterTheRequest",
     visanet_eot_for_request(),
     {{"", kEnq}, {kVisaNetRequest, kEot, 50}},
     1,
     0,
     true},
    {"BadCheckByteOnceThenGood",
     HostScenario::bad_lrc(1),
     {{"", kEnq}, {kVisaNetRequest, kAck + kVisaNetApprovalBadLrc}, {kNak, kVisaNetApproval}, {kAck, kEot}},
     1,
     1,
     true},
    {"Dc2KeepAlives",
     HostScenario::keep_alive(20, 60),
     {{"", kEnq}, {kVisaNetRequest, kAck + kDc2 + kDc2 + kDc2 + kVisaNetApproval}, {kAck, kEot}},
     1,
     1,
     true},
    // Each resend of an unanswered request is acknowledged again.
    {"NeverAnswered",
     HostScenario::no_answer(),
     {{"", kEnq}, {kVisaNetRequest, kAck, 100}, {kVisaNetRequest, kAck, 50}, {kDleEot, "", 50}},
     2,
     0,
     true,
     true},
    {"CarrierDropsAfterItsAck",
     HostScenario::carrier_drop(CarrierDrop::kAfterAck),
     {{"", kEnq}, {kVisaNetRequest, kAck + kNoCarrier}},
     1,
     0,
     false},
};

class VisaNetDialogue : public HostDialogue {};

TEST_P(VisaNetDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kVisaNet);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, VisaNetDialogue, in_process(kVisaNetCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
