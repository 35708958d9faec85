/*
 * Builds the text that follows the head of check, debit and gift-card requests by appending fields
 * read from the terminal's record. The order of the appends is the message layout, so an empty
 * field still keeps its separator. A builder returns 1 with the text in `body`, or 0 with a reason
 * in `message`, and then `body` is not to be sent. Gift cards branch on the transaction code, and
 * their reversal takes a path of its own that needs the reference of an earlier answer.
 */
#include "creditauth/processors/pmt_family_request.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/common_exchange_text.h"
#include "creditauth/processors/pmt_record.h"
#include "creditauth/processors/request_text.h"

namespace pos::cr {

namespace {

constexpr char kPmtFs = static_cast<char>(kFs);
constexpr char kPmtGs = 0x1D;  // between a check's account and transit numbers
constexpr std::string_view kPmtZeros = "00000000";

constexpr std::string_view kPmtCheckKind = "3505CK";
constexpr std::string_view kPmtCheckFixed = "000";
constexpr std::string_view kPmtCheckSequence = "0000";
constexpr std::string_view kPmtNoCashBack = "0.00";

constexpr char kPmtDebitMarker = '1';
constexpr std::size_t kPmtDebitTextWidth = 16;

constexpr std::string_view kPmtReversal = "78", kPmtClosing = "79", kPmtBalance = "81";
constexpr std::string_view kPmtActivation = "70", kPmtRecharge = "73";
constexpr std::string_view kPmtWithTextA = "74", kPmtWithTextB = "77";
constexpr char kPmtGiftMarker = '2';
constexpr std::string_view kPmtGiftExpiry = "1249";  // keyed gift cards send a fixed expiry
constexpr std::string_view kPmtNoAmount = "0.00";
constexpr std::string_view kPmtGiftBlockLead = "014";
constexpr std::string_view kPmtReversalTail = "N0101";
constexpr char kPmtFlagYes = 'Y', kPmtFlagNo = 'N';
constexpr std::string_view kPmtActivationTail = "0101", kPmtOtherTail = "0000";
constexpr std::size_t kPmtGiftTextWidth = 6;
constexpr std::size_t kPmtGiftTrailingSeparators = 6;
constexpr std::string_view kPmtRechargePrompt = "PRY";
constexpr std::size_t kPmtOrderPart = 15, kPmtFurtherPart = 10, kPmtFurtherLeast = 4;
// Enough zeros to fill an empty field: 17 cover the 15 characters kept of the order number, 10 the
// 10 kept of the further data.
constexpr std::size_t kPmtOrderZeros = 17, kPmtFurtherZeros = 10;

std::string PmtFs(std::size_t n) {
    return std::string(n, kPmtFs);
}

// The amount of a field as whole part, ".", cents; false (with "Invalid Amount") when it cannot be.
bool PmtFieldAmount(const std::uint8_t* record, std::size_t offset, std::size_t width, std::string& amount,
                    std::string& message) {
    if (PmtAmount(field_text(record, offset, width), amount)) return true;
    message = "Invalid Amount";
    return false;
}

// The order number and the further data, zero-filled: 15 characters, then 10.
std::string PmtReferenceBlock(const std::uint8_t* record, bool reversal) {
    // Zeros are appended and the surplus is cut off below, so short values are filled on the right
    // and long ones lose their end: order "1234" gives "1234" and eleven zeros.
    std::string order = field_text(record, rec::kOrderNumber, rec::kOrderNumberWidth);
    order += std::string(kPmtOrderZeros, '0');
    std::string further = field_text(record, rec::kFurtherData, rec::kFurtherDataWidth);
    // Other codes than the reversal right-align the further data in at least four characters,
    // blanks and all.
    if (!reversal && further.size() < kPmtFurtherLeast)
        further.insert(0, kPmtFurtherLeast - further.size(), ' ');
    // Further data "7" becomes three blanks, "7" and six zeros, or "7" and nine zeros for a
    // reversal.
    further += std::string(kPmtFurtherZeros, '0');
    return order.substr(0, kPmtOrderPart) + further.substr(0, kPmtFurtherPart);
}

int PmtReversalBody(const std::uint8_t* record, std::string_view reference, std::string& t,
                    std::string& message) {
    // A reversal names its transaction by this reference, so without one there is nothing to send.
    if (reference.empty()) {
        message = "Invalid Response...Retry";
        return 0;
    }
    t += reference;
    t += kPmtFs;
    t += TrimmedField(record, pmt::kReversalText, pmt::kReversalTextWidth);
    t += kPmtFs;
    t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
    t += kPmtFs;
    t += kPmtGiftBlockLead;
    t += PmtReferenceBlock(record, true);
    t += kPmtReversalTail;
    return 1;
}

}  // namespace

// In "123T:456U" the "T" is at 3, the account starts at 5 and the "U" is at 8, which gives transit
// "123" and account "456". Without a "T" the whole text becomes the transit number and the account
// stays empty.
void PmtMicrParts(std::string_view micr, std::string& account, std::string& transit) {
    const std::size_t t = micr.find('T');
    transit = std::string(micr.substr(0, t));
    account.clear();
    const std::size_t u = micr.find('U');
    if (t == std::string_view::npos || u == std::string_view::npos) return;
    const std::size_t from = t + 2;
    // The first "U" may stand before the account's start; the test keeps the subtraction from
    // wrapping round and leaves the account empty.
    if (u > from) account = std::string(micr.substr(from, u - from));
}

int PmtCheckBody(const std::uint8_t* record, PmtBody& body, std::string& message) {
    std::string further_amount, amount;
    // Both amounts are checked before `body` is touched, so a refused check leaves it as it was.
    if (!PmtFieldAmount(record, pmt::kFurtherAmount, pmt::kFurtherAmountWidth, further_amount, message) ||
        !PmtFieldAmount(record, rec::kAmount, rec::kAmountWidth, amount, message)) {
        return 0;
    }
    std::string account, transit;
    PmtMicrParts(field_text(record, pmt::kMicr, pmt::kMicrWidth), account, transit);

    body = PmtBody{};
    std::string& t = body.text;
    t += kPmtCheckKind;
    t += account;
    t += kPmtGs;
    t += transit;
    // Three separators in a row leave two empty fields after the transit number.
    t += PmtFs(3);
    t += kPmtCheckFixed;
    t += kPmtFs;
    t += kPmtCheckSequence;
    t += kPmtFs;
    t += further_amount;
    t += kPmtFs;
    t += amount;
    t += kPmtFs;
    t += kPmtZeros;
    body.journal_tail = kPmtNoCashBack;
    return 1;
}

std::string PmtCashBack(const std::uint8_t* record) {
    const std::string text = std::string(TrimBlanks(field_text(record, pmt::kCashBack, pmt::kCashBackWidth)));
    double value = 0;
    // The number at the start of the text, as the terminal wrote it; anything after it is not read.
    const auto read =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Text that is no number ends in an error, while "inf" and "nan" are read as values; both
    // become 0.
    if (read.ec != std::errc() || !std::isfinite(value)) value = 0;
    char formatted[64];
    // "5.5" is padded to eight characters and trimmed to "5.50"; a blank field gives "0.00".
    std::snprintf(formatted, sizeof formatted, "%8.2f", value);
    return std::string(TrimBlanks(formatted));
}

int PmtDebitBody(const std::uint8_t* record, PmtBody& body, std::string& message) {
    std::string amount;
    if (!PmtFieldAmount(record, rec::kAmount, rec::kAmountWidth, amount, message)) return 0;
    // Worked out once and used twice, so the request and the journal show the same cash back.
    const std::string cash_back = PmtCashBack(record);

    body = PmtBody{};
    std::string& t = body.text;
    t += field_text(record, rec::kTransactionCode, rec::kTransactionCodeWidth);
    t += kPmtDebitMarker;
    t += kPmtSwipedEntry;
    t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
    t += kPmtFs;
    t += amount;
    t += kPmtFs;
    t += kPmtZeros;
    t += kPmtFs;
    // No separator divides the two texts, so each must be exactly 16 wide for the second to start
    // at its place, though the record's fields are 17 wide.
    t += FixedText(field_text(record, pmt::kFurtherAmount, pmt::kFurtherAmountWidth), kPmtDebitTextWidth);
    t += FixedText(field_text(record, pmt::kDebitSecondText, pmt::kDebitSecondTextWidth), kPmtDebitTextWidth);
    t += kPmtFs;
    t += cash_back;
    t += kPmtFs;
    body.journal_tail = cash_back;
    return 1;
}

int PmtStoredValueBody(const std::uint8_t* record, std::string_view reference, PmtBody& body,
                       std::string& message) {
    const std::string code = field_text(record, rec::kTransactionCode, rec::kTransactionCodeWidth);
    body = PmtBody{};
    std::string& t = body.text;
    t += code;
    // The code is already in the text here; a reversal sends no marker, entry mode or amount.
    if (code == kPmtReversal) return PmtReversalBody(record, reference, t, message);

    std::string amount(kPmtNoAmount);
    // Closing and balance send "0.00" without reading the record's amount, so a bad amount does
    // not refuse them.
    if (code != kPmtClosing && code != kPmtBalance &&
        !PmtFieldAmount(record, rec::kAmount, rec::kAmountWidth, amount, message)) {
        return 0;
    }
    const bool swiped = PmtSwiped(record);
    t += kPmtGiftMarker;
    t += swiped ? kPmtSwipedEntry : kPmtKeyedEntry;
    t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
    t += kPmtFs;
    if (!swiped) {
        t += kPmtGiftExpiry;
        t += kPmtFs;
    }
    t += amount;
    t += kPmtFs;
    t += kPmtZeros;
    t += PmtFs(3);
    // Closing has five separators here instead of three, and in turn gets none after its tail.
    if (code == kPmtClosing) t += PmtFs(2);
    t += kPmtGiftBlockLead;
    t += PmtReferenceBlock(record, false);
    // Only a recharge can send "Y"; for other codes the record's flag byte is not looked at.
    t += code == kPmtRecharge && record[pmt::kStoredValueFlag] == kPmtFlagYes ? kPmtFlagYes : kPmtFlagNo;
    t += code == kPmtActivation ? kPmtActivationTail : kPmtOtherTail;
    if (code == kPmtWithTextA || code == kPmtWithTextB) {
        t += PmtFs(2);
        const std::string text = field_text(record, pmt::kStoredValueText, pmt::kStoredValueTextWidth);
        // "123" goes out as three blanks and "123"; a text longer than 6 is sent whole, up to the
        // field's 16 characters.
        if (text.size() < kPmtGiftTextWidth) t += std::string(kPmtGiftTextWidth - text.size(), ' ');
        t += text;
    } else if (code != kPmtClosing) {
        t += PmtFs(kPmtGiftTrailingSeparators);
        // A keyed card has sent one separator more, after its expiry, so this one brings a swiped
        // card to the same number. A swiped "73" therefore has seven separators before "PRY", a
        // keyed one six.
        if (swiped) t += kPmtFs;
        if (code == kPmtRecharge) {
            t += kPmtRechargePrompt;
            t += kPmtFs;
        }
    }
    return 1;
}

}  // namespace pos::cr
