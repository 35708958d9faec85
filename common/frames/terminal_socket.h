// One end of a port-700 link as the terminal server sees it, and its listener.
//
// The socket is non-blocking and read only when the loop's wait says it is readable: everything
// that has arrived goes into the connection's FrameReader, and whole frames are taken out in
// arrival order.
// A partial frame waits there for its remaining bytes; no read ever waits for them, so one slow
// peer never holds the others up. Frames are sent whole; what the kernel does not take at once is
// kept and sent when the socket is writable, so a peer that stops reading cannot stall the server
// either (past kMaxQueuedOutput its link is closed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "common/frames/frame_reader.h"
#include "common/frames/term_msg.h"
#include "common/frames/trace_sink.h"

namespace pos::frames {

inline constexpr std::size_t kMaxQueuedOutput = 1 << 20;
// Connections the kernel completes before the program takes them. Five were enough for the
// terminals, but while a peer floods the port a terminal's connect then waits for the kernel's
// second try (a second and more); the program takes what is waiting at once and closes what it
// refuses, so a deeper queue costs nothing.
inline constexpr int kListenBacklog = 128;

class CTerminalSocket {
  public:
    enum class ReadResult {
        kOpen,    // read what was there; the link is still up
        kClosed,  // the peer closed the link (or it broke); the closed flag is set
    };

    // Takes an accepted (or connected) socket and makes it non-blocking.
    CTerminalSocket(platform::TcpSocket socket, TraceSink& trace);
    ~CTerminalSocket();
    CTerminalSocket(const CTerminalSocket&) = delete;
    CTerminalSocket& operator=(const CTerminalSocket&) = delete;

    // Reads what has arrived into the frame reader, at most `budget` bytes (so that one busy
    // peer cannot keep the loop to itself).
    ReadResult ReadAvailable(std::size_t budget = 256 * 1024);
    // The next whole frame, traced as it is taken; kDrained after a bad length word.
    FrameReader::Result ReceiveMsg(CTermMsg& out);

    // Sends one frame (a 0-length one as is: the document blanks those). False when the link
    // failed: the socket is then closed and flagged, and the document sweeps it later. With
    // `flush` false the frame only joins the queue, and the next FlushOutput sends it together with
    // the others (one system call for all the frames a round of the loop has for this peer).
    bool SendMsg(const CTermMsg& msg, bool flush = true);
    // Sends what is still queued; false when the link failed.
    bool FlushOutput();
    bool wants_write() const { return out_head_ < out_.size(); }

    // Closes the socket and sets the closed flag.
    void Close();
    // Shuts the sending side and reads away what is pending for at most `limit_ms`.
    void ShutdownAndDrain(int limit_ms);

    bool closed() const { return closed_; }
    int fd() const { return socket_.fd(); }
    // A number no other socket of this process has had (from 1 on): what tells this socket from
    // an earlier one that had its descriptor.
    std::uint64_t serial() const { return serial_; }
    const std::string& peer_name() const { return peer_name_; }
    std::uint16_t peer_port() const { return peer_port_; }
    // Whether the peer is this machine (loopback or one of its own interface addresses).
    bool peer_is_local() const { return peer_local_; }
    void set_peer_local(bool local) { peer_local_ = local; }
    // The address the first frame gave the link; 0 until then.
    std::uint8_t terminal_address() const { return reader_.terminal_address(); }
    const FrameReader& reader() const { return reader_; }
    std::size_t queued_output() const { return out_.size() - out_head_; }

    // Frame traces of this link (on at construction).
    bool frame_trace = true;
    // When the program took the connection (its own clock), and how many of its frames wait in
    // the program's queue: what bounds a connection's share of the server.
    std::int64_t accepted_ms = 0;
    int queued_frames = 0;
    // Frames of it sent on to the file server that the file server may not have served yet, and
    // how many of those no settling request (the document's) has followed yet.
    int at_file_server = 0;
    int unsettled_frames = 0;
    // When the program last took a whole frame of it (its own clock; 0 before the first).
    std::int64_t last_frame_ms = 0;
    std::int64_t last_active_ms() const { return last_frame_ms > accepted_ms ? last_frame_ms : accepted_ms; }

  private:
    void trace(const std::string& line);
    void fail_send(int error);

    platform::TcpSocket socket_;
    std::uint64_t serial_;
    TraceSink& trace_;
    FrameReader reader_;
    std::string peer_name_;
    std::uint16_t peer_port_ = 0;
    bool peer_local_ = false;
    bool closed_ = false;
    std::vector<std::uint8_t> out_;
    std::size_t out_head_ = 0;
};

class CListeningSocket {
  public:
    // Listens on `port` (0: a free one) of `address` (empty: every interface), backlog
    // kListenBacklog, non-blocking. False with error() (a Winsock code).
    bool Listen(std::uint16_t port, const std::string& address = "");
    // Takes one waiting connection; false when none waits (or the accept failed).
    bool Accept(platform::TcpSocket* client);
    std::uint16_t port() const { return socket_.local_port(); }
    int fd() const { return socket_.fd(); }
    int error() const { return socket_.last_error(); }
    void Close() { socket_.close(); }

  private:
    platform::TcpSocket socket_;
};

}  // namespace pos::frames
