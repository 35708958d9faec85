// The settings the time clock reads from the loaded parameter records.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The file header's tip rate in hundredths of a percent (800 = 8 %): 0 none (8 % is used),
// negative: no allocation report and no suggestion.
std::int16_t tip_rate_setting(const Engine& e);
// The terminal record's digit 90: 1 = tips are not reported.
std::int16_t tips_reported_setting(const Engine& e);
// The location record's card service fee rate on charge tips, hundredths of a percent.
std::int16_t card_fee_rate(const Engine& e);
// Tips are tracked: tips are reported, and the operator's guest-prompt word is 1 or the entry
// state is 2 or more.
bool tips_tracked(const Engine& e);

}  // namespace pos::engine
