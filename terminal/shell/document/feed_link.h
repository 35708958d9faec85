// The terminal's port 721 text-feed link: the shared text-feed socket, read into a receive buffer
// of 500 000 bytes (the terminal's form of the socket takes whole bursts of feed text at once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/services/text_feed_socket.h"

namespace pos::shell {

class FeedLink {
  public:
    static constexpr std::size_t kReceiveBytes = 500000;
    static constexpr int kConnectWaitMs = 2000;

    FeedLink() : socket_(this), buffer_(new std::uint8_t[kReceiveBytes]) {}

    bool Connect(const std::string& host, std::uint16_t port) { return socket_.Connect(host, port, kConnectWaitMs); }
    void set_address(std::uint16_t addr) { socket_.set_address(addr); }
    std::uint16_t address() const { return socket_.address(); }
    int fd() const { return socket_.fd(); }

    // Takes what waits, up to 500 000 bytes: the count received (kept as received()), 0 when the
    // peer has closed, -1 on an error.
    long OnReceive() {
        received_ = socket_.Receive(buffer_.get(), kReceiveBytes);
        return received_;
    }
    // The text up to its first 0 byte, at most 128 characters; 0 while the address is 0.
    long SendString(const char* text) { return socket_.SendText(text); }

    const std::uint8_t* buffer() const { return buffer_.get(); }
    long received() const { return received_; }

  private:
    shared::CTSocket2 socket_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    long received_ = 0;
};

}  // namespace pos::shell
