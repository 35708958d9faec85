// ordersim: an order host for a terminal's text-feed link. See kUsage.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

#include "platform/socket.h"
#include "tools/ordersim/order_host.h"

namespace {

constexpr char kUsage[] =
    "Usage: ordersim [--port PORT] [--script FILE]\n"
    "Listens on PORT (default: $POS_FEED_PORT, else 721) for a terminal's text-feed link (the\n"
    "terminal names this machine as the third word of its command line and takes the port from\n"
    "POS_FEED_PORT). Prints each 66-character order stream record the terminal sends as\n"
    "\"record: ...\". Sends feed lines, each as 80 characters: the lines of FILE once a terminal is\n"
    "connected, then each line typed on standard input. A feed line: column 0 '0', column 1 the\n"
    "event (blank an item, F finished, C closed), columns 5-7 the order number, 19-20 the\n"
    "quantity, 21-25 the item number, e.g. \"0    123           0210011\". Other lines:\n"
    "\"wait TEXT\" holds the lines after it until a record beginning with TEXT has come;\n"
    "\"# ...\" is a comment; \"quit\" ends the simulator.\n";

// The handler does no more than set this flag, which is all a signal handler may simply do here;
// the loop in main looks at it on each pass.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

// The state of one simulator run. Its methods are called from main's single thread, so nothing is
// locked. A wait set by run_pending is released by receive, when a matching record comes.
struct Host {
    pos::platform::TcpSocket listener;
    pos::platform::TcpSocket terminal;
    pos::tools::StreamRecords records;
    std::deque<pos::tools::HostCommand> pending;
    std::string waiting_for;  // a record must begin with this before the next command runs
    bool waiting = false;
    int sequence = 0;
    bool quit = false;

    // Blank lines and comments are dropped here, so run_pending meets only send, wait and quit
    // commands.
    void add(const std::string& line) {
        pos::tools::HostCommand c = pos::tools::parse_host_command(line);
        if (c.kind != pos::tools::HostCommand::Kind::kNone) pending.push_back(std::move(c));
    }

    // Runs the commands in order while a terminal is there and no wait holds them.
    void run_pending() {
        while (!pending.empty() && !waiting && !quit) {
            // A copy, because pop_front destroys the queued command while its text is still needed
            // below.
            const pos::tools::HostCommand c = pending.front();
            // Looked at before the terminal check, so a quit at the head of the queue works with
            // no terminal connected.
            if (c.kind == pos::tools::HostCommand::Kind::kQuit) {
                quit = true;
                return;
            }
            // The command has not been popped yet, so it stays first in the queue until a terminal
            // connects.
            if (!terminal.is_open()) return;
            pending.pop_front();
            if (c.kind == pos::tools::HostCommand::Kind::kWait) {
                waiting = true;
                waiting_for = c.text;
                std::printf("ordersim: waiting for a record beginning \"%s\"\n", c.text.c_str());
                continue;
            }
            // Counted up before use: the first line sent carries "0001".
            const std::string framed = pos::tools::framed_feed_line(c.text, ++sequence);
            // The command has left the queue by now, so a line that fails is reported and not sent
            // again to the next terminal.
            if (!terminal.send_all(framed.data(), framed.size())) {
                std::printf("ordersim: the terminal is gone; the line was not sent\n");
                terminal.close();
                return;
            }
            // Shows the 80 characters of the line alone, without the four leading bytes and the
            // line feed of the 85 sent.
            std::printf("sent: %s\n", framed.substr(4, pos::tools::kFeedLineLength).c_str());
        }
    }

    void receive() {
        char buffer[4096];
        const long n = terminal.recv(buffer, sizeof buffer);
        if (n <= 0) {
            std::printf("ordersim: the terminal closed the link\n");
            terminal.close();
            return;
        }
        for (const std::string& r : records.take(buffer, static_cast<std::size_t>(n))) {
            std::printf("record: %s\n", r.c_str());
            // Each record of the batch is held against the wait, as one read can complete several.
            // The commands behind the wait run on main's next pass, so a later wait looks only at
            // records received after that.
            if (waiting && r.compare(0, waiting_for.size(), waiting_for) == 0) waiting = false;
        }
    }
};

}  // namespace

// Reads the options, queues the script, listens, and then serves listener, terminal and console
// from one poll loop until a signal or a quit command. Returns 2 for wrong arguments and 1 when
// the script or the port cannot be had.
int main(int argc, char** argv) {
    std::uint16_t port = 0;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails this test and ends in the usage text.
        if (a == "--port" && i + 1 < argc) {
            port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (a == "--script" && i + 1 < argc) {
            script = argv[++i];
        } else {
            std::fputs(kUsage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    // 0 stands for "not given", so the environment is asked next. A value there that is no number
    // or lies outside 1 to 65535 gives 721.
    if (port == 0) {
        const char* env = std::getenv("POS_FEED_PORT");
        port = env && std::atoi(env) > 0 && std::atoi(env) <= 65535
                   ? static_cast<std::uint16_t>(std::atoi(env))
                   : 721;
    }
    // Line buffering lets each message appear as it happens even when the output goes to a pipe or
    // a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    Host host;
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::fprintf(stderr, "ordersim: cannot read the script %s\n", script.c_str());
            return 1;
        }
        // Queued before the port is opened, so the script's commands run ahead of whatever is
        // typed later.
        for (std::string line; std::getline(in, line);) host.add(line);
    }
    if (!host.listener.listen(port)) {
        std::fprintf(stderr, "ordersim: cannot listen on port %u (error %d)\n", port,
                     host.listener.last_error());
        return 1;
    }
    std::printf("ordersim: listening on port %u\n", port);
    bool console = true;
    std::string typed;
    while (!g_stop && !host.quit) {
        // Runs ahead of the poll, so commands typed or released from a wait on the last pass go
        // out without needing another event.
        host.run_pending();
        if (host.quit) break;
        pollfd fds[3];
        nfds_t n = 0;
        fds[n++] = {host.listener.fd(), POLLIN, 0};
        // 99 marks a descriptor that is not in this pass's set; the "< n" tests below then keep
        // fds from being read beyond its three entries.
        const nfds_t terminal_at = host.terminal.is_open() ? n : 99;
        if (host.terminal.is_open()) fds[n++] = {host.terminal.fd(), POLLIN, 0};
        const nfds_t console_at = console ? n : 99;
        if (console) fds[n++] = {STDIN_FILENO, POLLIN, 0};
        // The 200 ms limit brings the loop back to g_stop even when nothing happens; a timeout or
        // an interrupted poll leaves no events to handle.
        if (::poll(fds, n, 200) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            pos::platform::TcpSocket incoming;
            if (host.listener.accept(&incoming)) {
                host.terminal = std::move(incoming);
                std::printf("ordersim: terminal connected from %s\n", host.terminal.peer_address().c_str());
            }
        }
        if (terminal_at < n && (fds[terminal_at].revents & (POLLIN | POLLHUP | POLLERR))) host.receive();
        // A closed pipe may report the hang-up alone. Reading on it too yields the end of input,
        // which takes the console out of the set; otherwise poll would return at once on every
        // pass.
        if (console_at < n && (fds[console_at].revents & (POLLIN | POLLHUP))) {
            char c[512];
            const ssize_t got = ::read(STDIN_FILENO, c, sizeof c);
            if (got <= 0) {
                console = false;  // the input ended: the simulator runs on without commands
                continue;
            }
            // A read may stop in the middle of a line: "wai" stays here until "t 1H\n" completes
            // the command.
            typed.append(c, static_cast<std::size_t>(got));
            for (std::size_t end; (end = typed.find('\n')) != std::string::npos;) {
                host.add(typed.substr(0, end));
                typed.erase(0, end + 1);
            }
        }
    }
    std::printf("ordersim: stopped\n");
    return 0;
}
