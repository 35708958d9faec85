/*
 * Recognises the deposit messages that matter and builds the answers to them, for three formats:
 * CES, NDC and NOVA. The functions keep no state: the caller passes in the result code, the batch
 * and whether the message was the last, and gets back the text with its fields parted by FS.
 * Framing and check bytes are not added here.
 */
#include "tools/modemsim/ces_ndc_nova_deposit_answers.h"

#include <cstdio>
#include <map>
#include <vector>

#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {
namespace {

// The string form, for joining fields; ctl::kFs is the single character, used to compare and to
// repeat.
constexpr char kFs[] = "\x1c";

// CES
constexpr char kCesTrailerMark[] = "B.99";
constexpr char kCesAccepted[] = "OK";

// NDC: the mark of the record kind in field 2 (its characters 3-4), and the last-block flag.
constexpr std::size_t kNdcMarkField = 2, kNdcMarkAt = 3, kNdcLastFlagAt = 8;
constexpr char kNdcHeaderMark[] = "A7";
constexpr char kNdcBlockMark[] = "A8";
constexpr std::size_t kNdcCodeWidth = 15;  // the header answer's text starts at its 15th character
constexpr char kNdcAccepted[] = "000";

// NOVA: fields 2-13 of the trailer's answer are empty.
constexpr int kNovaEmptyFields = 12;
constexpr char kNovaAccepted[] = "GBOK";

// Empty fields are kept, so positions stay true: n separators give n + 1 fields, and an empty text
// gives one empty field.
std::vector<std::string> fs_fields(const std::string& text) {
    std::vector<std::string> f(1);
    for (char c : text) {
        if (c == ctl::kFs)
            f.emplace_back();
        else
            f.back().push_back(c);
    }
    return f;
}

// A message with too few fields gives an empty mark, which the length tests of both callers
// refuse.
std::string ndc_mark(const std::string& text) {
    const std::vector<std::string> f = fs_fields(text);
    return f.size() > kNdcMarkField ? f[kNdcMarkField] : std::string();
}

std::string text_of(const std::map<std::string, std::string>& texts, const std::string& code,
                    const std::string& otherwise) {
    const auto it = texts.find(code);
    return it == texts.end() ? otherwise : it->second;
}

}  // namespace

bool ces_is_trailer(const std::string& text) {
    // Searching backwards from position 0 can match only at the start, and a text shorter than the
    // mark simply fails.
    return text.rfind(kCesTrailerMark, 0) == 0;
}

std::string ces_deposit_answer(const std::string& refused_status, bool trailer, bool short_text) {
    // A refusal comes first, whatever trailer and short_text say; short_text matters only for a
    // trailer.
    if (!refused_status.empty()) return "A" + std::string(kFs) + refused_status + kFs + "BAD CARD NBR";
    // "OK RECEIVED." reads 12 characters to the poster: not an answer to a whole batch.
    const std::string text = !trailer ? "ACCEPTED" : short_text ? "RECEIVED." : "BATCH ACCEPTED";
    return "A" + std::string(kFs) + kCesAccepted + kFs + text;
}

bool ndc_is_header(const std::string& text) {
    const std::string mark = ndc_mark(text);
    // The mark fills characters 3 and 4 counted from 0, so the field needs at least 5.
    return mark.size() >= kNdcMarkAt + 2 && mark.compare(kNdcMarkAt, 2, kNdcHeaderMark) == 0;
}

bool ndc_is_final_block(const std::string& text) {
    const std::string mark = ndc_mark(text);
    // The flag is character 8, so at least 9 are needed; a field like "123A85670" is a final
    // block.
    return mark.size() > kNdcLastFlagAt && mark.compare(kNdcMarkAt, 2, kNdcBlockMark) == 0 &&
           mark[kNdcLastFlagAt] == '0';
}

std::string ndc_header_answer(const std::string& code, const std::string& batch) {
    std::string head = code;
    // "000" gets 12 blanks, which puts the text at offset 15 of the field.
    head.resize(kNdcCodeWidth, ' ');
    const std::string text = code == kNdcAccepted ? "BATCH OPEN" : "BATCH REFUSED";
    return "H" + std::string(kFs) + head + text + kFs + (batch.empty() ? "0001" : batch);
}

// The code decides first: a refused line is answered as refused even in the final block, and a
// code outside the table reads "LINE REFUSED".
std::string ndc_line_answer(const std::string& code, int line, bool final_block) {
    static const std::map<std::string, std::string> kRefusals = {{"051", "INVALID ACCOUNT"},
                                                                 {"054", "EXPIRED CARD"}};
    const std::string text = code != kNdcAccepted ? text_of(kRefusals, code, "LINE REFUSED")
                             : final_block        ? "BATCH ACCEPTED"
                                                  : "LINE ACCEPTED";
    char id[16];
    std::snprintf(id, sizeof id, "ID%04d", line % 10000);
    return "D" + std::string(kFs) + text + kFs + code + kFs + id;
}

// An empty code counts as accepted. Twelve empty fields need 13 separators: the batch is field 1,
// fields 2 to 13 are empty, and the code with its text is field 14.
std::string nova_trailer_answer(const std::string& code, const std::string& batch) {
    static const std::map<std::string, std::string> kTexts = {{kNovaAccepted, "BATCH ACCEPTED"},
                                                              {"QDUP", "DUPLICATE BATCH"}};
    const std::string c = code.empty() ? kNovaAccepted : code;
    return "A" + std::string(kFs) + (batch.empty() ? "001" : batch) +
           std::string(kNovaEmptyFields + 1, ctl::kFs) + c + " " + text_of(kTexts, c, "BATCH REJECTED");
}

}  // namespace pos::modemsim
