// Charge files for the NOVA writer's tests, written byte by byte from the charge record and
// exchange journal record tables (offsets from 0), journal texts written from the NOVA request
// and answer layouts as the credit program journals them (FS as '\', RS as '~'), and a runner.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batchtools/deposit/tests/writer_run.h"
#include "batchtools/nova/nova_batch.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace pos::batch::nova_test {

inline const std::string FS = "\x1c";
inline const std::string RS = "\x1e";

using deposit_test::CrLfLines;
using deposit_test::FillRecord;
using deposit_test::QueueHeaderRecord;
using deposit_test::Rec;
using deposit_test::WithByte;

// A charge of 14 March 2024 at 14:02 that passes the first pass: "1" at 8, the second amount's
// point at 66, "6" at 79; expiry "1226", searched in the journal (106 "0"), swiped (107 "1").
inline Rec Charge(std::string_view card, std::string_view amount, std::string_view second = "    0.00",
                  std::string_view approval = "654321") {
    return Rec()
        .at(4, "1402")
        .at(8, "1")
        .at(9, "031424")
        .at(45, card)
        .at(61, second)
        .at(69, amount)
        .at(79, "6")
        .at(82, approval)
        .at(102, "1226")
        .at(106, "0")
        .at(107, "1")
        .at(126, "\r\n");
}

// A journal record: direction at 18, piece at 19, "1" at 20, the text from 21 (at most 105).
inline Rec Journal(char direction, char piece, std::string_view text) {
    return Rec()
        .at(4, "1401")
        .at(8, "5")
        .at(9, "031424")
        .at(16, "00")
        .at(18, std::string(1, direction))
        .at(19, std::string(1, piece))
        .at(20, "1")
        .at(21, text.substr(0, 105))
        .at(126, "\r\n");
}

// A request as the credit program sends it for this site (vendor "ZK", segment "R", bank
// "123456", terminal "0001"): "*", "ANV0000", the code, dial digit "0", "NB", "ZK", "VR", "T ",
// "123456", "0001", FS, the card data, FS, the amount in cents, FS, "000", FS, the further
// data, FS, RS, "0", RS.
inline std::string RequestText(std::string_view code, std::string_view card_data, std::string_view cents,
                               std::string_view further = "  1200000000") {
    return std::string("*ANV0000") + std::string(code) + "0NBZKVRT 1234560001\\" + std::string(card_data) +
           "\\" + std::string(cents) + "\\000\\" + std::string(further) + "\\~0~";
}

// An answer: "AA" at 0-1, `n5` at 2, the approval at 5-10, date 11-16, time 17-22, `n6` at 26,
// then '\' "01" '\' "APPROVED" '\' `n15` '\' and `tail` (e.g. "XYZ~").
inline std::string AnswerText(std::string_view approval, char n5, char n6, std::string_view n15,
                              std::string_view tail) {
    std::string t = "AA";
    t += n5;
    t += "  ";
    t += approval;
    t += "031424140230";
    t += "   ";
    t += n6;
    return t + "\\01\\APPROVED\\" + std::string(n15) + "\\" + std::string(tail);
}

inline std::string Request(const std::string& text) {
    return Journal('1', '0', text).b;
}
inline std::string Response(const std::string& text) {
    return Journal('2', '0', text).b;
}

// A transaction record from its fields N1 to N15 as the record table orders them: RS, N1 to N9
// without separators, then FS before each of N10 to N15 and a closing FS.
inline std::string Tx(const std::vector<std::string>& n) {
    std::string r = RS;
    for (int i = 0; i < 9; ++i) r += n.at(i);
    for (int i = 9; i < 15; ++i) r += FS + n.at(i);
    return r + FS;
}

inline cr::CNovaSettings Settings() {
    cr::CNovaSettings s;
    s.bank_id = "123456";
    s.terminal_nbr = "0001";
    s.vendor_id = "ZK";
    s.market_segment = "R";
    return s;
}

// Runs the writer on a charge file in a fresh folder on 15 March 2024.
class WriterRun : public deposit_test::WriterRun {
  public:
    explicit WriterRun(platform::FileSystem& fs = platform::default_fs())
        : deposit_test::WriterRun(CreateNovaBatch, platform::make_local_time(2024, 3, 15, 10, 30, 0), fs) {
        run.config.service = "NOVA";
        run.config.batch_number = "007";
        run.config.nova = Settings();
    }
};

}  // namespace pos::batch::nova_test
