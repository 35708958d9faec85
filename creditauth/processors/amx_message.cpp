/*
 * Builds the framed American Express request from a terminal's record and turns the host's reply
 * into a stored answer. The request joins the kind, merchant number, card data and amount with FS.
 * A reply counts as approved only when both its length and its first two letters fit; other text
 * is stored as an error with the host's words as the message.
 */
#include "creditauth/processors/amx_message.h"

#include <cctype>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/exchange/split_amount.h"
#include "creditauth/processors/request_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {

namespace {

constexpr std::string_view kAmxRequestKind = "15";
constexpr std::size_t kAmxMerchantWidth = 10;
constexpr char kAmxSwipedMark = 'A';
constexpr char kAmxKeyedMark = '@';
// An approval is exactly this long: "AP", seven characters of the host's, the approval number.
constexpr std::size_t kAmxApprovalLength = 15;
// Two letters and seven host characters come first, so the approval number is the last 15 - 9 = 6
// characters.
constexpr std::size_t kAmxApprovalAt = 9;

// Either case is accepted. The length is tested first, so a short text is not indexed past its
// end.
bool AmxApprovalCode(std::string_view s) {
    return s.size() >= 2 && std::toupper(static_cast<unsigned char>(s[0])) == 'A' &&
           std::toupper(static_cast<unsigned char>(s[1])) == 'P';
}

}  // namespace

int FormatAmxRequest(const CAmxSettings& amx, const std::uint8_t* record, std::string& framed,
                     std::string& message) {
    const char fs = static_cast<char>(kFs);
    // The American Express request has no transaction code: a return's "-" stays on its amount.
    const std::string amount = TrimmedField(record, rec::kAmount, rec::kAmountWidth);
    std::string whole, cents;
    if (amount.empty() || !SplitAmount(amount, whole, cents)) {
        message = "Invalid Amount";
        return 0;
    }
    std::string t(kAmxRequestKind);
    t += LastCharsZeroPadded(amx.merchant_nbr, kAmxMerchantWidth);
    t += fs;
    if (is_swiped(record)) {
        t += kAmxSwipedMark;
        t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
    } else {
        t += kAmxKeyedMark;
        t += TrimmedField(record, rec::kAccount, rec::kAccountWidth);
        t += fs;
        t += TrimmedField(record, rec::kExpiry, rec::kExpiryWidth);
    }
    t += fs;
    // Joining the split parts evens out the amount: "25.5" goes out as "25.50".
    t += whole + "." + cents;
    framed = FrameMessage(t);
    return 1;
}

void StoreAmxAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    std::string_view card_type, const std::tm& now) {
    std::string text(MessageText(response));
    std::erase(text, static_cast<char>(kEtx));
    // Trimming must come before the length test, or blanks around a 15-character approval would
    // turn it into an error.
    text = std::string(TrimBlanks(text));
    const bool approved = text.size() == kAmxApprovalLength && AmxApprovalCode(text);
    const std::string approval = approved ? text.substr(kAmxApprovalAt) : std::string();
    const std::string date = AnswerDate(now), time = AnswerTime(now);
    StoreAnswer(request, answer,
                {.code = approved ? "AP" : "ER",
                 .message = text,
                 .approval = approval,
                 .date = date,
                 .time = time,
                 .card_type = card_type});
}

}  // namespace pos::cr
