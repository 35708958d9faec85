/*
 * Carries frames between a non-blocking socket and memory. ReadAvailable feeds arrived bytes to
 * the frame reader, and ReceiveMsg takes one result from it per call. SendMsg appends an encoded
 * frame to out_, and FlushOutput sends from out_head_, the first unsent byte, until the kernel
 * takes no more. A hard error in either direction ends in Close, which drops unsent output but
 * leaves the reader alone, so frames that arrived earlier can still be taken.
 */
#include "common/frames/terminal_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "common/frames/little_endian.h"
#include "common/frames/receive_trace.h"

namespace pos::frames {
namespace {

constexpr const char* kSendPrefix = "[CTerminalSocket::SendMsg] ";
constexpr const char* kReadPrefix = "[CTerminalSocket::ReadFromSocket] ";
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kDrainChunk = 50;

// The increment comes before the value is used, so the first socket gets 1. Being atomic, it gives
// distinct numbers even to sockets made on different threads.
std::atomic<std::uint64_t> g_last_serial{0};

std::string with_code(const char* prefix, const char* fmt, int code) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, prefix, code);
    return buf;
}

}  // namespace

// The trace sink is held by reference and must outlive the socket.
CTerminalSocket::CTerminalSocket(platform::TcpSocket socket, TraceSink& trace)
    : socket_(std::move(socket)), serial_(++g_last_serial), trace_(trace) {
    socket_.set_blocking(false);
    // Frames are whole requests and answers: each goes out at once, not held back for the
    // acknowledgement of the one before.
    int one = 1;
    if (socket_.fd() >= 0) ::setsockopt(socket_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peer_name_ = socket_.peer_address();
    peer_port_ = socket_.peer_port();
    peer_local_ = !peer_name_.empty() && platform::is_local_address(peer_name_);
}

CTerminalSocket::~CTerminalSocket() {
    socket_.close();
}

void CTerminalSocket::trace(const std::string& line) {
    if (trace_.tracing()) trace_.trace(line);
}

CTerminalSocket::ReadResult CTerminalSocket::ReadAvailable(std::size_t budget) {
    if (closed_) return ReadResult::kClosed;
    std::uint8_t buf[kReadChunk];
    std::size_t taken = 0;
    // The budget is tested before each read and not within it, so a call can overshoot by almost
    // one chunk: a budget of 1 may still take 16384 bytes.
    while (taken < budget) {
        long n = socket_.recv(buf, sizeof buf);
        if (n > 0) {
            reader_.feed({buf, static_cast<std::size_t>(n)});
            taken += static_cast<std::size_t>(n);
            // A short read means the kernel had no more at that moment, which saves a recv that
            // would only report would-block.
            if (static_cast<std::size_t>(n) < sizeof buf) break;  // nothing more for now
            continue;
        }
        if (n < 0 && socket_.last_error() == platform::kWsaEwouldblock) break;
        if (n == 0) {
            trace(std::string(kReadPrefix) + "Socket closed by remote");
        } else {
            trace(with_code(kReadPrefix, "%sSocket Error %d", socket_.last_error()));
        }
        // Bytes fed earlier in this same call stay in the reader, so whole frames may be waiting
        // even though kClosed is returned.
        Close();
        return ReadResult::kClosed;
    }
    return ReadResult::kOpen;
}

FrameReader::Result CTerminalSocket::ReceiveMsg(CTermMsg& out) {
    FrameReader::Result r = reader_.next(out);
    // Tested before any line is formatted, so an untraced link does not pay for building the text.
    if (!frame_trace || !trace_.tracing()) return r;
    if (r == FrameReader::Result::kFrame) {
        trace(trace_term_addr(out));
        trace(trace_length(out));
        for (const auto& line : trace_body(out)) trace(line);
    } else if (r == FrameReader::Result::kDrained) {
        trace(trace_drain(reader_.drained_length(), reader_.drained_bytes()));
    }
    return r;
}

bool CTerminalSocket::SendMsg(const CTermMsg& msg, bool flush) {
    if (closed_) {
        trace(with_code(kSendPrefix, "%sSend Error: %d, Closing Socket", platform::kWsaEnotsock));
        trace(std::string(kSendPrefix) + "Message Sent");
        return false;
    }
    // The buffer is reused only once everything in it has gone out. Until then sent bytes stay in
    // front, and new frames are appended at size(), not at out_head_.
    if (out_head_ == out_.size()) {
        out_.clear();
        out_head_ = 0;
    }
    // The header gets this capped length, not m_length, so it always agrees with the number of
    // body bytes that follow.
    const std::size_t length = std::min<std::size_t>(msg.m_length, kMaxBody);
    const std::size_t at = out_.size();
    out_.resize(at + frame::kHeaderSize + length);
    put_u16(out_.data() + at + frame::kAddr, msg.m_addr);
    put_u16(out_.data() + at + frame::kLength, static_cast<std::uint16_t>(length));
    if (length) std::memcpy(out_.data() + at + frame::kBody, msg.m_mesg, length);
    bool ok = true;
    // The new frame is already counted here, and the limit is applied before any flush. Starting
    // from an empty queue, 1012 frames of 1036 bytes fit into 1048576; the next one closes the
    // link.
    if (queued_output() > kMaxQueuedOutput) {
        fail_send(platform::kWsaEnobufs);
        ok = false;
    } else if (flush) {
        ok = FlushOutput();
    }
    trace(std::string(kSendPrefix) + "Message Sent");
    return ok;
}

bool CTerminalSocket::FlushOutput() {
    while (out_head_ < out_.size()) {
        long n = socket_.send(out_.data() + out_head_, out_.size() - out_head_);
        if (n < 0) {
            // A full kernel buffer is not a failure. The rest stays queued, and wants_write()
            // reports it until a later flush.
            if (socket_.last_error() == platform::kWsaEwouldblock) return true;
            fail_send(socket_.last_error());
            return false;
        }
        // The kernel may take only a part: after 100 of 300 bytes the next send starts at byte
        // 100.
        out_head_ += static_cast<std::size_t>(n);
    }
    out_.clear();
    out_head_ = 0;
    return true;
}

void CTerminalSocket::fail_send(int error) {
    trace(with_code(kSendPrefix, "%sSend Error: %d, Closing Socket", error));
    Close();
}

void CTerminalSocket::Close() {
    socket_.close();
    closed_ = true;
    // Emptying the queue also makes wants_write() false, so a closed link no longer asks to be
    // written.
    out_.clear();
    out_head_ = 0;
}

// Meant for the moment before a close: TCP commonly answers a close with unread input by a reset,
// which can destroy data still on its way to the peer. What is read here is discarded and never
// reaches the frame reader. The limit is only a cap, as the loop ends once nothing is pending.
void CTerminalSocket::ShutdownAndDrain(int limit_ms) {
    if (closed_ || !socket_.is_open()) return;
    FlushOutput();
    socket_.shutdown_send();
    const std::int64_t deadline = platform::monotonic_ms() + limit_ms;
    std::uint8_t buf[kDrainChunk];
    while (platform::monotonic_ms() < deadline) {
        long pending = socket_.bytes_pending();
        if (pending <= 0) break;
        if (socket_.recv(buf, sizeof buf) <= 0) break;
    }
}

bool CListeningSocket::Listen(std::uint16_t port, const std::string& address) {
    if (!socket_.listen(port, kListenBacklog, address)) return false;
    // Non-blocking, so that Accept returns at once when no connection waits.
    return socket_.set_blocking(false);
}

bool CListeningSocket::Accept(platform::TcpSocket* client) {
    return socket_.accept(client);
}

}  // namespace pos::frames
