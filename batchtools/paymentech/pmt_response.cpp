/*
 * Finds the journaled response that belongs to a charge and takes from it what the detail lines
 * need. The search goes back from the charge to a request with the same card number, then forward
 * to the first response after it, whose approval must equal the charge's. A matching response
 * yields its message text and three characters whose place depends on the card type. For debit
 * lines, the text is later split into two amounts.
 */
#include "batchtools/paymentech/pmt_response.h"

#include <string_view>

#include "batchtools/paymentech/pmt_record_fields.h"

namespace pos::batch::pmt {

namespace {

bool IsJournal(const char* rec, char direction) {
    return rec[charge::kKind] == charge::kKindJournal && rec[journal::kDirection] == direction;
}

// `n` characters of `text` from `pos`, blank padded where the text ends first.
std::string Blanked(std::string_view text, std::size_t pos, std::size_t n) {
    // A position at or past the end gives blanks only, where substr alone could throw.
    std::string out = pos < text.size() ? std::string(text.substr(pos, n)) : std::string();
    out.resize(n, ' ');
    return out;
}

// The three characters the credit card line carries, chosen by the response's card type.
std::string ResponseChars(const ChargeFile& file, int response) {
    const char* rec = file.record(response);
    const std::string_view text = Bytes(rec, journal::kMessage);
    const std::string_view type = text.substr(journal::kTextCardType.at, journal::kTextCardType.len);
    if (type == "AE") {
        const std::size_t first = text.find('\\');
        // For "AE" the characters follow the second backslash: "A\01\XYZ9" gives "XYZ". With fewer
        // than two backslashes the result is three blanks.
        const std::size_t second = first == std::string_view::npos ? first : text.find('\\', first + 1);
        if (second == std::string_view::npos) return "   ";
        return Blanked(text, second + 1, 3);
    }
    if (type == "DC" || type == "DB" || type == "JC" || type == "MC") {
        // This field counts from the start of the record, not of the text: byte 106 is text
        // position 85.
        return std::string(Bytes(rec, journal::kCardResponseChars));
    }
    if (type == "VI") {
        // Text position 104 is record byte 125; the other two characters open the text of the
        // record that follows.
        std::string chars(1, text[journal::kTextVisaMark]);
        const char* next = file.record(response + 1);
        chars += next ? std::string(Bytes(next, journal::kFollowingVisaChars)) : std::string("  ");
        return chars;
    }
    return std::string(Bytes(rec, journal::kOtherResponseChars));
}

}  // namespace

PmtResponse FindResponse(const ChargeFile& file, int n) {
    const char* charge = file.record(n);
    PmtResponse found;
    const std::string_view card = TrimBlanks(Bytes(charge, charge::kCardNumber));
    const std::string_view approval = Bytes(charge, charge::kApproval);
    for (int r = n - 1; r >= 2; --r) {
        // A fill record ends the search with the mark set, which gives the sale entry code "03";
        // running out of records leaves the mark unset.
        if (file.IsFill(r)) {
            found.no_response_mark = true;
            return found;
        }
        const char* request = file.record(r);
        if (!IsJournal(request, journal::kRequest)) continue;
        // Compares as many characters as the trimmed card number has, so whatever follows the
        // number in the request is ignored.
        if (std::string_view(request + journal::kRequestCard, card.size()) != card) continue;
        for (int k = r + 1; k < n; ++k) {
            if (file.IsFill(k)) {
                found.no_response_mark = true;
                return found;
            }
            const char* response = file.record(k);
            if (!IsJournal(response, journal::kResponse)) continue;
            if (Bytes(response, journal::kResponseApproval) == approval) {
                found.matched = true;
                found.text = std::string(Bytes(response, journal::kMessage));
                found.chars = ResponseChars(file, k);
                return found;
            }
            // Only the first response after a request is compared. If its approval differs, the
            // outer loop goes on to an older request.
            break;
        }
    }
    // Neither matched nor marked: a credit card sale is then written with entry code "01" and
    // zeros.
    return found;
}

// Works on 20 characters that begin with the three response characters. In "00012.50xx3.00" the
// point is at 5, so the first amount is the 5 characters from 3, "12.50", and the second starts at
// 5 + 5 = 10, "3.00".
DebitResponseAmounts DebitAmounts(const std::string& text) {
    DebitResponseAmounts amounts;
    const std::string_view chars =
        std::string_view(text).substr(journal::kTextDebitAmounts.at, journal::kTextDebitAmounts.len);
    const std::size_t point = chars.find('.');
    if (point == std::string_view::npos || point <= 2) return amounts;
    // The first amount starts at position 3 and ends two characters after its point.
    amounts.first = std::string(chars.substr(3, point));
    const std::size_t rest_at = point + 5;
    // A point at 16 or later puts the start past the 20 characters, where substr would throw.
    if (rest_at >= chars.size()) return amounts;
    const std::string_view rest = chars.substr(rest_at);
    const std::size_t second_point = rest.find('.');
    if (second_point != std::string_view::npos)
        amounts.second = std::string(rest.substr(0, second_point + 3));
    return amounts;
}

}  // namespace pos::batch::pmt
