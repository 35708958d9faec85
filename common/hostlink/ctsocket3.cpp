/*
 * Sends text and receives replies over one TCP socket, with FlushSocket to discard input left
 * over. While address_ is 0, SendString and Receive do nothing and give 0, although Connect and
 * FlushSocket still work.
 */
#include "common/hostlink/ctsocket3.h"

#include <algorithm>
#include <cstring>

#include "common/hostlink/socket_wait.h"

namespace pos::shell {

bool CTSocket3::Connect(const std::string& host, std::uint16_t port, int timeout_ms) {
    socket_.close();
    return socket_.connect(host, port, timeout_ms);
}

long CTSocket3::SendString(const char* text) {
    if (address_ == 0 || !socket_.is_open()) return 0;
    // Sends without the terminating zero and cuts the text at kMaxText.
    std::size_t n = ::strnlen(text, kMaxText);
    return socket_.send(text, n);
}

long CTSocket3::Receive(void* buffer, std::size_t size) {
    if (address_ == 0 || !socket_.is_open()) return 0;
    // The outcome is not tested: a reply too short to pass the threshold is still picked up below
    // once the wait ends.
    wait_for_pending(socket_.fd(), kReplyThreshold + 1, receive_wait_ms_);
    long pending = bytes_waiting(socket_.fd());
    if (pending <= 0) return 0;
    return socket_.recv(buffer, std::min(size, static_cast<std::size_t>(pending)));
}

int CTSocket3::FlushSocket() {
    if (!socket_.is_open()) return 0;
    long pending = bytes_waiting(socket_.fd());
    if (pending <= 0) return 0;
    char piece[1024];
    while (pending > 0) {
        long r = socket_.recv(piece, std::min(sizeof piece, static_cast<std::size_t>(pending)));
        if (r <= 0) break;
        pending = bytes_waiting(socket_.fd());
    }
    return 1;
}

void CTSocket3::OnClose() {
    if (on_close_) on_close_(*this);
}

}  // namespace pos::shell
