// The server's answers that come as a sequence of transaction messages into the check lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The head of a received transaction message (TransactionHeader): the reply's first byte, the
// line number and the message length, then the line's 128 characters.
namespace transaction_header {
inline constexpr std::size_t kIrc = 0;
inline constexpr std::size_t kNtrn = 1;  // u16
inline constexpr std::size_t kLeng = 3;  // u16
inline constexpr std::uint16_t kMessageBytes = 134;
}  // namespace transaction_header

// kind 1: the current report request (report number and sub-code); 2: the current order's lines
// (another terminal's while one is reviewed). out 0 lines came, 2 the server answered instead
// (a report's end), 3 "ERROR---finding Data".
void read_server_sequence(Engine& e, std::int16_t kind, std::int16_t& out);

}  // namespace pos::engine
