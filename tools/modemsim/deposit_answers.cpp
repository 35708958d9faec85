/*
 * Builds the VisaNet and Paymentech deposit answers as fixed-width text. Both builders copy some
 * fields out of a record the terminal sent, using record_field(), and add the date and the
 * scenario's code with its wording. Since a missing or short field becomes blanks, the fields
 * after it keep their positions. Framing and the check byte are left to the caller.
 */
#include "tools/modemsim/deposit_answers.h"

#include <cstdio>
#include <map>

namespace pos::modemsim {
namespace {

// The trailer's fields, counted in its text (STX-based position minus one).
constexpr std::size_t kVsnBatchAt = 13, kVsnBatchWidth = 3;
constexpr std::size_t kVsnCountAt = 16, kVsnCountWidth = 9;
// Characters 25 to 56 of the trailer, between the count and the amount, are not echoed; the amount
// ends at character 72.
constexpr std::size_t kVsnAmountAt = 57, kVsnAmountWidth = 16;
constexpr int kVsnTextWidth = 30;
// Header 1's batch number, counted in its text.
constexpr std::size_t kPmtBatchAt = 37, kPmtBatchWidth = 6;
constexpr int kPmtTextWidth = 32;

// Gives exactly `width` characters: "GOOD BATCH" padded to 30 gets 20 blanks, and a longer text
// loses its end.
std::string padded(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// The start is tested first because substr throws when it lies beyond the end. For a trailer of 20
// characters the count at 16 gives 4 characters and 5 blanks, and the amount at 57 gives 16
// blanks.
std::string record_field(const std::string& record, std::size_t at, std::size_t width) {
    return padded(at < record.size() ? record.substr(at, width) : std::string(), width);
}

std::string three_pairs(const char* format, int a, int b, int c) {
    char out[32];
    std::snprintf(out, sizeof out, format, a, b, c);
    return out;
}

std::string date_mmddyy(const std::tm& t) {
    // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 124 is written as 24.
    return three_pairs("%02d%02d%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
}

std::string visanet_text(const std::string& code) {
    static const std::map<std::string, std::string> kTexts = {{"GB", "GOOD BATCH"},
                                                              {"GL", "GOOD BATCH"},
                                                              {"QD", "DUPLICATE BATCH"},
                                                              {"RB", "REJECTED BATCH"},
                                                              {"RX", "RETRANSMIT BATCH"}};
    const auto it = kTexts.find(code);
    // An unlisted code is still shown in the text: "ZZ" gives "BATCH CODE ZZ".
    return it == kTexts.end() ? "BATCH CODE " + code : it->second;
}

std::string paymentech_text(const std::string& kind_code, bool for_header) {
    // For kind A the code plays no part in the text. Other kinds are looked up by what follows the
    // letter: "E903" finds "903" and gives "DUP AMOUNT".
    if (!kind_code.empty() && kind_code[0] == 'A') return for_header ? "OK HEADER" : "OK BATCH ACCEPTED";
    static const std::map<std::string, std::string> kTexts = {{"000", "DUPLICATE BATCH"},
                                                              {"902", "DUP AMOUNT AND COUNT"},
                                                              {"903", "DUP AMOUNT"},
                                                              {"904", "DUP TRAN COUNT"},
                                                              {"905", "DUP BATCH NUMBER"}};
    const auto it = kTexts.find(kind_code.substr(1));
    return it == kTexts.end() ? "BATCH REJECTED" : it->second;
}

}  // namespace

std::string visanet_deposit_answer(const std::string& trailer, const std::string& code, bool short_answer,
                                   const std::tm& now) {
    std::string text = record_field(trailer, kVsnBatchAt, kVsnBatchWidth) +
                       record_field(trailer, kVsnCountAt, kVsnCountWidth) +
                       record_field(trailer, kVsnAmountAt, kVsnAmountWidth) + date_mmddyy(now) +
                       padded(code, 2) + padded(visanet_text(code), kVsnTextWidth);
    // Done last, so the fields before the text keep their places; the table's texts are shorter
    // than 30 characters and lose just a padding blank.
    if (short_answer) text.pop_back();
    return text;
}

std::string paymentech_deposit_answer(const std::string& header, const std::string& kind_code,
                                      bool for_header, const std::tm& now) {
    const std::string kind = padded(kind_code.substr(0, 1), 1);
    // "A901" splits into "A" and "901"; a lone letter gives a blank code of the same width.
    const std::string code = padded(kind_code.size() > 1 ? kind_code.substr(1) : std::string(), 3);
    return kind + " " + code + "   " + record_field(header, kPmtBatchAt, kPmtBatchWidth) + date_mmddyy(now) +
           three_pairs("%02d%02d%02d", now.tm_hour, now.tm_min, now.tm_sec) + "  " +
           padded(paymentech_text(kind_code, for_header), kPmtTextWidth);
}

}  // namespace pos::modemsim
