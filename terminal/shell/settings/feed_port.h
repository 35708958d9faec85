// The port of the terminal's text-feed link to the order host: 721, or the environment's
// POS_FEED_PORT (as POS_PORT names the main link's), so that a site and its order host run
// without root. Likewise the port of the text exchange with the loyalty host: 9435, or
// POS_LOYALTY_PORT, so that a test's loyalty host listens where no other does.
#pragma once

#include <cstdint>
#include <string_view>

namespace pos::shell {

inline constexpr std::uint16_t kDefaultFeedPort = 721;
inline constexpr char kFeedPortVariable[] = "POS_FEED_PORT";
inline constexpr std::uint16_t kDefaultLoyaltyPort = 9435;
inline constexpr char kLoyaltyPortVariable[] = "POS_LOYALTY_PORT";

// A port number of 1-65535 written in digits alone; anything else gives the default.
std::uint16_t feed_port_from(std::string_view text);
// From the environment.
std::uint16_t feed_port_setting();
// The exchange's port from the environment; a value that is no port gives 9435.
std::uint16_t loyalty_port_setting();

}  // namespace pos::shell
