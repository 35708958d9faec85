// The CES, NDC and NOVA deposit hosts, byte for byte from the first ENQ to the end of the call.
//   CES   ENQ before every message; ACK, then the answer "A", FS, status, FS, text; after the
//         terminal's ACK the next ENQ, or EOT after the trailer's answer or a refusal, and the
//         terminal's DLE EOT ends the call.
//   NDC   ENQ before every line; the answer without an ACK: the header's "H", FS, code padded to
//         15 and its text, FS, the batch number; a line's "D", FS, text, FS, code, FS,
//         identifier; EOT once the final block's answer (or a refusal) is acknowledged.
//   NOVA  ENQ before every block; ETB blocks acknowledged ACK, BEL, ...; the trailer (ETX)
//         answered "A", FS, the batch number, thirteen FS, the code and its text in field 14;
//         EOT after the terminal's ACK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/tests/host_dialogue.h"

// A namespace of its own: the test files are compiled together, and their tables share names.
namespace pos::modemsim::test::ces_ndc_nova_deposit {
namespace {

// Declared here, so that no other test file's control bytes are taken for them.
const std::string& kEnq = wire::kEnq;
const std::string& kAck = wire::kAck;
const std::string& kNak = wire::kNak;
const std::string& kEot = wire::kEot;
const std::string& kDc2 = wire::kDc2;
const std::string& kDleEot = wire::kDleEot;
const std::string& kNoCarrier = wire::kNoCarrier;
const std::string kBel = "\x07";

HostScenario at(HostScenario s, int message) {
    s.fault_message = message;
    return s;
}

HostScenario refuse(const std::string& code, int message) {
    HostScenario s;
    s.refuse_code = code;
    return at(s, message);
}

// ---- CES -----------------------------------------------------------------------------------

const std::string kCesHeader = frame("E.HEADER", 0x77);
const std::string kCesHeaderGarbled = frame("E.HEADER", 0x76);
const std::string kCesDetail = frame("B.95|DETAIL", 0x6E);
const std::string kCesTrailer = frame("B.99|@@A`|99|1|1250", 0x79);
const std::string kCesAccepted = frame("A|OK|ACCEPTED", 0x47);
const std::string kCesAcceptedBadLrc = frame("A|OK|ACCEPTED", 0x46);
const std::string kCesBatchAccepted = frame("A|OK|BATCH ACCEPTED", 0x3B);
const std::string kCesReceived = frame("A|OK|RECEIVED.", 0x67);  // "OK RECEIVED.": 12 characters
const std::string kCesRefused = frame("A|NG|BAD CARD NBR", 0x46);

HostScenario short_text() {
    HostScenario s;
    s.short_trailer_text = true;
    return s;
}

std::vector<HostStep> ces_batch_with(const std::string& trailer_answer) {
    return {
        {"", kEnq},   {kCesHeader, kAck + kCesAccepted},    {kAck, kEnq}, {kCesDetail, kAck + kCesAccepted},
        {kAck, kEnq}, {kCesTrailer, kAck + trailer_answer}, {kAck, kEot}, {kDleEot, "", 50}};
}

const std::vector<HostCase> kCesCases = {
    {"GoodBatch",
     HostScenario{},
     ces_batch_with(kCesBatchAccepted),
     3,
     3,
     true,
     true,
     {kCesHeader, kCesDetail, kCesTrailer}},
    {"TrailerTextOf12Characters", short_text(), ces_batch_with(kCesReceived), 3, 3, true, true},
    // The refusal ends the batch: EOT in place of the next ENQ.
    {"DetailRefused",
     refuse("NG", 2),
     {{"", kEnq},
      {kCesHeader, kAck + kCesAccepted},
      {kAck, kEnq},
      {kCesDetail, kAck + kCesRefused},
      {kAck, kEot},
      {kDleEot, "", 50}},
     2,
     2,
     true,
     true},
    {"NakOnTheSecondMessage",
     at(HostScenario::nak(1), 2),
     {{"", kEnq},
      {kCesHeader, kAck + kCesAccepted},
      {kAck, kEnq},
      {kCesDetail, kNak},
      {kCesDetail, kAck + kCesAccepted},
      {kAck, kEnq}},
     3,
     2,
     true},
    {"GarbledMessageIsAskedForAgain",
     HostScenario{},
     {{"", kEnq}, {kCesHeaderGarbled, kNak}, {kCesHeader, kAck + kCesAccepted}},
     2,
     0,
     true,
     false,
     {kCesHeaderGarbled, kCesHeader}},
    {"BadCheckByteThenGood",
     HostScenario::bad_lrc(1),
     {{"", kEnq}, {kCesHeader, kAck + kCesAcceptedBadLrc}, {kNak, kCesAccepted}, {kAck, kEnq}},
     1,
     1,
     true},
    {"Dc2BeforeTheAck",
     HostScenario::keep_alive(20, 40),
     {{"", kEnq}, {kCesHeader, kDc2 + kDc2 + kAck + kCesAccepted}},
     1,
     0,
     true},
};

class CesDepositDialogue : public HostDialogue {};

TEST_P(CesDepositDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kCesDeposit);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CesDepositDialogue, in_process(kCesCases), host_case_name);

// ---- NDC -----------------------------------------------------------------------------------

// Field 2 marks the record: "A7" at its characters 3-4 the header, "A8" a block, "0" at its
// character 8 the last block.
const std::string kNdcHeader = frame("*02|0950002929|SN2A70001|3|3975", 0x44);
const std::string kNdcBlock = frame("*02|0950002929|SN2A80001|1|TX1", 0x7C);
const std::string kNdcFinal = frame("*02|0950002929|SN2A80000|2|TX2", 0x7D);
const std::string kNdcHeaderOpen = frame("H|000            BATCH OPEN|0001", 0x12);
const std::string kNdcHeaderOpen42 = frame("H|000            BATCH OPEN|0042", 0x15);
const std::string kNdcHeaderRefused = frame("H|005            BATCH REFUSED|0001", 0x55);
const std::string kNdcLineAccepted = frame("D|LINE ACCEPTED|000|ID0001", 0x48);
const std::string kNdcBatchAccepted = frame("D|BATCH ACCEPTED|000|ID0002", 0x19);
const std::string kNdcInvalidAccount = frame("D|INVALID ACCOUNT|051|ID0001", 0x53);

HostScenario ndc_batch(const std::string& batch) {
    HostScenario s;
    s.deposit_batch = batch;
    return s;
}

std::vector<HostStep> ndc_batch_with(const std::string& header_answer) {
    return {{"", kEnq},   {kNdcHeader, header_answer},    {kAck, kEnq}, {kNdcBlock, kNdcLineAccepted},
            {kAck, kEnq}, {kNdcFinal, kNdcBatchAccepted}, {kAck, kEot}, {kDleEot, "", 50}};
}

const std::vector<HostCase> kNdcCases = {
    {"GoodBatch",
     HostScenario{},
     ndc_batch_with(kNdcHeaderOpen),
     3,
     3,
     true,
     true,
     {kNdcHeader, kNdcBlock, kNdcFinal}},
    {"TheHostsBatchNumber", ndc_batch("0042"), ndc_batch_with(kNdcHeaderOpen42), 3, 3, true, true},
    {"LineAnswered051",
     refuse("051", 2),
     {{"", kEnq},
      {kNdcHeader, kNdcHeaderOpen},
      {kAck, kEnq},
      {kNdcBlock, kNdcInvalidAccount},
      {kAck, kEot},
      {kDleEot, "", 50}},
     2,
     2,
     true,
     true},
    {"HeaderRefused",
     refuse("005", 1),
     {{"", kEnq}, {kNdcHeader, kNdcHeaderRefused}, {kAck, kEot}},
     1,
     1,
     true},
    // A block that is not the last one is followed by the next ENQ, however the file ends.
    {"BlockNotLastAsksForMore",
     HostScenario{},
     {{"", kEnq},
      {kNdcHeader, kNdcHeaderOpen},
      {kAck, kEnq},
      {kNdcBlock, kNdcLineAccepted},
      {kAck, kEnq, 50}},
     2,
     2,
     true},
    {"NakTwiceThenTheAnswer",
     HostScenario::nak(2),
     {{"", kEnq}, {kNdcHeader, kNak}, {kNdcHeader, kNak}, {kNdcHeader, kNdcHeaderOpen}, {kAck, kEnq}},
     3,
     1,
     true},
};

class NdcDepositDialogue : public HostDialogue {};

TEST_P(NdcDepositDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kNdcDeposit);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NdcDepositDialogue, in_process(kNdcCases), host_case_name);

// ---- NOVA ----------------------------------------------------------------------------------

// STX, the text, ETB and the check byte worked out by hand.
std::string block(const std::string& text, unsigned char check) {
    return "\x02" + fs_rs(text) + "\x17" + static_cast<char>(check);
}

const std::string kNovaHeader = block("@ENV0000920NBNB|3|1250", 0x04);
const std::string kNovaDetail = block("@ENV0000940NBNB|4111|1250", 0x34);
const std::string kNovaTrailer = frame("@ENV0000960NBNB|0321|1|1250", 0x0A);
const std::string kNovaGbok = frame("A|001|||||||||||||GBOK BATCH ACCEPTED", 0x2F);
const std::string kNovaQdup042 = frame("A|042|||||||||||||QDUP DUPLICATE BATCH", 0x6F);

HostScenario nova_answer(const std::string& code, const std::string& batch) {
    HostScenario s;
    s.deposit_code = code;
    s.deposit_batch = batch;
    return s;
}

HostScenario ack_ack() {
    HostScenario s;
    s.repeat_ack = true;
    s.fault_message = 2;
    return s;
}

// No DLE EOT from a NOVA terminal: the host's EOT ends the batch and the terminal hangs up.
std::vector<HostStep> nova_batch_with(const std::string& answer) {
    return {{"", kEnq},
            {kNovaHeader, kAck + kEnq},
            {kNovaDetail, kBel + kEnq},
            {kNovaTrailer, answer},
            {kAck, kEot, 50}};
}

const std::vector<HostCase> kNovaCases = {
    {"GoodBatch",
     HostScenario{},
     nova_batch_with(kNovaGbok),
     3,
     1,
     true,
     false,
     {kNovaHeader, kNovaDetail, kNovaTrailer}},
    {"AnotherCodeAndBatchNumber", nova_answer("QDUP", "042"), nova_batch_with(kNovaQdup042), 3, 1, true},
    {"AckAfterAck",
     ack_ack(),
     {{"", kEnq}, {kNovaHeader, kAck + kEnq}, {kNovaDetail, kAck + kEnq}},
     2,
     0,
     true},
    {"NakOnTheTrailer",
     at(HostScenario::nak(1), 3),
     {{"", kEnq},
      {kNovaHeader, kAck + kEnq},
      {kNovaDetail, kBel + kEnq},
      {kNovaTrailer, kNak},
      {kNovaTrailer, kNovaGbok},
      {kAck, kEot}},
     4,
     1,
     true},
    {"NoCarrierMidBatch",
     at(HostScenario::carrier_drop(CarrierDrop::kAfterRequest), 2),
     {{"", kEnq}, {kNovaHeader, kAck + kEnq}, {kNovaDetail, kNoCarrier}},
     2,
     0,
     false},
};

class NovaDepositDialogue : public HostDialogue {};

TEST_P(NovaDepositDialogue, TheHostAnswersByteForByte) {
    run(HostKind::kNovaDeposit);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NovaDepositDialogue, in_process(kNovaCases), host_case_name);

}  // namespace
}  // namespace pos::modemsim::test::ces_ndc_nova_deposit
