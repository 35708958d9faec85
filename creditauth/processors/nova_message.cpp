/*
 * Lays out the NOVA request and reads its answer, mostly by character position. The request is one
 * text of FS fields, with RS around the address part, framed once complete; an amount that cannot
 * be sent ends the work with 0 before that. An answer is first judged by length: a short one is
 * stored whole as a refusal, while a longer one has its code, approval, date and time taken from
 * fixed places and its message from between separators.
 */
#include "creditauth/processors/nova_message.h"

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/credit_record.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/common_exchange_text.h"
#include "creditauth/processors/request_text.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {

namespace {

constexpr char kNovaKeepLine = '#', kNovaLastRequest = '*';
constexpr std::string_view kNovaHeader = "ANV0000";
constexpr std::string_view kNovaSaleSwiped = "00", kNovaSaleKeyed = "01";
constexpr std::string_view kNovaReturnSwiped = "06", kNovaReturnKeyed = "07";
constexpr std::string_view kNovaNetwork = "NB";
constexpr std::size_t kNovaVendorWidth = 2;
constexpr std::size_t kNovaBankWidth = 6;
constexpr std::string_view kNovaFixedFields = "000";
constexpr char kNovaGroceryLike = 'G';  // segments that send the order number
constexpr std::string_view kNovaOrderLead = "    ";
constexpr std::size_t kNovaOrderWidth = 8;
constexpr std::size_t kNovaFurtherWidth = 4;
constexpr std::string_view kNovaFurtherTail = "0000000";
constexpr char kNovaAddressSent = '3', kNovaNoAddress = '0';

// The answer, by position after STX (1-based as the host documents it).
constexpr std::size_t kNovaShortAnswerMax = 16;
// Approval, date and time lie side by side: 6 to 11, 12 to 17, 18 to 21. An answer of 16
// characters therefore ends before its date does.
constexpr std::size_t kNovaCodeAt = 1, kNovaApprovalAt = 6, kNovaDateAt = 12, kNovaTimeAt = 18;
constexpr std::size_t kNovaApprovalWidth = 6, kNovaDateWidth = 6, kNovaTimeWidth = 4;
constexpr std::string_view kNovaApprovedCode = "AA";

bool IsNovaReturn(const std::uint8_t* record) {
    // The sign may stand at any byte of the field. It selects the transaction code: 06 or 07
    // instead of 00 or 01.
    for (std::size_t i = 0; i < rec::kAmountWidth; ++i) {
        if (record[rec::kAmount + i] == '-') return true;
    }
    return false;
}

// `width` characters from 1-based `position` of the text after STX, fewer at its end.
std::string_view NovaAnswerAt(std::string_view text, std::size_t position, std::size_t width) {
    const std::size_t from = position - 1;
    // Position 1 is offset 0, so position must be at least 1. The test matters because substr
    // throws past the end; a 20-character text asked for 4 from 18 gives the last 3.
    return from < text.size() ? text.substr(from, width) : std::string_view();
}

// The text between the second and the third FS before the first RS, trimmed.
std::string_view NovaMessageField(std::string_view text) {
    // Without an RS, find gives npos and the whole text is kept. AA, FS, B, FS, APPROVED, FS gives
    // APPROVED; with no third FS the message is empty, not the rest of the text.
    text = text.substr(0, text.find(static_cast<char>(kRs)));
    const char fs = static_cast<char>(kFs);
    std::size_t second = text.find(fs);
    if (second != std::string_view::npos) second = text.find(fs, second + 1);
    if (second == std::string_view::npos) return {};
    const std::size_t third = text.find(fs, second + 1);
    if (third == std::string_view::npos) return {};
    return TrimBlanks(text.substr(second + 1, third - second - 1));
}

}  // namespace

int FormatNovaRequest(const CNovaSettings& nova, const std::uint8_t* record, const NovaCall& call,
                      std::string& framed, std::string& message) {
    const char fs = static_cast<char>(kFs), rs = static_cast<char>(kRs);
    std::string whole, cents;
    if (!HostAmount(record, whole, cents)) {
        message = "Invalid Amount";
        return 0;
    }
    const bool swiped = is_swiped(record);
    // An unset segment goes out as a blank, so the characters after it keep their places.
    const char segment = nova.market_segment.empty() ? ' ' : nova.market_segment[0];

    std::string t(1, call.more_waiting ? kNovaKeepLine : kNovaLastRequest);
    t += kNovaHeader;
    if (IsNovaReturn(record)) {
        t += swiped ? kNovaReturnSwiped : kNovaReturnKeyed;
    } else {
        t += swiped ? kNovaSaleSwiped : kNovaSaleKeyed;
    }
    t += call.first_number ? '0' : '1';
    t += kNovaNetwork;
    t += FixedText(nova.vendor_id, kNovaVendorWidth);
    t += 'V';
    t += segment;
    t += "T ";
    t += FixedText(nova.bank_id, kNovaBankWidth);
    t += nova.terminal_nbr;
    t += fs;
    if (swiped) {
        t += TrimmedField(record, rec::kTrack, rec::kTrackWidth);
    } else {
        t += TrimmedField(record, rec::kAccount, rec::kAccountWidth);
        // A keyed card is sent in the track's own field, as 1234=1226 for account 1234 and expiry
        // 1226, in the order the record holds them.
        t += '=';
        t += TrimmedField(record, rec::kExpiry, rec::kExpiryWidth);
    }
    t += fs;
    t += whole + cents;
    t += fs;
    t += kNovaFixedFields;
    t += fs;
    // Both branches fill 12 characters: 4 blanks and 8 of order number, or 4 of further data, the
    // American Express flag and 7 zeros.
    if (segment == kNovaGroceryLike) {
        t += kNovaOrderLead;
        // The order number field is 7 wide; the further data after it is not part of it.
        t += FixedText(field_text(record, rec::kOrderNumber, rec::kOrderNumberWidth), kNovaOrderWidth);
    } else {
        t += FixedText(field_text(record, rec::kFurtherData, rec::kFurtherDataWidth), kNovaFurtherWidth);
        t += call.card_type == "AX" ? '1' : '0';
        t += kNovaFurtherTail;
    }
    t += fs;
    t += rs;
    // The address text ends at its NUL or at the card-verification text after it, which never goes
    // out as an address.
    const std::string address =
        swiped ? std::string() : TrimmedField(record, rec::kAddressText, rec::kAddressTextWidth);
    if (address.empty()) {
        t += kNovaNoAddress;
    } else {
        t += kNovaAddressSent;
        t += fs;
        t += address;
    }
    t += rs;
    framed = FrameMessage(t);
    return 1;
}

void StoreNovaAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                     std::string_view card_type) {
    const std::string_view text = MessageText(response);
    if (!text.empty() && text.size() <= kNovaShortAnswerMax) {
        // Too short to carry an approval: the host's refusal text.
        StoreAnswer(
            request, answer,
            {.code = "ER", .message = text, .approval = {}, .date = {}, .time = {}, .card_type = card_type});
        return;
    }
    // Only a text beginning AA is an approval. An empty text also comes here, reads as empty at
    // each place and is stored as ER. A longer refusal still has its approval, date and time
    // places copied.
    const bool approved = NovaAnswerAt(text, kNovaCodeAt, kNovaApprovedCode.size()) == kNovaApprovedCode;
    StoreAnswer(request, answer,
                {.code = approved ? "AP" : "ER",
                 .message = NovaMessageField(text),
                 .approval = NovaAnswerAt(text, kNovaApprovalAt, kNovaApprovalWidth),
                 .date = NovaAnswerAt(text, kNovaDateAt, kNovaDateWidth),
                 .time = NovaAnswerAt(text, kNovaTimeAt, kNovaTimeWidth),
                 .card_type = card_type});
}

}  // namespace pos::cr
