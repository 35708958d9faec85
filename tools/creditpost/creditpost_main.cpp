// creditpost: posts a card request in a terminal's credit record and prints the answer, as a
// terminal's card tender does. See kUsage.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "creditauth/exchange/credit_record.h"
#include "platform/clock.h"
#include "common/hostlink/ctsock.h"
#include "tools/creditpost/credit_post.h"

namespace {

using pos::cr::RecordImage;

constexpr char kUsage[] =
    "Usage: creditpost [-t TERMINAL] [--keyed | --swiped] --card NUMBER --expiry MMYY --amount AMOUNT\n"
    "                  [--track TRACK] [--address TEXT] [--order NUMBER] [--host HOST] [--port PORT]\n"
    "                  [--wait SECONDS] [--poll-ms MS]\n"
    "Posts a card sale in the credit record \"21ttt\" of terminal TERMINAL (4-32, default 4) through\n"
    "the terminal server, as the terminal's card tender does, and waits for the credit program's\n"
    "answer:\n"
    "  --keyed    the number was keyed (card input 0; the default): account and expiry are sent\n"
    "  --swiped   the card was swiped (card input 1): the track is sent, made from the number and\n"
    "             the expiry unless --track gives it (NUMBER=YYMM...)\n"
    "  --amount   the sale's amount, as 25.00\n"
    "  --address  a keyed card's address-verification text (e.g. the postal code)\n"
    "  --order    the order number (up to 7 digits)\n"
    "  --host, --port  the terminal server (default 127.0.0.1, $POS_PORT or 700)\n"
    "  --wait     how long to wait for the answer (default 120 s); --poll-ms between reads (500)\n"
    "The record is read first and written back with its record number, so that the file server\n"
    "raises the terminal's token; it is then read until its status is 2. The answer's fields are\n"
    "printed (the card number by its last four digits only). Exit 0 on an answer, 1 otherwise.\n";

// The handler does nothing but set this flag, as volatile sig_atomic_t is the type a signal
// handler may portably write; the wait loop tests it between reads.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

// Function 2, mode word 1, the 22-character key: the record as stored.
bool read_record(pos::shell::CTSock& sock, const std::string& key, RecordImage* out) {
    std::uint8_t request[24];
    // Blanks pad the key should it be shorter than its 22 characters; the two mode bytes are then
    // set over them, low byte first.
    std::memset(request, ' ', sizeof request);
    request[0] = 1;
    request[1] = 0;
    std::memcpy(request + 2, key.data(), std::min<std::size_t>(key.size(), 22));
    std::uint8_t head[5] = {};
    std::uint8_t reply[pos::cr::kRecordImageSize + 32];
    sock.FlushSocket();  // notices the servers sent meanwhile are no reply
    const int n = sock.FSRequest1(2, sizeof request, request, head, reply, sizeof reply);
    // Accepts only a reply of exactly one record whose first five characters, such as "21004", are
    // those asked for. A reply belonging to something else is thus refused, and out keeps its
    // earlier contents.
    if (n != static_cast<int>(pos::cr::kRecordImageSize) || std::memcmp(reply, key.data(), 5) != 0)
        return false;
    std::memcpy(out->data(), reply, pos::cr::kRecordImageSize);
    return true;
}

// Function 9: the whole record; true when the file server acknowledged it.
bool write_record(pos::shell::CTSock& sock, const RecordImage& image) {
    // The head and reply are needed by the call but not looked at; only a negative result counts
    // as failure.
    std::uint8_t head[5] = {};
    std::uint8_t reply[64];
    sock.FlushSocket();
    return sock.FSRequest1(9, pos::cr::kRecordImageSize, image.data(), head, reply, sizeof reply) >= 0;
}

// Fills in the options over the defaults the caller has set and checks the connection and timing
// numbers alone. The card fields are left to check_request, so a missing --card passes here and is
// refused there.
bool parse(int argc, char** argv, pos::creditpost::CardRequest* r, std::string* host, int* port, int* wait_s,
           int* poll_ms) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tested before any option that takes a value, so each ++i below stays within argv. An
        // option left without its value at the end of the line fails the parse.
        const bool has_value = i + 1 < argc;
        if (a == "--keyed" || a == "--swiped") {
            // The last of --keyed and --swiped on the line wins.
            r->swiped = a == "--swiped";
        } else if (!has_value) {
            return false;
        } else if (a == "-t" || a == "--terminal") {
            r->terminal = std::atoi(argv[++i]);
        } else if (a == "--card") {
            r->card = argv[++i];
        } else if (a == "--expiry") {
            r->expiry = argv[++i];
        } else if (a == "--amount") {
            r->amount = argv[++i];
        } else if (a == "--track") {
            r->track = argv[++i];
        } else if (a == "--address") {
            r->address = argv[++i];
        } else if (a == "--order") {
            r->order = argv[++i];
        } else if (a == "--host") {
            *host = argv[++i];
        } else if (a == "--port") {
            *port = std::atoi(argv[++i]);
        } else if (a == "--wait") {
            *wait_s = std::atoi(argv[++i]);
        } else if (a == "--poll-ms") {
            *poll_ms = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    // atoi gives 0 for text that is no number, so such a port, wait or poll interval is refused
    // here. The floor of 10 ms keeps the wait loop from reading the record without a pause.
    return *port > 0 && *port <= 65535 && *wait_s > 0 && *poll_ms >= 10;
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for ahead of the real parse, so help is printed to stdout with exit 0 even when the
    // other options are incomplete.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    pos::creditpost::CardRequest r;
    std::string host = "127.0.0.1";
    const char* env_port = std::getenv("POS_PORT");
    // A POS_PORT that is no number becomes 0 and fails the range test in parse, unless --port
    // replaces it.
    int port = env_port ? std::atoi(env_port) : 700;
    int wait_s = 120, poll_ms = 500;
    if (!parse(argc, argv, &r, &host, &port, &wait_s, &poll_ms)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Must come before request_image, which trusts the lengths checked here; nothing has been
    // connected or written yet when a request is refused.
    if (const std::string wrong = pos::creditpost::check_request(r); !wrong.empty()) {
        std::fprintf(stderr, "creditpost: %s\n", wrong.c_str());
        return 2;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // With SIGPIPE ignored, a write to a connection the server has closed returns an error instead
    // of ending the program without a message.
    std::signal(SIGPIPE, SIG_IGN);

    pos::shell::CTSock sock;
    // The socket takes the terminal's number as its address before connecting; check_request has
    // already limited it to 4 to 32, so the cast loses nothing.
    sock.set_address(static_cast<std::uint16_t>(r.terminal));
    if (!sock.Connect(host, static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "creditpost: cannot connect to the terminal server at %s port %d\n",
                     host.c_str(), port);
        return 1;
    }
    const std::string key = pos::cr::credit_record_key(r.terminal);
    RecordImage record{};
    // A late reply to an earlier request, drained by the read, fails it: the read is made again.
    bool read_ok = false;
    // At most three tries, with no pause between them, ending at the first that succeeds.
    for (int attempt = 0; attempt < 3 && !read_ok; ++attempt) read_ok = read_record(sock, key, &record);
    if (!read_ok) {
        std::fprintf(stderr, "creditpost: the credit record %.5s cannot be read\n", key.c_str());
        return 1;
    }
    // Written over the record just read, so the key and record number go back unchanged. This also
    // replaces the status and type of any earlier answer, which the loop below could otherwise
    // take for the new one.
    if (!write_record(sock, pos::creditpost::request_image(record, r))) {
        std::fprintf(stderr, "creditpost: the request cannot be written\n");
        return 1;
    }
    std::printf("creditpost: terminal %d posted %s card %s, %s\n", r.terminal, r.swiped ? "swiped" : "keyed",
                pos::creditpost::masked_card(r.card).c_str(), r.amount.c_str());
    // Flushed so that the line shows at once, even through a pipe, while the wait may last
    // minutes.
    std::fflush(stdout);
    // A monotonic clock keeps the wait right if the time of day is changed. The product is made in
    // 64 bits, since a wait of 3000000 s is 3000000000 ms, too much for a 32-bit int.
    const std::int64_t deadline = pos::platform::monotonic_ms() + std::int64_t{wait_s} * 1000;
    while (!g_stop && pos::platform::monotonic_ms() < deadline) {
        // Sleeps before reading, as the record has only just been written. A signal or the
        // deadline is noticed at the loop test after the sleep and read, so the wait can run over
        // by about one interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
        // A failed read is not fatal: the loop tries again until the deadline. The answer test is
        // skipped then, since record still holds the last good read.
        if (!read_record(sock, key, &record) || !pos::creditpost::is_answered(record)) continue;
        for (const std::string& line : pos::creditpost::answer_lines(record, r.card))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    std::fprintf(stderr, "creditpost: no answer within %d s\n", wait_s);
    return 1;
}
