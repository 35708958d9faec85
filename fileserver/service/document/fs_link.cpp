/*
 * Carries framed messages over one TCP client connection. Outgoing messages are encoded and
 * written at once, connecting first if needed. Incoming bytes go from the socket through Fill into
 * reader_, TakeFrames moves whole or bad frames into the queue taken_, and ReceiveMsg hands them
 * out one per call. Every failure or close by the peer ends in ShutdownSocket, which drops a
 * half-read frame but leaves taken_ alone, so frames that arrived before the loss can still be
 * received.
 */
#include "fileserver/service/document/fs_link.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <vector>

#include "common/frames/receive_trace.h"

namespace pos::fs {

namespace {

constexpr const char* kConnectPrefix = "[CTerminalSocket::ConnectTerminalSocket] ";
constexpr const char* kSendPrefix = "[CTerminalSocket::SendMsg] ";
constexpr const char* kReceivePrefix = "[CTerminalSocket::ReceiveMsg] ";

// Text beyond 255 characters is cut off, since snprintf keeps room for the terminating null.
std::string format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

CTerminalSocket::CTerminalSocket(std::string host, std::uint16_t port, std::uint16_t addr, Trace trace)
    : m_nAddr(addr), m_nPort(port), m_strHost(std::move(host)), trace_(std::move(trace)) {}

CTerminalSocket::~CTerminalSocket() {
    socket_.close();
}

bool CTerminalSocket::ConnectTerminalSocket() {
    socket_.close();
    // Starts with an empty reader and queue: half a frame from the old connection would otherwise
    // be joined to the first bytes of the new one.
    reader_ = frames::FrameReader();
    taken_.clear();
    m_bConnected = socket_.connect(m_strHost, m_nPort, kConnectTimeoutMs);
    if (!m_bConnected) {
        m_nError = socket_.last_error();
        trace(format("%sConnect Error: %d", kConnectPrefix, m_nError));
        // m_bConnected is already false here, so a failed attempt does not count as a lost link.
        ShutdownSocket();
        return false;
    }
    // Reads never block the server: the loop polls this descriptor.
    socket_.set_blocking(false);
    // A report goes out as many frames in a row: each leaves at once instead of waiting for the
    // terminal server to acknowledge the one before (up to 40 ms a report, and a read behind it).
    int one = 1;
    ::setsockopt(socket_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// Can be called repeatedly: lost_ is set only on the change from connected to not connected, so
// one loss is reported once through TakeLost.
void CTerminalSocket::ShutdownSocket() {
    if (m_bConnected) lost_ = true;
    m_bConnected = false;
    if (socket_.is_open()) {
        socket_.shutdown_send();
        socket_.close();
    }
    reader_ = frames::FrameReader();
}

int CTerminalSocket::SendMsg(const frames::CTermMsg& msg) {
    if (!m_bConnected && !ConnectTerminalSocket()) return -1;
    std::vector<std::uint8_t> bytes = frames::encode_frame(msg);
    // A message that cannot be encoded fails here with the link left up.
    if (bytes.empty()) return -1;
    if (!socket_.send_all(bytes.data(), bytes.size())) {
        m_nError = socket_.last_error();
        ShutdownSocket();
        trace(format("%sSend Error: %d", kSendPrefix, m_nError));
        return -1;
    }
    if (tracing())
        trace(format("%sSent Addr: %hd, Length: %hd", kSendPrefix, static_cast<short>(msg.m_addr),
                     static_cast<short>(msg.m_length)));
    return static_cast<int>(bytes.size());
}

bool CTerminalSocket::SendMsgs(const std::vector<frames::CTermMsg>& msgs) {
    if (msgs.size() == 1) return SendMsg(msgs.front()) >= 0;
    if (msgs.empty()) return true;
    if (!m_bConnected && !ConnectTerminalSocket()) return false;
    constexpr std::size_t kSendChunk = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    std::size_t first_unsent = 0;
    // Sends the collected bytes, then traces messages first_unsent up to but not including upto,
    // so a "Sent" line appears only after the write succeeded. If message 39 fills the chunk, upto
    // is 40: messages 0 to 39 are traced and the next batch starts at 40.
    auto send_held = [&](std::size_t upto) {
        if (!bytes.empty() && !socket_.send_all(bytes.data(), bytes.size())) {
            m_nError = socket_.last_error();
            ShutdownSocket();
            trace(format("%sSend Error: %d", kSendPrefix, m_nError));
            return false;
        }
        for (std::size_t i = first_unsent; i < upto && tracing(); ++i)
            if (msgs[i].m_length <= frames::kMaxBody)
                trace(format("%sSent Addr: %hd, Length: %hd", kSendPrefix, static_cast<short>(msgs[i].m_addr),
                             static_cast<short>(msgs[i].m_length)));
        bytes.clear();
        first_unsent = upto;
        return true;
    };
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        std::vector<std::uint8_t> frame = frames::encode_frame(msgs[i]);
        if (frame.empty()) continue;  // not a frame: nothing of it goes out, as SendMsg
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        // The size is checked after a whole frame is appended, so a frame is never split between
        // batches and a batch may run somewhat over 64 KB.
        if (bytes.size() >= kSendChunk && !send_held(i + 1)) return false;
    }
    // Sends the remainder; with no bytes held this writes nothing and succeeds.
    return send_held(msgs.size());
}

// Reads until the socket would block, and only then cuts the bytes into frames, so a frame spread
// over several reads is put together first.
void CTerminalSocket::Fill() {
    std::uint8_t buf[4096];
    while (m_bConnected) {
        long n = socket_.recv(buf, sizeof buf);
        if (n > 0) {
            reader_.feed({buf, static_cast<std::size_t>(n)});
            continue;
        }
        if (n < 0 && socket_.last_error() == platform::kWsaEwouldblock) break;
        // The peer closed the link, or it failed: the frames already whole are still served.
        m_nError = n < 0 ? socket_.last_error() : 0;
        // Must come before ShutdownSocket, which replaces reader_ and would discard the frames
        // still in it.
        TakeFrames();
        ShutdownSocket();
        return;
    }
    TakeFrames();
}

// Ends when the reader needs more bytes. A bad frame is queued in its place among the good ones,
// so ReceiveMsg reports it after the frames that came before it.
void CTerminalSocket::TakeFrames() {
    for (;;) {
        Taken t;
        frames::FrameReader::Result r = reader_.next(t.msg);
        if (r == frames::FrameReader::Result::kNeedMore) return;
        if (r == frames::FrameReader::Result::kDrained) {
            t.bad = true;
            t.msg.m_length = reader_.drained_length();
            t.flushed = Flush(static_cast<long>(reader_.drained_bytes()));
        } else if (t.msg.m_addr == 0 || t.msg.m_addr > kHighestAddress) {
            // Not a sender of this site: the stream cannot be trusted past it.
            t.bad = true;
            // This frame has already left the reader, so its header and body are passed in to be
            // counted with whatever Flush discards behind it.
            t.flushed = Flush(static_cast<long>(frames::frame::kHeaderSize + t.msg.m_length));
        }
        taken_.push_back(t);
    }
}

// The count adds up three parts: with 12 bytes already taken, 30 in the reader and 500 still in
// the socket, it returns 542.
long CTerminalSocket::Flush(long already) {
    long flushed = already + static_cast<long>(reader_.buffered());
    reader_ = frames::FrameReader();
    std::uint8_t buf[frames::kMaxBody];
    while (m_bConnected) {
        long n = socket_.recv(buf, sizeof buf);
        // A close or error just ends the loop here; the link's state is left for Fill to settle.
        if (n <= 0) break;
        flushed += n;
    }
    return flushed;
}

// A result of -1 can mean a bad frame on a live link as well as a lost link; connected() tells
// them apart.
int CTerminalSocket::ReceiveMsg(frames::CTermMsg& out, bool* complete) {
    *complete = false;
    // A lost link is made again by the server's state machine, which also registers again;
    // a read never reconnects behind its back.
    if (!m_bConnected && taken_.empty()) {
        trace(format("%s Not Connected", kReceivePrefix));
        return -1;
    }
    // The socket is read only once the queue is empty, so frames come out in the order they
    // arrived.
    if (taken_.empty()) Fill();
    if (taken_.empty()) return m_bConnected ? 0 : -1;
    Taken t = taken_.front();
    taken_.pop_front();
    out = t.msg;
    const bool traced = tracing();
    if (traced) {
        trace(frames::trace_term_addr(out));
        trace(frames::trace_length(out));
    }
    // `complete` stays clear, and `out` still carries the bad frame's address and length as far as
    // they were filled in.
    if (t.bad) {
        trace(format("%sFlushed %ld bytes", kReceivePrefix, t.flushed));
        return -1;
    }
    // Bodies of at most 2 bytes are traced as acknowledgements, without body lines.
    if (traced && out.m_length <= 2) {
        trace(format("%sAck from Addr: %hd, Length: %hd", kReceivePrefix, static_cast<short>(out.m_addr),
                     static_cast<short>(out.m_length)));
    } else if (traced) {
        for (const std::string& line : frames::trace_body(out)) trace(line);
    }
    *complete = true;
    return out.m_length;
}

bool CTerminalSocket::WaitReadable(int timeout_ms) {
    // Queued frames have already left the socket, so poll would not report them and the caller
    // would wait with work at hand.
    if (!taken_.empty()) return true;
    if (!m_bConnected) return false;
    pollfd p{socket_.fd(), POLLIN, 0};
    // A negative timeout would make poll wait forever, so it becomes 0. A hang-up or socket error
    // also counts as readable, which lets the next ReceiveMsg notice it.
    return ::poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) > 0;
}

}  // namespace pos::fs
