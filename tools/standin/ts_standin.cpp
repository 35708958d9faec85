// ts_standin -ADDR n -PORT p [-LOG]: stands in for TKV_FS (-ADDR 3) or TKV_CR (-ADDR 2).
//
// Writes $POS_ROOT/standin/<name>.argv (its working folder, then one argument a line), appends
// its process id to <name>.starts, holds "OnlyOne<name>" and ends when "TKVTerminateAll" is set,
// writing <name>.exit with the reason. As the file server (TS_STANDIN_MODE unset or "serve") it
// also links to 127.0.0.1:p, logs on with the terminal flags of TS_STANDIN_LOGON (default
// "0001111"), appends every frame it receives to <name>.frames ("addr len hex-body" a line),
// answers a record read (Type 1 function 2) at once with the request's body, byte 0 set to 2, to
// the request's address, and answers a server's (address 1) function 8 or 18 (the terminal
// server's reply barriers and settling requests) with two zero bytes, as the file server does. With TS_STANDIN_STAMPS set (the relay benchmark) it records no frames
// and adds to each record read's answer the monotonic nanoseconds (host order) of its receipt
// and of the answer's send.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/log_writer.h"
#include "platform/named_event.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/socket.h"
#include "common/frames/frame_reader.h"
#include "common/frames/message_bodies.h"

namespace pos::tools {

namespace {

namespace fs = std::filesystem;

struct Args {
    int addr = 0;
    int port = 0;
    std::vector<std::string> all;
};

Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        a.all.push_back(s);
        if (s == "-ADDR" && i + 1 < argc) a.addr = std::atoi(argv[i + 1]);
        if (s == "-PORT" && i + 1 < argc) a.port = std::atoi(argv[i + 1]);
    }
    return a;
}

std::string role_name(int addr) {
    if (addr == 3) return "TKV_FS";
    if (addr == 2) return "TKV_CR";
    return "ADDR" + std::to_string(addr);
}

fs::path out_dir() {
    fs::path d = platform::site_root() / "standin";
    fs::create_directories(d);
    return d;
}

void write_whole(const fs::path& p, const std::string& text) {
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
    }
    fs::rename(tmp, p);
}

std::string frame_line(const frames::CTermMsg& m) {
    std::string line = std::to_string(m.m_addr) + " " + std::to_string(m.m_length) + " ";
    char hex[4];
    for (std::size_t i = 0; i < m.m_length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", m.m_mesg[i]);
        line += hex;
    }
    return line + "\n";
}

void send_frame(platform::TcpSocket& s, const frames::CTermMsg& m) {
    auto bytes = frames::encode_frame(m);
    s.send_all(bytes.data(), bytes.size());
}

frames::CTermMsg logon_frame() {
    const char* flags = std::getenv("TS_STANDIN_LOGON");
    std::string text = flags ? flags : "0001111";
    frames::CTermMsg m;
    m.m_addr = frames::kAddrFileServer;
    std::string body = {1, 3, static_cast<char>(frames::FUN_LOGON), 0, 0, 0, 0, static_cast<char>(text.size())};
    body += text;
    m.set_body(body);
    return m;
}

bool connect_with_retry(platform::TcpSocket& s, int port) {
    const auto deadline = platform::monotonic_ms() + 5000;
    while (platform::monotonic_ms() < deadline) {
        if (s.connect("127.0.0.1", static_cast<std::uint16_t>(port), 1000)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A stand-in whose terminal server was killed would wait for ever: it goes with its parent.
pid_t g_parent = 0;

bool parent_gone() {
    return ::getppid() != g_parent;
}

// Monotonic nanoseconds: the clock a benchmark in another process reads too.
std::int64_t now_ns() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The answer to one frame, if it gets one, appended to `out`. With stamps a record read's answer
// carries 16 more bytes: when the read was received, and (filled in just before the send) when
// the answer left; `stamp_at` gets where the second goes.
void answer(const frames::CTermMsg& m, bool stamps, std::int64_t received, std::vector<std::uint8_t>& out,
            std::vector<std::size_t>& stamp_at) {
    if (!frames::is_type1(m)) return;
    frames::CTermMsg a = m;
    if (frames::type1_lcode(m) == frames::LCODE_SEND_SBASE) {
        a.m_mesg[0] = 2;
        if (stamps && m.m_length + std::size_t{16} <= frames::kMaxBody) {
            std::memcpy(a.m_mesg + m.m_length, &received, 8);
            a.m_length = static_cast<std::uint16_t>(m.m_length + 16);
            stamp_at.push_back(out.size() + frames::frame::kBody + m.m_length + 8);
        }
    } else if ((frames::type1_lcode(m) == frames::LCODE_ASSIGN_ORDER_NUMBER ||
                frames::type1_lcode(m) == frames::LCODE_NONSET_NUMBER) &&
               m.m_addr == frames::kAddrTerminalServer) {
        a.set_body(std::string_view("\0\0", 2));
    } else {
        return;
    }
    const std::vector<std::uint8_t> bytes = frames::encode_frame(a);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The file server's side: frames in, answers out (all that one read brought in one send), until
// the link closes or the event is set. With stamps (a benchmark's file server) nothing is
// recorded, so that the stand-in answers as fast as it can.
std::string serve(int port, platform::NamedEvent& terminate, const fs::path& frames_file, bool stamps) {
    platform::TcpSocket s;
    if (!connect_with_retry(s, port)) return "cannot connect";
    int one = 1;
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    send_frame(s, logon_frame());
    frames::FrameReader reader;
    std::vector<std::uint8_t> buf(65536), out;
    std::vector<std::size_t> stamp_at;
    std::int64_t next_check = 0;
    for (;;) {
        if (platform::monotonic_ms() >= next_check) {
            if (terminate.is_set()) return "terminate event";
            if (parent_gone()) return "parent gone";
            next_check = platform::monotonic_ms() + 20;
        }
        bool readable = false;
        if (!s.wait(&readable, nullptr, 20) || !readable) continue;
        long n = s.recv(buf.data(), buf.size());
        if (n <= 0) return "link closed";
        const std::int64_t received = now_ns();
        reader.feed({buf.data(), static_cast<std::size_t>(n)});
        out.clear();
        stamp_at.clear();
        frames::CTermMsg m;
        while (reader.next(m) == frames::FrameReader::Result::kFrame) {
            if (!stamps) platform::append_log_line(frames_file, frame_line(m));
            answer(m, stamps, received, out, stamp_at);
        }
        const std::int64_t sending = now_ns();
        for (std::size_t at : stamp_at) std::memcpy(out.data() + at, &sending, 8);
        if (!out.empty() && !s.send_all(out.data(), out.size())) return "link closed";
    }
}

std::string idle(platform::NamedEvent& terminate) {
    while (terminate.wait(100) != platform::WaitResult::kSignaled) {
        if (parent_gone()) return "parent gone";
    }
    return "terminate event";
}

int run(int argc, char** argv) {
    g_parent = ::getppid();
    Args args = parse(argc, argv);
    const std::string name = role_name(args.addr);
    const fs::path dir = out_dir();

    std::string argv_text = fs::current_path().string() + "\n";
    for (const auto& a : args.all) argv_text += a + "\n";
    write_whole(dir / (name + ".argv"), argv_text);
    platform::append_log_line(dir / (name + ".starts"), std::to_string(::getpid()) + "\n");

    platform::SingleInstance instance;
    if (!instance.acquire("OnlyOne" + name)) {
        write_whole(dir / (name + ".exit"), "already running\n");
        return 1;
    }
    platform::NamedEvent terminate;
    if (!terminate.create("TKVTerminateAll", true, false)) return 1;

    const char* mode = std::getenv("TS_STANDIN_MODE");
    const bool serving = args.addr == 3 && !(mode && std::strcmp(mode, "idle") == 0);
    const bool stamps = std::getenv("TS_STANDIN_STAMPS") != nullptr;
    std::string reason =
        serving ? serve(args.port, terminate, dir / (name + ".frames"), stamps) : idle(terminate);
    write_whole(dir / (name + ".exit"), reason + "\n");
    return 0;
}

}  // namespace
}  // namespace pos::tools

int main(int argc, char** argv) {
    return pos::tools::run(argc, argv);
}
