// The order's lines from the server after the fetch: an order being rebuilt is read as a
// sequence of transaction messages, an empty check says so for a moment, and a check with lines
// offers the split-check choices.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::uint16_t kOrderTransferFunction = 5;
inline constexpr std::int16_t kEmptyCheckMenu = 43;
inline constexpr std::int16_t kSplitCheckMenu = 9;
inline constexpr std::int16_t kSplitCheckSoftKeys = 2;
inline constexpr std::int16_t kRebuildRefused = 9;
inline constexpr int kEmptyCheckPauseMs = 1000;

// kind 1: the report request (report number and sub-code), its lines into the report line table;
// kind 2: the order's lines (function 5; another terminal's while one is reviewed) into the check. out 0 lines
// came, 2 the server answered instead, 3 "ERROR---finding Data".
void read_server_sequence(Engine& e, std::int16_t kind, std::int16_t& out);
// The split-check choices: 1 asks again, 2 prints a split check, 3 shows the check again and
// asks again, 4 edits the split checks, anything else leaves.
void offer_split_check_choices(Engine& e);

}  // namespace pos::engine
