/*
 * Builds a card sale request inside a credit record and reads the answer back out of it. The steps
 * go in order: check_request vets the options, request_image lays them over the record as it was
 * read, and once is_answered holds, answer_lines turns the record into printable text.
 * request_image copies text without any length test of its own, so it relies on check_request
 * having returned "" for the same CardRequest. The functions share no state; each works only on
 * what it is passed.
 */
#include "tools/creditpost/credit_post.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"

namespace pos::creditpost {
namespace {

namespace rec = cr::rec;

constexpr std::uint8_t kCardSale = 3;
// Ten above the request's type, so the type byte alone tells a posted request from its answer.
constexpr std::uint8_t kAnsweredCardSale = 13;
constexpr char kTransactionCode[] = "10";  // what the card tender writes at 27
// The terminal's own widths inside the fields: each text ends with a NUL within its field.
constexpr std::size_t kAccountDigits = rec::kAccountWidth - 1;
constexpr std::size_t kTrackChars = rec::kTrackWidth - 1;
// Fills the first eight characters; the ninth stays the blank that request_image put there.
constexpr std::size_t kAmountChars = 8;  // "%8.2f" in the 9-character field
constexpr std::size_t kShortestCard = 12, kLongestCard = 19;
constexpr std::size_t kKeptDigits = 4;

// The empty text counts as no digits, so callers that allow an empty field test for that first.
bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The amount's value, or a negative one when the text is no amount: digits with at most one point
// and two decimals after it, as a cashier writes money.
double amount_value(const std::string& text) {
    const std::size_t point = text.find('.');
    // Without a point, find gives npos and substr takes the whole text, so "25" has whole "25" and
    // no cents.
    const std::string whole = text.substr(0, point);
    const std::string cents = point == std::string::npos ? "" : text.substr(point + 1);
    const bool digits =
        std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::all_of(cents.begin(), cents.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Five whole digits and two decimals bound the value at 99999.99, which is exactly the eight
    // characters "%8.2f" may fill. The digit test comes before strtod because strtod would also
    // take "1e3" or a sign.
    if (!digits || (whole.empty() && cents.empty()) || cents.size() > 2 || whole.size() > 5) return -1;
    const double v = std::strtod(text.c_str(), nullptr);
    // Zero is refused along with the malformed texts, so callers need only test for a negative
    // result.
    return v > 0 ? v : -1;
}

// A swiped card's track 2 made from its number and expiry: number, '=', YYMM, a service code.
std::string made_track(const CardRequest& r) {
    // MMYY is turned round to YYMM: "1226" gives "2612". With a 19-digit card the track is 19 + 1
    // + 4 + 13 = 37 characters, within the 40 allowed.
    return r.card + "=" + r.expiry.substr(2, 2) + r.expiry.substr(0, 2) + "1010000000000";
}

// Copies the bytes without a NUL, padding or bounds check; the caller must know that the text fits
// its field.
void put_text(cr::RecordImage& image, std::size_t at, const std::string& text) {
    std::memcpy(image.data() + at, text.data(), text.size());
}

std::string field(const cr::RecordImage& image, std::size_t at, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(image.data() + at), width);
}

}  // namespace

std::string check_request(const CardRequest& r) {
    if (r.terminal < 4 || r.terminal > 32) return "the terminal is 4 to 32";
    // The upper bound is the smaller of the longest card and the account field less its NUL, so
    // request_image can always store the number with its end mark.
    if (!all_digits(r.card) || r.card.size() < kShortestCard ||
        r.card.size() > std::min(kLongestCard, kAccountDigits))
        return "the card number is 12 to 19 digits";
    if (r.expiry.size() != 4 || !all_digits(r.expiry) || std::atoi(r.expiry.substr(0, 2).c_str()) < 1 ||
        std::atoi(r.expiry.substr(0, 2).c_str()) > 12)
        return "the expiry is MMYY";
    if (amount_value(r.amount) < 0) return "the amount is a number above 0 and below 100000, as 25.00";
    if (!r.order.empty() && (!all_digits(r.order) || r.order.size() > rec::kOrderNumberWidth))
        return "the order number is up to 7 digits";
    const std::string& track = r.track;
    // Applies to a keyed request as well, although request_image uses the track only when the card
    // was swiped.
    if (!track.empty() && (track.size() > kTrackChars || track.find('=') == std::string::npos))
        return "the track is the card number, '=', YYMM and the rest (at most 40 characters)";
    if (r.address.size() > kTrackChars) return "the address text is at most 40 characters";
    return "";
}

cr::RecordImage request_image(const cr::RecordImage& as_read, const CardRequest& r) {
    cr::RecordImage image = as_read;
    // Blanks the old request or answer so nothing of it survives between the new fields. The end
    // is exclusive, so the record number's bytes stay as read. It must run before the fields are
    // written.
    std::fill(image.begin() + rec::kCardInput, image.begin() + rec::kRecordNumber, ' ');
    platform::put_u16(image.data() + rec::kStatus, cr::kStatusRequest);
    image[rec::kType] = kCardSale;
    platform::put_u16(image.data() + rec::kCardInput, r.swiped ? 1 : 0);
    put_text(image, rec::kTransactionCode, kTransactionCode);
    // Account and expiry end with a NUL each; a swiped card's number travels in its track only.
    if (!r.swiped) {
        put_text(image, rec::kAccount, r.card);
        image[rec::kAccount + r.card.size()] = 0;
    }
    // The byte just before the expiry is set for swiped cards too, whose account is otherwise all
    // blanks.
    image[rec::kExpiry - 1] = 0;
    put_text(image, rec::kExpiry, r.expiry);
    image[rec::kExpiry + r.expiry.size()] = 0;
    // One field serves two uses: track 2 for a swiped card, address text for a keyed one. An empty
    // address leaves just a NUL at its start.
    const std::string track = r.swiped ? (r.track.empty() ? made_track(r) : r.track) : r.address;
    put_text(image, rec::kTrack, track);
    image[rec::kTrack + track.size()] = 0;
    char amount[32];
    // Right-aligned with two decimals: "25" and "25.00" both become "   25.00".
    std::snprintf(amount, sizeof amount, "%8.2f", amount_value(r.amount));
    put_text(image, rec::kAmount, std::string(amount, kAmountChars));
    put_text(image, rec::kOrderNumber, r.order);
    return image;
}

// Both bytes must match: an answer to another kind of request may also carry the answered status.
bool is_answered(const cr::RecordImage& image) {
    return platform::get_u16(image.data() + rec::kStatus) == cr::kStatusAnswered &&
           image[rec::kType] == kAnsweredCardSale;
}

std::string masked_card(const std::string& card) {
    // Four characters or fewer come back unmasked; a number that passed check_request has at least
    // 12.
    if (card.size() <= kKeptDigits) return card;
    return std::string(card.size() - kKeptDigits, '*') + card.substr(card.size() - kKeptDigits);
}

// Fields are given at full width with their padding, so a short message keeps its trailing blanks.
// The card number comes from the caller, as the answer overwrites the request's account.
std::vector<std::string> answer_lines(const cr::RecordImage& image, const std::string& card) {
    return {
        "card " + masked_card(card),
        "code " + field(image, rec::kAnswerCode, rec::kAnswerCodeWidth),
        "message " + field(image, rec::kMessage, rec::kMessageWidth),
        "approval " + field(image, rec::kApproval, rec::kApprovalWidth),
        "date " + field(image, rec::kDate, rec::kDateWidth),
        "time " + field(image, rec::kTime, rec::kTimeWidth),
        "input type " + std::to_string(image[rec::kInputType]),
        "card type " + field(image, rec::kCardType, rec::kCardTypeWidth),
    };
}

}  // namespace pos::creditpost
