// The NDC host: the plain exchange with answers by FS fields. A purchase is answered "02", the
// message, three empty fields, the date MMDDYY, time HHMM, "00" and the result in field 6, an
// empty field 7, the approval in field 8 and the request's amount in field 9; a check "02", the message, the
// dated result in field 3 and the approval in field 4. The more-requests indicator "1" keeps the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

// A keyed MasterCard purchase of 25.00; field 3 is the terminal type "  1", entry code "00",
// "30", duplicates "0" and the more-requests indicator, "0" or "1".
const std::string kNdcPurchase = frame(
    "*02PURCHASE REQ|0001234445556667|  100300|200100700000|5454545454545454|0512|2500||||aR|||||", 0x6E);
const std::string kNdcPurchaseKeep = frame(
    "*02PURCHASE REQ|0001234445556667|  100301|200100700000|5454545454545454|0512|2500||||aR|||||", 0x6F);
// A swiped purchase of 19.95: the track stands in one field, so the amount comes a field earlier.
const std::string kNdcSwipedPurchase = frame(
    "*02PURCHASE REQ|0001234445556667|  100300|200100200000|5454545454545454=0512101|1995||||aR|||||", 0x79);
// A "C0" check of 25.00: terminal type, service "04570" and the indicator "0" in field 3.
const std::string kNdcCheck = frame(
    "*02CHECK VERIFY REQ|0001234445556667|  1045700|200100200000|1234567891234567|98|121524|2500||||1|1001|",
    0x21);

const std::string kNdcPurchaseApproved = frame("02|APPROVAL 123456||||121524143000000||123456|2500", 0x16);

const std::vector<HostCase> kNdcCases = {
    {"PurchaseApproved",
     HostScenario::approve(),
     {{"", kEnq}, {kNdcPurchase, kNdcPurchaseApproved}, {kAck, kEot, 50}},
     1,
     1,
     true},
    {"SwipedPurchaseApproved",
     HostScenario::approve(),
     {{"", kEnq},
      {kNdcSwipedPurchase, frame("02|APPROVAL 123456||||121524143000000||123456|1995", 0x15)},
      {kAck, kEot}},
     1,
     1,
     true},
    {"PurchaseDeclined",
     HostScenario::decline("CALL CENTER"),
     {{"", kEnq}, {kNdcPurchase, frame("02|CALL CENTER||||121524143000005|||2500", 0x1D)}, {kAck, kEot}},
     1,
     1,
     true},
    {"CheckApproved",
     HostScenario::approve(),
     {{"", kEnq}, {kNdcCheck, frame("02|APPROVAL 123456|121524143000000|123456", 0x0D)}, {kAck, kEot}},
     1,
     1,
     true},
    {"CheckDeclined",
     HostScenario::decline("BAD CHECK"),
     {{"", kEnq}, {kNdcCheck, frame("02|BAD CHECK|121524143000005|", 0x0E)}, {kAck, kEot}},
     1,
     1,
     true},
    // Indicator "1": the next ENQ after the ACK, and the next request on the same call.
    {"MoreRequestsKeepTheLine",
     HostScenario::approve(),
     {{"", kEnq},
      {kNdcPurchaseKeep, kNdcPurchaseApproved},
      {kAck, kEnq},
      {kNdcPurchase, kNdcPurchaseApproved},
      {kAck, kEot, 50}},
     2,
     2,
     true},
    {"NakOnceThenTaken",
     HostScenario::nak(1),
     {{"", kEnq}, {kNdcPurchase, kNak}, {kNdcPurchase, kNdcPurchaseApproved}, {kAck, kEot}},
     2,
     1,
     true},
    {"RawAnswer",
     HostScenario::raw("02\x1cID PLEASE\x1c\x1c\x1c\x1c"
                       "121524143000008"),
     {{"", kEnq}, {kNdcPurchase, frame("02|ID PLEASE||||121524143000008", 0x01)}, {kAck, kEot}},
     1,
     1,
     true},
};

class NdcDialogue : public HostDialogue {};

TEST_P(NdcDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kNdc);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NdcDialogue, in_process(kNdcCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
