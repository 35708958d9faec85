#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"

namespace pos::platform {
namespace {

// How long a test waits for what loopback brings: only a fault runs into it, so it is generous
// for a loaded machine.
constexpr int kEventLimitMs = 60000;

// A connected pair on loopback: `client` connected to a listener on a free port, `server` the
// accepted end.
struct Link {
    TcpSocket listener, client, server;
    Link() {
        EXPECT_TRUE(listener.listen(0, 5, "127.0.0.1")) << listener.last_error();
        EXPECT_NE(listener.local_port(), 0);
        EXPECT_TRUE(client.connect("127.0.0.1", listener.local_port(), kEventLimitMs)) << client.last_error();
        EXPECT_TRUE(listener.accept(&server)) << listener.last_error();
    }
};

// Polls until the socket holds n bytes to read (or a generous deadline passes).
long wait_pending(TcpSocket& s, long n) {
    std::int64_t deadline = monotonic_ms() + kEventLimitMs;
    long have = 0;
    while (monotonic_ms() < deadline && (have = s.bytes_pending()) < n) {
        bool readable = false;
        s.wait(&readable, nullptr, 10);
    }
    return have;
}

std::string recv_exactly(TcpSocket& s, std::size_t n) {
    std::string out;
    char buf[256];
    while (out.size() < n) {
        bool readable = false;
        if (!s.wait(&readable, nullptr, kEventLimitMs)) break;
        long r = s.recv(buf, std::min(sizeof buf, n - out.size()));
        if (r <= 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    return out;
}

TEST(Socket, ConnectAcceptAndBytesBothWaysOnLoopback) {
    Link l;
    EXPECT_EQ(l.server.peer_address(), "127.0.0.1");
    EXPECT_EQ(l.server.peer_port(), l.client.local_port());
    EXPECT_TRUE(l.server.peer_is_local());

    const std::string frame("\x03\x00\x05\x00hello", 9);  // binary, with NULs
    ASSERT_TRUE(l.client.send_all(frame.data(), frame.size()));
    EXPECT_EQ(wait_pending(l.server, 9), 9);  // FIONREAD sees them before they are read
    EXPECT_EQ(recv_exactly(l.server, 9), frame);
    EXPECT_EQ(l.server.bytes_pending(), 0);

    ASSERT_EQ(l.server.send("back", 4), 4);
    EXPECT_EQ(recv_exactly(l.client, 4), "back");

    // The peer's close reads as 0 bytes.
    l.client.close();
    bool readable = false;
    ASSERT_TRUE(l.server.wait(&readable, nullptr, kEventLimitMs));
    char c;
    EXPECT_EQ(l.server.recv(&c, 1), 0);
}

TEST(Socket, NonBlockingCallsWithNothingToDoSayWouldBlock) {
    TcpSocket listener;
    ASSERT_TRUE(listener.set_blocking(false));
    ASSERT_TRUE(listener.listen(0, 5, "127.0.0.1"));
    TcpSocket none;
    EXPECT_FALSE(listener.accept(&none));
    EXPECT_EQ(listener.last_error(), kWsaEwouldblock);

    TcpSocket client;
    ASSERT_TRUE(client.connect("127.0.0.1", listener.local_port(), kEventLimitMs)) << client.last_error();
    bool readable = false;
    ASSERT_TRUE(listener.wait(&readable, nullptr, kEventLimitMs));
    EXPECT_TRUE(readable);
    TcpSocket server;
    ASSERT_TRUE(listener.accept(&server));
    EXPECT_FALSE(server.blocking());  // takes the listener's mode, as on Winsock

    char buf[4];
    EXPECT_EQ(server.recv(buf, sizeof buf), -1);
    EXPECT_EQ(server.last_error(), kWsaEwouldblock);
    EXPECT_EQ(client.send("ab", 2), 2);
    ASSERT_EQ(wait_pending(server, 2), 2);
    EXPECT_EQ(server.recv(buf, sizeof buf), 2);

    // Back to blocking: the next recv waits for its bytes instead.
    ASSERT_TRUE(server.set_blocking(true));
    EXPECT_EQ(client.send("cd", 2), 2);
    EXPECT_EQ(server.recv(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "cd");
}

TEST(Socket, NonBlockingConnectIsStartedAndFinished) {
    TcpSocket listener;
    ASSERT_TRUE(listener.listen(0, 5, "127.0.0.1"));
    TcpSocket client;
    ASSERT_TRUE(client.set_blocking(false));
    if (!client.start_connect("127.0.0.1", listener.local_port())) {
        ASSERT_EQ(client.last_error(), kWsaEwouldblock);
        bool writable = false;
        ASSERT_TRUE(client.wait(nullptr, &writable, kEventLimitMs));
        ASSERT_TRUE(client.finish_connect()) << client.last_error();
    }
    TcpSocket server;
    ASSERT_TRUE(listener.accept(&server));
    EXPECT_EQ(client.send("x", 1), 1);
    EXPECT_EQ(recv_exactly(server, 1), "x");
}

TEST(Socket, ConnectToAPortWithoutListenerIsRefused) {
    // A bound socket that does not listen holds the port, so nobody else can take it meanwhile.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&sa), &len), 0);

    TcpSocket client;
    EXPECT_FALSE(client.connect("127.0.0.1", ntohs(sa.sin_port), 2000));
    EXPECT_EQ(client.last_error(), kWsaEconnrefused);
    EXPECT_FALSE(client.is_open());
    close(holder);
}

TEST(Socket, ConnectThatIsNotAnsweredTimesOut) {
    // A listener that never accepts and whose queue is full drops further connection requests,
    // so the next connect is never answered.
    TcpSocket listener;
    ASSERT_TRUE(listener.listen(0, 0, "127.0.0.1"));
    std::vector<TcpSocket> queued;
    std::optional<std::int64_t> timed_out_after;
    for (int i = 0; i < 16 && !timed_out_after; ++i) {
        TcpSocket c;
        std::int64_t start = monotonic_ms();
        if (c.connect("127.0.0.1", listener.local_port(), 300)) {
            queued.push_back(std::move(c));
            continue;
        }
        ASSERT_EQ(c.last_error(), kWsaEtimedout);
        timed_out_after = monotonic_ms() - start;
    }
    ASSERT_TRUE(timed_out_after.has_value());
    EXPECT_GE(*timed_out_after, 240);
    EXPECT_LT(*timed_out_after, kEventLimitMs);  // it ends on its time-out, not on an answer
}

TEST(Socket, SecondListenerOnAPortIsRefused) {
    TcpSocket first, second;
    ASSERT_TRUE(first.listen(0, 5, "127.0.0.1"));
    EXPECT_FALSE(second.listen(first.local_port(), 5, "127.0.0.1"));
    EXPECT_EQ(second.last_error(), kWsaEaddrinuse);
}

TEST(Socket, SendingToAPeerThatResetIsAnErrorNotASignal) {
    Link l;
    // Closing with unread bytes makes the kernel reset the connection.
    ASSERT_EQ(l.client.send("unread", 6), 6);
    ASSERT_EQ(wait_pending(l.server, 6), 6);
    l.server.close();
    std::int64_t deadline = monotonic_ms() + kEventLimitMs;
    long r = 0;
    while (monotonic_ms() < deadline && (r = l.client.send("more", 4)) >= 0) {
        bool readable = false;
        l.client.wait(&readable, nullptr, 10);
    }
    ASSERT_EQ(r, -1);  // still running: no SIGPIPE
    EXPECT_EQ(l.client.last_error(), kWsaEconnreset);
}

TEST(Socket, CallsOnAClosedSocketFail) {
    TcpSocket s;
    char c;
    EXPECT_EQ(s.send("x", 1), -1);
    EXPECT_EQ(s.last_error(), kWsaEnotsock);
    EXPECT_EQ(s.recv(&c, 1), -1);
    EXPECT_EQ(s.bytes_pending(), -1);
    EXPECT_EQ(s.peer_address(), "");
}

TEST(Socket, ErrnoValuesBecomeTheWinsockCodesCallersTest) {
    const std::pair<int, int> cases[] = {
        {EWOULDBLOCK, 10035},  {EINPROGRESS, 10035}, {ECONNRESET, 10054}, {ECONNREFUSED, 10061},
        {ETIMEDOUT, 10060},    {ENOTCONN, 10057},    {ECONNABORTED, 10053}, {EADDRINUSE, 10048},
        {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051}, {EPIPE, 10054},
    };
    for (auto [err, wsa] : cases) EXPECT_EQ(wsa_error_from_errno(err), wsa) << err;
}

TEST(Socket, DefaultPortIs700UnlessPosPortSaysOtherwise) {
    const char* saved = std::getenv("POS_PORT");
    std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    const std::pair<const char*, std::uint16_t> cases[] = {
        {nullptr, 700}, {"7001", 7001}, {"65535", 65535}, {"", 700},    {"0", 700},
        {"70000", 700}, {"abc", 700},   {"12x", 700},     {"-5", 700},  {" 80", 700},
    };
    for (auto [value, port] : cases) {
        if (value)
            setenv("POS_PORT", value, 1);
        else
            unsetenv("POS_PORT");
        EXPECT_EQ(default_port(), port) << (value ? value : "(unset)");
    }
    if (old)
        setenv("POS_PORT", old->c_str(), 1);
    else
        unsetenv("POS_PORT");
}

TEST(Socket, LocalAddressesAreLoopbackAndOurOwnInterfaces) {
    EXPECT_TRUE(is_local_address("127.0.0.1"));
    EXPECT_TRUE(is_local_address("127.3.2.1"));
    EXPECT_FALSE(is_local_address("192.0.2.55"));  // documentation range, never assigned
    EXPECT_FALSE(is_local_address("not an address"));
    EXPECT_FALSE(is_local_address(""));

    // A link that comes in through one of this machine's other addresses is local too.
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    std::string own;
    for (ifaddrs* i = list; i && own.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in sin{};
        std::memcpy(&sin, i->ifa_addr, sizeof sin);
        if ((ntohl(sin.sin_addr.s_addr) >> 24) == 127) continue;
        char buf[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &sin.sin_addr, buf, sizeof buf)) own = buf;
    }
    freeifaddrs(list);
    if (own.empty()) GTEST_SKIP() << "no interface address besides loopback";
    TcpSocket listener, client, server;
    ASSERT_TRUE(listener.listen(0));
    ASSERT_TRUE(client.connect(own, listener.local_port(), kEventLimitMs)) << client.last_error();
    ASSERT_TRUE(listener.accept(&server));
    EXPECT_EQ(server.peer_address(), own);
    EXPECT_TRUE(server.peer_is_local());
}

}  // namespace
}  // namespace pos::platform
