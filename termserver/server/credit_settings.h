// The credit settings that the terminal server reads from the registry key
// "Software\Tolvan Kestrane Corporation\Credit Authorization": whether a card service runs and
// which card types the site accepts (for card verification), and whether to start the credit
// program. Values are trimmed of blanks and compared without regard to case.
//
// The decisions are pure functions over a value reader, so that they are tested without a
// store; the *_from_registry forms apply them to the machine's registry.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace pos::ts {

inline constexpr const char* kCreditKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

struct AcceptedCardValue {
    const char* value_name;
    const char* code;
};
// The registry values that mark a card type accepted, in the order they are read.
extern const AcceptedCardValue kAcceptedCardValues[9];

// Reads one value of the key; nullopt when it is missing (or not text).
using CreditValueReader = std::function<std::optional<std::string>(const std::string& name)>;

struct CreditSettings {
    bool service = false;                     // the credit service flag
    std::vector<std::string> accepted_codes;  // two-letter codes, in table order
};

// Trims blanks (and other white space) at both ends.
std::string trim_value(std::string_view v);

// The settings from an open key: the flag is set when "Service" is present, not empty and not
// "NONE"; a code is accepted when its value is "YES".
CreditSettings read_credit_settings(const CreditValueReader& read);
// True when the key exists and `out` was filled; when it does not, `out` is left as it was.
bool read_credit_settings_from_registry(platform::Registry& reg, CreditSettings& out);

// Whether to start the credit program, given whether the key existed before start-up opened or
// created it: only then "Service" is read, and "Credit Authorized Local" (missing or empty counts
// as "Yes"); start when Service is not empty, not "NONE", and the local flag is not "Yes".
bool should_start_credit_program(bool key_existed, const CreditValueReader& read);
// Opens or creates the key and decides. A store that cannot be written still answers from what
// it holds.
bool should_start_credit_program_from_registry(platform::Registry& reg);

// True when `code` is one of the accepted codes (card verification).
bool is_card_accepted(const CreditSettings& s, std::string_view code);

}  // namespace pos::ts
