// The weight of a weighed item from the terminal's scale: the window side reads the scale
// (request 8 on the scale's port slot), and a weight counts only when three readings in a row
// agree. The last weight taken is kept for the documents as " Scale   1.25#" (message 580 with the
// weight at characters 8-13) in the first 20 characters of table 9's record 1003.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr char kScaleReadFailed[] = "Scale   READ Failed ";
inline constexpr int kScaleWeightField = 20;
inline constexpr int kScaleWeightLength = 6;

// Whether the terminal has a scale: its port slot (terminal options word 188) is 1-7.
bool scale_configured(const Engine& e);

// weight: 20 characters. status 1 and length 6 with the weight right-justified in its first 6
// characters; status 0 and length 0 when the scale is not set, does not answer, or does not
// settle within six attempts (then the operator is told).
void read_scale_weight(Engine& e, char* weight, std::int16_t& length, std::int16_t& status);

}  // namespace pos::engine
