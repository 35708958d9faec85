/*
 * Builds a Paymentech request text in two pieces: a fixed-width head from the settings and the
 * transaction counter, and a credit card body from the credit record. The body builder checks the
 * amount first, then appends kind, card, amount, fixed fields and, for a keyed card, the address
 * and verification block. It also notes where the verification value landed, so that the journal
 * can mask it. Nothing is kept between calls: results go to the caller's arguments or the returned
 * string.
 */
#include "creditauth/processors/pmt_request.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/exchange/split_amount.h"
#include "creditauth/processors/common_exchange_text.h"
#include "creditauth/processors/request_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {

namespace {

constexpr std::string_view kPmtFormat = "A02000";
constexpr std::size_t kPmtClientWidth = 4, kPmtMerchantWidth = 12, kPmtTerminalWidth = 3;
constexpr char kPmtMoreWaiting = '2', kPmtLastWaiting = '1';
constexpr std::string_view kPmtSequenceLead = "000";
constexpr char kPmtHeadEnd = 'F';

constexpr std::string_view kPmtSale = "02", kPmtReturn = "06";
constexpr char kPmtCreditMarker = '1';
constexpr std::string_view kPmtZeroField = "00000000";
constexpr std::string_view kPmtCreditFixed = "0020000000200000.000000";
// The verification text whose first four characters read as this number is an indicator
// without a value.
constexpr int kPmtNoValueIndicator = 2;
constexpr std::size_t kPmtIndicatorWidth = 4;
constexpr std::string_view kPmtNoValueBlock = "CVPI2", kPmtValueBlock = "CVPI1VF";

// Scans the whole field because the sign stands after any leading blanks: in "   -12.50" it is the
// fourth byte. A field without "-" counts as a sale.
bool PmtIsReturn(const std::uint8_t* record) {
    for (std::size_t i = 0; i < rec::kAmountWidth; ++i) {
        if (record[rec::kAmount + i] == '-') return true;
    }
    return false;
}

}  // namespace

bool PmtSwiped(const std::uint8_t* record) {
    return is_swiped(record);
}

std::string PmtHead(std::string_view prefix, const CPaymentechSettings& settings, bool more_waiting,
                    int transaction_nbr) {
    // Three digits: the counter runs from 1 to 999.
    char number[8];
    // Zeros fill the front, so 7 becomes "007". The head then measures 33 characters after the
    // prefix: 6 + 4 + 12 + 3 + 1 + 3 + 3 + 1.
    std::snprintf(number, sizeof number, "%.3d", transaction_nbr);
    std::string t(prefix);
    t += kPmtFormat;
    t += LastCharsZeroPadded(settings.client_nbr, kPmtClientWidth);
    t += LastCharsZeroPadded(settings.merchant_nbr, kPmtMerchantWidth);
    t += LastCharsZeroPadded(settings.terminal_nbr, kPmtTerminalWidth);
    t += more_waiting ? kPmtMoreWaiting : kPmtLastWaiting;
    t += kPmtSequenceLead;
    t += number;
    t += kPmtHeadEnd;
    return t;
}

bool PmtAmount(std::string_view field, std::string& amount) {
    const std::string_view text = TrimBlanks(field);
    std::string whole, cents;
    if (text.empty() || SplitAmount(text, whole, cents) != 1) return false;
    amount = whole + "." + cents;
    return true;
}

int PmtCreditBody(const std::uint8_t* record, PmtBody& body, std::string& message) {
    const char fs = static_cast<char>(kFs);
    std::string whole, cents;
    // Checked before `body` is touched, so a refused amount leaves the caller's body as it was.
    if (!HostAmount(record, whole, cents)) {
        message = "Invalid Amount";
        return 0;
    }
    const std::string amount = whole + "." + cents;
    const bool swiped = PmtSwiped(record);

    // Clears a reused body: the secret_at and secret_size of an earlier keyed request would
    // otherwise survive into a swiped one.
    body = PmtBody{};
    std::string& t = body.text;
    t += PmtIsReturn(record) ? kPmtReturn : kPmtSale;
    t += kPmtCreditMarker;
    if (swiped) {
        t += kPmtSwipedEntry;
        t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
        t += fs;
    } else {
        t += kPmtKeyedEntry;
        t += TrimmedField(record, rec::kAccount, rec::kAccountWidth);
        t += fs;
        t += TrimmedField(record, rec::kExpiry, rec::kExpiryWidth);
        t += fs;
    }
    t += amount;
    t += fs;
    t += kPmtZeroField;
    t += std::string(3, fs);
    t += kPmtCreditFixed;
    t += field_text(record, rec::kFurtherData, rec::kFurtherDataWidth);
    t += std::string(4, fs);
    // Keyed cards only: the track field then holds the address text (its own 11 bytes) and the
    // verification text after it.
    if (!swiped) t += field_text(record, rec::kAddressText, rec::kAddressTextWidth);
    t += std::string(2, fs);
    // Blanks are no verification value: a terminal that has none may leave its field blank.
    const std::string secret =
        swiped ? std::string() : TrimmedField(record, rec::kCvvText, rec::kCvvTextWidth);
    // Swiped cards and blank fields add neither the block nor its closing FS.
    if (!secret.empty()) {
        const std::string indicator = secret.substr(0, kPmtIndicatorWidth);
        if (std::atoi(indicator.c_str()) == kPmtNoValueIndicator) {
            t += kPmtNoValueBlock;
        } else {
            t += kPmtValueBlock;
            t += static_cast<char>('0' + secret.size());
            // Taken after the length digit and before the value is appended, so it is the index of
            // the value's first character: "123" goes out as "CVPI1VF3123" and secret_at points
            // just past the "3".
            body.secret_at = t.size();
            body.secret_size = secret.size();
            t += secret;
        }
        t += fs;
    }
    return 1;
}

}  // namespace pos::cr
