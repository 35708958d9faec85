// The Paymentech request texts (between STX and ETX): the head every one of the family shares
// and the credit card's request after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos::cr {

struct CPaymentechSettings;

// How the card came: its track read, or its number keyed.
inline constexpr std::string_view kPmtSwipedEntry = "03", kPmtKeyedEntry = "02";

// A request's text after the head, and what its journal records need to know of it.
struct PmtBody {
    std::string text;
    // Where the card-verification value lies in `text` (none: size 0); the journal shows "*" for
    // each of its characters.
    std::size_t secret_at = 0, secret_size = 0;
    // Appended to both texts of the journaled exchange (the check and debit cash back).
    std::string journal_tail;
};

// `prefix`, "A02000", the client (4), merchant (12) and terminal (3) numbers (last characters,
// "0" in front of a shorter value), "2" when more requests wait else "1", "000", the transaction
// number in three digits, "F".
std::string PmtHead(std::string_view prefix, const CPaymentechSettings& settings, bool more_waiting,
                    int transaction_nbr);

// The amount text of a field: trimmed, then whole part, ".", cents (SplitAmount). False when
// the text is empty or has no point.
bool PmtAmount(std::string_view field, std::string& amount);

// The credit card's request after the head: kind ("06" for a return, sent without its sign),
// the card (swiped: track; keyed: account and expiry), the amount, the fixed fields with the
// further data, and for keyed cards the address text and the card-verification block. 0 with
// "Invalid Amount".
int PmtCreditBody(const std::uint8_t* record, PmtBody& body, std::string& message);

// Whether the card's track was read (card input 1) rather than the number keyed (any other).
bool PmtSwiped(const std::uint8_t* record);

}  // namespace pos::cr
