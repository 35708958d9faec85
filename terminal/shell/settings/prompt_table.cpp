/*
 * Keeps numbered operator prompts as fixed-width, blank-padded character cells. All writing goes
 * through SetPrompt, which LoadDefaults calls for each entry of the built-in list, so padding and
 * cutting are done in one place. GetPrompt copies a cell out and prompt() lends a view of it. Each
 * of the three checks the slot number before indexing.
 */
#include "terminal/shell/settings/prompt_table.h"

#include <algorithm>
#include <cstring>

namespace pos::shell {

namespace {

struct DefaultPrompt {
    int slot;
    const char* text;
};

// The slot numbers are sparse, and each entry names its own, so the order of the list carries no
// meaning unless a slot appears twice, when the later entry wins.
constexpr DefaultPrompt kDefaults[] = {
    {57, "PLU Information  LOADING"},
    {58, "$$$$.$$ ENTRY Exceeds PLU $$$$.$$ Limit"},
    {59, "See Manager/Cashier to print Receipts"},
    {62, "To  Sign-On   (Swipe card or Enter ID #)"},
    {63, "To Open ORDER Select from List or enter#"},
    {92, "ENTER Personal Identification # (PIN)"},
    {104, "ENTER or Swipe Client ID Magnetic card"},
    {160, "ENTER Amount of Charge TIPS--This check"},
    {170, "ENTER or SELECT Report choice"},
    {171, "ENTER Server# for this report"},
    {172, "ENTER or SELECT PRINT of Exit choice"},
    {213, "ENTER or SELECT Manager Edit Option"},
    {389, "Select method of tender - or type order"},
    {390, "ENTER Customer -- Phone or ID Number"},
    {391, "ENTER Guest Room or ID Number"},
    {392, "SELECT Folio to post against"},
    {400, "ENTER Complete Credit Card number"},
    {401, "ENTER Expiration Month-Year as MMYY"},
    {402, "ENTER Zip code of card holder"},
    {403, "ENTER AUTNORIZATION # from previous call"},
    {404, "ENTER $$$.$$ Amount to Fuel"},
    {592, "ENTER Amount of charges  (ignore tips)"},
    {593, "ENTER Amount of this Transaction"},
    {594, "ENTER Quantity for this Transaction"},
    {595, "Select subject you wise to complete"},
    {596, "Select New, Change, or Information keys"},
    {597, "Enter transfer destination ORDER# xxxxxx"},
    {598, "Select or Enter ORDER# being transferred"},
    {599, "Enter NEW destination ORDER#   xxxxxx"},
    {600, "Select or Enter Transfer ORDER# xxxxxx"},
    {601, "Assignment RESTRICTED--Cashier & Manager"},
    {602, "NO Transactions are available to SPLIT"},
    {603, "NO Pick-Up Orders have been assigned"},
    {604, "NO Eat-In Orders have been assigned"},
    {605, "NO Delivewry Orders have been assigned"},
    {634, "Select Preset touch point or Enter Item"},
    {700, "LEAD-IN Modifiers NOT set in Database"},
    {701, "ENTER Estimated $$ to Pre-Authorization"},
    {798, "ENTER or SWIPE Loaner ID card#"},
    {799, "ENTER or SWIPE Employee ID card"},
    {894, "CAUTION-ENTER Amount"},
    {895, "ENTER Quantity"},
    {896, "ENTER PLU Code   (5 Digits)"},
    {897, "ENTER UPC Index  (12 Digits)"},
    {898, "ENTER SKU Index  (12 Digits)"},
    {901, "ENTER Amount or [TOTAL] to Compulse"},
};

// Must be asked before the number is cast to std::size_t: a negative slot would turn into a huge
// index.
bool valid_slot(int slot) { return slot >= 0 && slot < CPromptDefaults::kSlots; }

}  // namespace

// The array has no initial values of its own, so without this fill a slot never set would show
// indeterminate bytes.
CPromptDefaults::CPromptDefaults() {
    for (auto& s : slots_) s.fill(' ');
}

// Replaces the listed slots even if they were set before and leaves the others alone, so texts
// that are to override a default must be set after this call.
void CPromptDefaults::LoadDefaults() {
    for (const auto& d : kDefaults) SetPrompt(d.slot, d.text);
}

void CPromptDefaults::SetPrompt(int slot, std::string_view text) {
    if (!valid_slot(slot)) return;
    auto& s = slots_[static_cast<std::size_t>(slot)];
    // Blanking first removes the tail of a longer earlier prompt: a 14-character text over a
    // 40-character one leaves 26 blanks.
    s.fill(' ');
    std::memcpy(s.data(), text.data(), std::min(text.size(), kWidth));
}

// The destination needs room for 40 bytes; no terminating zero is written.
void CPromptDefaults::GetPrompt(int slot, char* destination) const {
    if (!valid_slot(slot)) return;
    std::memcpy(destination, slots_[static_cast<std::size_t>(slot)].data(), kWidth);
}

// The view points into the table: it shows later changes to the slot and must not outlive the
// object. A bad slot gives an empty view, while a blank slot gives 40 spaces.
std::string_view CPromptDefaults::prompt(int slot) const {
    if (!valid_slot(slot)) return {};
    return {slots_[static_cast<std::size_t>(slot)].data(), kWidth};
}

}  // namespace pos::shell
