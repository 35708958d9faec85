// The host requests of the file operations, on the main link: the file server's services of
// command 98 (function 12), the Type 2 queue-record and file-check requests, and the terminal
// record check that the terminal server answers.
#pragma once

#include <cstdint>

#include "common/records/host_reply_rule.h"
#include "common/hostlink/ctsock.h"

namespace pos::shell {

// The services' sub-codes.
inline constexpr std::uint16_t kCopyPosRToPosB = 0;
inline constexpr std::uint16_t kCopySkuRToSkuB = 1;
inline constexpr std::uint16_t kReleaseOwnConcurrency = 3;
inline constexpr std::uint16_t kWriteOrderwQue = 7;
// A service answers with a short reply that is not looked at.
inline constexpr int kServiceReplyLimit = 40;

inline constexpr std::uint16_t kFunctionTerminalQuery = 31;
inline constexpr std::uint8_t kFunctionFileCrc = 18;
inline constexpr std::uint8_t kFunctionQueueRecord = 20;
inline constexpr std::uint8_t kSubfunctionOrderJournalRecord = 50;
inline constexpr std::uint8_t kSubfunctionOrderJournalCount = 52;

// Asks for service `sub` of command 98: the link's result (the reply's length; 0 for an empty
// reply, -1 when none came).
int RequestServerService(CTSock& link, std::uint16_t sub);

// A Type 2 request behind the header {0, terminal, function, subfunction, 0, 0, 0, 0}: the count
// of reply data copied, or the link's error result.
int Type2Request(CTSock& link, std::uint16_t terminal, std::uint8_t function, std::uint8_t subfunction,
                 const void* data, std::uint16_t length, std::uint8_t* reply_header, void* reply_data,
                 int limit);

}  // namespace pos::shell
