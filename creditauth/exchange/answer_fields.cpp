/*
 * Lays an answer over a terminal's request inside the fixed-width record. StoreAnswer does the
 * writing, with PutText filling the text fields; StoreErrorAnswer makes a refusal stamped with the
 * current time and passes it through StoreAnswer too. Only the caller's buffer changes; nothing is
 * sent or saved here.
 */
#include "creditauth/exchange/answer_fields.h"

#include <algorithm>
#include <cstring>

#include "creditauth/exchange/credit_record.h"
#include "platform/clock.h"

namespace pos::cr {

namespace {

constexpr std::uint8_t kRequestTypeRaise = 10;
constexpr std::uint8_t kInputSwiped = 1, kInputKeyed = 2;
constexpr std::string_view kTrailerText = "000";
constexpr std::string_view kErrorCode = "ER";
constexpr std::string_view kErrorApproval = "000000";

// Blanks the whole field, then copies what fits: in a width of 6, four characters leave two blanks
// and seven lose the last. `text` must not point into the field, which is blanked before the copy.
void PutText(std::uint8_t* record, std::size_t offset, std::size_t width, std::string_view text) {
    std::memset(record + offset, ' ', width);
    // An empty view may hold no buffer at all.
    if (!text.empty()) std::memcpy(record + offset, text.data(), std::min(width, text.size()));
}

// The last two decimal digits (years since 1900 give the two-digit year).
void AppendTwoDigits(std::string& s, int v) {
    // The remainder keeps its sign in C++, hence the second round: 125 gives 25, and -1 gives 99
    // instead of a character below '0'.
    v = ((v % 100) + 100) % 100;
    s.push_back(static_cast<char>('0' + v / 10));
    s.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

std::string AnswerDate(const std::tm& t) {
    std::string s;
    AppendTwoDigits(s, t.tm_mon + 1);
    AppendTwoDigits(s, t.tm_mday);
    AppendTwoDigits(s, t.tm_year);
    return s;
}

std::string AnswerTime(const std::tm& t) {
    std::string s;
    AppendTwoDigits(s, t.tm_hour);
    AppendTwoDigits(s, t.tm_min);
    return s;
}

void StoreAnswer(const std::uint8_t* request, std::uint8_t* answer, const AnswerFields& f) {
    // Read what the answer overlays before writing: the card input word shares byte 25 with the
    // answer code.
    const std::uint8_t type = request[rec::kType];
    const std::uint8_t input = is_swiped(request) ? kInputSwiped : kInputKeyed;

    put16(answer + rec::kStatus, kStatusAnswered);
    answer[rec::kType] = static_cast<std::uint8_t>(type + kRequestTypeRaise);
    // The fields must join without a gap, or request bytes would show through: code 25-26, message
    // 27-56, approval 57-62, and so on to the trailer at 76-78.
    PutText(answer, rec::kAnswerCode, rec::kAnswerCodeWidth, f.code);
    PutText(answer, rec::kMessage, rec::kMessageWidth, f.message);
    PutText(answer, rec::kApproval, rec::kApprovalWidth, f.approval);
    PutText(answer, rec::kDate, rec::kDateWidth, f.date);
    PutText(answer, rec::kTime, rec::kTimeWidth, f.time);
    answer[rec::kInputType] = input;
    PutText(answer, rec::kCardType, rec::kCardTypeWidth, f.card_type);
    PutText(answer, rec::kTrailer, rec::kTrailerWidth, kTrailerText);
    // This is 97 - 79 = 18 bytes; the amount starts at 97 and must survive.
    std::memset(answer + rec::kAnswerEnd, ' ', rec::kTrackEnd - rec::kAnswerEnd);
}

void StoreErrorAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view message,
                      std::string_view card_type) {
    // One clock reading serves both texts, so they cannot fall on either side of midnight.
    // AnswerFields holds only views, so the two strings must live until StoreAnswer returns.
    const std::tm now = platform::local_now();
    const std::string date = AnswerDate(now), time = AnswerTime(now);
    StoreAnswer(request, answer,
                {.code = kErrorCode,
                 .message = message,
                 .approval = kErrorApproval,
                 .date = date,
                 .time = time,
                 .card_type = card_type});
}

}  // namespace pos::cr
