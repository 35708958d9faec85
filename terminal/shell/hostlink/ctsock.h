// The client side of the port-700 link: one blocking request and reply exchange at a time while
// the caller waits (the terminal's main link; later the credit program's and the order display's).
// Each exchange first drains anything left on the link, so a stale reply is never taken for the
// answer: the request then fails and the caller repeats it.
//
// Results: the count of reply data copied (or the reply's length where nothing is copied), 0 for
// an empty reply or a request sent without a reply, -1 when the request cannot have been answered
// (a stale input drained, the send failed, no reply in time, a malformed head, the peer closed or
// the body came short). A failed exchange copies nothing into the caller's areas.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/socket.h"
#include "termserver/frames/term_msg.h"

namespace pos::shell {

class CTSock {
  public:
    // The wait for a reply's head and for its body: the first look and 99 more 50 ms apart.
    static constexpr int kReplyWaitMs = 4950;
    static constexpr int kConnectWaitMs = 3000;
    // Drained in pieces of this size.
    static constexpr std::size_t kFlushPiece = 1024;

    CTSock();
    ~CTSock();
    CTSock(const CTSock&) = delete;
    CTSock& operator=(const CTSock&) = delete;

    bool Connect(const std::string& host, std::uint16_t port, int timeout_ms = kConnectWaitMs);
    bool connected() const { return sock_.is_open(); }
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
    int FSRequest2(const std::uint8_t* header, const void* data, std::uint16_t length, std::uint8_t* reply_header,
                   void* reply_data, int limit);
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
    void set_close_handler(std::function<void(CTSock&)> handler) { on_close_ = std::move(handler); }
    void OnClose();

    // Tests shorten the reply wait instead of waiting five seconds for a peer that stays silent.
    void set_reply_wait_ms(int ms) { reply_wait_ms_ = ms; }

  private:
    bool send_frame(std::uint16_t body_length);
    // Reads a head announcing at most 1032 bytes, after waiting `waits` times for it.
    bool read_head(std::uint16_t* length, int waits);
    // Reads the announced body into the receive message; false when it does not come whole.
    bool read_body(std::uint16_t length);

    platform::TcpSocket sock_;
    std::uint16_t m_addr_ = 0;
    std::unique_ptr<frames::CTermMsg> receive_;
    std::unique_ptr<frames::CTermMsg> send_;
    std::function<void(CTSock&)> on_close_;
    int reply_wait_ms_ = kReplyWaitMs;
};

}  // namespace pos::shell
