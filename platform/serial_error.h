// System error codes of the serial port. The port classes above report them as the programs
// always did: "Could Not Create %s Er: %d" prints the number, and the port exception shows the
// system's text for it. So a Linux failure is told as the Windows code the same failure gave.
#pragma once

#include <cstdint>
#include <string>

namespace pos::platform {

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorInvalidFunction = 1;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorOperationAborted = 995;
inline constexpr std::uint32_t kErrorIoIncomplete = 996;  // the transfer goes on
inline constexpr std::uint32_t kErrorIoPending = 997;     // the transfer was started and goes on
inline constexpr std::uint32_t kErrorTimeout = 1460;

// Which call failed decides some codes: a device node without hardware behind it fails to open
// with EIO or ENXIO, which Windows tells as a port that does not exist.
enum class ErrnoContext { kOpen, kTransfer };

std::uint32_t win32_error_from_errno(int err, ErrnoContext context = ErrnoContext::kTransfer);

// The system's message text for a code this layer produces ("The system cannot find the file
// specified."), without the line end; empty for any other code.
std::string win32_error_message(std::uint32_t code);

}  // namespace pos::platform
