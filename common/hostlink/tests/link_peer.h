// A loopback peer for the link tests: listens, takes one connection and runs a script on it in a
// thread of its own while the test thread makes its blocking calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"

namespace pos::shell::testing {

class LinkPeer {
  public:
    LinkPeer() { EXPECT_TRUE(listener_.listen(0, 5, "127.0.0.1")); }
    ~LinkPeer() { join(); }

    std::uint16_t port() const { return listener_.local_port(); }

    // Takes the connection made to it (call after the client connected).
    void accept() { ASSERT_TRUE(listener_.accept(&conn_)); }

    // Runs the script on the connection in a thread; join() waits for it.
    void run(std::function<void(platform::TcpSocket&)> script) {
        thread_ = std::thread([this, s = std::move(script)] { s(conn_); });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    platform::TcpSocket& connection() { return conn_; }

    // Reads exactly n bytes, or fewer when the connection ends or they have not come in a minute.
    static std::vector<std::uint8_t> read(platform::TcpSocket& s, std::size_t n) {
        std::vector<std::uint8_t> out;
        const auto deadline = platform::monotonic_ms() + 60000;
        while (out.size() < n) {
            bool readable = false;
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0 || !s.wait(&readable, nullptr, static_cast<int>(left)) || !readable) break;
            std::uint8_t buf[4096];
            long r = s.recv(buf, std::min(sizeof buf, n - out.size()));
            if (r <= 0) break;
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }
    static void send(platform::TcpSocket& s, const std::vector<std::uint8_t>& bytes) {
        EXPECT_TRUE(s.send_all(bytes.data(), bytes.size()));
    }

  private:
    platform::TcpSocket listener_;
    platform::TcpSocket conn_;
    std::thread thread_;
};

// A frame as bytes: address, length, body.
inline std::vector<std::uint8_t> frame_bytes(std::uint16_t addr, const std::vector<std::uint8_t>& body,
                                             int announced = -1) {
    std::uint16_t len = announced < 0 ? static_cast<std::uint16_t>(body.size()) : static_cast<std::uint16_t>(announced);
    std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(addr), static_cast<std::uint8_t>(addr >> 8),
                                   static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

}  // namespace pos::shell::testing
