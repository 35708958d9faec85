/*
 * Turns the credit values of the registry into the list of accepted card codes and the decision
 * whether to start the credit program. The rules take their values through a CreditValueReader,
 * and the _from_registry functions settle whether the key exists before handing them a reader over
 * it. Values are trimmed and compared without regard to case.
 */
#include "termserver/server/credit_settings.h"

#include <algorithm>
#include <cctype>

namespace pos::ts {
namespace {

// The sizes are compared first because std::equal would otherwise read past a shorter b.
bool equals_no_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A missing value stays nullopt, while a blank one becomes an empty string.
std::optional<std::string> read_trimmed(const CreditValueReader& read, const char* name) {
    auto v = read(name);
    if (!v) return std::nullopt;
    return trim_value(*v);
}

bool names_a_service(const std::optional<std::string>& service) {
    return service && !service->empty() && !equals_no_case(*service, "NONE");
}

// The reader holds reg by reference and must not outlive it.
CreditValueReader registry_reader(platform::Registry& reg) {
    return [&reg](const std::string& name) { return reg.read_string(kCreditKey, name); };
}

}  // namespace

const AcceptedCardValue kAcceptedCardValues[9] = {
    {"American Express Accepted", "AX"},
    {"Carte Blanche Accepted", "CB"},
    {"Check Verification Accepted", "CK"},
    {"Debit Accepted", "DB"},
    {"Diners Club Accepted", "DC"},
    {"Discover Accepted", "DS"},
    {"JBC Accepted", "JC"},
    {"Master Card Accepted", "MC"},
    {"Visa Accepted", "VI"},
};

std::string trim_value(std::string_view v) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!v.empty() && space(v.front())) v.remove_prefix(1);
    while (!v.empty() && space(v.back())) v.remove_suffix(1);
    return std::string(v);
}

CreditSettings read_credit_settings(const CreditValueReader& read) {
    CreditSettings s;
    s.service = names_a_service(read_trimmed(read, "Service"));
    for (const auto& row : kAcceptedCardValues) {
        auto v = read_trimmed(read, row.value_name);
        // Anything but YES, a missing value included, leaves the card out. The codes are collected
        // even when no service is named.
        if (v && equals_no_case(*v, "YES")) s.accepted_codes.emplace_back(row.code);
    }
    return s;
}

bool read_credit_settings_from_registry(platform::Registry& reg, CreditSettings& out) {
    // Without the key, out is left untouched.
    if (!reg.key_exists(kCreditKey)) return false;
    out = read_credit_settings(registry_reader(reg));
    return true;
}

bool should_start_credit_program(bool key_existed, const CreditValueReader& read) {
    if (!key_existed) return false;
    auto service = read_trimmed(read, "Service");
    if (!names_a_service(service)) return false;
    auto local = read_trimmed(read, "Credit Authorized Local");
    // Missing or blank counts as Yes, which means no start; any other text than Yes, such as "No",
    // allows it.
    std::string local_flag = (local && !local->empty()) ? *local : "Yes";
    return !equals_no_case(local_flag, "Yes");
}

bool should_start_credit_program_from_registry(platform::Registry& reg) {
    bool existed = false;
    // A key created just now counts as not having existed, so the first run returns false. If
    // creating fails, a plain lookup decides.
    if (!reg.create_key(kCreditKey, &existed)) existed = reg.key_exists(kCreditKey);
    return should_start_credit_program(existed, registry_reader(reg));
}

bool is_card_accepted(const CreditSettings& s, std::string_view code) {
    // Codes are matched exactly, case included: "vi" does not find "VI".
    return std::find(s.accepted_codes.begin(), s.accepted_codes.end(), code) != s.accepted_codes.end();
}

}  // namespace pos::ts
