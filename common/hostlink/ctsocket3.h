// The link of the short text exchange (port 9435) with an outside host named on the terminal's
// command line: send a line of text, then read the host's reply once enough of it has arrived.
// Until its owner gives it an address (once connected) it neither sends nor receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/socket.h"

namespace pos::shell {

// The small holder object the link carries twice: one 16-bit value, not otherwise used.
struct CTermMsg3 {
    std::uint16_t value = 0;
};

class CTSocket3 {
  public:
    static constexpr std::size_t kMaxText = 128;
    // A reply counts as arrived once more than this many bytes wait.
    static constexpr long kReplyThreshold = 20;
    // The first look and 99 more 50 ms apart.
    static constexpr int kReceiveWaitMs = 4950;
    static constexpr int kConnectWaitMs = 2000;

    CTSocket3() = default;
    CTSocket3(const CTSocket3&) = delete;
    CTSocket3& operator=(const CTSocket3&) = delete;

    bool Connect(const std::string& host, std::uint16_t port, int timeout_ms = kConnectWaitMs);
    int fd() const { return socket_.fd(); }

    void set_address(std::uint16_t addr) { address_ = addr; }
    std::uint16_t address() const { return address_; }

    // The text up to its first 0 byte, at most 128 bytes; what the send returns (0 while the
    // address is 0).
    long SendString(const char* text);
    // 0 while the address is 0; otherwise waits until more than 20 bytes wait (or the peer
    // closes, or the wait ends) and then receives what waits, 0 when nothing does.
    long Receive(void* buffer, std::size_t size);
    // Drops whatever waits; 1 when anything did.
    int FlushSocket();

    void set_close_handler(std::function<void(CTSocket3&)> handler) { on_close_ = std::move(handler); }
    void OnClose();

    void set_receive_wait_ms(int ms) { receive_wait_ms_ = ms; }

  private:
    platform::TcpSocket socket_;
    std::uint16_t address_ = 0;
    CTermMsg3 first_;
    CTermMsg3 second_;
    std::function<void(CTSocket3&)> on_close_;
    int receive_wait_ms_ = kReceiveWaitMs;
};

}  // namespace pos::shell
