// The Paymentech deposit host: ENQ before every record, the records acknowledged with ACK, the
// header (the first record) and the trailer answered in place of the ACK, with STX at 0: the kind
// at 1, the code at 3-5, the header's batch number at 9, MMDDYY at 15, HHMMSS at 21 and the text
// at 29-60. An accepted header's answer, acknowledged, gets the next ENQ; the trailer's answer,
// acknowledged, gets EOT, and the terminal's DLE EOT ends the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

// Header 1 (type "51" at 36-37, batch number 000123 at 38-43), a detail record, the trailer (17
// characters, type "55" at 16-17).
const std::string kHeader = frame("H1 PAYMENTECH DEPOSIT HEADER RECORD51000123", 0x28);
const std::string kRecord = frame("DETAIL RECORD 0001", 0x1E);
const std::string kTrailer = frame("00000000000000355", 0x30);

std::string answer(const std::string& kind_code, const std::string& text, unsigned char check) {
    return frame(kind_code + "   000123121524143045  " + text, check);
}
const std::string kHeaderOk = answer("A 901", "OK HEADER                       ", 0x67);
const std::string kHeaderOkBadLrc = answer("A 901", "OK HEADER                       ", 0x66);
const std::string kTrailerOk = answer("A 100", "OK BATCH ACCEPTED               ", 0x0C);
const std::string kTrailerOkBadLrc = answer("A 100", "OK BATCH ACCEPTED               ", 0x0D);
const std::string kDupAmount = answer("E 903", "DUP AMOUNT                      ", 0x17);
const std::string kDupBatch = answer("E 905", "DUP BATCH NUMBER                ", 0x62);

HostScenario answers(const std::string& header, const std::string& trailer) {
    HostScenario s;
    s.header_answer = header;
    s.trailer_answer = trailer;
    return s;
}

HostScenario at_record(HostScenario s, int message) {
    s.fault_message = message;
    return s;
}

const std::vector<HostCase> kCases = {
    {"Accepted",
     HostScenario{},
     {{"", kEnq},
      {kHeader, kHeaderOk},
      {kAck, kEnq},
      {kRecord, kAck + kEnq},
      {kTrailer, kTrailerOk},
      {kAck, kEot},
      {kDleEot, "", 50}},
     3,
     2,
     true,
     true,
     {kHeader, kRecord, kTrailer}},
    {"TrailerRefusedDuplicateAmount",
     answers("A901", "E903"),
     {{"", kEnq},
      {kHeader, kHeaderOk},
      {kAck, kEnq},
      {kRecord, kAck + kEnq},
      {kTrailer, kDupAmount},
      {kAck, kEot}},
     3,
     2,
     true},
    {"HeaderRefused",
     answers("E905", "A100"),
     {{"", kEnq}, {kHeader, kDupBatch}, {kAck, kEot}, {kDleEot, "", 50}},
     1,
     1,
     true,
     true},
    {"NoHeaderAnswer", answers("", "A100"), {{"", kEnq}, {kHeader, kAck + kEot, 50}}, 1, 0, true},
    {"NakTwiceThenAck",
     at_record(HostScenario::nak(2), 2),
     {{"", kEnq},
      {kHeader, kHeaderOk},
      {kAck, kEnq},
      {kRecord, kNak},
      {kRecord, kNak},
      {kRecord, kAck + kEnq},
      {kTrailer, kTrailerOk}},
     5,
     1,
     true},
    // Every answer comes once with a wrong check byte.
    {"BadCheckBytesThenGood",
     HostScenario::bad_lrc(1),
     {{"", kEnq},
      {kHeader, kHeaderOkBadLrc},
      {kNak, kHeaderOk},
      {kAck, kEnq},
      {kRecord, kAck + kEnq},
      {kTrailer, kTrailerOkBadLrc},
      {kNak, kTrailerOk},
      {kAck, kEot}},
     3,
     2,
     true},
    {"EotInsteadOfEnq", HostScenario::eot_instead_of_enq(), {{"", kEot, 50}}, 0, 0, true},
};

class PaymentechDepositDialogue : public HostDialogue {};

TEST_P(PaymentechDepositDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kPaymentechDeposit);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PaymentechDepositDialogue, in_process(kCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
