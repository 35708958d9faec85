// The document entry of a document item (a coupon of class 2, a charge item on the tender
// screen): by the item's kind, its amount (a tip, confirmed by the operator and bounded by the
// tip limit), its document number ("Doc #") or its comp name ("Comp#").
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace documents {

// Modes: where the entry comes from.
inline constexpr std::int16_t kFromItemEntry = 1;
inline constexpr std::int16_t kDocumentEntry = 2;
inline constexpr std::int16_t kFromTender = 3;

// Item kinds that are document kinds.
inline constexpr int kAmountItem = 1;
inline constexpr int kDocumentItem = 2;
inline constexpr int kCompItem = 3;
inline constexpr int kChargedAmountItem = 4;

// Status out.
inline constexpr std::int16_t kNothingAsked = 0;
inline constexpr std::int16_t kTaken = 1;
inline constexpr std::int16_t kEnded = 3;  // CLEAR, or the amount reached the tip limit

inline constexpr std::int16_t kAmountPrompt = 160;    // "Chg Tips xxxxxxx"
inline constexpr std::int16_t kDocumentPrompt = 161;  // "Doc ID#  xxxxxxx"
inline constexpr std::int16_t kCompPrompt = 195;      // "CompName"
inline constexpr std::int16_t kConfirmTip = 342;      // "OK    To VERIFY Tips"
inline constexpr std::int16_t kLargeTip = 891;        // "LARGE TIP Caution"

inline constexpr int kFieldWidth = 8;

// The current item (its PLU index entry in the item state) decides what is asked; the entry
// record is the item's. amount: in, the line's amount; out, an amount item's amount taken (its
// preset or typed amount), else as it came; from the tender screen the entry's charge amount
// goes on it, and a comp item with a preset amount takes that amount negated. field: the 8
// characters the entry goes to (the entry record's document field). length: characters taken.
void enter_document_number(Engine& e, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                           std::int16_t& status);

}  // namespace documents

}  // namespace pos::engine
