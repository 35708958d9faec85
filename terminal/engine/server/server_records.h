// Reading and writing records of the file server's keyed data base through the engine's one
// shared record image (ServerLink::record). Out flags: 0 done or found, 1 failed or not found.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kReadAttempts = 20;
inline constexpr int kWriteAttempts = 49;

// Reads the record with the 22-character key (mode 11 is sent as 1). A reply counts when it
// came back, carries a record number, is 256-300 bytes long and brings the key asked for; a
// reply with another key is asked again, up to 20 times. The server's "no such record" (status 1,
// length 6) and an empty answer end the read at once.
void read_server_record(Engine& e, const char* key, std::uint16_t mode, std::int16_t& out);
// Sends the record image whole until the bridge reports success, at most 49 times.
void write_server_record(Engine& e, std::int16_t& out);

}  // namespace pos::engine
