// Telling a check from a card, and reading the check's MICR line.
#include <cctype>

#include "creditauth/exchange/credit_record.h"
#include "creditauth/processors/ndc_authorization.h"
#include "creditauth/processors/request_text.h"

namespace pos::cr {

namespace {

// The terminals write the check kind "C0" or "C1" ahead of the MICR line, in either case.
bool NdcBeginsWithCheckKind(std::string_view s) {
    return s.size() >= 2 && std::toupper(static_cast<unsigned char>(s[0])) == 'C' &&
           (s[1] == '0' || s[1] == '1');
}

// The transit symbol read off the MICR line.
constexpr char kNdcTransitSymbol = 'T';

}  // namespace

bool IsNdcCheck(const std::uint8_t* record) {
    return NdcBeginsWithCheckKind(field_text(record, rec::kTrack, rec::kTrackWidth));
}

void CNdcGlobalPaymentsAuthorization::GetMicrValues(std::string_view micr, std::string& transit,
                                                    std::string& account, std::string& check_number) {
    transit.clear();
    account.clear();
    check_number.clear();
    std::string_view rest = TrimBlanks(micr);
    if (NdcBeginsWithCheckKind(rest)) rest.remove_prefix(2);
    if (!rest.empty() && rest.front() == kNdcTransitSymbol) rest.remove_prefix(1);
    for (std::string* piece : {&transit, &account, &check_number}) {
        const std::size_t end = rest.find(kNdcTransitSymbol);
        *piece = std::string(rest.substr(0, end));
        if (end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace pos::cr
