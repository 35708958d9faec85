// Service requests to the file server (Type 1 functions and Type 2 file functions) with their
// reply checks and retries. All of them share the reply area, reply header and result block of
// ServerLink, so a caller copies what it needs before the next request.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kRequestAttempts = 10;

// Type 1 request until the bridge reports success, at most 10 attempts. Opening an order
// (function 3) also needs a 132-byte reply for the order asked for that nobody else holds
// (unless an order is being transferred); its header is taken over whatever the outcome.
// out 0 done; returns 1 on success, else 0.
std::int16_t send_server_request(Engine& e, std::uint16_t function, const void* data, std::uint16_t length,
                                 std::int16_t& out);
// Type 1 request until success and the reply's status word echoes the data's first word, at
// most 10 attempts; out 1 failed.
void send_server_request_checked(Engine& e, std::uint16_t function, const void* data, std::uint16_t length,
                                 std::int16_t& out);
// One Type 1 request; out 1 when it failed or the wait ran out.
void send_server_data(Engine& e, std::uint16_t function, const void* data, std::uint16_t length, std::int16_t& out);
// One Type 1 request; returns the bridge's result. Handing an order back (function 11) first
// takes it off its server's open-order list when the order goes back there.
std::uint16_t send_server_message(Engine& e, std::uint16_t function, std::uint16_t length, const void* data);
// Type 2 request for record or block r of a file named in 11 characters, at most 10 attempts:
// out 0 ok, 1 failed (or answered for another record), 2 refused or the data ended. A time-queue
// read (function 23) carries the employee number of OrderState::time_queue_employee and is
// answered with the position of the record found.
void server_file_request(Engine& e, std::uint16_t function, std::uint16_t record, const char* name,
                         std::int16_t& out);
// A Type 2 request for record r carrying `length` bytes, at most 10 attempts while it fails:
// out 0 done, 1 failed, 2 refused.
void send_server_file_message(Engine& e, std::uint16_t function, std::uint16_t record, const void* data,
                              std::uint16_t length, std::int16_t& out);
// One Type 2 request carrying a 132-byte record with rec_no = kind: out 1 when the reply does
// not echo the kind, 2 refused, 0 done, 1 failed.
void exchange_server_record(Engine& e, std::uint16_t function, std::uint16_t kind, const void* record,
                            std::int16_t& out);

}  // namespace pos::engine
