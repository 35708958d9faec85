#include "consoletools/bqfix/card_type.h"

#include <cstring>

namespace pos::bqfix {
namespace {

struct CardPrefix {
    const char* prefix;
    const char* code;
};

// Tried in this order: "3" numbers are told apart by their second (and third) digit.
constexpr CardPrefix kCardPrefixes[] = {
    {"30", "DC"}, {"34", "AX"}, {"36", "DC"}, {"37", "AX"}, {"38", "DC"}, {"393", "CB"}, {"394", "CB"},
    {"4", "VI"},  {"51", "MC"}, {"52", "MC"}, {"53", "MC"}, {"54", "MC"}, {"55", "MC"},  {"6011", "DS"},
};

}  // namespace

std::string card_type_code(const std::uint8_t* account) {
    for (const CardPrefix& p : kCardPrefixes) {
        if (std::memcmp(account, p.prefix, std::strlen(p.prefix)) == 0) return p.code;
    }
    return "  ";
}

}  // namespace pos::bqfix
