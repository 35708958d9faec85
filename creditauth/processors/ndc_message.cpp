/*
 * Builds the card and check requests for the NDC host as text cut by FS, and turns its answers
 * into the fields stored in the working copy. Both formatters settle the amount first and return 0
 * before any text is built when it cannot be sent; otherwise they write the fields in order and
 * frame the whole at the end. An answer is cut at FS, read by field numbers that differ between
 * cards and checks, and stored, with the caller's clock filling in a date and time the host left
 * out.
 */
#include "creditauth/processors/ndc_message.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/exchange/split_amount.h"
#include "creditauth/processors/ndc_authorization.h"
#include "creditauth/processors/request_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {

namespace {

constexpr char kNdcFsChar = static_cast<char>(kFs);
const std::string kNdcTwoFs(2, kNdcFsChar);
const std::string kNdcFourFs(4, kNdcFsChar);

constexpr std::size_t kNdcBankIdWidth = 6;
constexpr std::size_t kNdcTerminalTypeWidth = 3;
// The service code tells the host which check guarantor to ask.
constexpr std::string_view kNdcGlobalPaymentsCheckService = "Global Payayments Check";
constexpr std::string_view kNdcGlobalPaymentsServiceCode = "03640";
constexpr std::string_view kNdcOtherCheckServiceCode = "04570";

// The answer's fields, numbered from 1, for a purchase or return and for a check.
struct NdcAnswerFieldNumbers {
    std::size_t message, result, approval;
};
// The message is second in both kinds, but a purchase has its result sixth and its approval
// eighth, a check third and fourth. Read with the wrong set, an answer would give its result and
// approval from unrelated fields.
constexpr NdcAnswerFieldNumbers kNdcPurchaseFields{2, 6, 8};
constexpr NdcAnswerFieldNumbers kNdcCheckFields{2, 3, 4};
constexpr std::size_t kNdcMessageMax = 30;
// The result field: date MMDDYY, time HHMM, two characters, the three-digit result.
constexpr std::size_t kNdcResultMinimum = 15;
constexpr std::size_t kNdcResultDate = 0, kNdcResultDateWidth = 6;
constexpr std::size_t kNdcResultTime = 6, kNdcResultTimeWidth = 4;
constexpr std::size_t kNdcResultCode = 12, kNdcResultCodeWidth = 3;
constexpr std::size_t kNdcApprovalWidth = 6;

bool NdcEqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal reads as many characters of b as a has.
    // The casts keep toupper defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The last n characters of a longer value, blanks in front of a shorter one.
std::string NdcLastCharsBlankPadded(std::string_view held, std::size_t n) {
    if (held.size() >= n) return std::string(held.substr(held.size() - n));
    return std::string(n - held.size(), ' ') + std::string(held);
}

// "%2.2s": the first two characters, a shorter text right-aligned in two.
std::string NdcFirstTwoRightAligned(std::string_view s) {
    s = s.substr(0, 2);
    return std::string(2 - s.size(), ' ') + std::string(s);
}

// The host wants the expiry as YYMM; the terminals write MMYY.
std::string NdcExpiryYearFirst(const std::uint8_t* record) {
    const std::string mmyy = field_text(record, rec::kExpiry, rec::kExpiryWidth);
    const std::string_view v(mmyy);
    // For 1226 the part from the third character, 26, goes ahead of 12 and gives 2612. The min
    // keeps substr from throwing on a text shorter than two, and an empty expiry becomes four
    // blanks that the trim below removes.
    const std::string yymm =
        NdcFirstTwoRightAligned(v.substr(std::min<std::size_t>(2, v.size()))) + NdcFirstTwoRightAligned(v);
    return std::string(TrimBlanks(yymm));
}

std::string NdcTrackText(const std::uint8_t* record) {
    return TrimmedField(record, rec::kTrack, rec::kTrackWidth);
}

// The whole part and the cents written together, without the point; false when the text has none.
bool NdcAmountDigits(std::string_view amount, std::string& digits) {
    std::string whole, cents;
    if (!SplitAmount(amount, whole, cents)) return false;
    digits = whole + cents;
    return true;
}

bool NdcIsC1Check(const std::uint8_t* record) {
    const std::string track = field_text(record, rec::kTrack, rec::kTrackWidth);
    return track.size() >= 2 && std::toupper(static_cast<unsigned char>(track[0])) == 'C' && track[1] == '1';
}

std::vector<std::string_view> NdcAnswerFields(std::string_view response) {
    std::vector<std::string_view> fields;
    std::string_view text = MessageText(response);
    // Adjacent FS give an empty field rather than none, so the later numbers hold: A, FS, FS, B is
    // three fields with B the third. A text without FS is one field.
    for (;;) {
        const std::size_t fs = text.find(kNdcFsChar);
        fields.push_back(text.substr(0, fs));
        if (fs == std::string_view::npos) return fields;
        text.remove_prefix(fs + 1);
    }
}

std::string_view NdcField(const std::vector<std::string_view>& fields, std::size_t number) {
    return number <= fields.size() ? fields[number - 1] : std::string_view();
}

}  // namespace

int FormatNdcPurchaseRequest(const CNdcSettings& ndc, const std::uint8_t* record, std::string_view card_type,
                             bool more_requests, std::string& framed, std::string& message) {
    std::string amount(TrimBlanks(field_text(record, rec::kAmount, rec::kAmountWidth)));
    // A minus sign anywhere makes the record a return. It is taken out before the split, so -12.50
    // is sent as the digits of 12.50 and the direction shows in the request name.
    const bool is_return = amount.find('-') != std::string::npos;
    std::erase(amount, '-');
    std::string amount_digits;
    if (!NdcAmountDigits(amount, amount_digits)) {
        message = "Invalid Amount";
        return 0;
    }
    const bool swiped = is_swiped(record);
    const bool visa = card_type == "VI";
    // Keyed, the track field holds the address the cardholder gave, in its own 11 bytes: the
    // card-verification text that follows it must never go to the host or the journal with it.
    const std::string address =
        swiped ? std::string() : TrimmedField(record, rec::kAddressText, rec::kAddressTextWidth);
    // One flag decides both the 17 written below and the address text itself, so the two cannot
    // disagree.
    const bool with_address = !is_return && visa && !swiped && !address.empty();

    std::string t = "*02";
    t += is_return ? "RETURN REQ" : "PURCHASE REQ";
    t += kNdcFsChar;
    t += LastCharsZeroPadded(ndc.bank_id, kNdcBankIdWidth) + ndc.merchant_nbr;
    t += kNdcFsChar;
    t += NdcLastCharsBlankPadded(ndc.terminal_type, kNdcTerminalTypeWidth);
    t += is_return ? "20" : with_address ? "17" : "00";
    t += "30";
    t += ndc.allow_duplicates ? '5' : '0';
    t += more_requests ? '1' : '0';
    t += kNdcFsChar;
    t += "200100";
    t += swiped ? '2' : '7';
    t += "00000";
    t += kNdcFsChar;
    // A swiped card fills one field with its track; a keyed one fills two, account and expiry, so
    // its amount stands one field later.
    if (swiped) {
        t += NdcTrackText(record);
    } else {
        t += TrimmedField(record, rec::kAccount, rec::kAccountWidth);
        t += kNdcFsChar;
        t += NdcExpiryYearFirst(record);
    }
    t += kNdcFsChar;
    t += amount_digits;
    t += kNdcTwoFs;
    // The tail goes by position, so empty fields still write their FS. After the amount a return
    // has seven FS before the industry field and eleven in all, a purchase four and nine.
    if (is_return) {
        t += kNdcFourFs;
    } else if (visa) {
        t += "aY";
    }
    t += kNdcFsChar;
    if (!is_return) {
        if (with_address) t += address;
        t += kNdcFsChar;
    }
    t += 'a';
    t += ndc.industry_code.substr(0, 1);
    t += kNdcFourFs;
    if (!is_return) t += kNdcFsChar;
    framed = FrameMessage(t);
    return 1;
}

int FormatNdcCheckRequest(const CNdcSettings& ndc, const std::uint8_t* record, bool more_requests,
                          const std::tm& now, std::string& framed, std::string& message) {
    std::string amount_digits;
    if (!NdcAmountDigits(TrimBlanks(field_text(record, rec::kAmount, rec::kAmountWidth)), amount_digits)) {
        message = "Invalid Amount";
        return 0;
    }
    std::string transit, account, check_number;
    // C0T123T456T789 gives transit 123, account 456 and check number 789. Pieces the line lacks
    // come back empty, and the request is still built with them empty.
    CNdcGlobalPaymentsAuthorization::GetMicrValues(field_text(record, rec::kTrack, rec::kTrackWidth), transit,
                                                   account, check_number);
    // The kind decides two fields further on, 99 and 2 for C1, 98 and 1 otherwise; both follow
    // this one flag.
    const bool c1 = NdcIsC1Check(record);

    std::string t = "*02CHECK VERIFY REQ";
    t += kNdcFsChar;
    t += LastCharsZeroPadded(ndc.check_bank_id, kNdcBankIdWidth) + ndc.check_merchant_nbr;
    t += kNdcFsChar;
    t += NdcLastCharsBlankPadded(ndc.check_terminal_type, kNdcTerminalTypeWidth);
    t += NdcEqualsIgnoringCase(ndc.check_service, kNdcGlobalPaymentsCheckService)
             ? kNdcGlobalPaymentsServiceCode
             : kNdcOtherCheckServiceCode;
    t += more_requests ? '1' : '0';
    t += kNdcFsChar;
    t += "200100200000";
    t += kNdcFsChar;
    t += transit + account;
    t += kNdcFsChar;
    t += c1 ? "99" : "98";
    t += kNdcFsChar;
    t += AnswerDate(now);
    t += kNdcFsChar;
    t += amount_digits;
    t += kNdcFourFs;
    t += c1 ? '2' : '1';
    t += kNdcFsChar;
    t += check_number;
    t += kNdcFsChar;
    framed = FrameMessage(t);
    return 1;
}

NdcAnswer ParseNdcAnswer(std::string_view response, bool check) {
    const NdcAnswerFieldNumbers numbers = check ? kNdcCheckFields : kNdcPurchaseFields;
    const auto fields = NdcAnswerFields(response);
    NdcAnswer a;
    if (numbers.message <= fields.size()) {
        // Trimmed before the cut, so leading blanks do not use up the 30 characters. The default
        // Auth Error stays only when the field is missing; a blank one gives an empty message.
        a.message = std::string(TrimBlanks(fields[numbers.message - 1]).substr(0, kNdcMessageMax));
    }
    const std::string_view result = NdcField(fields, numbers.result);
    // 0102241530XX000 has just the 15 characters needed: date 010224, time 1530, XX passed over,
    // and 000 at offset 12 giving AP. Anything shorter leaves date and time empty and the code at
    // ER.
    if (result.size() >= kNdcResultMinimum) {
        a.date = std::string(result.substr(kNdcResultDate, kNdcResultDateWidth));
        a.time = std::string(result.substr(kNdcResultTime, kNdcResultTimeWidth));
        const std::string_view code = result.substr(kNdcResultCode, kNdcResultCodeWidth);
        a.code = code == "000" ? "AP" : code == "008" ? "ID" : "ER";
    }
    const std::string_view approval = NdcField(fields, numbers.approval);
    if (approval.size() >= kNdcApprovalWidth) {
        a.approval = std::string(approval.substr(0, kNdcApprovalWidth));
    } else {
        // An approval of fewer than six characters overrides the result: 000 with 12345 ends as
        // ER, and no approval is kept.
        a.code = "ER";
    }
    return a;
}

void StoreNdcAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    std::string_view card_type, const std::tm& now) {
    // The request, not the answer, says which field numbers apply.
    const NdcAnswer a = ParseNdcAnswer(response, IsNdcCheck(request));
    const std::string date = a.date.empty() ? AnswerDate(now) : a.date;
    const std::string time = a.time.empty() ? AnswerTime(now) : a.time;
    StoreAnswer(request, answer,
                {.code = a.code,
                 .message = a.message,
                 .approval = a.approval,
                 .date = date,
                 .time = time,
                 .card_type = card_type});
}

}  // namespace pos::cr
