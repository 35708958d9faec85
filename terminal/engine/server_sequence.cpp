// The server's answer as a sequence of transaction messages (a report's lines three to a message,
// or an order's lines), received into the check lines.
#include "terminal/engine/server_sequence.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/engine.h"
#include "terminal/engine/message_boxes.h"
#include "terminal/engine/server_reports.h"

namespace pos::engine {

namespace {

constexpr std::uint16_t kOrderTransferFunction = 5;
constexpr int kLine = 128;
constexpr int kBadInARow = 3;
constexpr int kBlankStart = 10;
constexpr std::uint8_t kAnswerInstead = 3;
constexpr std::uint8_t kNoSuchOrder = 4;
constexpr std::uint16_t kOtherTerminal = 10;

// A received message: its head (irc, ntrn, leng) and its 128 characters.
struct Message {
    std::uint8_t irc = 0;
    std::int16_t ntrn = 0;
    std::uint16_t leng = 0;
    bool done = false;
};

// The first reply leaves its head in s.result and later ones in s.reply_header; both are decoded
// here. The line number is read as signed, so a word of 0xFFFF becomes -1: good() accepts it as
// nonzero, and the reading then stops at the test for ntrn <= 0.
Message take(const std::uint8_t* head, std::uint16_t result) {
    Message m;
    m.irc = head[transaction_header::kIrc];
    m.ntrn = static_cast<std::int16_t>(platform::get_u16(head + transaction_header::kNtrn));
    m.leng = platform::get_u16(head + transaction_header::kLeng);
    m.done = host_succeeded(result);
    return m;
}

bool good(const Message& m) {
    return m.leng == transaction_header::kMessageBytes && m.ntrn != 0 && m.done;
}

// Clears the text first, so a receive that stores nothing leaves '\0' at its start, which the
// reader takes for missing data rather than the previous line.
Message receive(Engine& e) {
    ServerLink& s = e.state.server;
    std::uint8_t header[type2_header::kSize] = {};
    header[type2_header::kSource] = e.state.terminal.number;
    std::memset(s.reply, 0, kLine);
    const std::uint16_t r = e.bridge.bios_host_receive8(header, nullptr, 0, s.reply_header, s.reply);
    return take(s.reply_header, r);
}

}  // namespace

// The request's own reply is the first message; the rest come through receive(), which reuses
// s.reply, so a line must be in the table before the next receive.
void read_server_sequence(Engine& e, std::int16_t kind, std::int16_t& out) {
    ServerLink& s = e.state.server;
    OrderState& o = e.state.order;
    CheckState& c = e.state.check;
    out = 3;
    std::memset(s.reply, 0, kLine);
    std::uint16_t r = 0;
    if (kind == 1) {
        std::uint8_t data[4];
        platform::put_u16(data, static_cast<std::uint16_t>(e.state.reports.number));
        platform::put_u16(data + 2, static_cast<std::uint16_t>(e.state.reports.sub_code));
        r = e.bridge.bios_host_request(kReportRequestFunction, data, sizeof data, s.result, s.reply);
    } else {
        std::uint8_t data[4 + kOrderHeaderSize];
        platform::put_u16(data, o.lead_words[0]);
        std::uint16_t second = o.lead_words[1];
        // While another terminal's order is reviewed, its number plus 10 replaces the second lead
        // word: terminal 3 goes out as 13.
        if (o.review_flag == 1) second = static_cast<std::uint16_t>(o.reviewed_terminal + kOtherTerminal);
        platform::put_u16(data + 2, second);
        std::memcpy(data + 4, o.header, kOrderHeaderSize);
        r = e.bridge.bios_host_request(kOrderTransferFunction, data, sizeof data, s.result, s.reply);
    }
    Message m = take(s.result, r);
    int bad = 0;
    for (;;) {
        // Tested before good(), so this answer ends the reading even when the length or line
        // number is off.
        if (m.irc == kAnswerInstead) {
            out = 2;
            return;
        }
        if (kind == 2 && m.irc == kNoSuchOrder) {
            out = 3;
            beep_message(e, kFindingDataError);
            return;
        }
        // The first two bad messages in a row are dropped and the next is awaited; the third falls
        // through to the checks below.
        if (!good(m) && ++bad < kBadInARow) {
            m = receive(e);
            continue;
        }
        bad = 0;
        const char* line = reinterpret_cast<const char*>(s.reply);
        bool blank = true;
        for (int i = 0; i < kBlankStart; ++i)
            if (line[i] != ' ') blank = false;
        if (blank || line[0] == '\0') {
            out = 3;
            beep_message(e, kFindingDataError);
            return;
        }
        // out stays as it stood: 0 once a line came, 3 if none did.
        if (m.ntrn <= 0) return;
        if (m.ntrn <= kMostPendingLines) {
            e.state.tables.write(Role::kCheckLines, m.ntrn, line);
            // The count is raised, never lowered, so a repeated line overwrites its row without
            // being counted twice.
            if (m.ntrn > c.line_count) c.line_count = m.ntrn;
        }
        out = 0;
        if (m.ntrn >= kMostPendingLines) return;
        m = receive(e);
    }
}

}  // namespace pos::engine
