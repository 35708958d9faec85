// The client side of the port-700 link: one blocking request and reply exchange at a time while
// the caller waits (the terminal's main link; later the credit program's and the order display's).
// Each exchange first drains anything left on the link, so a stale reply is never taken for the
// answer: the request then fails and the caller repeats it.
//
// Results: the count of reply data copied (or the reply's length where nothing is copied), 0 for
// an empty reply or a request sent without a reply, -1 when the request cannot have been answered
// (a stale input drained, the send failed, no reply in time, a malformed head, the peer closed or
// the body came short). A failed exchange copies nothing into the caller's areas.
//
// The credit program's link (made with the host, port and address) behaves differently in a few
// points, because the file server answers only a write it stored:
//  - every request awaits its reply, also with a reply limit of 0 (record writes, status lines);
//  - a Type 1 payload longer than 1024 bytes is cut, not refused; a Type 2 request whose frame
//    cannot be sent gives 0;
//  - a send or receive that fails with a connection reset or shutdown runs the reset handler (the
//    program ends on it); a peer that closes the link normally only disconnects it;
//  - ConnectToServer / Disconnect / IsConnected keep the connected flag and the time of the last
//    attempt, by which the program spaces its reconnections.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/socket.h"
#include "common/frames/term_msg.h"

namespace pos::shell {

class CTSock {
  public:
    // The wait for a reply's head and for its body: the first look and 99 more 50 ms apart.
    static constexpr int kReplyWaitMs = 4950;
    static constexpr int kConnectWaitMs = 3000;
    // Drained in pieces of this size.
    static constexpr std::size_t kFlushPiece = 1024;
    // The most payload the credit program's link puts into a Type 1 request.
    static constexpr std::uint16_t kCreditPayloadMax = 1024;

    CTSock();
    // The credit program's link to one file-server host; nothing is connected yet.
    CTSock(std::string host, std::uint16_t port, std::uint16_t addr);
    ~CTSock();
    CTSock(const CTSock&) = delete;
    CTSock& operator=(const CTSock&) = delete;

    bool Connect(const std::string& host, std::uint16_t port, int timeout_ms = kConnectWaitMs);
    bool connected() const { return sock_.is_open(); }
    bool credit_program() const { return credit_program_; }

    // The credit program's connection bookkeeping. ConnectToServer: 1 at once while connected;
    // otherwise notes the time of the attempt and connects (1) or disconnects (0).
    int ConnectToServer();
    // Shuts the link down both ways, closes it and clears the connected flag.
    void Disconnect();
    int IsConnected() const { return m_bConnected ? 1 : 0; }
    const std::string& host() const { return m_strHost; }
    std::uint16_t port() const { return m_nPort; }
    // Seconds of the clock given to set_seconds_clock; 1 before the first attempt, so that the
    // first attempt is due at once.
    std::int64_t last_attempt() const { return m_tLastAttempt; }
    // The clock of the attempt times (monotonic seconds unless a test gives its own).
    void set_seconds_clock(std::function<std::int64_t()> now) { seconds_ = std::move(now); }
    // A request failed with a connection reset or shutdown (the credit program ends on it).
    void set_reset_handler(std::function<void(CTSock&)> handler) { on_reset_ = std::move(handler); }
    int fd() const { return sock_.fd(); }

    // The link address: the frame address of every frame sent (the terminal's number).
    void set_address(std::uint16_t addr) { m_addr_ = addr; }
    std::uint16_t address() const { return m_addr_; }

    // Type 1 request: "::::", function, length + 8, data. Reply: its 5-byte head into result,
    // at most `limit` bytes of its data into reply_data. limit 0 sends without awaiting a reply.
    int FSRequest1(std::uint16_t function, std::uint16_t length, const void* data, std::uint8_t* result,
                   void* reply_data, int limit);
    // Type 2 request behind the caller's 8-byte header. Reply: its header (first word replaced by
    // the reply's frame length) and at most `limit` bytes of data after it.
    int FSRequest2(const std::uint8_t* header, const void* data, std::uint16_t length,
                   std::uint8_t* reply_header, void* reply_data, int limit);
    // Sends `data` as the whole body and consumes one reply; min(limit, reply length).
    int SendRaw(const void* data, std::uint16_t length, int limit);
    // Reads one more reply without sending or draining: bytes 0-4 of its body into the first 5
    // bytes of reply_header, at most `limit` bytes from body byte 5 into reply_data.
    int Receive8(std::uint8_t* reply_header, void* reply_data, int limit);

    // 1 once `count` bytes (exact) or any byte wait, 0 when none came in time or the peer closed.
    int WaitForBytes(int count, bool exact);
    // Drops whatever waits; 1 when anything did.
    int FlushSocket();

    // Stops sending (the document does this before it lets the link go at close).
    void ShutdownSend();

    // The peer closed the link: the owner's handler runs (it must not delete the link inside it).
    // The credit program's link is disconnected first.
    void set_close_handler(std::function<void(CTSock&)> handler) { on_close_ = std::move(handler); }
    void OnClose();

    // Tests shorten the reply wait instead of waiting five seconds for a peer that stays silent.
    void set_reply_wait_ms(int ms) { reply_wait_ms_ = ms; }
    // A descriptor that is readable once the program is asked to stop (-1 none): a reply awaited
    // then is given up at once, as one that did not come.
    void set_stop_fd(int fd) { stop_fd_ = fd; }

  private:
    bool send_frame(std::uint16_t body_length);
    // Reads a head announcing at most 1032 bytes, after waiting `waits` times for it.
    bool read_head(std::uint16_t* length, int waits);
    // Reads the announced body into the receive message; false when it does not come whole.
    bool read_body(std::uint16_t length);
    // The credit program's link after a send or receive failed: a reset or shutdown runs the
    // reset handler, a peer that closed normally is the close notification.
    void note_failure();

    platform::TcpSocket sock_;
    std::uint16_t m_addr_ = 0;
    std::unique_ptr<frames::CTermMsg> receive_;
    std::unique_ptr<frames::CTermMsg> send_;
    std::function<void(CTSock&)> on_close_;
    int reply_wait_ms_ = kReplyWaitMs;
    int stop_fd_ = -1;

    bool credit_program_ = false;
    std::string m_strHost;
    std::uint16_t m_nPort = 0;
    bool m_bConnected = false;
    std::int64_t m_tLastAttempt = 1;
    std::function<std::int64_t()> seconds_;
    std::function<void(CTSock&)> on_reset_;
};

}  // namespace pos::shell
