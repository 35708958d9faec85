// The Paymentech host: the plain exchange (ENQ, the request, no ACK, the answer, the terminal's
// ACK, EOT), credit "K.", check "M.", debit and gift "L." requests, "2" right after the head
// keeping the line. The answer, from its STX at 0: "A" (or "E") at 1, a blank, the approval at
// 3-8, the date at 9-14, the answer reference "R" and seven digits at 15-22, the time at 23-28,
// the message in 32 characters at 29-60, the card type at 61-62 and the request's transaction
// number at 63-65.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

// Client 1234, merchant 000123456789, terminal 001; the indicator at text position 27, then
// "000" and the transaction number.
// A swiped Visa sale of 25.00, transaction 001.
const std::string kSwipedVisa = frame(
    "K.A0200012340001234567890011000001F021034111111111111111=25121010000000000000|25.00|00000000|||"
    "0020000000200000.000000||||||",
    0x40);
// The same card as transaction 002 with the indicator "2": more requests wait.
const std::string kSwipedVisaMore = frame(
    "K.A0200012340001234567890012000002F021034111111111111111=25121010000000000000|25.00|00000000|||"
    "0020000000200000.000000||||||",
    0x40);
const std::string kSwipedVisaGarbled = frame(
    "K.A0200012340001234567890011000001F021034111111111111111=25121010000000000000|25.00|00000000|||"
    "0020000000200000.000000||||||",
    0x41);
// A keyed MasterCard refund of 12.50 with address and verification value, transaction 003.
const std::string kKeyedMasterCardRefund = frame(
    "K.A0200012340001234567890011000003F061025454545454545454|1225|12.50|00000000|||"
    "0020000000200000.000000||||12 MAIN ST||CVPI1VF3123|",
    0x5F);
// A check of 42.10 (account, GS, transit), transaction 004.
const std::string kCheck = frame(
    "M.A0200012340001234567890011000004F3505CK123456789\x1d"
    "021000021|||000|0000|42.10|42.10|00000000",
    0x6F);
// A debit sale of 30.00, code "01" and "1", transaction 005.
const std::string kDebit = frame(
    "L.A0200012340001234567890011000005F011036011000990139424=2512101|30.00|00000000|"
    "    1234ABCD56780000000000000000|0.00|",
    0x42);
// A gift card activation, code "70" and "2", transaction 006.
const std::string kGift = frame(
    "L.A0200012340001234567890011000006F702037777123412341234=4912|10.00|00000000|||"
    "014000000000000000   0000000N0101|||||||",
    0x22);

const std::string kVisaApproved =
    frame("A 123456121524R0000001143045APPROVAL 123456                 VI001", 0x2E);
const std::string kVisaApprovedBadLrc =
    frame("A 123456121524R0000001143045APPROVAL 123456                 VI001", 0x2F);

HostScenario eot_for_request() {
    HostScenario s;
    s.eot_for_request = true;
    return s;
}

const std::vector<HostCase> kPaymentechCases = {
    {"CreditApprovedWithoutAckThenEot",
     HostScenario::approve(),
     {{"", kEnq}, {kSwipedVisa, kVisaApproved}, {kAck, kEot, 50}},
     1,
     1,
     true},
    {"KeyedRefundDeclined",
     HostScenario::decline("DECLINED"),
     {{"", kEnq},
      {kKeyedMasterCardRefund,
       frame("E       121524R0000001143045DECLINED                        MC003", 0x36)},
      {kAck, kEot}},
     1,
     1,
     true},
    {"CheckApproved",
     HostScenario::approve("654321"),
     {{"", kEnq},
      {kCheck, frame("A 654321121524R0000001143045APPROVAL 654321                 CK004", 0x3C)},
      {kAck, kEot}},
     1,
     1,
     true},
    {"DebitApproved",
     HostScenario::approve(),
     {{"", kEnq},
      {kDebit, frame("A 123456121524R0000001143045APPROVAL 123456                 DB005", 0x33)},
      {kAck, kEot}},
     1,
     1,
     true},
    {"GiftApproved",
     HostScenario::approve(),
     {{"", kEnq},
      {kGift, frame("A 123456121524R0000001143045APPROVAL 123456                 SV006", 0x33)},
      {kAck, kEot}},
     1,
     1,
     true},
    // Indicator "2": the next ENQ, and the next answer carries a new reference.
    {"MoreRequestsKeepTheLine",
     HostScenario::approve(),
     {{"", kEnq},
      {kSwipedVisaMore, frame("A 123456121524R0000001143045APPROVAL 123456                 VI002", 0x2D)},
      {kAck, kEnq},
      {kSwipedVisa, frame("A 123456121524R0000002143045APPROVAL 123456                 VI001", 0x2D)},
      {kAck, kEot, 50}},
     2,
     2,
     true},
    {"NakOnceThenTaken",
     HostScenario::nak(1),
     {{"", kEnq}, {kSwipedVisa, kNak}, {kSwipedVisa, kVisaApproved}, {kAck, kEot}},
     2,
     1,
     true},
    {"GarbledRequestIsRefused",
     HostScenario::approve(),
     {{"", kEnq}, {kSwipedVisaGarbled, kNak}, {kSwipedVisa, kVisaApproved}, {kAck, kEot}},
     2,
     1,
     true},
    // The resent answer is the same answer: its reference stays.
    {"BadCheckByteThenGood",
     HostScenario::bad_lrc(1),
     {{"", kEnq}, {kSwipedVisa, kVisaApprovedBadLrc}, {kNak, kVisaApproved}, {kAck, kEot}},
     1,
     1,
     true},
    {"EotForTheRequest", eot_for_request(), {{"", kEnq}, {kSwipedVisa, kEot, 50}}, 1, 0, true},
    {"RawAnswer",
     HostScenario::raw("A 777777"),
     {{"", kEnq}, {kSwipedVisa, frame("A 777777", 0x62)}, {kAck, kEot}},
     1,
     1,
     true},
};

class PaymentechDialogue : public HostDialogue {};

TEST_P(PaymentechDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kPaymentech);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PaymentechDialogue, in_process(kPaymentechCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
