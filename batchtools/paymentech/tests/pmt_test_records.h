// Charge files for the Paymentech writer's tests, written from the charge record and exchange
// journal record tables byte by byte (offsets as the tables number them, from 0), and a runner
// that writes such a file, runs the writer on it and reads back the deposit file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batchtools/deposit/tests/writer_run.h"
#include "batchtools/paymentech/paymentech_batch.h"
#include "platform/file.h"

namespace pos::batch::pmt_test {

inline const std::string FS = "\x1c";
inline const std::string RS = "\x1e";
inline const std::string STX = "\x02";
inline const std::string ETX = "\x03";
inline const std::string CRLF = "\r\n";

using deposit_test::FillRecord;
using deposit_test::Outcome;
using deposit_test::QueueHeaderRecord;
using deposit_test::Rec;
using deposit_test::WithByte;

// A credit card sale that passes every test of the first pass: byte 8 "1", byte 30 "9", the
// second amount's point at byte 66, "6" at byte 79. `card` at 45 (16 characters, blank filled),
// `amount` and `second` as 8 characters of amount text.
inline Rec Charge(std::string_view card, std::string_view amount, std::string_view approval = "123456",
                  std::string_view second = "    0.00") {
    Rec r;
    r.at(4, "1230");     // time
    r.at(8, "1");        // charge
    r.at(9, "121524");   // date
    r.at(20, "REF042");  // reference
    r.at(30, "9");
    r.at(45, card);
    r.at(61, second);
    r.at(69, amount);
    r.at(79, "6");
    r.at(82, approval);
    r.at(88, "00");
    r.at(90, "0012");   // table number
    r.at(102, "1226");  // expiry
    r.at(106, "0");
    r.at(107, "1");
    r.at(126, "\r\n");
    return r;
}

// An exchange journal request carrying `card` from byte 61.
inline Rec Request(std::string_view card) {
    Rec r;
    r.at(4, "1229").at(8, "5").at(9, "121524").at(18, "1").at(19, "0").at(20, "1");
    r.at(21, "REQUEST\\");
    r.at(61, card);
    r.at(126, "\r\n");
    return r;
}

// An exchange journal response with `approval` at bytes 23-28 and `type` at text positions
// 60-61 (bytes 81-82).
inline Rec Response(std::string_view approval, std::string_view type = "MC") {
    Rec r;
    r.at(4, "1229").at(8, "5").at(9, "121524").at(18, "2").at(19, "0").at(20, "1");
    r.at(21, "A ");
    r.at(23, approval);
    r.at(81, type);
    r.at(126, "\r\n");
    return r;
}

// The batch header line as the header table lays it out: client "0123", merchant
// "000000456789", terminal "001", batch 7.
inline std::string HeaderLine(std::string_view type, std::string_view count6, std::string_view amount10) {
    return "K.A02000"
           "0123"
           "000000456789"
           "001"
           "1"
           "000"
           "007"
           "F" +
           std::string(type) +
           "000007"
           "0000" +
           std::string(count6) + std::string(amount10) + FS + "ZELKANT1030010000000001" + FS + "00000000";
}

// The whole deposit file without framing: both headers, the details, the trailer.
inline std::string UnframedFile(std::string_view count6, std::string_view amount10,
                                const std::vector<std::string>& details, std::string_view trailer_seq) {
    std::string f = HeaderLine("51", count6, amount10) + CRLF + HeaderLine("54", count6, amount10) + CRLF;
    for (const std::string& d : details) f += d + CRLF;
    return f + "000" + std::string(trailer_seq) + "F" + "00000000" + "55" + CRLF;
}

inline const std::string kVisa = "4111111111111111";
inline const std::string kMaster = "5499999999999999";
inline const std::string kAmex = "371449635398431";

// The "002" restaurant addendum of batch 7 with the sequence number, the tip text and table 12.
inline std::string Restaurant(const std::string& seq3, const std::string& tip8) {
    return "002"
           "  7" +
           seq3 + "02" + tip8 + "00000012" + RS;
}

// A Visa sale of 12.50 on 12/15/24 12:30, approval 123456, expiry 1226, byte 107 "1", with the
// entry code and the three response characters given.
inline std::string VisaSaleLine(const std::string& entry, const std::string& chars) {
    return "000  1F00000000" + entry + "A02" + kVisa + FS + "1226" + "00012.50" + FS + FS + FS + FS +
           "121524" + "1230" + "00" + "123456" + "VI" + chars + FS + FS + Restaurant("001", "00000.00");
}

struct Settings {
    std::string industry = "002";
    int split_deposit = 0;
    int split_dial = 0;
    int framing = 0;
};

// On 15 December 2024.
class WriterRun : public deposit_test::WriterRun {
  public:
    WriterRun() : deposit_test::WriterRun(CreatePaymentechBatch, 1734264000) {}

    // Writes `records` as the charge file and runs the writer with `settings` on `fs`.
    Outcome Run(const std::vector<std::string>& records, const Settings& settings,
                platform::FileSystem& fs = platform::default_fs()) {
        BatchRun run;
        run.framing = settings.framing;
        run.config.paymentech.client_nbr = "0123";
        run.config.paymentech.merchant_nbr = "000000456789";
        run.config.paymentech.terminal_nbr = "001";
        run.config.paymentech.industry_code = settings.industry;
        run.config.amex_split_deposit = settings.split_deposit;
        run.config.amex_split_dial = settings.split_dial;
        run.config.service = "Paymentech";
        run.config.batch_number = "007";
        return RunWith(records, std::move(run), fs);
    }
};

}  // namespace pos::batch::pmt_test
