// The VisaNet deposit host: ENQ before every block, the blocks (ETB) acknowledged with ACK and
// BEL in turn, the trailer (ETX) answered at fixed positions with STX at 0: the trailer's batch
// number at 1, its transaction count at 4, its amount at 13, the date MMDDYY at 29, the code at
// 35-36, its text at 37-66 and ETX at 67; EOT once the answer is acknowledged, and the terminal's
// DLE EOT ends the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

namespace pos::modemsim::test {
namespace {

using namespace wire;

const std::string kBel = "\x07";

// STX, the text, ETB and the check byte worked out by hand.
std::string block(const std::string& text, unsigned char check) {
    return "\x02" + text + "\x17" + static_cast<char>(check);
}

const std::string kHeader = block("0001 H@@@@HEADER", 0x61);
const std::string kHeaderGarbled = block("0001 H@@@@HEADER", 0x60);
const std::string kDetail = block("0002 D@@@@4111", 0x74);
// Batch 123, 3 transactions, 25.00: the batch number at 14-16, the count at 17-25, the amount at
// 58-73 (STX at 0).
const std::string kTrailer =
    frame("0003T@@@@    123000000003" + std::string(32, ' ') + "0000000000002500", 0x50);

std::string answer(const std::string& code_and_text, unsigned char check) {
    return frame(std::string("123") + "000000003" + "0000000000002500" + "121524" + code_and_text, check);
}
const std::string kGoodBatch = answer("GBGOOD BATCH                    ", 0x7C);
const std::string kGoodBatchBadLrc = answer("GBGOOD BATCH                    ", 0x7D);
const std::string kDuplicate = answer("QDDUPLICATE BATCH               ", 0x18);
const std::string kShort = answer("GBGOOD BATCH                   ", 0x5C);  // 68 bytes
const std::string kUnknown = answer("ZZBATCH CODE ZZ                 ", 0x77);

HostScenario code(const std::string& c, bool short_answer = false) {
    HostScenario s;
    s.deposit_code = c;
    s.short_deposit_answer = short_answer;
    return s;
}

HostScenario at(HostScenario s, int message) {
    s.fault_message = message;
    return s;
}

HostScenario ack_ack() {
    HostScenario s;
    s.repeat_ack = true;
    s.fault_message = 2;
    return s;
}

HostScenario ack_first() {
    HostScenario s;
    s.ack_trailer_first = true;
    return s;
}

// The good batch from the first ENQ to the terminal's DLE EOT.
std::vector<HostStep> batch_with(const std::string& answer_frame) {
    return {{"", kEnq},   {kHeader, kAck + kEnq}, {kDetail, kBel + kEnq}, {kTrailer, answer_frame},
            {kAck, kEot}, {kDleEot, "", 50}};
}

const std::vector<HostCase> kCases = {
    {"GoodBatch", HostScenario{}, batch_with(kGoodBatch), 3, 1, true, true, {kHeader, kDetail, kTrailer}},
    {"DuplicateBatch", code("QD"), batch_with(kDuplicate), 3, 1, true, true},
    {"UnknownCode", code("ZZ"), batch_with(kUnknown), 3, 1, true, true},
    {"AnswerOf68Bytes", code("GB", true), batch_with(kShort), 3, 1, true, true},
    {"NakTwiceThenAck",
     HostScenario::nak(2),
     {{"", kEnq},
      {kHeader, kNak},
      {kHeader, kNak},
      {kHeader, kAck + kEnq},
      {kDetail, kBel + kEnq},
      {kTrailer, kGoodBatch},
      {kAck, kEot}},
     5,
     1,
     true,
     false,
     {kHeader, kHeader, kHeader, kDetail, kTrailer}},
    // The NAKs fall on the block the scenario names only.
    {"NaksOnTheSecondBlock",
     at(HostScenario::nak(1), 2),
     {{"", kEnq}, {kHeader, kAck + kEnq}, {kDetail, kNak}, {kDetail, kBel + kEnq}, {kTrailer, kGoodBatch}},
     4,
     0,
     true},
    {"GarbledBlockIsAskedForAgain",
     HostScenario{},
     {{"", kEnq}, {kHeaderGarbled, kNak}, {kHeader, kAck + kEnq}},
     2,
     0,
     true,
     false,
     {kHeaderGarbled, kHeader}},
    {"Dc2BeforeTheAck",
     HostScenario::keep_alive(20, 40),
     {{"", kEnq}, {kHeader, kDc2 + kDc2 + kAck + kEnq}, {kDetail, kBel + kEnq}},
     2,
     0,
     true},
    {"BadCheckByteThenGood",
     HostScenario::bad_lrc(1),
     {{"", kEnq},
      {kHeader, kAck + kEnq},
      {kDetail, kBel + kEnq},
      {kTrailer, kGoodBatchBadLrc},
      {kNak, kGoodBatch},
      {kAck, kEot}},
     3,
     1,
     true},
    {"AckAfterAck",
     ack_ack(),
     {{"", kEnq}, {kHeader, kAck + kEnq}, {kDetail, kAck + kEnq}, {kDleEot, "", 50}},
     2,
     0,
     true,
     true},
    // The trailer acknowledged in its turn (ACK after BEL), its answer after that.
    {"TrailerAcknowledgedFirst", ack_first(), batch_with(kAck + kGoodBatch), 3, 1, true, true},
    {"NoEnq", HostScenario::no_enq(), {{"", "", 100}}, 0, 0, true},
    {"NoCarrierMidBatch",
     at(HostScenario::carrier_drop(CarrierDrop::kAfterRequest), 2),
     {{"", kEnq}, {kHeader, kAck + kEnq}, {kDetail, kNoCarrier}},
     2,
     0,
     false},
};

class VisaNetDepositDialogue : public HostDialogue {};

TEST_P(VisaNetDepositDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kVisaNetDeposit);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, VisaNetDepositDialogue, in_process(kCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test
