// TCP over IPv4 behind a small class, with the Winsock error codes that the programs test for
// (WSAEWOULDBLOCK from a non-blocking socket with nothing to do, WSAECONNRESET from a dropped
// peer ...). Every call returns whether it worked and leaves the code in last_error(). Sending
// never raises SIGPIPE: a peer that went away is an error code, not the end of the program.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace pos::platform {

inline constexpr int kWsaEintr = 10004;
inline constexpr int kWsaEbadf = 10009;
inline constexpr int kWsaEacces = 10013;
inline constexpr int kWsaEfault = 10014;
inline constexpr int kWsaEinval = 10022;
inline constexpr int kWsaEmfile = 10024;
inline constexpr int kWsaEwouldblock = 10035;
inline constexpr int kWsaEinprogress = 10036;
inline constexpr int kWsaEalready = 10037;
inline constexpr int kWsaEnotsock = 10038;
inline constexpr int kWsaEmsgsize = 10040;
inline constexpr int kWsaEafnosupport = 10047;
inline constexpr int kWsaEaddrinuse = 10048;
inline constexpr int kWsaEaddrnotavail = 10049;
inline constexpr int kWsaEnetdown = 10050;
inline constexpr int kWsaEnetunreach = 10051;
inline constexpr int kWsaEnetreset = 10052;
inline constexpr int kWsaEconnaborted = 10053;
inline constexpr int kWsaEconnreset = 10054;
inline constexpr int kWsaEnobufs = 10055;
inline constexpr int kWsaEisconn = 10056;
inline constexpr int kWsaEnotconn = 10057;
inline constexpr int kWsaEshutdown = 10058;
inline constexpr int kWsaEtimedout = 10060;
inline constexpr int kWsaEconnrefused = 10061;
inline constexpr int kWsaEhostdown = 10064;
inline constexpr int kWsaEhostunreach = 10065;
inline constexpr int kWsaHostNotFound = 11001;

// The Winsock code of an errno value (kWsaEinval for one without a closer match).
int wsa_error_from_errno(int err);

// The port of the terminal server: 700, or POS_PORT when it holds a port number (tests, and
// sites that do not run as root).
std::uint16_t default_port();

// Whether an IPv4 address ("127.0.0.1", "192.168.1.20") is one of this machine's own: loopback
// or the address of any of its interfaces.
bool is_local_address(const std::string& ipv4);

// Which process is at the other end of a TCP connection made on this machine (socket_peer.cpp).
//
// The kernel's peer credentials (SO_PEERCRED) name the peer process only on Unix-domain sockets;
// on a TCP socket they answer pid 0. For TCP the kernel's connection table is read instead: the
// peer's end is the row of /proc/net/tcp whose local and remote addresses are this socket's
// swapped, and that row names the socket inode of the peer's end and the user owning it. A
// process holds that socket when the inode is among its descriptors (/proc/<pid>/fd), which only
// the process itself (or one allowed to trace it) can have made.
struct LocalPeer {
    unsigned long inode = 0;  // socket inode of the peer's end
    unsigned uid = 0;         // the user that owns it
};
// False when the connection's peer is not on this machine (or its end is already gone).
bool find_local_peer(int fd, LocalPeer* out);
// Whether process `pid` holds socket `inode` among its descriptors; false also when its
// descriptors cannot be read (another user's process, or it has ended).
bool process_holds_socket(pid_t pid, unsigned long inode);
// Both of the above: whether the other end of connection `fd` belongs to process `pid`.
bool peer_is_process(int fd, pid_t pid);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& o) noexcept;
    TcpSocket& operator=(TcpSocket&& o) noexcept;

    // Binds (to `address`, or to every interface when it is empty) and listens. Port 0 takes a
    // free port; local_port() tells which.
    bool listen(std::uint16_t port, int backlog = 5, const std::string& address = "");
    // Takes one waiting connection into `client`; on a non-blocking socket with none waiting,
    // false with kWsaEwouldblock.
    bool accept(TcpSocket* client);
    // Connects to a host name or dotted address. timeout_ms < 0 waits as long as the system does;
    // otherwise a connection not made in time fails with kWsaEtimedout. The socket keeps the
    // blocking mode set before.
    bool connect(const std::string& host, std::uint16_t port, int timeout_ms = -1);
    // The local address the next connect starts from (a dotted address; empty: the system's
    // choice). Tests play peers on other loopback addresses (127.0.0.2, ...) with it.
    void set_source_address(std::string address) { source_address_ = std::move(address); }
    // Starts a connection on a non-blocking socket and returns at once: true when it is already
    // made, else false with kWsaEwouldblock while it is under way (then wait for writable and
    // ask finish_connect) or another code.
    bool start_connect(const std::string& host, std::uint16_t port);
    // The outcome of a connection started: true when made, else the code it failed with
    // (kWsaEwouldblock while still under way).
    bool finish_connect();

    bool set_blocking(bool blocking);
    bool blocking() const { return blocking_; }

    // Bytes sent (may be fewer than n on a non-blocking socket) or -1.
    long send(const void* buf, std::size_t n);
    // Sends all n bytes, waiting for room even on a non-blocking socket; false on an error.
    bool send_all(const void* buf, std::size_t n);
    // Bytes received, 0 when the peer has closed, or -1 (kWsaEwouldblock when nothing waits on a
    // non-blocking socket).
    long recv(void* buf, std::size_t n);
    // Bytes waiting to be received (FIONREAD); -1 on an error.
    long bytes_pending();

    // Waits up to timeout_ms (-1 for ever) for the socket to become readable (data, a waiting
    // connection, or the peer's close) or writable. Sets the flags asked for; false on an error
    // or when nothing came in time (then last_error() is 0).
    bool wait(bool* readable, bool* writable, int timeout_ms);

    bool shutdown_send();
    void close();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    std::uint16_t local_port() const;
    // Dotted address and port of the peer; empty and 0 when unknown.
    std::string peer_address() const;
    std::uint16_t peer_port() const;
    // Whether the peer is this machine itself.
    bool peer_is_local() const;
    // Whether the other end of this connection is held by process `pid` (see peer_is_process).
    bool peer_is_process(pid_t pid) const;

    int last_error() const { return last_error_; }
    int last_errno() const { return last_errno_; }

private:
    explicit TcpSocket(int fd) : fd_(fd) {}
    bool fail(int wsa, int err);
    bool fail_errno(int err) { return fail(wsa_error_from_errno(err), err); }
    bool ok();
    bool open_stream();

    int fd_ = -1;
    bool blocking_ = true;
    std::string source_address_;
    int last_error_ = 0;
    int last_errno_ = 0;
};

}  // namespace pos::platform
