// The check's ID, age and tax keys and the item display: the ID check prompt for restricted
// items, the customer ID key (*ID#) with the card terminal's check and the timed items, the age
// verification dialog (*Lic), the tax exemption toggles (*NTx, *ATx) and the discount mark, the
// item on line 1 and the pole display, and the item class list.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace check_keys {

inline constexpr char kCheckIdTemplate[] = "CHECK ID   MM/DD/YY ";
inline constexpr char kOffLine[] = "Off LINE  ";
inline constexpr std::int16_t kIdAdded = 11;    // the entry is added as a line
inline constexpr std::int16_t kIdNoLine = 7;    // nothing to add
inline constexpr std::int16_t kCustomerIdPrompt = 397;
inline constexpr std::int16_t kDocumentIdPrompt = 161;
inline constexpr std::int16_t kCardTerminalState = 200;
inline constexpr std::int16_t kAuthorizeActive = 370;
inline constexpr std::int16_t kNoCardTerminal = 403;
inline constexpr std::int16_t kIdRequestTemplate = 399;
inline constexpr std::int16_t kNoTaxNotice = 138;
inline constexpr std::int16_t kTaxAllNotice = 139;
inline constexpr std::int16_t kDiscountNotice = 140;
// Kinds of the card-terminal exchange.
inline constexpr std::int16_t kCardTerminalQuery = 4;
inline constexpr std::int16_t kCardTerminalIdRequest = 2;

// The ID prompt once per check for a restricted item (the totals pass, line 0 = full pass).
void prompt_age_check(Engine& e, std::int16_t line);
// *ID#: outcome 11 adds the entry as a line, 7 adds none.
void enter_customer_id(Engine& e, std::int16_t& outcome);
void run_age_verification(Engine& e);
// Mode 1 *NTx, 2 *ATx, 3 the discount mark, 0 only the list header's notice.
void toggle_tax_exemption(Engine& e, std::int16_t mode);
void show_item_on_displays(Engine& e, const char* entry);
void list_item_classes(Engine& e);
// The order start: the tax state, the ID seen and the prompt shown are the check's.
void clear_check_keys(Engine& e);

}  // namespace check_keys

}  // namespace pos::engine
