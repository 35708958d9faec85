#include "terminal/engine/cards/card_terminal.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/core/card_terminal_frame.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/raw_key_read.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kFirstTerminalPort = 1;
constexpr std::int16_t kLastTerminalPort = 5;
constexpr std::uint8_t kExchangeClearKey = 20;
constexpr std::uint8_t kExchangeNoKey = 255;
constexpr int kReplySevenBits = 0x7F;
constexpr char kStateQuery[] = "^V02^";
// Reply rules: mode 2 reads the 6th character and keeps from the 4th, mode 3 the 49th and 47th.
constexpr int kMode2Mark = 5;
constexpr int kMode2Data = 3;
constexpr int kMode3Mark = 48;
constexpr int kMode3Data = 46;
// A reply cut at 100 characters leaves its rest on the line: at most this many reads drop it.
constexpr int kMostRestReads = 10;

bool has_card_terminal(const Engine& e) {
    const std::int16_t p = e.state.cards.terminal.port;
    return p >= kFirstTerminalPort && p <= kLastTerminalPort;
}

// The framed text goes out on the card terminal's slot: the printer index points there for this
// one write and then back where the engine had it.
void send_to_card_terminal(Engine& e, const char* text, int n) {
    const std::int16_t printer = e.state.print.selected;
    select_printer(e, e.state.cards.terminal.port);
    const auto length = static_cast<std::uint16_t>(std::clamp(n, 0, 0xFF));
    request_text(e, shell::REQ_PRINT, text, length, 0,
                 static_cast<std::uint16_t>(shell::kPrintToAnsweringDevice | length));
    select_printer(e, printer);
}

// What the card terminal sent since the last read, at most `max` characters; 0 when nothing.
int read_card_terminal(Engine& e, char* into, int max) {
    request_text(e, shell::REQ_READ_COM, "", 0, static_cast<std::uint16_t>(e.state.cards.terminal.port),
                 kCardTerminalReadMs);
    char got[kCardTerminalReply + 1];
    const std::size_t n = e.bridge.take_bridge_text(got, sizeof got - 1);
    const int taken = std::min(static_cast<int>(n), max);
    std::memcpy(into, got, static_cast<std::size_t>(taken));
    std::memset(got, 0, sizeof got);
    return taken;
}

// Collects the reply a character at a time: up to ETX or 100 characters (true). Between reads
// that bring nothing the keyboard is polled; CLEAR or the last poll of the windows ends it with
// no reply (false). `count` is what was stored either way.
bool collect_reply(Engine& e, char* reply, int windows, int& count) {
    count = 0;
    int empty_polls = 0;
    const int polls = windows * kPollsPerWindow;
    while (empty_polls < polls) {
        char got[kCardTerminalReply];
        const int n = read_card_terminal(e, got, kCardTerminalReply);
        for (int i = 0; i < n; ++i) {
            const char c = static_cast<char>(got[i] & kReplySevenBits);
            reply[count++] = c;
            if (c == kEtx) return true;
            if (count == kCardTerminalReply) {
                // The rest of an overlong reply is not the next exchange's reply.
                for (int rest = 0; rest < kMostRestReads; ++rest) {
                    char drop[kCardTerminalReply];
                    const int m = read_card_terminal(e, drop, kCardTerminalReply);
                    if (m == 0 || std::memchr(drop, kEtx, static_cast<std::size_t>(m)) != nullptr) break;
                }
                return true;
            }
        }
        if (n > 0) continue;
        ++empty_polls;
        const std::uint8_t key = read_echo_key(e);
        if (key == kExchangeClearKey) return false;
        if (key == kExchangeNoKey) e.clock.sleep_ms(kPollPauseMs);
    }
    return false;
}

}  // namespace

std::int16_t read_card_terminal_reply(std::int16_t mode, const char* reply, int count, char* kept40) {
    if (mode != 2 && mode != 3) return 0;
    const int mark = mode == 2 ? kMode2Mark : kMode3Mark;
    const int data = mode == 2 ? kMode2Data : kMode3Data;
    if (count > 1 && reply[1] == 'O') return kNoReply;
    if (count <= mark || reply[mark] != 'R') return 0;
    // What the reply does not reach is blank, never an older reply's.
    std::memset(kept40, ' ', kKeptCharacters);
    std::memcpy(kept40, reply + data, static_cast<std::size_t>(std::clamp(count - data, 0, kKeptCharacters)));
    return kKeptReply;
}

void exchange_card_terminal_message_run(Engine& e, std::int16_t mode, char* reply, std::int16_t& count,
                                        std::int16_t& result) {
    result = 1;
    if (mode < 1 || mode > 4) return;
    CardTerminalState& t = e.state.cards.terminal;
    t.status = kNoReply;
    t.busy = true;
    reset_card_terminal_state(e);
    if (!has_card_terminal(e)) {
        count = 0;
        t.busy = false;
        return;
    }
    if (mode == 4) {
        char query[sizeof kStateQuery];
        std::memcpy(query, kStateQuery, sizeof query);
        std::int16_t n = sizeof kStateQuery - 1;
        frame_card_terminal_message(e, query, n);
        t.busy = true;
        send_to_card_terminal(e, query, n);
    } else {
        send_to_card_terminal(e, reply, count);
    }
    int got = 0;
    const bool replied = collect_reply(e, reply, mode == 4 ? 1 : 4, got);
    count = static_cast<std::int16_t>(got);
    if (replied && reply[0] == kStx) {
        result = 0;
        char kept[kKeptCharacters];
        const std::int16_t status = read_card_terminal_reply(mode, reply, got, kept);
        if (status != 0) {
            t.status = status;
            t.reply_status = status;
            keep_card_terminal_status(e, status);
            if (status == kKeptReply) keep_card_terminal_data(e, kept);
        }
        std::memset(kept, 0, sizeof kept);
    }
    t.busy = false;
}

}  // namespace pos::engine
