/*
 * Prints a check amount in Spanish words on the receipt and leaves the same text in the caller's
 * words_line. The amount is first formatted as a decimal field, its digits are read back as whole
 * units and cents, and the words are put together from tables with the cents as a fraction at the
 * end. The text goes out in one or two framed lines, and in document mode the folio may follow.
 * Unless the words switch is 2 nothing is printed and words_line is left untouched.
 */
#include "terminal/engine/printing/amount_in_words.h"

#include <cstring>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

constexpr int kPrintedWidth = 60;
// Below this limit the thousands are at most 99, the largest number below_hundred can put into
// words.
constexpr long kWordsBelow = 100000;

const char* const kUnits[20] = {"",       "UNO",     "DOS",         "TRES",         "CUATRO",
                                "CINCO",  "SEIS",    "SIETE",       "OCHO",         "NUEVE",
                                "DIEZ",   "ONCE",    "DOCE",        "TRECE",        "CATORCE",
                                "QUINCE", "DIEZ Y SEIS", "DIEZ Y SIETE", "DIEZ Y OCHO", "DIEZ Y NUEVE"};
const char* const kTens[10] = {"",          "DIEZ",    "VEINTE",  "TREINTA", "CUARENTA",
                               "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const char* const kHundreds[10] = {"",           "CIENTO",      "DOSCIENTOS",  "TRESCIENTOS", "CUATROCIENTOS",
                                   "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

void add(std::string& text, const std::string& word) {
    if (!text.empty()) text += ' ';
    text += word;
}

// 1-99 in words: the unit word below 20, else the tens word and "Y" and the unit.
std::string below_hundred(long n) {
    // n has to be 0 to 99, as it indexes the tables unchecked; 0 gives an empty string, which the
    // callers avoid by testing for more than 0.
    if (n < 20) return kUnits[n];
    std::string s = kTens[n / 10];
    // 47 takes kTens[4] and kUnits[7] and gives "CUARENTA Y SIETE"; 40 stops at the tens word.
    if (n % 10 != 0) s += std::string(" Y ") + kUnits[n % 10];
    return s;
}

// The amount rounded the engine's way, as whole units and cents.
void split_amount(Engine& e, double a, long& units, long& cents) {
    char field[12];
    // Reading the digits back from the formatted field keeps the words on the same rounding as
    // format_amount_field, with no second rounding of the double here.
    format_amount_field(e, a, 2, sizeof field, field);
    units = 0;
    cents = 0;
    int i = 0;
    // Characters other than digits are skipped, so padding does no harm: "     1234.50" gives 1234
    // units and then 50 cents. Without a point the cents stay 0.
    for (; i < static_cast<int>(sizeof field) && field[i] != '.'; ++i)
        if (field[i] >= '0' && field[i] <= '9') units = units * 10 + (field[i] - '0');
    for (++i; i < static_cast<int>(sizeof field); ++i)
        if (field[i] >= '0' && field[i] <= '9') cents = cents * 10 + (field[i] - '0');
}

void print_framed(Engine& e, const std::string& piece) {
    const char open[] = {kESC, kSI};
    // The count is 100 plus the number of control bytes, here two; the closing call sends one byte
    // as 101.
    print_bytes(e, open, 102);
    char line[kPrintedWidth];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, piece.data(), piece.size() < sizeof line ? piece.size() : sizeof line);
    print_bytes(e, line, kPrintedWidth);
    const char close[] = {kDC2};
    print_bytes(e, close, 101);
}

}  // namespace

void print_amount_in_words(Engine& e, double amount, char* words_line) {
    const ReceiptSettings& s = e.state.receipt.settings;
    if (s.words_switch != 2) return;
    long units = 0;
    long cents = 0;
    // The sign is taken off first because split_amount reads digits only and would lose it.
    split_amount(e, amount < 0 ? -amount : amount, units, cents);
    // The minus is decided after rounding, so -0.001, which becomes 0.00, prints without one.
    const bool negative = amount < 0 && (units > 0 || cents > 0);

    // Amounts the words do not reach print their digits.
    std::string words;
    if (units >= kWordsBelow) {
        words = std::to_string(units);
    } else {
        // 21345 splits into 21, 3 and 45 and gives "VEINTE Y UNO MIL TRESCIENTOS CUARENTA Y
        // CINCO". With 0 units no word is added and the text is just the tail.
        const long thousands = units / 1000;
        const long hundreds = units / 100 % 10;
        const long last = units % 100;
        if (thousands > 0) {
            add(words, below_hundred(thousands));
            add(words, "MIL");
        }
        if (hundreds > 0) add(words, kHundreds[hundreds]);
        if (last > 0) add(words, below_hundred(last));
    }
    char tail[13];
    // The 12 characters are copied without a terminator, so the string below is built with its
    // length. Positions 6 and 7 are the two zeros that the cents replace.
    std::memcpy(tail, "PESOS 00/100", 12);
    tail[6] = static_cast<char>('0' + cents / 10);
    tail[7] = static_cast<char>('0' + cents % 10);
    add(words, std::string(tail, 12));
    const std::string text = std::string(1, negative ? '-' : ' ') + words;

    std::memset(words_line, ' ', kWordsLineSize);
    // words_line is padded with blanks and gets no terminating null; text beyond its 71 characters
    // is dropped there but still printed.
    text.copy(words_line, kWordsLineSize);
    if (static_cast<int>(text.size()) <= kPrintedWidth) {
        print_framed(e, text);
    } else {
        // The search starts at index 60, since a blank there still leaves a full first line of 60.
        // A cut at 0 would be the blank that stands for the sign and would make the first line
        // empty.
        std::size_t cut = text.rfind(' ', kPrintedWidth);
        if (cut == std::string::npos || cut == 0) cut = kPrintedWidth;
        print_framed(e, text.substr(0, cut));
        print_framed(e, text.substr(text[cut] == ' ' ? cut + 1 : cut));
    }

    const char* h = e.state.order.header;
    if (s.document_mode != 0 && s.folio_switch != 0 && h[receipt_header::kFolio] != ' ' &&
        h[receipt_header::kFolio] != 0) {
        std::int32_t folio = 0;
        decode_base40_number(folio, h + receipt_header::kFolio);
        char line[21] = "  Folio             ";
        // At most six digits remain, and they are placed to end at index 13: folio 123 goes to
        // indexes 11 to 13.
        const std::string n = std::to_string(folio % 1000000);
        std::memcpy(line + 8 + 6 - n.size(), n.data(), n.size());
        print_bytes(e, line, 20);
    }
}

}  // namespace pos::engine
