// creditsim: stands in for the site's credit program. See kUsage.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/paths.h"
#include "common/hostlink/ctsock.h"
#include "common/frames/card_type_table.h"
#include "tools/creditsim/credit_poller.h"

namespace {

using namespace pos::creditsim;

// Shown on stdout for --help and on stderr after an unknown argument. It restates the rule syntax
// of the parser, so a change to either needs the other changed too.
constexpr char kUsage[] =
    "Usage: creditsim -ADDR 2 -PORT PORT -IP HOST [-LOG] [--rules FILE] [--rule RULE]... [--poll-ms MS]\n"
    "Stands in for the site's credit program until the real one exists. The terminal server starts\n"
    "the credit program \"C:\\Pos\\TKV_CR.EXE\" (on this machine: POS_ROOT/C/Pos/TKV_CR) with -ADDR,\n"
    "-PORT and -IP when the registry key \"Software\\Tolvan Kestrane Corporation\\Credit Authorization\"\n"
    "has a \"Service\" and \"Credit Authorized Local\" is not \"Yes\"; it admits address 2 only from the\n"
    "program it started. tools/creditsim/install-creditsim.sh SITE_ROOT installs the simulator so.\n"
    "\n"
    "Once a second it reads the token record \"21000\" through the terminal server; for each\n"
    "terminal (1-36) whose token is 1 it reads the terminal's credit record \"21ttt\", clears the\n"
    "token and answers the request by the first matching rule: card sales and checks (kind 3),\n"
    "debit (kind 4, or kind 3 with 'D' at byte 127), gift cards ('G' at byte 127) and room charges\n"
    "(kind 1 guest inquiry, 2 post). It prints one line a request;\n"
    "card numbers show only their last four digits. -LOG is accepted and changes nothing.\n"
    "\n"
    "Rules: the lines given with --rule come first, then those of FILE (default C:\\Pos\\CreditSim.txt,\n"
    "written with the default rules when it does not exist). One rule a line, '#' a comment:\n"
    "  WHAT AMOUNT ENDING ACTION [ARGUMENTS]\n"
    "  WHAT    card (card sales and checks), debit, gift, check, room, or * (any)\n"
    "  AMOUNT  * | 28.95 | 10.00-20.00   (a room charge's: the tender line's amount)\n"
    "  ENDING  * | the last digits of the card number (a room charge: of the room or folio text)\n"
    "  ACTION  approve [CODE [MESSAGE] [TAG=VALUE]...]\n"
    "                                    \"AP\", the approval code (123456) and message (APPROVED)\n"
    "          decline [MESSAGE]         \"ER\" with the message, e.g. decline DENIED [755]\n"
    "          silent                    no answer ever\n"
    "          late SECONDS ACTION ...   the action's answer, SECONDS later\n"
    "          guests NAME|NAME|...      room: '?' and the guest list (up to 8 names of 16)\n"
    "          posted                    room: \"Posted OK\"\n"
    "          refuse [TEXT]             room: '/' and the text (not posted)\n"
    "  A room post that carries the chosen guest is answered \"OK/\" and the guest's name.\n"
    "  A request no rule matches is approved with 123456 (a room charge: one guest, GUEST ONE).\n"
    "  An approval's tags, last on its line, fill the answer text at record bytes 90-189 (blanks,\n"
    "  the approval code '0'-padded to 8 at its 4-11, then the tags from 12, a blank between):\n"
    "    CK=NUMBER       \"CK\", a blank, the check number (up to 8 digits, blank-padded to 8)\n"
    "    SV=VALUE        \"SV\", a blank, the stored-value reference (up to 8 digits)\n"
    "    DB=VALUE[,FEE]  \"DB\", a blank, the debit reference (8), three blanks, the fee \"%8.2f\"\n"
    "    B1=, B3=, B4=   the tag and the amount \"%10.2f\" (gift balances); * the request's amount\n"
    "Example: --rule \"card 13.13 * decline DENIED [755]\" --rule \"card * 0010 late 30 approve 777777\"\n"
    "  --rule \"gift * * approve 654321 APPROVED SV=4444 B1=10.00 B3=35.00 B4=*\"\n"
    "\n"
    "The simulator ends when the terminal server sets \"TKVTerminateAll\" or goes away.\n";

// The handler does no more than set this flag, since little else is allowed inside a signal
// handler. The main loop sees it at its next pass, after the current poll and sleep.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

// The records through the terminal server's link, as its address 2.
class SocketLink : public RecordLink {
  public:
    // Borrows the socket, which must outlive this object. As main reconnects that same socket
    // object, the link and the poller carry on unchanged afterwards.
    explicit SocketLink(pos::shell::CTSock& sock) : sock_(sock) {}

    bool read(const std::string& key, Image& out) override {
        // The request is 24 bytes: the mode 1 as two bytes, low byte first, then the key in 22
        // bytes. The blanks set beforehand pad a short key, and the limit of 22 keeps a long one
        // inside the buffer.
        std::uint8_t request[24];
        std::memset(request, ' ', sizeof request);
        request[0] = 1;
        request[1] = 0;
        std::memcpy(request + 2, key.data(), std::min<std::size_t>(key.size(), 22));
        std::uint8_t head[5] = {};
        std::uint8_t reply[kImageSize + 32];
        // Notices of the servers that wait on the link are dropped, not taken for a reply.
        sock_.FlushSocket();
        const int n = sock_.FSRequest1(2, sizeof request, request, head, reply, sizeof reply);
        // The length is tested before the key, so reply bytes that were never filled are not
        // compared. The five characters, such as "21007", make sure the record is the one asked
        // for; the key passed in must have at least that many.
        if (n != static_cast<int>(kImageSize) || std::memcmp(reply, key.data(), 5) != 0) return false;
        std::memcpy(out.data(), reply, kImageSize);
        return true;
    }

    bool write(const Image& image) override {
        std::uint8_t head[5] = {};
        std::uint8_t reply[64];
        sock_.FlushSocket();
        // Any count from zero up is taken as the acknowledgement; the reply's bytes are not looked
        // at.
        return sock_.FSRequest1(9, kImageSize, image.data(), head, reply, sizeof reply) >= 0;
    }

  private:
    pos::shell::CTSock& sock_;
};

// Whether the peer has closed the link (nothing more will come on it).
bool peer_closed(int fd) {
    if (fd < 0) return true;
    char byte = 0;
    // Peeking leaves the byte in the socket for the link's own reads, and MSG_DONTWAIT keeps the
    // check from blocking. A result of 0 is an orderly close; EAGAIN only means that nothing has
    // arrived, so the link still stands.
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed line by line, since stdout sent to a file or pipe is otherwise buffered and the
    // lines would show up late.
    std::fflush(stdout);
}

// A file that cannot be opened gives an empty text. Binary mode keeps any carriage returns, which
// the rule parser trims off as blanks.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 700;
    int addr = 2;
    std::string rules_file = "C:\\Pos\\CreditSim.txt";
    bool local_rules_file = false;
    std::vector<std::string> rule_lines;
    int poll_ms = 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value matches none of the branches below and is
        // reported as an unknown argument.
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-LOG") {
        } else if (a == "-IP" && has_value) {
            host = argv[++i];
        } else if (a == "-PORT" && has_value) {
            port = std::atoi(argv[++i]);
        } else if (a == "-ADDR" && has_value) {
            addr = std::atoi(argv[++i]);
        } else if (a == "--rules" && has_value) {
            rules_file = argv[++i];
            local_rules_file = true;
        } else if (a == "--rule" && has_value) {
            rule_lines.emplace_back(argv[++i]);
        } else if (a == "--poll-ms" && has_value) {
            poll_ms = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "creditsim: unknown argument %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, and 0 is outside each of these ranges, so such
    // values are refused here. The limits also make the later casts to 16 bits lossless.
    if (port <= 0 || port > 65535 || addr <= 0 || addr > 255 || poll_ms < 10 || poll_ms > 60000) {
        std::fprintf(stderr, "creditsim: a port of 1-65535, an address of 1-255, --poll-ms of 10-60000\n");
        return 2;
    }

    std::string text;
    // Rules from the command line go ahead of the file's because the first match wins, so they
    // override the file without editing it.
    for (const std::string& l : rule_lines) text += l + "\n";
    // A file named with --rules is taken as a path of this machine; the default is a site path
    // with a drive letter and has to be resolved first.
    const std::filesystem::path file =
        local_rules_file ? std::filesystem::path(rules_file) : pos::platform::resolve_path(rules_file);
    std::error_code ec;
    // Only the default file is created when absent. A missing file named by --rules ends the
    // program below instead, so a mistyped name does not produce a new file.
    if (!file.empty() && !std::filesystem::exists(file, ec) && !local_rules_file) {
        std::ofstream out(file, std::ios::binary);
        out << kDefaultRuleTable;
        if (out) say("creditsim: the default rules written to " + file.string());
    }
    // Asked again so that the defaults just written are read back like any other file. If the
    // default file could not be written, the run goes on with the --rule lines and the built-in
    // answers.
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        text += read_text(file);
    } else if (local_rules_file) {
        std::fprintf(stderr, "creditsim: no rule file %s\n", file.string().c_str());
        return 2;
    }
    std::vector<std::string> errors;
    std::vector<Rule> rules = parse_rules(text, errors);
    // A bad line is reported and left out; the remaining rules still serve.
    for (const std::string& e : errors) std::fprintf(stderr, "creditsim: rule not taken, %s\n", e.c_str());

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Without this, a send on a link the other side has closed would kill the process before the
    // loop could reconnect.
    std::signal(SIGPIPE, SIG_IGN);
    pos::platform::NamedEvent terminate_all;
    terminate_all.create("TKVTerminateAll", true, false);

    pos::shell::CTSock sock;
    sock.set_address(static_cast<std::uint16_t>(addr));
    if (!sock.Connect(host, static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "creditsim: cannot connect to the terminal server at %s port %d\n", host.c_str(),
                     port);
        return 1;
    }
    // Printed before the rules are moved into the poller, while their count can still be read
    // here.
    say("creditsim: answering credit records through " + host + " port " + std::to_string(port) +
        " as address " + std::to_string(addr) + ", " + std::to_string(rules.size()) + " rules");
    const pos::frames::CValidateCreditCard types(pos::frames::CardTableMode::kCreditProgram);
    SocketLink link(sock);
    // The poller keeps references to link and types, so both are declared before it and live
    // longer.
    CreditPoller poller(link, std::move(rules), types, say);
    bool answered_on_link = false;  // a poll went through since the link was made
    while (!g_stop) {
        // If the event could not be opened it is not asked, and the loop then ends by a signal or
        // a lost link.
        if (terminate_all.is_open() && terminate_all.is_set()) break;
        if (poller.poll(pos::platform::clock().now())) {
            answered_on_link = true;
        } else if (peer_closed(sock.fd())) {
            // A poll that is not answered while the link stands (the file server still starting)
            // is tried again at the next tick; a link the terminal server closed is made again,
            // unless it never took it.
            if (!answered_on_link) {
                std::fprintf(
                    stderr,
                    "creditsim: the terminal server closed the link (it admits address 2 only from the "
                    "credit program it started)\n");
                return 1;
            }
            // Late answers are held in the poller, not in the link, so they survive the reconnect
            // and go out on the new one.
            if (!sock.Connect(host, static_cast<std::uint16_t>(port))) {
                std::fprintf(stderr, "creditsim: the terminal server went away\n");
                return 1;
            }
            // The new link has to prove itself as well; otherwise a server that accepts and then
            // closes would be dialled forever.
            answered_on_link = false;
        }
        // The pause follows the poll, so a tick lasts poll_ms plus the time the poll took, and
        // late answers are only as punctual as that.
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    say("creditsim: stopped");
    return 0;
}
