// loyaltysim: a loyalty host for the terminals' port-9435 text exchange. See kUsage.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "tools/loyaltysim/loyalty_host.h"

namespace {

constexpr char kUsage[] =
    "Usage: loyaltysim [--port PORT] [--table FILE]\n"
    "Listens on PORT (default: $POS_LOYALTY_PORT, else 9435) for the terminals' loyalty exchange\n"
    "(a terminal names this machine as the fourth word of its command line and takes the port from\n"
    "POS_LOYALTY_PORT). Prints each message a terminal sends as \"message LENGTH [CRLF]: TEXT\" and\n"
    "answers it: an account request (type 25) with the customer's account and offers from FILE, a\n"
    "customer not in FILE as \"No customer on file\", every other message with a short\n"
    "acknowledgement. FILE has a customer a line: number|last name|first name|funds|offers|amount,\n"
    "e.g. \"1234567|SMITH|JOHN|20.00|0105e|12.50\" (offers: a two-digit discount group and a\n"
    "two-digit count each, ended by 'e'); '#' begins a comment line.\n";

// A message that has not ended after this long is taken as it stands.
constexpr int kQuietMs = 200;

// A signal handler may portably write only a few kinds of object, this type among them; the main
// loop does the actual stopping.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

// Each link keeps its own unfinished message, so bytes from two terminals never mix.
struct Terminal {
    pos::platform::TcpSocket socket;
    pos::tools::LoyaltyMessages messages;
};

// Logs the message before answering it, so it is printed even if the send fails. A failed send
// closes the socket here, and the main loop later drops the terminal because its socket is not
// open.
void answer(Terminal& t, const std::string& message,
            const std::map<std::string, pos::tools::LoyaltyCustomer>& customers) {
    std::printf("%s\n", pos::tools::message_log_line(message).c_str());
    const pos::tools::LoyaltyReply reply = pos::tools::reply_to(message, customers);
    if (!t.socket.send_all(reply.text.data(), reply.text.size())) {
        std::printf("loyaltysim: the terminal is gone; no answer\n");
        t.socket.close();
        return;
    }
    std::printf("answered: %s\n", reply.note.c_str());
}

}  // namespace

// Reads the options, loads the whole table once, then serves all terminals from one thread with
// poll. Exit codes are 0 after a signal or --help, 1 for a table or port that cannot be used, and
// 2 for a bad command line.
int main(int argc, char** argv) {
    std::uint16_t port = 0;
    std::string table;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (a == "--table" && i + 1 < argc) {
            table = argv[++i];
        } else {
            std::fputs(kUsage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    // Zero stands for "not given", so "--port 0" also takes the port from the environment.
    if (port == 0) {
        const char* env = std::getenv("POS_LOYALTY_PORT");
        // A value that is not a number reads as 0 and, like one above 65535, gives way to 9435.
        port = env && std::atoi(env) > 0 && std::atoi(env) <= 65535
                   ? static_cast<std::uint16_t>(std::atoi(env))
                   : 9435;
    }
    // Line buffering shows each line at once even when the output is a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Otherwise, writing to a link the terminal has closed would end the process instead of
    // returning an error.
    std::signal(SIGPIPE, SIG_IGN);

    std::map<std::string, pos::tools::LoyaltyCustomer> customers;
    // Without a table the map stays empty, and every account request is answered as an unknown
    // customer.
    if (!table.empty()) {
        std::ifstream in(table);
        if (!in) {
            std::fprintf(stderr, "loyaltysim: cannot read the table %s\n", table.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        customers = pos::tools::parse_customer_table(text.str(), &error);
        // One bad line stops the start, although the parser has returned the other customers.
        if (!error.empty()) {
            std::fprintf(stderr, "loyaltysim: not a customer: %s\n", error.c_str());
            return 1;
        }
    }
    pos::platform::TcpSocket listener;
    if (!listener.listen(port)) {
        std::fprintf(stderr, "loyaltysim: cannot listen on port %u (error %d)\n", port,
                     listener.last_error());
        return 1;
    }
    std::printf("loyaltysim: listening on port %u, %zu customers\n", port, customers.size());
    std::vector<Terminal> terminals;
    while (!g_stop) {
        // Entry 0 is the listener and entry i + 1 belongs to terminals[i]; the loop below relies
        // on this order.
        std::vector<pollfd> fds{{listener.fd(), POLLIN, 0}};
        for (const Terminal& t : terminals) fds.push_back({t.socket.fd(), POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), kQuietMs);
        // A signal interrupts poll with an error; going round again tests g_stop.
        if (ready < 0) continue;
        if (fds[0].revents & POLLIN) {
            Terminal t;
            if (listener.accept(&t.socket)) {
                std::printf("loyaltysim: terminal connected from %s\n", t.socket.peer_address().c_str());
                terminals.push_back(std::move(t));
            }
        }
        // A terminal accepted in this pass has no poll entry yet. The first bound leaves it for
        // the next pass.
        for (std::size_t i = 0; i + 1 < fds.size() && i < terminals.size(); ++i) {
            Terminal& t = terminals[i];
            // poll reports a hang-up or an error without being asked; the recv then tells whether
            // the link has ended.
            if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const long n = t.socket.recv(buffer, sizeof buffer);
                if (n <= 0) {
                    std::printf("loyaltysim: a terminal closed the link\n");
                    t.socket.close();
                    continue;
                }
                for (const std::string& m : t.messages.take(buffer, static_cast<std::size_t>(n)))
                    answer(t, m, customers);
            } else if (ready == 0) {
                // Quiet: a message without its end is taken as it stands.
                const std::string rest = t.messages.rest();
                // ready is 0 only when no link had anything for the whole 200 ms, so one busy
                // terminal postpones this for the others.
                if (!rest.empty()) answer(t, rest, customers);
            }
        }
        // Removal waits until the loop is done, because erasing earlier would shift the terminals
        // against their poll entries.
        std::erase_if(terminals, [](const Terminal& t) { return !t.socket.is_open(); });
    }
    std::printf("loyaltysim: stopped\n");
    return 0;
}
