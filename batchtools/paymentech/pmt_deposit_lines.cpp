/*
 * Builds each line of the deposit as a string and leaves line ends and framing to the caller. The
 * header is a blank line of fixed length with its fields put in by position, while detail lines
 * are joined from left to right, with FS between variable parts and RS at the end. Credit card
 * lines take their amount in cents from the PmtDetail; debit and stored-value lines copy the
 * amount text of the charge record. A caller must check HasIndustryLayout before asking for a
 * credit card line.
 */
#include "batchtools/paymentech/pmt_deposit_lines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "batchtools/deposit/amount_text.h"
#include "batchtools/paymentech/pmt_record_fields.h"

namespace pos::batch::pmt {

namespace {

// The separators as NUL-terminated strings, so that they can be passed to "%s" in Format.
constexpr const char kFSText[] = {kFS, 0};
constexpr const char kRSText[] = {kRS, 0};
// The batch header line, blank filled before its fields are put in.
namespace header {
// The fields below cover bytes 0 to 95 without a gap, the last one being 88 + 8 = 96. Changing one
// length means moving each later position.
constexpr std::size_t kLength = 96;
constexpr Field kMessage{0, 8};
constexpr Field kClientNbr{8, 4};
constexpr Field kMerchantNbr{12, 12};
constexpr Field kTerminalNbr{24, 3};
constexpr Field kOne{27, 1};
constexpr Field kZeros{28, 3};
constexpr Field kBatch{31, 3};
constexpr Field kF{34, 1};
constexpr Field kRecordType{35, 2};
constexpr Field kLongBatch{37, 6};
constexpr Field kFourZeros{43, 4};
constexpr Field kCount{47, 6};
constexpr Field kAmount{53, 10};
constexpr int kFirstFS = 63;
constexpr Field kProgram{64, 23};
constexpr int kSecondFS = 87;
constexpr Field kTail{88, 8};
}  // namespace header

// The attribute lets the compiler check the arguments against the format. vsnprintf returns the
// length the full text would have, so it is limited to the 255 characters that fit: a text of 300
// is cut to 255, and an error gives an empty string.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buf, std::min<std::size_t>(std::size_t(n), sizeof buf - 1));
}

// `text` left-aligned in the field of a blank-filled line, cut to fit.
void Put(std::string& line, Field f, std::string_view text) {
    const std::size_t n = std::min(std::size_t(f.len), text.size());
    // Replaces n bytes by n bytes, so the line keeps its length and the later positions stay
    // valid. A short text leaves the blanks behind it in place.
    line.replace(std::size_t(f.at), n, text.substr(0, n));
}

// Charge byte 107 "1" is written "02", anything else "03".
const char* EntryMarkCode(const char* charge) {
    return charge[charge::kEntryMark] == '1' ? "02" : "03";
}

// The transaction amount as a debit or stored-value line carries it: the charge's own text with a
// minus sign behind the first character blanked, without blanks around.
std::string ChargeAmountText(const char* charge) {
    // The search starts at position 1, so a minus in the very first byte is kept. Blanks followed
    // by "-12.50" become "12.50".
    std::string text = CText(charge, charge::kAmount);
    const std::size_t minus = text.find('-', 1);
    if (minus != std::string::npos) text[minus] = ' ';
    return std::string(TrimBlanks(text));
}

// The order decides: a credit is "06" whatever else is set. A sale whose search ended without a
// match and without the no-response mark still gets "01".
std::string CreditCardEntryCode(const PmtDetail& d) {
    if (d.credit) return "06";
    if (Bytes(d.charge, charge::kEntryCode) == "02" || d.response.no_response_mark) return "03";
    return "01";
}

// The second amount as the restaurant addendum carries it: no blanks, no sign, zeros in front.
std::string AddendumTip(const char* charge) {
    const std::string field = CText(charge, charge::kSecondAmount);
    std::string tip;
    for (char c : TrimBlanks(field)) {
        if (c != '-') tip += c;
    }
    // The decimal point is kept and counts towards the eight characters: "2.50" becomes
    // "00002.50".
    if (tip.size() < 8) tip.insert(0, 8 - tip.size(), '0');
    return tip;
}

// Every code other than "002" falls through to the retail form, so this relies on the check by
// HasIndustryLayout.
std::string IndustryAddendum(const PmtDetail& d, const std::string& industry_code, int batch_number) {
    if (industry_code == "002") {
        // atoi gives 0 for a field without leading digits, which is then written as "00000000".
        const int table = std::atoi(CText(d.charge, charge::kRestaurantNumber).c_str());
        return Format("002%3d%03d02%s%08d%s", batch_number, d.sequence, AddendumTip(d.charge).c_str(), table,
                      kRSText);
    }
    return "004" + std::string(Bytes(d.charge, charge::kReference)) + std::string(20, '0') + kFS + kRS;
}

}  // namespace

std::string HeaderLine(const PmtHeader& h, const char* record_type) {
    std::string line(header::kLength, ' ');
    Put(line, header::kMessage, "K.A02000");
    Put(line, header::kClientNbr, h.client_nbr);
    Put(line, header::kMerchantNbr, h.merchant_nbr);
    Put(line, header::kTerminalNbr, h.terminal_nbr);
    Put(line, header::kOne, "1");
    Put(line, header::kZeros, "000");
    // The batch number is written twice in different widths: 7 becomes "007" here and "000007" in
    // the longer field.
    Put(line, header::kBatch, Format("%03d", h.batch_number));
    Put(line, header::kF, "F");
    Put(line, header::kRecordType, record_type);
    Put(line, header::kLongBatch, Format("%06d", h.batch_number));
    Put(line, header::kFourZeros, "0000");
    // The count is padded with blanks, not zeros: 12 is written as four blanks and "12".
    Put(line, header::kCount, Format("%6d", h.transaction_count));
    Put(line, header::kAmount, FormatAmount(h.net_cents, header::kAmount.len));
    line[header::kFirstFS] = kFS;
    Put(line, header::kProgram, "ZELKANT1030010000000001");
    line[header::kSecondFS] = kFS;
    Put(line, header::kTail, "00000000");
    return line;
}

std::string TrailerLine(int sequence) {
    // Sequence 12 gives "000012F0000000055".
    return Format("000%03dF0000000055", sequence);
}

bool HasIndustryLayout(const std::string& industry_code) {
    // Has to name the same codes that IndustryAddendum can lay out; a new layout needs a change in
    // both.
    return industry_code == "002" || industry_code == "004";
}

std::string CreditCardLine(const PmtDetail& d, const std::string& industry_code, int batch_number) {
    const char* c = d.charge;
    const bool tip = ParseAmount(c + charge::kSecondAmount.at, charge::kSecondAmount.len) != 0;
    // The sequence is padded with blanks here and with zeros in the debit and stored-value lines:
    // 7 is "  7" here and "007" there. A second amount other than zero selects "C".
    std::string line =
        Format("000%3dF00000000", d.sequence) + CreditCardEntryCode(d) + (tip ? "C" : "A") + EntryMarkCode(c);

    // Without its trailing blanks the number varies in length, so the FS behind it marks its end.
    std::string card = CText(c, charge::kCardNumber);
    while (!card.empty() && card.back() == ' ') card.pop_back();
    line += card;

    line += kFS;
    line += Bytes(c, charge::kExpiry);
    // The amount has no sign; a credit is told by entry code "06" alone.
    line += FormatAmount(d.amount_cents, 8);

    // Only sales are looked for in the journal, so a credit never has a match.
    std::string two = "00", one = "0";
    // Blank response characters are written as zeros, but the pair is replaced only when both of
    // its characters are blank.
    if (d.response.matched) {
        two = d.response.chars.substr(0, 2);
        one = d.response.chars.substr(2, 1);
        if (two == "  ") two = "00";
        if (one == " ") one = "0";
    }
    // CardTypeCode returns three digits for an unknown prefix, so the code is brought to exactly
    // two characters here.
    std::string type = d.card_type.substr(0, 2);
    type.resize(2, ' ');
    line += std::string(4, kFS);
    line += Bytes(c, charge::kDate);
    line += Bytes(c, charge::kTime);
    line += "00";
    line += Bytes(c, charge::kApproval);
    line += type + two + one + kFS + kFS;

    return line + IndustryAddendum(d, industry_code, batch_number);
}

std::string DebitLine(const PmtDetail& d) {
    const char* c = d.charge;
    const std::string& text = d.response.text;
    const DebitResponseAmounts amounts = DebitAmounts(text);
    // These three characters stand directly before the first amount in the response text. substr
    // throws if the text ends before this position.
    const std::string chars = text.substr(journal::kTextDebitAmounts.at, 3);
    // The precisions cut and the widths pad on the left, so a card number fills 16 characters. The
    // temporary strings behind c_str() live until the call ends.
    std::string line =
        Format("000%3.3dF00000000%2sA%s%16.16s%s%4.4s%s", d.sequence, CText(c, charge::kEntryCode).c_str(),
               EntryMarkCode(c), CText(c, charge::kCardNumber).c_str(), kFSText,
               CText(c, charge::kExpiry).c_str(), ChargeAmountText(c).c_str());
    // The amounts swap places: the second one from the response goes before the date, the first
    // one behind the response characters.
    line += Format("%s%8.8s%s%s%s%s%6.6s%4.4s00%6.6s%2.2s%2.2s%1.1s%s%s%s%s", kFSText,
                   text.substr(journal::kTextDebitReference.at, journal::kTextDebitReference.len).c_str(),
                   kFSText, kFSText, amounts.second.c_str(), kFSText, CText(c, charge::kDate).c_str(),
                   CText(c, charge::kTime).c_str(), CText(c, charge::kApproval).c_str(), "DB",
                   chars.substr(0, 2).c_str(), chars.substr(2, 1).c_str(), amounts.first.c_str(), kFSText,
                   kFSText, kRSText);
    return line;
}

// Takes everything but the sequence from the charge record; the response in `d` is not used.
std::string StoredValueLine(const PmtDetail& d) {
    const char* c = d.charge;
    std::string line = Format("000%3.3dF000000007%1sA%s%19.19s%s%4.4s%s", d.sequence,
                              CText(c, Field{charge::kVoidMark, 1}).c_str(), EntryMarkCode(c),
                              CText(c, charge::kStoredValue).c_str(), kFSText,
                              CText(c, charge::kExpiry).c_str(), ChargeAmountText(c).c_str());
    line += Format("%s%8.8s%s%s%s%s%s", kFSText, CText(c, charge::kApprovalAndCode).c_str(), kFSText, kFSText,
                   kFSText, CText(c, charge::kDate).c_str(), (CText(c, charge::kTime) + "00").c_str());
    line += Format("%6.6sSV31 %s%s%s%s%s%s%s%s", CText(c, charge::kStoredValueAmount).c_str(), kFSText,
                   kFSText, kFSText, kFSText, kFSText, kFSText, kFSText, kRSText);
    return line;
}

}  // namespace pos::batch::pmt
