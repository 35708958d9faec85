/*
 * Builds the framed VisaNet request from a credit record and the settings, and turns the host's
 * reply into an answer record and journal text. The request opens with fields told apart by
 * position alone; the card and amount after them are set off by FS characters. The reply is cut by
 * position too, and StoreVisaNetAnswer decides approval from the parsed fields. The journal
 * functions work on the raw bytes instead and do not depend on the parsing.
 */
#include "creditauth/processors/visanet_message.h"

#include <cstdio>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/exchange/split_amount.h"
#include "creditauth/processors/request_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr::visanet {

namespace {

// Widths of the request's number fields.
constexpr std::size_t kAcquirerBinWidth = 6;
constexpr std::size_t kMerchantWidth = 12;
constexpr std::size_t kStoreWidth = 4;
constexpr std::size_t kTerminalWidth = 4;
constexpr std::size_t kCurrencyWidth = 3;
constexpr std::size_t kCountryWidth = 3;
constexpr std::size_t kZipWidth = 9;
constexpr std::size_t kTimeZoneWidth = 3;
constexpr std::size_t kCategoryWidth = 4;
constexpr int kTransactionDigits = 3;
constexpr std::size_t kTrailingSeparators = 6;

// Positions in the answer as received, STX at 0.
struct AnswerField {
    std::size_t at, width;
};
// The fields follow one another without gaps: 18-19, 20-25, 26-31, 32-37 and 38-53. The message
// therefore starts after the two unread seconds digits, not after the four that are kept.
constexpr AnswerField kResult{18, 2};
constexpr AnswerField kApproval{20, 6};
constexpr AnswerField kDate{26, 6};
constexpr AnswerField kTime{32, 4};  // of six: the seconds are not kept
constexpr AnswerField kMessage{38, 16};

// The first character of a one-character code; a blank keeps the layout when it is empty.
char FirstOf(const std::string& s) {
    return s.empty() ? ' ' : s.front();
}

// The last n characters of a longer value, blanks after a shorter one.
std::string LastCharsBlankPadded(std::string_view held, std::size_t n) {
    // With n = 9, "123456789012" gives "456789012" and "12345" gets four blanks after it.
    if (held.size() >= n) return std::string(held.substr(held.size() - n));
    std::string s(held);
    s.resize(n, ' ');
    return s;
}

std::string FieldAt(std::string_view text, AnswerField f) {
    // substr throws when its start lies past the end, so a reply that stops early yields an empty
    // view here. One that stops inside a field yields the part that came; resize fills up both.
    std::string s(f.at < text.size() ? text.substr(f.at, f.width) : std::string_view());
    s.resize(f.width, ' ');
    return s;
}

}  // namespace

int FormatVisaNetRequest(CCreditAuthConfig& config, const std::uint8_t* record, int resend_count,
                         bool more_requests, std::string& framed, std::string& message) {
    const char fs = static_cast<char>(kFs);
    const std::string amount = TrimmedField(record, rec::kAmount, rec::kAmountWidth);
    std::string whole, cents;
    if (amount.empty() || !SplitAmount(amount, whole, cents)) {
        message = "Invalid Amount";
        return 0;
    }
    const CVisaNetSettings& v = config.visanet;
    char transaction[8];
    // Number 7 goes out as "0007".
    std::snprintf(transaction, sizeof transaction, "%.4d", config.NextTransactionNbr(kTransactionDigits));

    // No separators stand between the fields up to the card, so a value of the wrong width would
    // shift everything after it.
    std::string t = more_requests ? "K2." : "K0.";
    t += LastCharsZeroPadded(v.acquirer_bin, kAcquirerBinWidth);
    t += LastCharsZeroPadded(v.merchant_nbr, kMerchantWidth);
    t += LastCharsZeroPadded(v.store_nbr, kStoreWidth);
    t += LastCharsZeroPadded(v.terminal_nbr, kTerminalWidth);
    t += FirstOf(v.device_code);
    t += FirstOf(v.industry_code);
    t += LastCharsZeroPadded(v.currency_code, kCurrencyWidth);
    t += LastCharsZeroPadded(v.country_code, kCountryWidth);
    t += LastCharsBlankPadded(v.merchant_zip, kZipWidth);
    t += "00";
    t += LastCharsZeroPadded(v.time_zone_differential, kTimeZoneWidth);
    t += LastCharsZeroPadded(v.category_code, kCategoryWidth);
    t += FirstOf(v.requested_aci);
    t += transaction;
    t += resend_count > 0 ? "64" : "54";
    t += '@';
    if (is_swiped(record)) {
        t += 'D';
        t += field_text(record, rec::kTrack, rec::kTrackWidth);
    } else {
        // A keyed card brings two separators of its own, a swiped one none; the three below follow
        // either. Account 4012888888881881, expiry 1227 and amount 25.00 thus give
        // "T4012888888881881", FS, "1227", four FS, "2500".
        t += 'T';
        t += TrimmedField(record, rec::kAccount, rec::kAccountWidth);
        t += fs;
        t += TrimmedField(record, rec::kExpiry, rec::kExpiryWidth);
        t += fs;
    }
    t += std::string(3, fs);
    t += whole;
    t += cents;
    t += std::string(kTrailingSeparators, fs);
    framed = FrameMessage(t);
    return 1;
}

// The STX is left in the text because the positions count from it. Without an ETX, find gives npos
// and the whole response is read.
VisaNetAnswer ParseVisaNetAnswer(std::string_view response) {
    // Positions past the ETX hold no answer: the check byte is not text.
    const std::string_view text = response.substr(0, response.find(static_cast<char>(kEtx)));
    return {.result = FieldAt(text, kResult),
            .approval = FieldAt(text, kApproval),
            .date = FieldAt(text, kDate),
            .time = FieldAt(text, kTime),
            .message = std::string(TrimBlanks(FieldAt(text, kMessage)))};
}

void StoreVisaNetAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                        std::string_view card_type) {
    const VisaNetAnswer a = ParseVisaNetAnswer(response);
    // A reply that ended before the result has blanks there, which match neither code, so it is
    // stored as "ER".
    const bool approved = a.result == "00" || a.result == "85";
    StoreAnswer(request, answer,
                {.code = approved ? "AP" : "ER",
                 .message = a.message,
                 .approval = a.approval,
                 .date = a.date,
                 .time = a.time,
                 .card_type = card_type});
}

std::string VisaNetJournalText(std::string_view response) {
    std::string text(MessageText(response));
    text += "<03>";
    const std::size_t etx = response.find(static_cast<char>(kEtx));
    if (etx != std::string_view::npos && etx + 1 < response.size()) {
        char check[8];
        // The cast to an unsigned byte keeps 0xC7 as "<c7>"; a signed char would be widened to
        // "ffffffc7" and no longer fit the buffer.
        std::snprintf(check, sizeof check, "<%.2x>",
                      static_cast<unsigned>(static_cast<std::uint8_t>(response[etx + 1])));
        text += check;
    }
    return text;
}

std::vector<ExchangeJournalRecord> VisaNetJournalRecords(std::string_view request, std::string_view response,
                                                         const std::tm& now) {
    std::vector<ExchangeJournalRecord> records = MakeJournalRecords(MessageText(request), kJournalSent, now);
    if (!response.empty()) {
        for (const auto& r : MakeJournalRecords(VisaNetJournalText(response), kJournalReceived, now)) {
            records.push_back(r);
        }
    }
    return records;
}

}  // namespace pos::cr::visanet
