/*
 * Runs blocking request and reply exchanges over one TCP link. A request drains old input, builds
 * its body in send_ and passes it to send_frame; read_head and read_body then bring the reply into
 * receive_, from which the caller's areas are filled. Both message buffers belong to the object
 * and are reused, so exchanges on one link must not overlap. Failed sends and reads end in
 * note_failure, which acts only on the credit program's link and there tells a reset from a normal
 * close.
 */
#include "common/hostlink/ctsock.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "common/hostlink/socket_wait.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::shell {

namespace {

constexpr std::uint8_t kColon = ':';

// A shutdown code counts as a reset too, so both lead to the reset handler.
bool is_reset(int wsa_code) {
    return wsa_code == platform::kWsaEconnreset || wsa_code == platform::kWsaEshutdown;
}

// The error the kernel holds for the socket (a reset that arrived while nobody was reading),
// as a Winsock code; 0 for none.
int pending_socket_error(int fd) {
    // Reading SO_ERROR also clears it in the kernel, so a second call would no longer report the
    // same error.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err == 0) return 0;
    return platform::wsa_error_from_errno(err);
}

// Reads exactly n bytes that are already waiting; false on an error or an early end.
bool read_exact(platform::TcpSocket& sock, std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        // recv may deliver less than asked, so the loop continues at the offset reached until n
        // bytes are in.
        long r = sock.recv(out + got, n - got);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

CTSock::CTSock()
    : receive_(std::make_unique<frames::CTermMsg>()), send_(std::make_unique<frames::CTermMsg>()) {}

CTSock::CTSock(std::string host, std::uint16_t port, std::uint16_t addr) : CTSock() {
    credit_program_ = true;
    m_strHost = std::move(host);
    m_nPort = port;
    m_addr_ = addr;
}

CTSock::~CTSock() {
    if (credit_program_) Disconnect();
}

int CTSock::ConnectToServer() {
    // Trusts the flag without probing the socket: a peer that has gone is noticed only when an
    // exchange fails.
    if (m_bConnected) return 1;
    // Noted before connecting, so a failed attempt also counts when the next one is spaced.
    m_tLastAttempt = seconds_ ? seconds_() : platform::monotonic_ms() / 1000;
    if (Connect(m_strHost, m_nPort)) {
        m_bConnected = true;
        return 1;
    }
    Disconnect();
    return 0;
}

void CTSock::Disconnect() {
    if (sock_.is_open()) ::shutdown(sock_.fd(), SHUT_RDWR);
    sock_.close();
    m_bConnected = false;
}

// The reset test comes first, looking at both the last call's error and the one pending in the
// kernel, so a reset is not reported as a normal close. Other failures, such as a plain time-out
// with the peer still there, leave the link open.
void CTSock::note_failure() {
    if (!credit_program_ || !sock_.is_open()) return;
    if (is_reset(sock_.last_error()) || is_reset(pending_socket_error(sock_.fd()))) {
        if (on_reset_) on_reset_(*this);
        return;
    }
    if (peer_has_closed(sock_.fd())) OnClose();
}

// Drops an existing connection first. It does not touch m_bConnected, which only ConnectToServer
// sets, so after a direct call connected() is true while IsConnected() may give 0.
bool CTSock::Connect(const std::string& host, std::uint16_t port, int timeout_ms) {
    sock_.close();
    if (!sock_.connect(host, port, timeout_ms)) return false;
    // One frame each way per exchange: nothing is gained by holding a segment back.
    int one = 1;
    ::setsockopt(sock_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

int CTSock::WaitForBytes(int count, bool exact) {
    if (!sock_.is_open()) return 0;
    // A time-out, a closed peer and a stop request all come out as 0; the caller cannot tell them
    // apart here.
    return wait_for_pending(sock_.fd(), exact ? count : 1, reply_wait_ms_, stop_fd_) == PendingWait::kReady ? 1 : 0;
}

int CTSock::FlushSocket() {
    if (!sock_.is_open()) return 0;
    long pending = bytes_waiting(sock_.fd());
    if (pending <= 0) return 0;
    std::uint8_t piece[kFlushPiece];
    while (pending > 0) {
        // Reads only while bytes are reported waiting, so draining does not block. With 1500
        // waiting, for example, it takes up to 1024 and then the remaining 476.
        long r = sock_.recv(piece, std::min<std::size_t>(sizeof piece, static_cast<std::size_t>(pending)));
        if (r <= 0) {
            if (r < 0 && credit_program_ && is_reset(sock_.last_error()) && on_reset_) on_reset_(*this);
            break;
        }
        pending = bytes_waiting(sock_.fd());
    }
    // Gives 1 even when the drain broke off on an error, so the request that called it still
    // fails.
    return 1;
}

bool CTSock::send_frame(std::uint16_t body_length) {
    send_->m_addr = m_addr_;
    send_->m_length = body_length;
    auto bytes = frames::encode_frame(*send_);
    if (bytes.empty()) return false;
    if (sock_.send_all(bytes.data(), bytes.size())) return true;
    note_failure();
    return false;
}

bool CTSock::read_head(std::uint16_t* length, int waits) {
    bool ready = false;
    // Each pass may last the full reply wait, so two waits allow up to 9900 ms by default. The
    // head is read only once it is complete.
    for (int i = 0; i < waits && !ready; ++i) ready = WaitForBytes(frames::frame::kHeaderSize, true) == 1;
    if (!ready) {
        note_failure();
        return false;
    }
    std::uint8_t head[frames::frame::kHeaderSize];
    if (!read_exact(sock_, head, sizeof head)) {
        note_failure();
        return false;
    }
    receive_->m_addr = frames::get_u16(head + frames::frame::kAddr);
    *length = frames::get_u16(head + frames::frame::kLength);
    // An oversized length fails without touching the body, whose bytes stay on the link until
    // something drains them.
    return *length <= frames::kMaxBody;
}

// The length must have passed read_head's limit; it is not checked again before the bytes go into
// the receive message.
bool CTSock::read_body(std::uint16_t length) {
    if (WaitForBytes(length, true) != 1 || !read_exact(sock_, receive_->m_mesg, length)) {
        note_failure();
        return false;
    }
    receive_->m_length = length;
    return true;
}

int CTSock::FSRequest1(std::uint16_t function, std::uint16_t length, const void* data, std::uint8_t* result,
                       void* reply_data, int limit) {
    namespace req = frames::type1;
    namespace rep = frames::type1_reply;
    // The cut comes before the size check below, so a credit request of 1500 bytes goes out with
    // 1024 instead of being refused.
    if (credit_program_) length = std::min(length, kCreditPayloadMax);
    if (!sock_.is_open() || length > frames::kMaxBody - req::kHeaderSize) return -1;
    if (FlushSocket()) return -1;
    std::memset(send_->m_mesg, 0, sizeof send_->m_mesg);
    std::memset(send_->m_mesg + req::kMark, kColon, req::kMarkSize);
    frames::put_u16(send_->m_mesg + req::kLcode, function);
    // The length field counts the 8-byte request header too: 20 bytes of data give 28.
    frames::put_u16(send_->m_mesg + req::kMslng, static_cast<std::uint16_t>(length + req::kHeaderSize));
    if (length > 0) std::memcpy(send_->m_mesg + req::kPayload, data, length);
    if (!send_frame(static_cast<std::uint16_t>(length + req::kHeaderSize))) return -1;
    if (limit == 0 && !credit_program_) {
        // Clears whatever has already arrived; a reply that comes later makes the next request's
        // drain fail that request.
        FlushSocket();
        return 0;
    }
    std::uint16_t reply_length = 0;
    if (!read_head(&reply_length, 1)) return -1;
    if (reply_length == 0) return 0;
    if (!read_body(reply_length)) return -1;
    // A reply shorter than the 5-byte head leaves result untouched, and its bare length is
    // returned.
    if (reply_length >= rep::kHeaderSize) std::memcpy(result, receive_->m_mesg, rep::kHeaderSize);
    if (reply_length > rep::kHeaderSize && reply_data && limit > 0) {
        // A 25-byte reply carries 20 bytes of data; with a limit of 10, 10 are copied and
        // returned.
        int n = std::min(static_cast<int>(reply_length - rep::kHeaderSize), limit);
        std::memcpy(reply_data, receive_->m_mesg + rep::kData, static_cast<std::size_t>(n));
        return n;
    }
    return reply_length;
}

int CTSock::FSRequest2(const std::uint8_t* header, const void* data, std::uint16_t length,
                       std::uint8_t* reply_header, void* reply_data, int limit) {
    using frames::type2::kHeaderSize;
    if (!sock_.is_open() || length > frames::kMaxBody - kHeaderSize) return -1;
    if (FlushSocket()) return -1;
    std::memset(send_->m_mesg, 0, sizeof send_->m_mesg);
    std::memcpy(send_->m_mesg, header, kHeaderSize);
    if (length > 0) std::memcpy(send_->m_mesg + kHeaderSize, data, length);
    // On the credit program's link send_frame has already run note_failure by now, so a 0 here may
    // come with a link that is closed.
    if (!send_frame(static_cast<std::uint16_t>(length + kHeaderSize))) return credit_program_ ? 0 : -1;
    std::uint16_t reply_length = 0;
    if (!read_head(&reply_length, 1)) return -1;
    if (reply_length == 0) return 0;
    if (!read_body(reply_length)) return -1;
    if (reply_length >= kHeaderSize) {
        std::memcpy(reply_header, receive_->m_mesg, kHeaderSize);
        frames::put_u16(reply_header, reply_length);
    }
    if (reply_length > kHeaderSize) {
        // Unlike FSRequest1, this does not test reply_data for null: the caller must supply room
        // for limit bytes, and limit must not be negative.
        int n = std::min(static_cast<int>(reply_length - kHeaderSize), limit);
        std::memcpy(reply_data, receive_->m_mesg + kHeaderSize, static_cast<std::size_t>(n));
        return n;
    }
    return reply_length;
}

int CTSock::SendRaw(const void* data, std::uint16_t length, int limit) {
    if (!sock_.is_open() || length > frames::kMaxBody) return -1;
    if (FlushSocket()) return -1;
    std::memset(send_->m_mesg, 0, sizeof send_->m_mesg);
    if (length > 0) std::memcpy(send_->m_mesg, data, length);
    if (!send_frame(length)) return -1;
    std::uint16_t reply_length = 0;
    // The relay answers an order line only after spooling it: a second wait before giving up.
    if (!read_head(&reply_length, 2)) return -1;
    if (reply_length == 0) return 0;
    if (!read_body(reply_length)) return -1;
    // The reply's body stays in receive_; the caller learns only its length, capped at limit.
    return std::min(limit, static_cast<int>(reply_length));
}

int CTSock::Receive8(std::uint8_t* reply_header, void* reply_data, int limit) {
    using frames::type1_reply::kHeaderSize;
    if (!sock_.is_open()) return -1;
    std::uint16_t reply_length = 0;
    if (!read_head(&reply_length, 1)) return -1;
    if (reply_length == 0) return 0;
    if (!read_body(reply_length)) return -1;
    // Data is split off only from 8 bytes up. A reply of 5 to 7 bytes copies nothing and returns
    // its length.
    if (reply_length > frames::type2::kHeaderSize - 1) {
        std::memcpy(reply_header, receive_->m_mesg, kHeaderSize);
        int n = std::min(static_cast<int>(reply_length - kHeaderSize), limit);
        std::memcpy(reply_data, receive_->m_mesg + kHeaderSize, static_cast<std::size_t>(n));
        return n;
    }
    return reply_length;
}

void CTSock::ShutdownSend() {
    if (sock_.is_open()) sock_.shutdown_send();
}

void CTSock::OnClose() {
    // Disconnecting first means the handler already sees IsConnected() as 0.
    if (credit_program_) Disconnect();
    if (on_close_) on_close_(*this);
}

}  // namespace pos::shell
