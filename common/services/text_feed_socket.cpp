/*
 * Passes connecting, receiving and sending on to one owned TCP socket; Receive and SendText return
 * 0 without touching it while address_ is 0.
 */
#include "common/services/text_feed_socket.h"

#include <cstring>

namespace pos::shared {

CTSocket2::CTSocket2(void* owner) : owner_(owner), buffer_(new std::uint8_t[kReceiveBytes]()) {}

bool CTSocket2::Connect(const std::string& host, std::uint16_t port, int timeout_ms) {
    socket_.close();
    return socket_.connect(host, port, timeout_ms);
}

long CTSocket2::Receive(void* buffer, std::size_t size) {
    if (address_ == 0) return 0;
    return socket_.recv(buffer, size);
}

void CTSocket2::OnReceive() {
    // Bytes past received_ are left over from earlier pieces, so a reader of buffer() must stop
    // there.
    received_ = Receive(buffer_.get(), kReceiveBytes);
}

long CTSocket2::SendText(const char* text) {
    if (address_ == 0) return 0;
    std::size_t n = ::strnlen(text, kMaxText);
    return socket_.send(text, n);
}

}  // namespace pos::shared
