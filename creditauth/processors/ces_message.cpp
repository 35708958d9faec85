#include "creditauth/processors/ces_message.h"

#include <cctype>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/request_text.h"
#include "common/cardsettings/money_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {

namespace {

constexpr std::size_t kMerchantWidth = 12;
constexpr std::size_t kTerminalWidth = 6;
constexpr std::int64_t kMinimumCents = 100;
constexpr std::size_t kAddressSentWidth = 9;
constexpr std::size_t kAddressTrailingBlanks = 20;
constexpr std::size_t kAddressMinimum = 5;
// The card blocks of the two card brands whose host wants one, 50 characters each.
const std::string kVisaBlock = "A014Y" + std::string(21, ' ') + std::string(24, '0');
const std::string kMasterCardBlock = "A014Y" + std::string(45, ' ');
constexpr std::size_t kAnswerSkip = 3;  // STX and two characters before the fields
constexpr std::size_t kFieldBUnclosed = 4;
constexpr const char* kApprovalWithoutCode = "Approval Without Code";
constexpr std::size_t kApprovalDigits = 6;

// Six digits lead the text; what follows them is cut, the approval field holding six.
bool IsApprovalCode(std::string_view text) {
    if (text.size() < kApprovalDigits) return false;
    for (std::size_t i = 0; i < kApprovalDigits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// A check request: the terminals write the check code ("C0", "C1" or "C2", the card type the
// request is looked up as) ahead of the MICR line in the track field. The check's routing and
// account numbers stand there and nowhere else: the keyed card fields (account number, expiry,
// address text) hold none of them.
bool IsCheckRequest(std::string_view card_type) {
    return card_type.size() == 2 && (card_type[0] == 'C' || card_type[0] == 'c') && card_type[1] >= '0' &&
           card_type[1] <= '2';
}

}  // namespace

CesAmount CesAmountCents(std::string_view amount_text, std::int64_t maximum_cents, std::int64_t& cents) {
    std::string_view t = TrimBlanks(amount_text);
    const bool refund = !t.empty() && t.front() == '-';
    if (refund) t.remove_prefix(1);
    long long value = 0;
    if (!MoneyTextCents(t, value)) return CesAmount::kInvalid;
    if (refund) return CesAmount::kRefund;
    if (value > maximum_cents) return CesAmount::kOverLimit;
    cents = value < kMinimumCents ? kMinimumCents : value;
    return CesAmount::kSale;
}

const char* CesAmountRefusal(CesAmount amount) {
    switch (amount) {
        case CesAmount::kRefund:
            return "Refund Not Accepted";
        case CesAmount::kOverLimit:
            return "Amount Over Limit";
        case CesAmount::kSale:
        case CesAmount::kInvalid:
            break;
    }
    return "Invalid Amount";
}

int FormatCesRequest(const CCesSettings& ces, const std::uint8_t* record, std::string_view card_type,
                     std::string& framed, std::string& message) {
    const char fs = static_cast<char>(kFs);
    std::int64_t cents = 0;
    const CesAmount amount = CesAmountCents(field_text(record, rec::kAmount, rec::kAmountWidth), ces.maximum_cents, cents);
    if (amount != CesAmount::kSale) {
        message = CesAmountRefusal(amount);
        return 0;
    }
    const bool swiped = is_swiped(record);
    // A check goes out in the track layout whether its MICR line was read or keyed.
    const bool track_layout = swiped || IsCheckRequest(card_type);
    const bool visa = card_type == "VI";
    const bool brand_block = visa || card_type == "MC";

    std::string t = ces.multi_trans ? "T." : "E.";
    t += LastCharsZeroPadded(ces.merchant_nbr, kMerchantWidth);
    t += LastCharsZeroPadded(ces.terminal_nbr, kTerminalWidth);
    t += fs;
    if (track_layout) {
        t += brand_block ? "p@HN" : "p@@N";
    } else {
        t += brand_block ? "l@HO@H@@" : "l@@O@H@@";
    }
    t += fs;
    t += "11";
    t += fs;
    t += std::to_string(cents);
    t += fs;
    if (track_layout) {
        t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
    } else {
        t += TrimmedField(record, rec::kAccount, rec::kAccountWidth);
        t += fs;
        t += TrimmedField(record, rec::kExpiry, rec::kExpiryWidth);
    }
    if (visa) {
        t += fs;
        t += kVisaBlock;
    } else if (card_type == "MC") {
        t += fs;
        t += kMasterCardBlock;
    }
    t += fs;
    t += swiped ? "90" : "01";
    t += fs;
    t += '2';
    t += fs;
    t += !swiped && visa ? "71" : "00";
    if (!track_layout) {
        std::string address = TrimmedField(record, rec::kAddressText, rec::kAddressTextWidth);
        if (address.size() >= kAddressMinimum) {
            if (address.size() < kAddressSentWidth) address.resize(kAddressSentWidth, ' ');
            t += fs;
            t += address;
            t += std::string(kAddressTrailingBlanks, ' ');
        }
    }
    framed = FrameMessage(t);
    return 1;
}

CesAnswer ParseCesAnswer(std::string_view response) {
    const char fs = static_cast<char>(kFs);
    std::string_view rest = response.size() > kAnswerSkip ? response.substr(kAnswerSkip) : std::string_view();
    rest = rest.substr(0, rest.find(static_cast<char>(kEtx)));
    rest.remove_prefix(std::min(rest.find_first_not_of(fs), rest.size()));

    CesAnswer a;
    const std::size_t end_a = rest.find(fs);
    a.field_a = std::string(rest.substr(0, end_a));
    if (end_a == std::string_view::npos) return a;
    std::string_view after = rest.substr(end_a + 1);
    after.remove_prefix(std::min(after.find_first_not_of(fs), after.size()));
    // A field B that no FS closes is read as the date alone.
    const std::size_t end_b = after.find(fs);
    a.field_b = std::string(end_b == std::string_view::npos ? after.substr(0, kFieldBUnclosed)
                                                            : after.substr(0, end_b));
    return a;
}

void StoreCesAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    std::string_view card_type, const std::tm& now) {
    const CesAnswer a = ParseCesAnswer(response);
    const bool says_approved = a.field_a.size() >= 2 &&
                               std::toupper(static_cast<unsigned char>(a.field_a[0])) == 'A' &&
                               std::toupper(static_cast<unsigned char>(a.field_a[1])) == 'P';
    // The host's approval code is six digits after "AP". An approval without one (nothing, blanks,
    // fewer digits, letters as in "APPROVED") is no approval the site could ever show for the
    // charge: a bad answer, never an approval with whatever followed "AP" as its code.
    const bool approved = says_approved && IsApprovalCode(std::string_view(a.field_a).substr(2));
    // The host gives the day as MMDD; the year is ours.
    const std::string date = (a.field_b + AnswerDate(now).substr(4)).substr(0, 6);
    const std::string time = AnswerTime(now);
    const std::string approval = approved ? a.field_a.substr(2, kApprovalDigits) : std::string();
    StoreAnswer(request, answer,
                {.code = approved ? "AP" : "ER",
                 .message = approved        ? std::string_view("APPROVED")
                            : says_approved ? std::string_view(kApprovalWithoutCode)
                                            : std::string_view(a.field_a),
                 .approval = approval,
                 .date = date,
                 .time = time,
                 .card_type = card_type});
}

}  // namespace pos::cr
