// One poll of the window side's input queue (request 1; 255 = empty) with the card tracks and
// text lines that a byte starts, the list line the window side selected, and the keys that
// open and close the panels.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// What a raw read took.
inline constexpr std::int16_t kRawNothing = 0;
inline constexpr std::int16_t kRawKey = 1;
inline constexpr std::int16_t kRawTrack2 = 2;
inline constexpr std::int16_t kRawTrack1 = 3;
inline constexpr std::int16_t kRawTextLine = 4;

// A track or text line without its end character ends after this many empty polls in a row.
inline constexpr int kTrackEmptyPolls = 100;
// Each of those polls waits this long first.
inline constexpr int kTrackEmptyPollMs = 1;
// Nor does a stream of bytes without its end character hold the reader longer than this.
inline constexpr int kTrackMostBytes = 1000;
inline constexpr int kTrack2Kept = 40;
inline constexpr int kTrackLongKept = 100;
inline constexpr int kTrack1Kept = 99;
inline constexpr int kTextLineKept = 100;
inline constexpr std::int16_t kMostRawPolls = 20000;

// key is 255 for an empty queue and for a track or text line, which stay in the key entry
// state; status says what was taken.
void raw_key_read(Engine& e, std::int16_t& status, std::uint8_t& key);

// Request 1; a byte other than 255 is echoed to top field 3.
std::uint8_t read_echo_key(Engine& e);

// Hands the last track 2 swipe over (40 characters) and wipes the engine's copies of the swipe
// (both tracks).
// Returns its length, 0 when there was none.
std::int16_t take_card_swipe(Engine& e, char* destination);

}  // namespace pos::engine
