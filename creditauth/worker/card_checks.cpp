// The checks a request passes before any call: the card type must be known, accepted by the
// site, and the card not expired.
#include <algorithm>
#include <cstring>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/credit_record.h"
#include "common/cardsettings/credit_auth_config.h"
#include "creditauth/worker/card_codes.h"
#include "creditauth/worker/modem_if_thread.h"
#include "platform/clock.h"

namespace pos::cr {

namespace {

// The processors' test card; it passes the expiry test only on sites that ask for it.
constexpr const char* kTestCardNumber = "372700998251008";

std::string trimmed(std::string s) {
    const auto not_blank = [](unsigned char c) { return c != ' ' && c != '\t'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_blank));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_blank).base(), s.end());
    return s;
}

// Two characters read as a number the way the terminals' dates are read: the digits up to the
// first other character (blanks first are skipped), 0 when there are none.
int two_digits(const std::uint8_t* p) {
    int value = 0;
    std::size_t i = 0;
    while (i < 2 && p[i] == ' ') ++i;
    for (; i < 2 && p[i] >= '0' && p[i] <= '9'; ++i) value = value * 10 + (p[i] - '0');
    return value;
}

// An expiry is four digits, YYMM on a track and MMYY keyed, with a month of 01-12: anything else
// (a track cut short after its '=', blanks, letters) is no date, and the card counts as expired
// rather than being sent with a date made up from what is there.
bool is_expiry(const std::uint8_t* p, std::size_t month_at) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    const int month = (p[month_at] - '0') * 10 + (p[month_at + 1] - '0');
    return month >= 1 && month <= 12;
}

}  // namespace

int CModemIfThread::IsCardAccepted(const std::string& card_type) const {
    struct Acceptance {
        const char* code;
        bool CCreditAuthConfig::*accepted;
    };
    static constexpr Acceptance kBySetting[] = {
        {"AX", &CCreditAuthConfig::american_express_accepted},
        {"CB", &CCreditAuthConfig::carte_blanche_accepted},
        {"CK", &CCreditAuthConfig::check_verification_accepted},
        {"DB", &CCreditAuthConfig::debit_accepted},
        {"DC", &CCreditAuthConfig::diners_club_accepted},
        {"DS", &CCreditAuthConfig::discover_accepted},
        {"JC", &CCreditAuthConfig::jbc_accepted},
        {"MC", &CCreditAuthConfig::master_card_accepted},
        {"VI", &CCreditAuthConfig::visa_accepted},
    };
    for (const Acceptance& a : kBySetting) {
        if (IsCardCode(card_type, a.code)) return config_.*a.accepted ? 1 : 0;
    }
    // Stored value and the first check kind need no setting; "C1", "C2" and "ER" have no link
    // on the dial-up road.
    return IsCardCode(card_type, "SV") || IsCardCode(card_type, "C0") ? 1 : 0;
}

int CModemIfThread::IsCardExpired(const std::uint8_t* record, const std::string& card_type) const {
    for (const char* never : {"CK", "C0", "C1", "C2", "SV"}) {
        if (IsCardCode(card_type, never)) return 0;
    }
    int month = 0;
    int year = 0;
    std::string number;
    if (is_swiped(record)) {
        // Track 2: number '=' YYMM ...; a track that cannot hold the date counts as expired.
        const std::uint8_t* track = record + rec::kTrack;
        const void* eq = std::memchr(track, '=', rec::kTrackWidth);
        if (!eq) return 1;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(eq) - track);
        if (rec::kTrackWidth - at < 5 || !is_expiry(track + at + 1, 2)) return 1;
        year = two_digits(track + at + 1);
        month = two_digits(track + at + 3);
        number.assign(reinterpret_cast<const char*>(track), at);
    } else {
        if (!is_expiry(record + rec::kExpiry, 0)) return 1;
        month = two_digits(record + rec::kExpiry);
        year = two_digits(record + rec::kExpiry + 2);
        number = field_text(record, rec::kAccount, rec::kAccountWidth);
    }
    year += year < 70 ? 2000 : 1900;
    if (config_.test_card_never_expires && trimmed(number) == kTestCardNumber) return 0;

    // A card is good through the last day of its expiry month.
    const std::tm now = platform::local_now();
    const int this_year = now.tm_year + 1900;
    const int this_month = now.tm_mon + 1;
    return year < this_year || (year == this_year && month < this_month) ? 1 : 0;
}

bool CModemIfThread::PassesCardChecks(CAuthRequest& request) {
    // Every request's type is its own, also on a kept line: the previous request's type would
    // test, dial and dispatch this card as another kind.
    if (!queues_.GetCardType(request.record(), card_type_)) {
        PostCreditAuthErrorMsg(request, "Invalid Card Type");
        return false;
    }
    if (!IsCardAccepted(card_type_)) {
        PostCreditAuthErrorMsg(request, card_type_ + " Card Not Accepted");
        return false;
    }
    if (IsCardExpired(request.record(), card_type_)) {
        PostCreditAuthErrorMsg(request, "Card Expired");
        return false;
    }
    return true;
}

}  // namespace pos::cr
