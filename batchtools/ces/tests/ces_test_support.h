// Charge files written by hand for the CES writer's tests: charge records at the offsets of the
// charge record table, the credit program's journal records laid out byte by byte (time, "5",
// date, direction at 18, piece at 19, "1" at 20, 105 characters of text with FS as "\", CR LF),
// and the CES authorization request and answer texts as the credit program sends and receives
// them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batchtools/deposit/tests/writer_run.h"
#include "platform/file.h"

namespace pos::batch::ces_test {

inline const std::string F = "\x1c";  // FS in the deposit lines

inline const std::string kVisa = "4111111111111111";
inline const std::string kMc = "5500000000000004";
inline const std::string kAmex = "371449635398431";

using deposit_test::CrLfLines;
using deposit_test::QueueHeader;
using deposit_test::Rec;

// A charge of 14 March 2024 at 14:02: reference "004217" (20-25), card (45-60), second amount
// (61-68), amount (69-76), "6" (79), approval (82-87), code "042" (91-93), expiry "1227"
// (102-105), journal search wanted (106 "0").
inline Rec Charge(std::string_view card, std::string_view amount, std::string_view second,
                  std::string_view approval) {
    return Rec()
        .at(4, "1402")
        .at(8, "1")
        .at(9, "031424")
        .at(20, "004217")
        .at(45, card)
        .at(61, second)
        .at(69, amount)
        .at(79, "6")
        .at(82, approval)
        .at(91, "042")
        .at(102, "1227")
        .at(106, "0")
        .at(107, "2");
}

// The journal records of one exchange text (FS as sent): pieces of 105 characters, numbered from 0.
inline std::vector<Rec> Journal(char direction, std::string text) {
    for (char& c : text)
        if (c == '\x1c') c = '\\';
    return deposit_test::JournalPieces("1401", "031424", direction, text);
}

// The CES request of a swiped card (merchant "000123456789", terminal "000042", single
// transaction): "p@HN" for Visa (with its 50-character block), "p@@N" for other cards.
inline std::string SwipedRequest(std::string_view cents, std::string_view track, bool visa) {
    std::string t = "E.000123456789000042" + F + (visa ? "p@HN" : "p@@N") + F + "11" + F +
                    std::string(cents) + F + std::string(track);
    if (visa) t += F + "A014Y" + std::string(21, ' ') + std::string(24, '0');
    return t + F + "90" + F + "2" + F + "00";
}

// The CES request of a keyed Visa card with an address text: "l@HO@H@@", account, expiry, the
// Visa block, "01", "2", "71", then the address padded to 9 and 20 blanks: two journal records.
inline std::string KeyedVisaRequest(std::string_view cents, std::string_view account,
                                    std::string_view expiry) {
    return "E.000123456789000042" + F + "l@HO@H@@" + F + "11" + F + std::string(cents) + F +
           std::string(account) + F + std::string(expiry) + F + "A014Y" + std::string(21, ' ') +
           std::string(24, '0') + F + "01" + F + "2" + F + "71" + F + "55401    " + std::string(20, ' ');
}

// The host's answer as journaled (STX to ETX, both left out): two characters, then the fields
// "AP" and the approval code, the date, and, when given, the two further pieces.
inline std::string Answer(std::string_view approval, std::string_view piece3 = {},
                          std::string_view piece4 = {}) {
    std::string t = "E." + F + "AP" + std::string(approval) + F + "0314";
    if (!piece3.empty() || !piece4.empty()) t += F + std::string(piece3) + F + std::string(piece4);
    return t;
}

inline std::string Bytes(const std::vector<Rec>& recs) {
    std::string out;
    for (const Rec& r : recs) out += r.b;
    return out;
}

// Records one after the other, journal pieces spliced in.
inline std::vector<Rec> Records(std::initializer_list<std::vector<Rec>> parts) {
    std::vector<Rec> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs the writer on a charge file in a fresh folder: merchant "000123456789", terminal
// "000042", industry "Food/Restaurant", no overage, single transaction.
// On 15 March 2024.
class WriterRun : public deposit_test::WriterRun {
  public:
    explicit WriterRun(platform::FileSystem& fs = platform::default_fs());

    void Retail() {
        run.config.ces.industry_code = "Retail";
        run.config.ces_food_industry = false;
    }
};

}  // namespace pos::batch::ces_test
