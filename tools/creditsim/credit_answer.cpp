/*
 * Reads the requests found in credit records and builds the records that answer them. read_facts
 * reduces a request to what it wants, its amount and its identifying digits or text; given a Rule,
 * card_answer or room_answer then makes the answer, and request_line words the outcome for a log.
 * An answer starts as a copy of the request, and its fields lie over the request's own. For that
 * reason the code reads from the request and writes to the copy. No state is kept between calls.
 */
#include "tools/creditsim/credit_answer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"

namespace pos::creditsim {

namespace {

constexpr std::size_t kKeySize = 22;
constexpr std::size_t kStatus = 22;
constexpr std::size_t kKind = 24;
// A 16-bit word, 1 for a swiped card. The answer code later takes the same two bytes.
constexpr std::size_t kInput = 25;
constexpr std::size_t kKeyedNumber = 30;
constexpr std::size_t kKeyedNumberWidth = 21;
constexpr std::size_t kTrack = 56;
constexpr std::size_t kTrackWidth = 41;
constexpr std::size_t kAmount = 97;
constexpr std::size_t kAmountWidth = 9;
// One letter tells tenders apart within a kind: 'C' a check, 'D' debit, 'G' a gift card.
constexpr std::size_t kTenderKind = 127;
// The card answer over 22-78.
constexpr std::size_t kAnswerCode = 25;
constexpr std::size_t kMessage = 27;
// Covers bytes 27 to 56, so an answer's message overwrites the keyed number and the first byte of
// the track field.
constexpr std::size_t kMessageWidth = 30;
constexpr std::size_t kApproval = 57;
constexpr std::size_t kDate = 63;
constexpr std::size_t kTime = 69;
constexpr std::size_t kInputType = 73;
constexpr std::size_t kCardType = 74;
constexpr std::size_t kTrailer = 76;
// An approval's tags: the answer text over 90-189.
constexpr std::size_t kAnswerText = 90;
// The room-charge request and answer.
constexpr std::size_t kRoomText = 25;
// Covers bytes 25 to 40 and so ends just before the guest list at 41.
constexpr std::size_t kRoomTextWidth = 16;
constexpr std::size_t kGuestChoice = 51;
constexpr std::size_t kGuestName = 52;
constexpr std::size_t kGuestList = 41;
constexpr std::size_t kRoomAmount = 79;
constexpr std::size_t kRoomAmountWidth = 8;
// The token record.
constexpr std::size_t kTokens = 22;
constexpr std::size_t kTokenClearingText = 21;

// Ends at the first NUL, or takes the full width when there is none. Whatever was left after the
// NUL is dropped; blanks before it stay.
std::string field(const Image& r, std::size_t at, std::size_t width) {
    std::string s(reinterpret_cast<const char*>(r.data() + at), width);
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::string trimmed(std::string s) {
    const std::size_t b = s.find_first_not_of(' ');
    // All blanks gives the empty text; the test also keeps npos out of the substr below.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Blanks the whole field first, so a short text leaves nothing of the request behind it, and cuts
// a long one at the width. No NUL is added.
void put_text(Image& r, std::size_t at, std::size_t width, const std::string& text) {
    std::memset(r.data() + at, ' ', width);
    std::memcpy(r.data() + at, text.data(), std::min(width, text.size()));
}

// A check code "C0", "C1" or "C2" (either case) at the start of the track field.
bool has_check_code(const Image& r) {
    const std::string track = field(r, kTrack, kTrackWidth);
    // The size test comes first, so an empty or one-character track is never indexed past its end.
    return track.size() >= 2 && (track[0] == 'C' || track[0] == 'c') && track[1] >= '0' && track[1] <= '2';
}

bool is_check(const Image& r) {
    return has_check_code(r) || r[kTenderKind] == 'C';
}

long cents_of(const std::string& text) {
    auto cents = parse_cents(trimmed(text));
    // Text that parse_cents does not accept counts as 0, so a caller cannot tell it from an amount
    // of zero.
    return cents ? *cents : 0;
}

// An amount that may carry a '-' (a void or a return): its cents, 0 when it reads as none.
long signed_cents_of(const std::string& text) {
    const std::string t = trimmed(text);
    // The sign is taken off before parsing: "-25.00" goes to cents_of as "25.00" and the result is
    // negated.
    if (!t.empty() && t[0] == '-') return -cents_of(t.substr(1));
    return cents_of(t);
}

// The card number of a swiped or keyed request (digits only). A keyed gift card has its number
// in the track field, its keyed number field empty.
std::string card_number(const Image& r) {
    std::string raw = platform::get_u16(r.data() + kInput) == 1 ? field(r, kTrack, kTrackWidth)
                                                                : field(r, kKeyedNumber, kKeyedNumberWidth);
    if (raw.find_first_not_of(' ') == std::string::npos) raw = field(r, kTrack, kTrackWidth);
    std::string digits;
    for (char c : raw) {
        // Stops at the separator so that the expiry and service code do not join the number:
        // "4111111111111111=2612..." gives the 16 digits before '='.
        if (c == '=') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

std::string card_type(const Image& r, const std::string& number, const frames::CValidateCreditCard& types) {
    // Checks are decided first, as their track field holds a check code and no card number. The
    // code is returned in the case it was sent; a check known only by its tender letter gets "C0".
    if (is_check(r)) return has_check_code(r) ? field(r, kTrack, kTrackWidth).substr(0, 2) : "C0";
    if (r[kKind] == 4 || r[kTenderKind] == 'D') return "DB";
    if (r[kTenderKind] == 'G') return "SV";
    std::string code = types.FindPrefixCode(number);
    // Padded or cut to two characters, because card_answer copies exactly two bytes from the
    // result.
    code.resize(2, ' ');
    return code;
}

Image answered(const Image& request) {
    Image a = request;
    platform::put_u16(a.data() + kStatus, 2);
    // Request kinds 1 to 4 become 11 to 14, so kind and status both mark the record as answered.
    a[kKind] = static_cast<std::uint8_t>(request[kKind] + 10);
    return a;
}

}  // namespace

std::string credit_key(int terminal) {
    char key[kKeySize + 1];
    // Two digits, three digits and 17 blanks make the 22 characters: terminal 4 gives "21004" and
    // blanks. The remainder by 1000 keeps the number at three digits, so the key cannot outgrow
    // its buffer.
    std::snprintf(key, sizeof key, "21%03u%17s", static_cast<unsigned>(terminal) % 1000u, "");
    return key;
}

std::string token_key() {
    // The token record shares the key form of the terminals' records under number 0: "21000" and
    // blanks.
    return credit_key(0);
}

int token_of(const Image& tokens, int terminal) {
    // One 16-bit token for each terminal, counted from 1: terminal 4's lies at 22 + 2 * 3 = 28.
    // The terminal must be at least 1, as 0 would point back into the key.
    return platform::get_u16(tokens.data() + kTokens + 2 * static_cast<std::size_t>(terminal - 1));
}

Image token_clearing_image(int terminal) {
    Image image{};
    char text[kTokenClearingText + 1];
    // Terminal 4 gives "2100000400" and 11 blanks, 21 characters in all. The copy below leaves out
    // the NUL, and the rest of the image stays zero.
    std::snprintf(text, sizeof text, "21000%03u00%11s", static_cast<unsigned>(terminal) % 1000u, "");
    std::memcpy(image.data(), text, kTokenClearingText);
    return image;
}

int request_kind(const Image& record) {
    return record[kKind];
}

bool is_request(const Image& record) {
    const int kind = record[kKind];
    // An answered record fails on both counts, with status 2 and a kind above 10, so it is not
    // taken for a new request.
    return platform::get_u16(record.data() + kStatus) == 1 && kind >= 1 && kind <= 4;
}

RequestFacts read_facts(const Image& record, std::string& number) {
    RequestFacts f;
    // Cleared first, and filled only for a card; room and check requests leave it empty.
    number.clear();
    const int kind = record[kKind];
    if (kind == 1 || kind == 2) {
        f.what = Want::kRoom;
        f.cents = cents_of(field(record, kRoomAmount, kRoomAmountWidth));
        std::string text = field(record, kRoomText, kRoomTextWidth);
        // Only trailing blanks are dropped; leading ones remain part of the text.
        f.ending_of = text.substr(0, text.find_last_not_of(' ') + 1);
        if (text.find_first_not_of(' ') == std::string::npos) f.ending_of.clear();
        return f;
    }
    f.cents = cents_of(field(record, kAmount, kAmountWidth));
    if (is_check(record)) {
        f.what = Want::kCheck;
        std::string data = field(record, kTrack, kTrackWidth);
        // The check code is cut off before the digits are gathered, or its own digit would join
        // them: "C1 12345" must give "12345", not "112345".
        data = trimmed(has_check_code(record) ? data.substr(2) : data);
        for (char c : data)
            if (c >= '0' && c <= '9') f.ending_of += c;
        return f;
    }
    if (record[kTenderKind] == 'G')
        f.what = Want::kGift;
    else if (kind == 4 || record[kTenderKind] == 'D')
        f.what = Want::kDebit;
    else
        f.what = Want::kCard;
    number = card_number(record);
    f.ending_of = number;
    return f;
}

Image card_answer(const Image& request, const Rule& rule, const frames::CValidateCreditCard& types,
                  std::time_t now) {
    // From here on the request is the source and a the target; the answer code alone already
    // covers the card input word that is read again below.
    Image a = answered(request);
    const bool approved = rule.act == Act::kApprove;
    // Every act but kApprove is answered "ER" with approval "000000", so the caller must hold back
    // a request that is to stay unanswered.
    std::memcpy(a.data() + kAnswerCode, approved ? "AP" : "ER", 2);
    put_text(a, kMessage, kMessageWidth, rule.text);
    put_text(a, kApproval, 6, approved ? rule.code : "000000");
    std::tm t{};
    localtime_r(&now, &t);
    char stamp[16];
    // Ten digits, MMDDYY and HHMM in local time: 15 December 2025, 14:32 gives "1215251432". The
    // remainders hold each part to two digits, so the split into six and four always falls right.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", (t.tm_mon + 1) % 100, t.tm_mday % 100,
                  t.tm_year % 100, t.tm_hour % 100, t.tm_min % 100);
    std::memcpy(a.data() + kDate, stamp, 6);
    std::memcpy(a.data() + kTime, stamp + 6, 4);
    // The answer codes this differently from the request: 1 stays 1 for swiped, while anything
    // else, such as the 0 of a keyed card, becomes 2.
    a[kInputType] = platform::get_u16(request.data() + kInput) == 1 ? 1 : 2;
    std::string number;
    // Called for the number alone; it stays empty for a check, whose type does not depend on it.
    read_facts(request, number);
    std::memcpy(a.data() + kCardType, card_type(request, number, types).data(), 2);
    std::memcpy(a.data() + kTrailer, "000", 3);
    if (approved) {
        // The signed amount is used so that a void or return keeps its minus. The text goes over
        // bytes 90 to 189, which include the request's amount and tender letter; an empty text
        // leaves those as they were.
        const std::string text = answer_text(rule, signed_cents_of(field(request, kAmount, kAmountWidth)));
        if (!text.empty()) std::memcpy(a.data() + kAnswerText, text.data(), kAnswerTextWidth);
    }
    return a;
}

Image room_answer(const Image& request, const Rule& rule) {
    Image a = answered(request);
    const std::string guest = field(request, kGuestName, kGuestWidth);
    // A guest counts as chosen only in a room post (kind 2) with its choice byte set, neither
    // blank nor 0, and a name that is not blank.
    const bool chose = request[kKind] == 2 && request[kGuestChoice] != ' ' && request[kGuestChoice] != 0 &&
                       guest.find_first_not_of(' ') != std::string::npos;
    switch (rule.act) {
        case Act::kRefuse:
            // A refusal starts with exactly one slash, whether or not the rule's text has it: "NO
            // ROOM" and "/NO ROOM" give the same answer. Text past 16 characters is cut.
            put_text(a, kRoomText, kRoomTextWidth, rule.text[0] == '/' ? rule.text : "/" + rule.text);
            break;
        case Act::kGuests:
        case Act::kPosted:
            // Tested first for both acts, so that a terminal which has picked from the list gets
            // its post confirmed and not the list again.
            if (chose) {
                // The post of the guest chosen: "OK/" and the name as it was sent.
                std::string name = guest;
                name.resize(kGuestWidth, ' ');
                put_text(a, kRoomText, 3 + kGuestWidth, "OK/" + name);
            } else if (rule.act == Act::kPosted) {
                put_text(a, kRoomText, kRoomTextWidth, "Posted OK");
            } else {
                put_text(a, kRoomText, kRoomTextWidth, "?GUESTS");
                // Every slot is blanked first, so those without a guest do not show bytes of the
                // request.
                std::memset(a.data() + kGuestList, ' ', kMostGuests * kGuestWidth);
                // Guests beyond kMostGuests are left out, as the list has no slot for them.
                for (std::size_t i = 0; i < rule.guests.size() && i < kMostGuests; ++i)
                    put_text(a, kGuestList + i * kGuestWidth, kGuestWidth, rule.guests[i]);
            }
            break;
        default:
            // The acts that belong to cards, such as kApprove, post nothing to a room and are
            // answered as a refusal.
            put_text(a, kRoomText, kRoomTextWidth, "/NOT POSTED");
            break;
    }
    return a;
}

std::string masked(const std::string& number) {
    // A number of four digits or fewer is hidden entirely, since showing its last four would show
    // all of it.
    if (number.size() <= 4) return std::string(number.size(), 'x');
    return std::string(number.size() - 4, 'x') + number.substr(number.size() - 4);
}

std::string request_line(int terminal, const Image& request, const Rule& rule) {
    std::string number;
    const RequestFacts f = read_facts(request, number);
    char amount[24];
    // Whole units and a two-digit remainder: 2500 cents prints as "25.00" and 5 as "0.05".
    std::snprintf(amount, sizeof amount, "%ld.%02ld", f.cents / 100, f.cents % 100);
    std::string what;
    switch (f.what) {
        case Want::kRoom:
            what =
                std::string(request[kKind] == 1 ? "room inquiry " : "room post ") + "\"" + f.ending_of + "\"";
            break;
        case Want::kCheck:
            // Names no account digits, unlike the card cases, which show the last four.
            what = "check";
            break;
        case Want::kDebit:
            what = "debit card " + masked(number);
            break;
        case Want::kGift:
            what = "gift card " + masked(number);
            break;
        default:
            what = "card " + masked(number);
            break;
    }
    std::string answer;
    switch (rule.act) {
        case Act::kApprove:
            answer = "approved " + rule.code;
            break;
        case Act::kDecline:
            answer = "declined \"" + rule.text + "\"";
            break;
        case Act::kSilent:
            answer = "not answered";
            break;
        case Act::kGuests:
            answer = "guest list";
            break;
        case Act::kPosted:
            answer = "posted";
            break;
        case Act::kRefuse:
            answer = "refused \"" + rule.text + "\"";
            break;
    }
    const std::string guest = field(request, kGuestName, kGuestWidth);
    // For a room post with its choice byte set, this replaces the wording chosen above, as a guest
    // list rule no longer answers with the list once a guest is picked. Refused and unanswered
    // requests keep theirs.
    if (f.what == Want::kRoom && request[kKind] == 2 && request[kGuestChoice] != ' ' &&
        request[kGuestChoice] != 0 && rule.act != Act::kRefuse && rule.act != Act::kSilent)
        answer = "posted for \"" + trimmed(guest) + "\"";
    if (rule.delay_seconds > 0) answer += " after " + std::to_string(rule.delay_seconds) + " s";
    char line[256];
    // snprintf cuts the line at 255 characters, so a long rule text or guest name shortens it
    // without overrunning the buffer.
    std::snprintf(line, sizeof line, "creditsim: terminal %d %s %s: %s", terminal, what.c_str(), amount,
                  answer.c_str());
    return line;
}

}  // namespace pos::creditsim
