// A terminal server document on a loopback port with test peers that speak raw frames: the test
// drives the document's event loop itself (ServeIo, Tick) and owns its clock, so nothing sleeps.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/frame_reader.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "termserver/server/ts_document.h"

namespace pos::ts::testing {

using namespace pos::frames;

struct RecordingHost : TsHost {
    bool trace_on = true;
    std::vector<std::string> traces;
    std::vector<std::string> boxes;
    std::vector<ViewChange> changes;
    bool tracing() const override { return trace_on; }
    void trace(std::string_view line) override { traces.emplace_back(line); }
    // Runs while a box is open (a box of the window runs the window's loop).
    std::function<void()> on_box;
    void message_box(std::string_view text) override {
        boxes.emplace_back(text);
        if (on_box) on_box();
    }
    void view_changed(const StatusViewModel&, ViewChange change) override { changes.push_back(change); }
    std::vector<std::string> notices;
    std::vector<std::string> status_lines;
    void notice(std::string_view line) override {
        notices.emplace_back(line);
        TsHost::notice(line);
    }
    void status_line(std::string_view line) override { status_lines.emplace_back(line); }
    bool traced(std::string_view needle) const {
        for (const auto& t : traces)
            if (t.find(needle) != std::string::npos) return true;
        return false;
    }
};

struct RecordingRunner : ProgramRunner {
    std::vector<platform::ProcessOptions> servers;
    std::vector<platform::ProcessOptions> detached;
    bool fail_servers = false;
    bool running = false;  // false: every server has ended
    std::map<std::string, ServerState> states;
    pid_t next_pid = 4001;
    bool start_server(const platform::ProcessOptions& o, std::string* error) override {
        if (fail_servers) {
            *error = "refused by the test";
            return false;
        }
        servers.push_back(o);
        ServerState& s = states[o.program];
        s = ServerState{};
        s.started = true;
        s.pid = next_pid++;
        s.running = true;
        running = true;
        return true;
    }
    bool servers_running() override { return running; }
    ServerState server_state(const std::string& program) override {
        auto it = states.find(program);
        if (it == states.end()) return {};
        ServerState s = it->second;
        s.running = s.running && running;
        return s;
    }
    // A server ends by itself: with an exit code, or by a signal (128 + it).
    void end(const std::string& program, int exit_code, int signal = 0) {
        ServerState& s = states[program];
        s.running = false;
        s.exit_code = signal ? 128 + signal : exit_code;
        s.term_signal = signal;
        running = false;
        for (const auto& [name, state] : states) running = running || state.running;
    }
    bool start_detached(const platform::ProcessOptions& o, std::string*) override {
        detached.push_back(o);
        return true;
    }
};

// Bytes as a string, for building bodies by hand.
inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

inline CTermMsg raw_frame(std::uint16_t addr, std::string_view body) {
    CTermMsg m;
    m.m_addr = addr;
    m.set_body(body);
    return m;
}

inline std::string body_of(const CTermMsg& m) {
    return std::string(reinterpret_cast<const char*>(m.m_mesg), m.m_length);
}

// A Type 1 request: four colons, lcode, mslng (body length), payload.
inline CTermMsg t1req(std::uint16_t addr, std::uint16_t lcode, std::string_view payload) {
    std::string body = "::::";
    body += static_cast<char>(lcode & 0xFF);
    body += static_cast<char>(lcode >> 8);
    std::size_t mslng = payload.size() + 8;
    body += static_cast<char>(mslng & 0xFF);
    body += static_cast<char>(mslng >> 8);
    body += payload;
    return raw_frame(addr, body);
}

inline std::string words(std::initializer_list<std::uint16_t> list) {
    std::string s;
    for (auto w : list) {
        s += static_cast<char>(w & 0xFF);
        s += static_cast<char>(w >> 8);
    }
    return s;
}

// A Type 2 request: dest, source, fun, subfun, flag, rec_no, msg_length, message, data.
inline CTermMsg t2req(std::uint16_t addr, std::uint8_t fun, std::uint8_t subfun, std::uint8_t flag,
                      std::uint16_t rec_no, std::string_view message, std::string_view data = {}) {
    std::string body = bytes({1, static_cast<int>(addr & 0xFF), fun, subfun, flag, rec_no & 0xFF, rec_no >> 8,
                              static_cast<int>(message.size())});
    body += message;
    body += data;
    return raw_frame(addr, body);
}

class Peer {
  public:
    // From `from` (another loopback address plays another machine), or 127.0.0.1.
    bool connect(std::uint16_t port, const std::string& from = "") {
        sock_.set_source_address(from);
        if (!sock_.connect("127.0.0.1", port, 2000)) return false;
        local_port = sock_.local_port();
        local_address = from.empty() ? "127.0.0.1" : from;
        int one = 1;
        return ::setsockopt(sock_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
    }
    void send(const CTermMsg& m) { send_raw(frames::encode_frame(m)); }
    void send_raw(const std::vector<std::uint8_t>& b) { ASSERT_TRUE(sock_.send_all(b.data(), b.size())); }
    void send_raw(std::string_view b) { ASSERT_TRUE(sock_.send_all(b.data(), b.size())); }
    // Reads what has arrived without waiting; true when a whole frame is there.
    bool poll_frame(CTermMsg& out) {
        std::uint8_t buf[4096];
        long pending = sock_.bytes_pending();
        while (pending > 0) {
            long n = sock_.recv(buf, std::min<long>(pending, sizeof buf));
            if (n <= 0) break;
            reader_.feed({buf, static_cast<std::size_t>(n)});
            pending -= n;
        }
        return reader_.next(out) == FrameReader::Result::kFrame;
    }
    // True once the server has closed this link.
    bool closed_by_server() {
        bool readable = false;
        if (!sock_.wait(&readable, nullptr, 0) || !readable) return false;
        std::uint8_t b;
        return sock_.bytes_pending() == 0 && sock_.recv(&b, 1) == 0;
    }
    void close() { sock_.close(); }
    platform::TcpSocket& socket() { return sock_; }
    // Kept after close. Peers from different loopback addresses may well have the same port.
    std::uint16_t local_port = 0;
    std::string local_address;

  private:
    platform::TcpSocket sock_;
    FrameReader reader_;
};

class DocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site.mkdir("C/Pos");
        site.mkdir("C/TDrive");
        make_doc();
    }

    // The document alone, without its start-up; a file server counts as started (with process id
    // kFileServerPid), and the kernel's answer who holds a connection's other end is played by
    // the ports that file_server() links from.
    virtual void make_doc(DocumentOptions options = {}) {
        options.listen_address = "127.0.0.1";
        options.now_ms = [this] { return clock_ms; };
        if (!options.fs) options.fs = fs;
        if (!options.access) options.access = access;
        if (!options.peer_is_process && !kernel_peer_check) {
            options.peer_is_process = [this](const CTerminalSocket& peer, pid_t pid) {
                if (peer.peer_name() != "127.0.0.1") return false;  // the ports below are this address's
                if (credit_program_ports.count(peer.peer_port()))
                    return pid == runner.server_state(kCreditProgram).pid;
                return file_server_ports.count(peer.peer_port()) &&
                       pid == runner.server_state(kFileServerProgram).pid;
            };
        }
        ServerState& fs_state = runner.states[kFileServerProgram];
        fs_state.started = fs_state.running = true;
        fs_state.pid = kFileServerPid;
        runner.running = true;
        doc = std::make_unique<CVORKDoc>(host, runner, options);
        ASSERT_FALSE(doc->OpenListener(0));
    }

    std::unique_ptr<Peer> connect(const std::string& from = "") {
        auto p = std::make_unique<Peer>();
        EXPECT_TRUE(p->connect(doc->listen_port(), from));
        EXPECT_TRUE(pump_until([&] { return accepted(*p) != nullptr; }));
        return p;
    }

    // The document's connection from a test peer's local port (of 127.0.0.1 unless said).
    const CTerminalSocket* accepted(std::uint16_t port, std::string_view address = "127.0.0.1") const {
        for (const auto& s : doc->sockets()) {
            if (s->peer_port() == port && s->peer_name() == address) return s.get();
        }
        return nullptr;
    }
    const CTerminalSocket* accepted(const Peer& p) const { return accepted(p.local_port, p.local_address); }

    // A terminal (or the credit program) that has introduced itself with a first frame, which
    // the server forwards or answers: the answer is taken away here.
    std::unique_ptr<Peer> terminal(std::uint16_t addr, const std::string& from = "") {
        auto p = connect(from);
        p->send(t2req(addr, frames::FUN_ECHO, 0, 0, 0, "hello"));
        frames::CTermMsg echo;
        EXPECT_TRUE(receive(*p, echo));
        return p;
    }

    // A connection of the credit program started here (address 2), introduced with an echo.
    std::unique_ptr<Peer> credit_program() {
        ServerState& cr = runner.states[kCreditProgram];
        cr.started = cr.running = true;
        cr.pid = kCreditProgramPid;
        auto p = connect();
        credit_program_ports.insert(p->socket().local_port());
        p->send(t2req(frames::kAddrCreditProgram, frames::FUN_ECHO, 0, 0, 0, "hello"));
        frames::CTermMsg echo;
        EXPECT_TRUE(receive(*p, echo));
        return p;
    }

    // True once the document has no connection from the peer any more.
    bool gone(Peer& p) {
        return pump_until([&] { return accepted(p) == nullptr; });
    }

    // The file server's link: the started file server's connection, logged on with the terminal
    // flags.
    std::unique_ptr<Peer> file_server(std::string_view flags = "0001111") {
        auto p = connect();
        file_server_ports.insert(p->socket().local_port());
        p->send(t2req(frames::kAddrFileServer, frames::FUN_LOGON, 0, 0, 0, flags));
        frames::CTermMsg answer;
        EXPECT_TRUE(receive(*p, answer));
        EXPECT_NE(doc->file_server_link(), nullptr);
        return p;
    }

    bool pump_until(const std::function<bool()>& done, int limit_ms = 60000) {
        const std::int64_t deadline = platform::monotonic_ms() + limit_ms;
        while (!done()) {
            if (platform::monotonic_ms() > deadline) return false;
            doc->ServeIo(5);
        }
        return true;
    }

    bool receive(Peer& p, CTermMsg& out, int limit_ms = 60000) {
        return pump_until([&] { return p.poll_frame(out); }, limit_ms);
    }

    CTermMsg expect_frame(Peer& p) {
        CTermMsg m;
        EXPECT_TRUE(receive(p, m)) << "no frame came";
        return m;
    }

    // Sends an echo request and expects its answer as the next frame: proves that nothing else
    // was sent to this peer before it.
    void expect_nothing_before_echo(Peer& p, std::uint16_t addr) {
        p.send(t2req(addr, frames::FUN_ECHO, 0, 0, 0, "barrier"));
        frames::CTermMsg m = expect_frame(p);
        EXPECT_EQ(m.m_mesg[type2::kFun], frames::FUN_ECHO) << "unexpected frame: " << body_of(m);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.m_mesg + 8), 7), "barrier");
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i) doc->Tick();
    }

    testsupport::TempSiteRoot site;
    RecordingHost host;
    RecordingRunner runner;
    platform::FileSystem* fs = nullptr;
    std::int64_t clock_ms = 100000;
    std::set<std::uint16_t> file_server_ports;
    std::set<std::uint16_t> credit_program_ports;
    bool kernel_peer_check = false;  // make_doc leaves the kernel's answer in place
    // The site's access settings the document is made with: this machine only, no control
    // terminal, as a site that has set nothing.
    SiteAccess access;
    std::unique_ptr<CVORKDoc> doc;
    static constexpr pid_t kFileServerPid = 4000;
    static constexpr pid_t kCreditProgramPid = 4002;
};

}  // namespace pos::ts::testing
