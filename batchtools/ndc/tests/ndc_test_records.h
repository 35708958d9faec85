// Charge files for the NDC writer's tests, written byte by byte from the charge record and the
// exchange journal record tables (offsets from 0), journal texts cut into 105-character pieces as
// the credit program journals them, and a runner that writes such a file, runs the writer and
// reads back Credit.Dat.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batchtools/deposit/tests/writer_run.h"
#include "batchtools/ndc/ndc_batch.h"
#include "platform/file.h"

namespace pos::batch::ndc_test {

inline const std::string FS = "\x1c";
inline const std::string CRLF = "\r\n";

using deposit_test::CrLfLines;
using deposit_test::FillRecord;
using deposit_test::Outcome;
using deposit_test::QueueHeaderRecord;
using deposit_test::Rec;
using deposit_test::WithByte;

// A charge that passes the NDC test: "1" at 8, the point at 66, "6" at 79; dated 12/15/24 12:30,
// expiry 1226, reference "  1234", byte 106 "0" (searched, processing code "003000"), byte 107
// "2" (swiped).
inline Rec Charge(std::string_view card, std::string_view amount, std::string_view approval = "123456",
                  std::string_view second = "    0.00") {
    Rec r;
    r.at(4, "1230").at(8, "1").at(9, "121524").at(20, "  1234");
    r.at(45, card).at(61, second).at(69, amount).at(79, "6").at(82, approval);
    r.at(102, "1226").at(106, "0").at(107, "2").at(126, "\r\n");
    return r;
}

// The journal records of one message text (FS already written as a backslash): 105 characters a
// record, piece numbers "0", "1", ..., direction "1" sent or "2" received.
inline std::vector<std::string> Journal(char direction, std::string_view text) {
    std::vector<std::string> records;
    for (const Rec& r : deposit_test::JournalPieces("1229", "121524", direction, text))
        records.push_back(r.b);
    return records;
}

inline const std::string kVisa = "4111111111111111";
inline const std::string kMaster = "5499999999999999";
inline const std::string kAmex = "371449635398431";

// A swiped purchase request of the credit program (bank 000123, merchant 987654321012, terminal
// type 001, entry code 00, "30", duplicates 0, more requests 0, industry 5) for `card` and the
// amount digits; Visa adds "aY".
inline std::string SwipedPurchase(const std::string& card, const std::string& amount, bool visa = true) {
    return "*02PURCHASE REQ\\000123987654321012\\001003000\\200100200000\\" + card + "=2612101\\" + amount +
           "\\\\" + (visa ? "aY" : "") + "\\\\a5\\\\\\\\\\";
}

// An approval: "A1", the message, "R2", "R3", an empty field, the result (date 121524, time 1230,
// "59", result "000"), "R6", the approval code, the amount, an empty field, "R10", an empty field,
// "R12".
inline std::string Approval(const std::string& approval, const std::string& amount) {
    return "A1\\APPROVED " + approval + "\\R2\\R3\\\\121524123059000\\R6\\" + approval + "\\" + amount +
           "\\\\R10\\\\R12";
}

inline std::vector<std::string> Exchange(const std::string& request, const std::string& response) {
    std::vector<std::string> r = Journal('1', request);
    for (const std::string& rec : Journal('2', response)) r.push_back(rec);
    return r;
}

inline std::vector<std::string> Records(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The batch header for batch 7 with the counts and totals as the line writes them.
inline std::string Header(const std::string& sales, const std::string& sales_total,
                          const std::string& credits, const std::string& credit_total,
                          const std::string& count) {
    return "*02" + FS + "000123987654321012" + FS + "001A70001" + FS + FS + FS + "65******" + FS + "TKV_CR" +
           FS + sales + FS + sales_total + FS + credits + FS + credit_total + FS + FS + FS + FS + FS + count +
           FS + "0007";
}

// A detail line: block header, its sequence number and the slots given (an empty slot is FS only).
inline std::string Block(const std::string& code, const std::string& sequence,
                         const std::vector<std::string>& transactions) {
    std::string l = "*02" + FS + "000123987654321012" + FS + "001" + code + FS + sequence;
    for (const std::string& t : transactions) l += FS + t;
    for (std::size_t free = transactions.size(); free < 3; ++free) l += FS;
    return l;
}

inline std::string File(const std::string& header, const std::vector<std::string>& lines) {
    std::string f = header + CRLF;
    for (const std::string& l : lines) f += l + CRLF;
    return f;
}

struct Settings {
    int split_deposit = 0;
    int split_dial = 0;
};

// On 15 December 2024.
class WriterRun : public deposit_test::WriterRun {
  public:
    WriterRun() : deposit_test::WriterRun(CreateNdcBatch, 1734264000) {}

    Outcome Run(const std::vector<std::string>& records, const Settings& settings = {},
                platform::FileSystem& fs = platform::default_fs()) {
        BatchRun run;
        run.config.ndc.bank_id = "000123";
        run.config.ndc.merchant_nbr = "987654321012";
        run.config.ndc.terminal_type = "001";
        run.config.ndc.industry_code = "5";
        run.config.amex_split_deposit = settings.split_deposit;
        run.config.amex_split_dial = settings.split_dial;
        run.config.service = "NDC";
        run.config.batch_number = "007";
        return RunWith(records, std::move(run), fs);
    }
};

}  // namespace pos::batch::ndc_test
