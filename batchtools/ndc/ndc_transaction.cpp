/*
 * Builds the comma-separated text of one transaction. The constructor fills the values from the
 * charge record alone; FillFromExchange, called after it when a journaled authorization is found,
 * replaces many of them with pieces of the request and the answer; Text joins the result. Split
 * cuts the journal's texts into pieces, and NumberedRequestPieces renumbers a request's, so that
 * swiped and keyed cards share one set of positions.
 */
#include "batchtools/ndc/ndc_transaction.h"

#include <cstdio>
#include <cstdlib>

#include "batchtools/deposit/amount_text.h"
#include "batchtools/ndc/ndc_layout.h"

namespace pos::batch::ndc {

namespace {

constexpr int kV1 = 1, kV2 = 2, kV3 = 3, kV4 = 4, kV5 = 5, kV6 = 6, kV7 = 7, kV8 = 8, kV9 = 9, kV10 = 10;
constexpr int kV11 = 11, kV12 = 12, kV13 = 13, kV14 = 14, kV15 = 15, kV16 = 16, kV17 = 17, kV18 = 18;
constexpr int kV19 = 19, kV20 = 20, kV21 = 21, kV22 = 22, kV23 = 23, kV24 = 24;

constexpr const char* kCreditProcessing = "203040";
constexpr const char* kSearchedSaleProcessing = "003000";
constexpr const char* kSaleProcessing = "183040";
constexpr const char* kEntryPrefix = "200100";
constexpr const char* kEntrySwiped = "200000";
constexpr const char* kEntryKeyed = "700000";
constexpr const char* kNoResponseCode = "0000";
constexpr const char* kNoResult = "000";
constexpr const char* kTimeSeconds = "00";
constexpr char kInvoiceMark = 'd';
// American Express cards as the invoice rule tells them: by their first six digits.
constexpr std::size_t kAmexPrefix = 6;

std::string_view Bytes(const char* record, charge::Field f) {
    return {record + f.at, f.len};
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Up to `n` characters of `s` from `at`; nothing where `s` ends first.
std::string Mid(std::string_view s, std::size_t at, std::size_t n) {
    // substr throws when its start lies past the end, so short pieces are caught here.
    return at < s.size() ? std::string(s.substr(at, n)) : std::string();
}

// The charge's MMDDYY as YYMMDD.
std::string YearFirst(std::string_view mmddyy) {
    // 032105 becomes 050321.
    return std::string(mmddyy.substr(4, 2)) + std::string(mmddyy.substr(0, 4));
}

bool IsAmexBySix(std::string_view card) {
    if (card.size() < kAmexPrefix) return false;
    const std::string_view six = card.substr(0, kAmexPrefix);
    // Both sides are six characters long, so comparing text orders digits as numbers: 371234 is
    // in, 350000 is not.
    return (six >= "340000" && six <= "349999") || (six >= "370000" && six <= "379999");
}

// The reference number read as a number (leading blanks and a sign allowed, as atoi reads it),
// zero-filled to six places.
std::string Invoice(std::string_view reference) {
    // strtol needs a terminated string, which a view into the record is not. A reference of 123
    // comes out as 000123, and one without digits as 000000.
    const std::string text(reference);
    char out[16];
    std::snprintf(out, sizeof out, "%.6d", static_cast<int>(std::strtol(text.c_str(), nullptr, 10)));
    return out;
}

}  // namespace

// Gives one piece more than there are marks: an empty text yields one empty piece, and a mark at
// the end yields an empty last one.
JournalPieces JournalPieces::Split(std::string_view text) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t end = text.find(journal::kFieldEnd);
        pieces.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return JournalPieces(std::move(pieces));
        text.remove_prefix(end + 1);
    }
}

// A piece past the end reads as empty, so callers can take pieces of a short message without
// checking its length. Otherwise the reference points into this object and is valid no longer than
// it.
const std::string& JournalPieces::operator[](std::size_t n) const {
    static const std::string kNone;
    return n < pieces_.size() ? pieces_[n] : kNone;
}

JournalPieces NumberedRequestPieces(std::string_view request_text) {
    namespace rp = request_piece;
    const JournalPieces all = JournalPieces::Split(request_text);
    std::vector<std::string> numbered;
    for (std::size_t n = rp::kFirstNumbered; n < all.size(); ++n) numbered.push_back(all[n]);
    // The seventh character tells the entry: 200100200000 is swiped, 200100700000 is keyed. A
    // missing entry piece counts as not swiped.
    const std::string entry = Mid(all[rp::kFirstNumbered + rp::kEntry], rp::kEntrySwipedAt, 1);
    // A keyed request has its expiry at position 3, where the amount is read. Taking it out moves
    // the amount from 4 to 3, and the later pieces with it.
    const std::size_t skipped = rp::kSkippedAfter + 1;
    if (entry != std::string(1, rp::kEntrySwiped) && skipped < numbered.size())
        numbered.erase(numbered.begin() + skipped);
    return JournalPieces(std::move(numbered));
}

// Leaves digits without sign, point or leading zeros: -12.34 gives 1234 and 0.50 gives 50.
std::string AmountDigits(std::string_view text) {
    std::string t(text);
    for (char& c : t) {
        // A blank in place of the sign is taken off by the trim below.
        if (c == '-') c = ' ';
    }
    const std::string_view v = TrimBlanks(t);
    std::string units, cents;
    const std::size_t point = v.find('.');
    if (point == std::string_view::npos) {
        if (v.size() == 1) {
            cents = "0" + std::string(v);
        } else if (v.size() > 2) {
            // Without a point the last two digits are the cents: 1234 splits into 12 and 34, while
            // a lone 5 becomes 05 above.
            units = v.substr(0, v.size() - 2);
            cents = v.substr(v.size() - 2);
        } else {
            cents = v;
        }
    } else {
        units = v.substr(0, point);
        const std::string_view after = v.substr(point + 1);
        cents = after.size() == 1 ? "0" + std::string(after) : std::string(after.substr(0, 2));
    }
    // Zeros are stripped from the units only, so 0.05 stays 05 and 0.00 stays 00.
    const std::size_t first_digit = units.find_first_not_of('0');
    units.erase(0, first_digit == std::string::npos ? units.size() : first_digit);
    return units + cents;
}

CNdcTransaction::CNdcTransaction(const char* c) {
    const std::string_view amount = Bytes(c, charge::kAmount);
    const bool credit = ParseAmount(amount.data(), static_cast<int>(amount.size())) < 0;
    // The sign is told by this code alone, since AmountDigits drops it from the amounts.
    if (credit) {
        Set(kV1) = kCreditProcessing;
    } else {
        Set(kV1) =
            c[charge::kNoJournalMark] == charge::kSaleSearched ? kSearchedSaleProcessing : kSaleProcessing;
    }
    Set(kV2) = std::string(kEntryPrefix) +
               (c[charge::kEntryMark] == charge::kEntryMarkSwiped ? kEntrySwiped : kEntryKeyed);
    // Trimmed first, because the six-digit test below would fail on leading blanks.
    const std::string_view card = TrimBlanks(Bytes(c, charge::kCardNumber));
    Set(kV3) = card;
    Set(kV4) = Bytes(c, charge::kExpiry);
    Set(kV5) = AmountDigits(amount);
    Set(kV6) = AmountDigits(Bytes(c, charge::kSecondAmount));
    Set(kV7) = V(kV5);
    // These fixed codes stand for a charge without an exchange; FillFromExchange replaces them.
    Set(kV8) = kNoResponseCode;
    Set(kV9) = kNoResponseCode;
    Set(kV10) = kNoResult;
    Set(kV11) = Bytes(c, charge::kApproval);
    Set(kV12) = YearFirst(Bytes(c, charge::kDate));
    Set(kV13) = std::string(Bytes(c, charge::kTime)) + kTimeSeconds;
    Set(kV14) = V(kV12);
    if (IsAmexBySix(card)) Set(kV17) = Invoice(Bytes(c, charge::kReference));
    Set(kV24) = V(kV5);
}

// The charge's own kV3 to kV6, kV14 and kV17 are kept. Of the others, only the processing code
// survives a missing piece; the rest become empty.
void CNdcTransaction::FillFromExchange(const JournalPieces& request, const JournalPieces& response) {
    namespace rq = request_piece;
    namespace rs = response_piece;
    const std::string& processing = request[rq::kProcessing];
    // Nine characters hold the code in full, three before it and six of its own. A shorter piece
    // leaves the charge's code in place.
    if (processing.size() >= rq::kProcessingMinimum)
        Set(kV1) = processing.substr(rq::kProcessingAt, rq::kProcessingWidth);
    Set(kV2) = request[rq::kEntry];
    Set(kV7) = request[rq::kAmount];
    // Appended, not replaced, so this method is to be called once for a transaction.
    Set(kV16) += request[rq::kV16];
    Set(kV20) = request[rq::kV20];
    Set(kV21) = request[rq::kV21];
    Set(kV22) = request[rq::kV22];

    const std::string& result = response[rs::kResult];
    Set(kV8) = response[rs::kV8];
    Set(kV9) = response[rs::kV9];
    // A result of 032105101500000 gives the code 000 here, then the date 032105 and the time
    // 101500 below.
    Set(kV10) = Mid(result, rs::kResultCodeAt, rs::kResultCodeWidth);
    Set(kV11) = Mid(response[rs::kApproval], 0, rs::kApprovalMaximum);
    Set(kV12) = Mid(result, rs::kResultDateAt, rs::kResultDateWidth);
    Set(kV13) = Mid(result, rs::kResultTimeAt, rs::kResultTimeWidth);
    Set(kV15) = response[rs::kV15];
    Set(kV18) = response[rs::kV18];
    Set(kV19) = response[rs::kV19];
    Set(kV23) = response[rs::kV23];
    Set(kV24) = response[rs::kAmount];
}

std::string CNdcTransaction::Text() const {
    std::string t = V(kV1);
    for (int n = kV2; n <= kV12; ++n) t += "," + V(n);
    // No comma comes before kV13: 050321 and 101500 run together as 050321101500.
    t += V(kV13);
    for (int n = kV14; n <= kV16; ++n) t += "," + V(n);
    // The mark follows kV16 without a comma and is left out with its value. Empty values in the
    // loops keep their commas, so positions don't shift.
    if (!V(kV17).empty()) t += kInvoiceMark + V(kV17);
    for (int n = kV18; n <= kV23; ++n) t += "," + V(n);
    return t;
}

}  // namespace pos::batch::ndc
