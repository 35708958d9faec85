// The file server's end of its link to the terminal server: its own copy of the relay socket
// class, a client that connects to the terminal server's host and port. The socket is read when
// it is readable, into a per-link frame reader, so a frame is served as soon as it is whole and
// one read is never taken for one frame.
//
// FsLink is what the document needs of the link; tests put a fake link in its place.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"
#include "common/frames/frame_reader.h"
#include "common/frames/term_msg.h"

namespace pos::fs {

class FsLink {
  public:
    virtual ~FsLink() = default;

    virtual bool ConnectTerminalSocket() = 0;
    virtual void ShutdownSocket() = 0;
    virtual bool connected() const = 0;
    // Bytes sent (frame header included) or -1; connects first when not connected.
    virtual int SendMsg(const frames::CTermMsg& msg) = 0;
    // Sends the frames in their order; false when the link failed (what follows is not sent).
    virtual bool SendMsgs(const std::vector<frames::CTermMsg>& msgs) {
        for (const frames::CTermMsg& m : msgs)
            if (SendMsg(m) < 0) return false;
        return true;
    }
    // Takes what has arrived without waiting. The next whole frame: its body length (> 0, or 0
    // for an empty frame with `complete` set); 0 with `complete` clear when no whole frame is
    // there; -1 when a bad frame was flushed or the link is gone.
    virtual int ReceiveMsg(frames::CTermMsg& out, bool* complete) = 0;
    // Waits up to timeout_ms for bytes (or the peer's close). True when there is something to
    // take (a buffered frame counts).
    virtual bool WaitReadable(int timeout_ms) = 0;
    // The descriptor to poll for readable, -1 while not connected.
    virtual int poll_fd() const = 0;
    // True once for each time the link was lost (shut down after being connected).
    bool TakeLost() {
        bool lost = lost_;
        lost_ = false;
        return lost;
    }

  protected:
    bool lost_ = false;
};

// The file server's CTerminalSocket: host, port and own address from the command line.
class CTerminalSocket : public FsLink {
  public:
    using Trace = std::function<void(std::string_view)>;

    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr std::uint16_t kHighestAddress = 200;

    CTerminalSocket(std::string host, std::uint16_t port, std::uint16_t addr, Trace trace);
    ~CTerminalSocket() override;

    bool ConnectTerminalSocket() override;
    void ShutdownSocket() override;
    bool connected() const override { return m_bConnected; }
    int SendMsg(const frames::CTermMsg& msg) override;
    // The frames go out together, a few write calls for many frames.
    bool SendMsgs(const std::vector<frames::CTermMsg>& msgs) override;
    int ReceiveMsg(frames::CTermMsg& out, bool* complete) override;
    bool WaitReadable(int timeout_ms) override;
    int poll_fd() const override { return m_bConnected ? socket_.fd() : -1; }

    // Whether trace lines are written now: while not, the lines of each frame are not made.
    void set_trace_wanted(std::function<bool()> wanted) { trace_wanted_ = std::move(wanted); }

    int last_error() const { return m_nError; }
    std::uint16_t own_address() const { return m_nAddr; }

  private:
    // One frame taken from the stream, or the mark of a bad frame and what its flush threw away.
    struct Taken {
        bool bad = false;
        long flushed = 0;
        frames::CTermMsg msg;
    };

    // Reads everything the socket holds and takes the whole frames out; notes a close by the peer.
    void Fill();
    void TakeFrames();
    // Throws away what is buffered and what is pending; the count thrown away.
    long Flush(long already);
    bool tracing() const { return m_bTrace && trace_ && (!trace_wanted_ || trace_wanted_()); }
    void trace(std::string_view line) const {
        if (tracing()) trace_(line);
    }

    platform::TcpSocket socket_;
    frames::FrameReader reader_;
    std::deque<Taken> taken_;
    int m_nError = 0;
    bool m_bTrace = true;
    bool m_bConnected = false;
    std::uint16_t m_nAddr;
    std::uint16_t m_nPort;
    std::string m_strHost;
    Trace trace_;
    std::function<bool()> trace_wanted_;
};

}  // namespace pos::fs
