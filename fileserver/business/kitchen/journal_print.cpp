/*
 * Turns order queue records into 40-column journal text and hands it to the spool for remote
 * printer 1. journal_print_record first asks wanted whether the mode lets the record through, then
 * gets the printer's address byte from the routing tables, and only then builds the text with
 * journal_lines. The last address sent is kept in the spool object, not here, because it is state
 * shared with whatever else writes to that printer.
 */
#include "fileserver/business/kitchen/journal_print.h"

#include <cstring>

namespace pos::biz {
namespace {

constexpr std::size_t kKind = 8;
constexpr std::size_t kClosed = 39;
constexpr std::size_t kPrinted = 78;
// In a header record this same byte starts a five-byte field, so it is a line type only once the
// kind byte is known to be '1'.
constexpr std::size_t kLineType = 79;
constexpr std::uint8_t kCardLine = '5';

// Copies `n` record bytes into the line at a 1-based column.
void put(std::string& line, std::size_t column, const std::uint8_t* q, std::size_t from, std::size_t n) {
    // Swaps n characters for n, so the line keeps its length as long as the field ends within it.
    line.replace(column - 1, n, reinterpret_cast<const char*>(q + from), n);
}

// 40 characters of text (NUL, '\' and 0xFF as blanks) and CR LF.
std::string journal_line(std::string text) {
    text.resize(kJournalWidth, ' ');
    for (char& c : text)
        if (c == '\0' || c == '\\' || static_cast<std::uint8_t>(c) == 0xFF) c = ' ';
    return text + "\r\n";
}

// The template supplies the separators: bytes 4 to 7 holding 1345 come out as 13:45 in columns 24
// to 28.
std::string first_line(const std::uint8_t* q, const char* templ) {
    std::string l = templ;
    put(l, 3, q, 20, 6);
    put(l, 10, q, 0, 4);
    put(l, 15, q, 9, 2);
    put(l, 18, q, 11, 2);
    put(l, 21, q, 13, 2);
    put(l, 24, q, 4, 2);
    put(l, 27, q, 6, 2);
    return l;
}

}  // namespace

std::string JournalPrinter::journal_lines(const std::uint8_t* q) {
    std::string out = "\r\n";
    switch (q[kKind]) {
        case '0': {
            std::string l1 = first_line(q, "H#000000-0000 00-00-00 00:00 0000       ");
            put(l1, 30, q, 36, 3);
            put(l1, 33, q, 79, 5);
            std::string l2(kJournalWidth, ' ');
            put(l2, 1, q, 45, 32);
            l2[33] = static_cast<char>(q[78]);
            put(l2, 36, q, 90, 4);
            out += journal_line(l1) + journal_line(l2);
            break;
        }
        case '1': {
            std::string l1 = first_line(q, "T#000000-0000 00-00-00 00:00 00000      ");
            put(l1, 30, q, 30, 5);
            std::string text(reinterpret_cast<const char*>(q + 45), 32);
            mask_journal_card_digits(text, q[kLineType] == kCardLine);
            std::string l2 = text + std::string(reinterpret_cast<const char*>(q + 36), 8);
            // Column 33 is the first of the eight bytes from 36, provided the masking left the
            // text at 32 characters.
            if (l2[32] == '0') l2[32] = ' ';
            out += journal_line(l1) + journal_line(l2);
            break;
        }
        case '2':
            for (std::size_t from : {0, 40, 80})
                out += journal_line(std::string(reinterpret_cast<const char*>(q + from), kJournalWidth));
            // The three full lines take bytes 0 to 119; this one takes 120 to 125 and is padded
            // with 34 blanks.
            out += journal_line(std::string(reinterpret_cast<const char*>(q + 120), 6));
            break;
        default:
            break;
    }
    return out;
}

bool JournalPrinter::wanted(const std::uint8_t* q) const {
    if (mode_ == 2) return true;
    if (mode_ != 1) return false;
    if (q[kKind] == '1') return q[kLineType] == 'F' || q[kLineType] == 'C';
    if (q[kKind] < '1') return q[kClosed] == '1' && q[kPrinted] == '1';
    return true;
}

void JournalPrinter::journal_print_record(const std::uint8_t* q) {
    if (!wanted(q)) return;
    std::uint8_t b = 0;
    // Printer 1 is the journal printer only when its location names one.
    if (!t_.location_byte(kJournalPrinter, &b)) return;
    std::string text;
    const std::string address = std::string("\\") + std::string(3, static_cast<char>(b));
    // The journal printer may print tickets too: its address goes in whenever the last prefix
    // in its text was another.
    if (spool_.last_prefix[kJournalPrinter] != address) text = address;
    text += journal_lines(q);
    // The prefix is noted only when the text was accepted; after a refusal the next record carries
    // the address again.
    if (spool_.put_ticket(kJournalPrinter, text, "Journal Record"))
        spool_.last_prefix[kJournalPrinter] = address;
}

}  // namespace pos::biz
