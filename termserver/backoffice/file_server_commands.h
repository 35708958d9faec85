// The commands the terminal server's operator sends the file server from the menu: Type 1
// requests from address 1 with lcode 12 and a blank body behind them, queued like any frame the
// terminal server does not serve itself. No answer is awaited.
#pragma once

#include <cstdint>

#include "common/calendar/calendar_date.h"
#include "common/frames/term_msg.h"

namespace pos::backoffice {

// Number and sub-code of each plain command.
struct FileServerCommand {
    std::uint16_t number = 0;
    std::uint16_t subcode = 0;
};

inline constexpr FileServerCommand kSetupNewPlus{96, 0};
inline constexpr FileServerCommand kOverrideCycleTest{97, 0};
inline constexpr FileServerCommand kCopyPosRToPosB{98, 0};
inline constexpr FileServerCommand kCopySkuRToSkuB{98, 1};
inline constexpr FileServerCommand kReleaseConcurrency{98, 4};
inline constexpr FileServerCommand kClosingRequest{99, 1};

// The 12-byte frame of a plain command (mslng 4).
frames::CTermMsg file_server_command_frame(FileServerCommand command);
// The 26-byte end-of-day closing request (mslng 18) with the next business day as
// "YYYYMMDD000000".
frames::CTermMsg closing_request_frame(const calendar::CalendarDate& next_business_day);

}  // namespace pos::backoffice
