// A peer of a program under test that speaks raw port-700 frames over loopback TCP (a terminal,
// or the terminal server as the file server sees it), with its own frame reader. Header-only so
// that tests and benchmarks share it without another library.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"
#include "common/frames/frame_reader.h"
#include "common/frames/term_msg.h"

namespace pos::frames {

class FramePeer {
  public:
    // An accepted connection, or none yet (connect() then).
    explicit FramePeer(platform::TcpSocket sock = {}) : sock_(std::move(sock)) { nodelay(); }

    // From `from` when given (another loopback address plays another machine).
    bool connect(std::uint16_t port, const std::string& from = "") {
        sock_.set_source_address(from);
        if (!sock_.connect("127.0.0.1", port, 2000)) return false;
        nodelay();
        return true;
    }
    bool send(const CTermMsg& m) {
        auto b = encode_frame(m);
        return sock_.send_all(b.data(), b.size());
    }
    // False, with nothing sent, when the body does not fit a frame.
    bool send(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
        CTermMsg m;
        m.m_addr = addr;
        if (!m.set_body(body)) return false;
        return send(m);
    }
    // The next frame; false when none is whole within the time or the connection ends.
    bool receive(CTermMsg& out, int limit_ms) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            if (reader_.next(out) == FrameReader::Result::kFrame) return true;
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0) return false;
            bool readable = false;
            if (!sock_.wait(&readable, nullptr, static_cast<int>(left)) || !readable) continue;
            std::uint8_t buf[4096];
            long n = sock_.recv(buf, sizeof buf);
            if (n <= 0) return false;
            reader_.feed({buf, static_cast<std::size_t>(n)});
        }
    }
    void close() { sock_.close(); }
    // True once the other end has closed the connection (waiting for that up to limit_ms); what
    // arrived before the close is read away.
    bool closed_by_peer(int limit_ms) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0) return false;
            bool readable = false;
            if (!sock_.wait(&readable, nullptr, static_cast<int>(left)) || !readable) continue;
            std::uint8_t buf[4096];
            if (sock_.recv(buf, sizeof buf) <= 0) return true;
        }
    }

  private:
    // Frames are small and answered one by one: no waiting to fill a segment.
    void nodelay() {
        if (!sock_.is_open()) return;
        int one = 1;
        ::setsockopt(sock_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    platform::TcpSocket sock_;
    FrameReader reader_;
};

}  // namespace pos::frames
