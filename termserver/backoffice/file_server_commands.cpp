/*
 * Builds the operator's commands to the file server as ready frames. Both kinds share one header
 * routine, and the closing request then writes its date text over the blanks behind the command
 * words.
 */
#include "termserver/backoffice/file_server_commands.h"

#include <cstdio>
#include <cstring>

#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::backoffice {

namespace {

using frames::CTermMsg;

constexpr std::uint16_t kPlainMslng = 4;
// The two command words take 4 bytes and the date text 14.
constexpr std::uint16_t kClosingMslng = 18;
// The frame is mslng plus the marker, lcode and mslng words.
constexpr std::uint16_t kMslngToLength = 8;
constexpr std::size_t kDateText = 12;
constexpr std::size_t kDateTextSize = 14;
// Ties the offsets together: the date text must end where the frame ends, 12 + 14 = 18 + 8 = 26.
static_assert(kDateText + kDateTextSize == kClosingMslng + kMslngToLength);

CTermMsg command_frame(FileServerCommand command, std::uint16_t mslng) {
    CTermMsg m;
    // Blanks go in first, since the marker and the words are then written over them; whatever is
    // not set stays blank.
    std::memset(m.m_mesg, ' ', frames::kMaxBody);
    m.m_addr = frames::kAddrTerminalServer;
    std::memset(m.m_mesg + frames::type1::kMark, ':', frames::type1::kMarkSize);
    frames::put_u16(m.m_mesg + frames::type1::kLcode, frames::LCODE_COMMAND);
    frames::put_u16(m.m_mesg + frames::type1::kMslng, mslng);
    frames::put_u16(m.m_mesg + frames::type1::kWord1, command.number);
    frames::put_u16(m.m_mesg + frames::type1::kWord2, command.subcode);
    m.m_length = static_cast<std::uint16_t>(mslng + kMslngToLength);
    return m;
}

}  // namespace

CTermMsg file_server_command_frame(FileServerCommand command) {
    return command_frame(command, kPlainMslng);
}

CTermMsg closing_request_frame(const calendar::CalendarDate& next_business_day) {
    CTermMsg m = command_frame(kClosingRequest, kClosingMslng);
    // Fifteen bytes with the NUL; a year beyond four digits is cut rather than written past the field.
    char text[kDateTextSize + 8];
    // 7 March 2025 gives "20250307000000"; the remainders hold the month and day to two digits.
    std::snprintf(text, sizeof text, "%04d%02d%02d000000", next_business_day.year % 10000,
                  next_business_day.month % 100, next_business_day.day % 100);
    std::memcpy(m.m_mesg + kDateText, text, kDateTextSize);
    return m;
}

}  // namespace pos::backoffice
