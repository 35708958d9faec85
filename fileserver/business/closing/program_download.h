// Terminal program download: a program image of the server's C:\Pos sent to one terminal in
// blocks of 128-byte records, the terminal driving the exchange with its requests. Nothing in
// the system calls it yet.
//
// The exchange message (1032 bytes): byte 0 the terminal's address (a request: 0, with the
// address in byte 1), byte 3 the block size code (10 eight records, 5 one), byte 4 the kind (a
// request: 0 start, 3 end, any other the next block; an answer: 1 with data, 3 at the end),
// bytes 5-6 the record number (from 1), a start request's program name at 9-19 ("NAME    EXT"),
// an answer's records from byte 8. An answer is filled with 0x1A first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

namespace download {
inline constexpr std::size_t kMessageBytes = 1032;
inline constexpr std::size_t kAddress = 0;
inline constexpr std::size_t kRequester = 1;
inline constexpr std::size_t kBlockCode = 3;
inline constexpr std::size_t kKind = 4;
inline constexpr std::size_t kRecordNumber = 5;  // u16
inline constexpr std::size_t kName = 9;
inline constexpr std::size_t kNameBytes = 11;
inline constexpr std::size_t kRecords = 8;
inline constexpr std::size_t kRecordBytes = 128;
inline constexpr std::uint8_t kEightRecords = 10;
inline constexpr std::uint8_t kOneRecord = 5;
inline constexpr std::uint8_t kStart = 0;
inline constexpr std::uint8_t kEnd = 3;
inline constexpr std::uint8_t kData = 1;
inline constexpr std::uint8_t kFill = 0x1A;
inline constexpr int kSendAttempts = 10;
inline constexpr int kReceiveAttempts = 9;
inline constexpr int kReceiveWaitMs = 3000;
inline constexpr int kErrorLimit = 4;
}  // namespace download

// Serves the download whose start request is in the shared message buffer. `status` is 1 until
// the whole file has been sent (0). The program is a plain 8.3 name of C:\Pos: the terminal's
// record "17000" + nn names it when the request asks for "PROGRAM COM", and a name there that is
// not plain (a path, a drive) is refused ("Data Err"). The rounds are bounded by the file's
// size, so a terminal that keeps asking cannot hold the server.
void download_terminal_program(queues::ServerContext& ctx, int address, std::int16_t& status);

// The program file a start request names for `address`: "MEPLOD.COM" by default,
// "TORWIX.COM" for address 2, the terminal record's name for "PROGRAM COM". Empty when the
// record's name is not a plain 8.3 name.
std::string download_program_name(queues::ServerContext& ctx, int address, const std::uint8_t* request);

}  // namespace pos::biz
