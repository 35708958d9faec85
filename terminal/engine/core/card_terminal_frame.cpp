#include "terminal/engine/core/card_terminal_frame.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kStateAfterReset = 3;
// Framing: messages of this length or more may carry the kept request.
constexpr std::int16_t kShortestAppending = 11;
constexpr std::int16_t kNoAppendLength = 4;
constexpr int kTailGrowth = 38;    // 'T': K2-K38 behind the message
constexpr int kCardFieldsAt = 35;  // 'C', 'G': ':' K2 K3 at positions 36-38
constexpr int kCardTailAt = 38;    // K17-K38 at positions 39-60
constexpr int kCardTailLength = 22;
constexpr std::int16_t kCardFramedLength = 61;

}  // namespace

std::int16_t kept_card_terminal_status(Engine& e) {
    std::uint8_t word[2] = {};
    e.state.tables.read_bytes(Role::kCardTerminalStatus, 0, 2, word);
    return platform::get_i16(word);
}

void keep_card_terminal_status(Engine& e, std::int16_t status) {
    std::uint8_t word[2];
    platform::put_i16(word, status);
    e.state.tables.write_bytes(Role::kCardTerminalStatus, 0, 2, word);
}

void read_kept_card_terminal_data(Engine& e, char* data40) {
    e.state.tables.read_bytes(Role::kCardTerminalData, 0, kKeptCharacters, data40);
}

void keep_card_terminal_data(Engine& e, const char* data40) {
    e.state.tables.write_bytes(Role::kCardTerminalData, 0, kKeptCharacters, data40);
}

void reset_card_terminal_state(Engine& e) {
    CardTerminalState& t = e.state.cards.terminal;
    t.status = kNoReply;
    t.reply_status = kNoReply;
    t.state = kStateAfterReset;
}

namespace {

// Steps 1 and 2 of a framing: the flags, the state word, STX and ETX. false when the message has
// no room for both.
bool frame_ends(Engine& e, char* message, std::int16_t length) {
    CardTerminalState& t = e.state.cards.terminal;
    t.busy = true;
    t.append = length != kNoAppendLength;
    // The state only: the kept status and data stay, the append below reads them.
    t.state = kStateAfterReset;
    if (length < 2) {
        t.busy = false;
        return false;
    }
    message[0] = kStx;
    message[length - 1] = kEtx;
    return true;
}

}  // namespace

void frame_kept_request(Engine& e, char* message, std::int16_t& length) {
    if (frame_ends(e, message, length)) e.state.cards.terminal.busy = false;
}

void frame_card_terminal_message(Engine& e, char* message, std::int16_t& length) {
    CardTerminalState& t = e.state.cards.terminal;
    if (!frame_ends(e, message, length)) return;
    const int n = length;
    if (n >= kShortestAppending && t.append_option == 1 && kept_card_terminal_status(e) == kKeptRequest) {
        char k[kKeptCharacters];
        read_kept_card_terminal_data(e, k);
        // K1 is the kept request's own STX place: K2 on is what goes along.
        if (message[1] == 'T') {
            message[n - 1] = ':';
            std::memcpy(message + n, k + 1, kTailGrowth - 1);
            message[n + kTailGrowth - 1] = kEtx;
            length = static_cast<std::int16_t>(n + kTailGrowth);
        } else if (message[1] == 'C' || message[1] == 'G') {
            // A message shorter than its card fields would carry its own ETX in their middle.
            if (n <= kCardFieldsAt)
                std::memset(message + n - 1, ' ', static_cast<std::size_t>(kCardFieldsAt - n + 1));
            message[kCardFieldsAt] = ':';
            message[kCardFieldsAt + 1] = k[1];
            message[kCardFieldsAt + 2] = k[2];
            std::memcpy(message + kCardTailAt, k + 16, kCardTailLength);
            message[kCardFramedLength - 1] = kEtx;
            length = kCardFramedLength;
        }
        std::memset(k, 0, sizeof k);
    }
    t.busy = false;
}

}  // namespace pos::engine
