// The American Express host: the plain exchange, byte for byte, with each fault a scenario asks
// for. No ACK for the request; the answer "APPROVAL " and the approval, 15 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

// A keyed card: "15", the merchant number, FS, "@" and the account, FS, the expiry, FS, 25.00.
const std::string kAmexRequest = frame("150000012345|@371449635398431|1225|25.00", 0x4F);
const std::string kAmexGarbled = frame("150000012345|@371449635398431|1225|25.00", 0x4E);
const std::string kAmexApproval = frame("APPROVAL 123456", 0x23);
const std::string kAmexApprovalBadLrc = frame("APPROVAL 123456", 0x22);

HostScenario amex_syn() {
    HostScenario s = HostScenario::keep_alive(20, 100);
    s.keepalive_syn = true;
    return s;
}

HostScenario amex_eot_for_request() {
    HostScenario s;
    s.eot_for_request = true;
    return s;
}

HostScenario amex_quiet() {
    HostScenario s;
    s.silent_after_ack = true;
    return s;
}

const std::vector<HostCase> kAmexCases = {
    {"ApprovedWithoutAckThenEot",
     HostScenario::approve(),
     {{"", kEnq}, {kAmexRequest, kAmexApproval}, {kAck, kEot, 50}},
     1,
     1,
     true},
    {"DeclinedWithTheText",
     HostScenario::decline("DECLINED"),
     {{"", kEnq}, {kAmexRequest, frame("DECLINED", 0x0B)}, {kAck, kEot}},
     1,
     1,
     true},
    {"RawAnswerOf16Characters",
     HostScenario::raw("APPROVAL 1234567"),
     {{"", kEnq}, {kAmexRequest, frame("APPROVAL 1234567", 0x14)}, {kAck, kEot}},
     1,
     1,
     true},
    {"NakTwiceThenTaken",
     HostScenario::nak(2),
     {{"", kEnq}, {kAmexRequest, kNak}, {kAmexRequest, kNak}, {kAmexRequest, kAmexApproval}, {kAck, kEot}},
     3,
     1,
     true},
    {"GarbledRequestIsRefused",
     HostScenario::approve(),
     {{"", kEnq}, {kAmexGarbled, kNak}, {kAmexRequest, kAmexApproval}, {kAck, kEot}},
     2,
     1,
     true},
    {"BadCheckByteTwiceThenGood",
     HostScenario::bad_lrc(2),
     {{"", kEnq},
      {kAmexRequest, kAmexApprovalBadLrc},
      {kNak, kAmexApprovalBadLrc},
      {kNak, kAmexApproval},
      {kAck, kEot}},
     1,
     1,
     true},
    {"EotInsteadOfEnq", HostScenario::eot_instead_of_enq(), {{"", kEot, 50}}, 0, 0, true},
    {"NoEnq", HostScenario::no_enq(), {{"", "", 150}}, 0, 0, true},
    // The terminal sends its request again after each wait; the host keeps them all.
    {"NeverAnswered",
     HostScenario::no_answer(),
     {{"", kEnq}, {kAmexRequest, "", 100}, {kAmexRequest, "", 100}, {kAmexRequest, "", 50}},
     3,
     0,
     true},
    // DC2 every 20 ms for 100 ms after the request: five, then the answer.
    {"Dc2KeepAlives",
     HostScenario::keep_alive(20, 100),
     {{"", kEnq}, {kAmexRequest, kDc2 + kDc2 + kDc2 + kDc2 + kDc2 + kAmexApproval}, {kAck, kEot}},
     1,
     1,
     true},
    {"SynKeepAlives",
     amex_syn(),
     {{"", kEnq}, {kAmexRequest, kSyn + kSyn + kSyn + kSyn + kSyn + kAmexApproval}, {kAck, kEot}},
     1,
     1,
     true},
    {"EotForTheRequest", amex_eot_for_request(), {{"", kEnq}, {kAmexRequest, kEot, 50}}, 1, 0, true},
    {"CarrierDropsAfterEnq",
     HostScenario::carrier_drop(CarrierDrop::kAfterEnq),
     {{"", kEnq + kNoCarrier}},
     0,
     0,
     false},
    {"CarrierDropsAfterTheRequest",
     HostScenario::carrier_drop(CarrierDrop::kAfterRequest),
     {{"", kEnq}, {kAmexRequest, kNoCarrier}},
     1,
     0,
     false},
    // "After the ACK" is the terminal's ACK of the answer: there is no other.
    {"CarrierDropsAfterTheAnswerIsAcknowledged",
     HostScenario::carrier_drop(CarrierDrop::kAfterAck),
     {{"", kEnq}, {kAmexRequest, kAmexApproval}, {kAck, kNoCarrier}},
     1,
     1,
     false},
    {"QuietAfterTheAck",
     amex_quiet(),
     {{"", kEnq}, {kAmexRequest, kAmexApproval}, {kAck, "", 150}},
     1,
     1,
     true},
};

class AmexDialogue : public HostDialogue {};

TEST_P(AmexDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kAmex);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AmexDialogue, in_process(kAmexCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
