/*
 * Lays out one charge record as a line of fixed columns. item_line() starts from a row of blanks
 * and overwrites spans in place, so a blank field never shifts its neighbours. Amounts are read as
 * numbers and printed anew, the account number passes through masked_account(), and the other
 * record fields are copied byte for byte.
 */
#include "consoletools/bqfix/item_line.h"

#include <cctype>
#include <cstdio>

#include "consoletools/bqfix/amounts.h"
#include "consoletools/bqfix/card_type.h"
#include "consoletools/bqfix/charge_record.h"

namespace pos::bqfix {
namespace {

// The line number's start plus its three digits: 82 + 3.
constexpr std::size_t kLineColumns = 85;

// Columns of the report line, under the heading "Rf # Order    Date   Time   $-Gross ...".
constexpr std::size_t kColReference = 0;
// A field's start must clear the end of the one before: the order's 6 bytes fill columns 5-10, so
// 11 stays blank and the date starts at 12.
constexpr std::size_t kColOrder = 5;
constexpr std::size_t kColDatePart1 = 12;
constexpr std::size_t kColDateDash1 = 14;
constexpr std::size_t kColDatePart2 = 15;
constexpr std::size_t kColDateDash2 = 17;
constexpr std::size_t kColDatePart3 = 18;
constexpr std::size_t kColHour = 21;
constexpr std::size_t kColTimeColon = 23;
constexpr std::size_t kColMinute = 24;
constexpr std::size_t kColGross = 28;
constexpr std::size_t kColTip = 36;
constexpr std::size_t kColServer = 44;
constexpr std::size_t kColAccount = 49;
constexpr std::size_t kColExpiry = 66;
constexpr std::size_t kColAuth = 72;
constexpr std::size_t kColCardType = 79;
constexpr std::size_t kColLineNumber = 82;
constexpr int kVisibleDigits = 4;

// Replaces exactly as many characters as it inserts, so the line keeps its length and later
// columns stay put.
void place(std::string& line, std::size_t column, const std::uint8_t* record, charge::Field f) {
    line.replace(column, f.size, reinterpret_cast<const char*>(charge::at(record, f)), f.size);
}

void place(std::string& line, std::size_t column, const std::string& text) {
    line.replace(column, text.size(), text);
}

}  // namespace

std::string masked_account(const std::uint8_t* account, std::size_t size) {
    std::string shown(reinterpret_cast<const char*>(account), size);
    int kept = 0;
    // Runs from the last character to the first, so the digits met first are the ones kept;
    // testing before the decrement ends the loop at 0 without wrapping the unsigned index.
    // Non-digits are neither counted nor masked: "12345 6 " becomes "**345 6 ".
    for (std::size_t i = size; i-- > 0;) {
        if (!std::isdigit(static_cast<unsigned char>(shown[i]))) continue;
        if (kept < kVisibleDigits) {
            ++kept;
        } else {
            shown[i] = '*';
        }
    }
    return shown;
}

std::string item_line(const std::uint8_t* record, int line_number) {
    using namespace charge;
    std::string line(kLineColumns, ' ');
    place(line, kColReference, record, kReference);
    place(line, kColOrder, record, kOrder);
    place(line, kColDatePart1, record, kDatePart1);
    line[kColDateDash1] = '-';
    place(line, kColDatePart2, record, kDatePart2);
    line[kColDateDash2] = '-';
    place(line, kColDatePart3, record, kDatePart3);
    place(line, kColHour, record, kHour);
    line[kColTimeColon] = ':';
    place(line, kColMinute, record, kMinute);
    place(line, kColGross, amount_column(plain_cents(at(record, kGross))));
    place(line, kColTip, amount_column(plain_cents(at(record, kTip))));
    place(line, kColServer, record, kServer);
    place(line, kColAccount, masked_account(at(record, kAccount), kAccount.size));
    place(line, kColExpiry, record, kExpiry);
    place(line, kColAuth, record, kAuth);
    // Takes the code from the record's own account bytes, as the masked text has lost the leading
    // digits that the prefixes are matched against.
    place(line, kColCardType, card_type_code(at(record, kAccount)));
    char number[16];
    // Three digits; a thousandth line widens the line rather than lose its number's first digit.
    std::snprintf(number, sizeof number, "%03d", line_number);
    line.replace(kColLineNumber, std::string::npos, number);
    return line;
}

}  // namespace pos::bqfix
