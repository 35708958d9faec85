/*
 * Takes fixed positions out of a Paymentech answer and writes them into the terminal's answer
 * record. PmtFramedAnswer cuts the bytes at the ETX and the other functions go through it, so a
 * caller may pass the raw or the cut answer alike. An answer that ends early gives short or empty
 * fields, not a read past its end.
 */
#include "creditauth/processors/pmt_answer.h"

#include <algorithm>
#include <cstring>

#include "creditauth/exchange/answer_fields.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/pmt_record.h"
#include "creditauth/processors/request_text.h"

namespace pos::cr {

namespace {

constexpr std::size_t kPmtCodeAt = 1;
constexpr std::size_t kPmtApprovalAt = 3, kPmtApprovalWidth = 6;
constexpr std::size_t kPmtReferenceAt = 15, kPmtReferenceWidth = 8;
constexpr std::size_t kPmtMessageAt = 29, kPmtMessageWidth = 32;
constexpr std::size_t kPmtCardTypeAt = 61, kPmtCardTypeWidth = 2;

// `width` bytes from `position` of the answer before its ETX, fewer at its end.
std::string_view PmtAnswerAt(std::string_view response, std::size_t position, std::size_t width) {
    std::string_view text = PmtFramedAnswer(response);
    if (!text.empty() && static_cast<std::uint8_t>(text.back()) == kEtx) text.remove_suffix(1);
    // substr throws for a start beyond the end, hence the test. With STX, 30 characters and ETX,
    // the message at 29 comes back as 2 characters and the card type at 61 as empty.
    return position < text.size() ? text.substr(position, width) : std::string_view();
}

}  // namespace

std::string_view PmtFramedAnswer(std::string_view response) {
    // The search starts at 1, so the first byte is not taken for the end: STX, "A", ETX and a
    // check byte give the first 3 bytes.
    const std::size_t etx = response.find(static_cast<char>(kEtx), 1);
    return etx == std::string_view::npos ? response : response.substr(0, etx + 1);
}

void StorePmtAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    const std::tm& now) {
    const std::string_view code = PmtAnswerAt(response, kPmtCodeAt, 1);
    // Any other code, a missing one included, is stored as "ER".
    const bool approved = code == "A" || code == "a";
    const std::string date = AnswerDate(now), time = AnswerTime(now);
    StoreAnswer(request, answer,
                {.code = approved ? "AP" : "ER",
                 .message = TrimBlanks(PmtAnswerAt(response, kPmtMessageAt, kPmtMessageWidth)),
                 .approval = PmtAnswerAt(response, kPmtApprovalAt, kPmtApprovalWidth),
                 .date = date,
                 .time = time,
                 .card_type = PmtAnswerAt(response, kPmtCardTypeAt, kPmtCardTypeWidth)});
}

void CopyPmtAnswerText(std::uint8_t* answer, std::string_view response) {
    const std::string_view text = PmtFramedAnswer(response).substr(0, pmt::kAnswerTextWidth);
    // Blanks go in first: a 50-byte answer then fills 79-128 and leaves 129-198 blank.
    std::memset(answer + pmt::kAnswerText, ' ', pmt::kAnswerTextWidth);
    if (!text.empty()) std::memcpy(answer + pmt::kAnswerText, text.data(), text.size());
}

std::string PmtAnswerReference(std::string_view response) {
    return std::string(PmtAnswerAt(response, kPmtReferenceAt, kPmtReferenceWidth));
}

}  // namespace pos::cr
