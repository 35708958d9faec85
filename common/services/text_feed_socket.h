// The text-feed socket: a plain TCP client (port 721 by default) that takes whatever text its
// host sends into one 50 000-byte buffer and sends short lines of text. The file server makes
// the link only when its document has a text-feed host, which its own configuration never sets.
// Until the owner gives it an address (after connecting) it neither receives nor sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/socket.h"

namespace pos::shared {

// The small holder object the socket carries twice: one 16-bit value, 0 when made.
struct CTermMsg2 {
    std::uint16_t value = 0;
};

class CTSocket2 {
public:
    static constexpr std::size_t kReceiveBytes = 50000;
    static constexpr std::size_t kMaxText = 128;

    explicit CTSocket2(void* owner);

    bool Connect(const std::string& host, std::uint16_t port, int timeout_ms = 2000);
    // 0 while the address is 0; otherwise the socket's ordinary receive.
    long Receive(void* buffer, std::size_t size);
    // Takes up to 50 000 pending bytes into the buffer (each piece overwrites the last).
    void OnReceive();
    // The text up to its first zero byte, at most 128 characters, in one send; 0 while the
    // address is 0.
    long SendText(const char* text);

    void set_address(std::uint16_t addr) { address_ = addr; }
    std::uint16_t address() const { return address_; }
    long received() const { return received_; }
    const std::uint8_t* buffer() const { return buffer_.get(); }
    int fd() const { return socket_.fd(); }
    void* owner() const { return owner_; }

private:
    void* owner_;
    std::uint16_t address_ = 0;
    CTermMsg2 first_;
    CTermMsg2 second_;
    long received_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    platform::TcpSocket socket_;
};

}  // namespace pos::shared
