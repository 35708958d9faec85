// The manager's host functions beside the report menu: reports whose lines come back as
// transaction messages instead of a file, the numbered host functions (command 98), a free
// message to the host, and the host's answer to a sent order, printed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/engine/server/server_answers.h"

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kHostAnswerReport = 51;
// The file server's bus update of a table (sub-code 1000 x the bus digit + the table): its line
// ("Bus table nnn d") comes back as the request's reply, then the end of the report.
inline constexpr std::int16_t kBusReport = 66;
inline constexpr std::int16_t kRequestDoneReport = 60;
inline constexpr std::int16_t kHostCommand = 98;
inline constexpr std::int16_t kHostFunctionTitle = 700;
inline constexpr int kHostMessageLength = 75;
inline constexpr char kHostMessageKind = '8';

// Reports whose lines come as transaction messages; for some the reply to the report request
// is already the first of them.
bool report_comes_as_messages(std::int16_t report);
bool report_request_brings_first_message(std::int16_t report);

// Stores the message (head and 128 characters) as report line ntrn. Returns 0 stored, 1 bad,
// 2 the stream ended (first byte above 1), 3 the last message (ntrn 0 or less).
std::int16_t store_transaction_message(Engine& e, const std::uint8_t* head, const std::uint8_t* text,
                                       std::uint16_t bridge_result);
// Receives the report's messages into the report lines until one ends the stream; up to 10 bad
// replies in a row are read past. out 2 when the stream ended with a first byte above 1.
void receive_transaction_records(Engine& e, std::int16_t& record_counter, std::int16_t& out);

void print_host_answer_run(Engine& e);
// out 0 when command 98 went out with the chosen function.
void select_host_function(Engine& e, std::int16_t kind, std::int16_t& out);
void enter_host_message(Engine& e);

}  // namespace pos::engine
