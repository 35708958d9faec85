// One port-700 frame in memory: a 16-bit address, a 16-bit body length of at most 1032 and the
// body. Messages are copied whole; nothing is shared by pointer between queues or programs.
//
// Frame on the wire (little-endian): address (2), length n (2), body (n); written with one send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pos::frames {

inline constexpr std::size_t kMaxBody = 1032;

namespace frame {
inline constexpr std::size_t kAddr = 0;
inline constexpr std::size_t kLength = 2;
inline constexpr std::size_t kBody = 4;
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kMaxSize = kHeaderSize + kMaxBody;
}  // namespace frame

// The address plan of a site.
inline constexpr std::uint16_t kAddrTerminalServer = 1;
inline constexpr std::uint16_t kAddrCreditProgram = 2;
inline constexpr std::uint16_t kAddrFileServer = 3;
inline constexpr std::uint16_t kFirstTerminalAddr = 4;
inline constexpr std::uint16_t kLastTerminalAddr = 32;

class CTermMsg {
  public:
    std::uint16_t m_addr = 0;
    std::uint16_t m_length = 0;
    std::uint8_t m_mesg[kMaxBody] = {};

    // The bytes in use (never more than the buffer holds).
    std::span<const std::uint8_t> body() const;
    // Replaces the body; false (message unchanged) when it does not fit.
    bool set_body(std::span<const std::uint8_t> bytes);
    bool set_body(std::string_view bytes);

    // Trace lines of a frame, card numbers masked. The caller's trace log writes them.
    // "[%H:%M:%S] " direction " Len: %4d m_mesg = |" then the body, ending with "|".
    std::string LogMsg(std::string_view direction) const;
    std::string LogRead(std::string_view direction) const;   // "R:(%s) "
    std::string LogWrite(std::string_view direction) const;  // "W:(%s) "
};

// Direction texts of the terminal server's frame traces (the frame's address fills them).
std::string read_direction(bool from_file_server, std::uint16_t addr);
std::string write_direction(bool to_file_server, std::uint16_t addr);

// The 4 + n bytes of one send; empty when m_length is above 1032.
std::vector<std::uint8_t> encode_frame(const CTermMsg& msg);

}  // namespace pos::frames
