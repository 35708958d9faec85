// What the end-to-end tests' scripted engines send through the bridge, as the engine makes it:
// a keyed record read, tried again while the file server comes up, and an order sent whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::shell {

inline std::uint16_t word(const std::uint8_t* p) {
    return platform::get_u16(p);
}

// A keyed read as the engine makes it. The file server comes up a few seconds after the terminal server, so
// the read is tried again with the engine's own pause request in between.
inline bool read_record(EngineBridge& b, const std::string& key, std::string* got, int* tries) {
    std::uint8_t request[24];
    std::memset(request, ' ', sizeof request);
    platform::put_u16(request, 1);
    std::memcpy(request + 2, key.data(), key.size());
    for (int attempt = 0; attempt < 250; ++attempt) {
        ++*tries;
        std::uint8_t result[5];
        std::vector<std::uint8_t> reply(kHostReplyLimit, ':');
        std::memset(result, ':', sizeof result);
        // Good as the engine's record read takes it: a record number, a length of 256 to 300 and
        // the key asked for (the status word is not looked at).
        if (b.bios_host_request(2, request, sizeof request, result, reply.data()) == kHostDone &&
            word(reply.data() + 256) != 0 && word(result + 3) >= 256 && word(result + 3) <= 300 &&
            std::memcmp(reply.data(), request + 2, 22) == 0) {
            got->assign(reinterpret_cast<char*>(reply.data()), 22);
            return true;
        }
        b.bios_request(REQ_SLEEP_200, 0, 0);
    }
    return false;
}

inline std::vector<std::uint8_t> order_line(const std::string& order, const std::string& item,
                                            const std::string& name, const char* amount) {
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 20, order.data(), 6);
    std::memcpy(l.data() + 30, item.data(), item.size());
    std::memcpy(l.data() + 36, name.data(), name.size());
    std::memcpy(l.data() + 60, "    1.00", 8);
    std::memcpy(l.data() + 69, amount, 8);
    l[79] = 'i';
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

inline std::vector<std::uint8_t> transaction(std::uint8_t irc, std::uint16_t ntrn,
                                             const std::vector<std::uint8_t>& line) {
    // irc, ntrn, leng 134, the 128-character line and one more byte.
    std::vector<std::uint8_t> b(134, ' ');
    b[0] = irc;
    platform::put_u16(b.data() + 1, ntrn);
    platform::put_u16(b.data() + 3, 134);
    std::memcpy(b.data() + 5, line.data(), 128);
    return b;
}

// What the scripted engine saw, read by the test once the engine thread has ended.
struct OrderRun {
    std::string terminal_record_key;
    std::string terminal_options_key;
    int reads_tried = 0;
    std::string order;
    std::uint16_t open_status = 0;
    std::uint16_t open_length = 0;
    std::string open_header_order;
    std::uint16_t header_result = 0;
    std::vector<std::uint16_t> line_results;
    char status = 0;
    bool finished = false;
};

// Reads terminal 4's records, takes an order number, opens the order, sends its header and two
// lines, and asks for its status until the server has posted it.
inline void send_order(EngineBridge& b, OrderRun& run) {
    if (!read_record(b, "17004", &run.terminal_record_key, &run.reads_tried)) return;
    if (!read_record(b, "001602        04", &run.terminal_options_key, &run.reads_tried)) return;

    std::uint8_t result[5];
    std::vector<std::uint8_t> reply(kHostReplyLimit, ':');
    if (b.bios_host_request(8, nullptr, 0, result, reply.data()) != kHostDone) return;
    run.order.assign(reinterpret_cast<char*>(reply.data()), 6);

    std::string open = run.order + "0042";
    if (b.bios_host_request(3, open.data(), static_cast<std::uint16_t>(open.size()), result, reply.data()) !=
        kHostDone) {
        return;
    }
    run.open_status = word(result + 1);
    run.open_length = word(result + 3);
    std::vector<std::uint8_t> header(reply.begin() + 4, reply.begin() + 132);
    run.open_header_order.assign(reinterpret_cast<char*>(header.data()) + 20, 6);
    std::memcpy(header.data() + 26, "102", 3);
    std::memcpy(header.data() + 45, "   20.50    1.64", 16);
    std::memcpy(header.data() + 99, "002000002", 9);
    header[110] = '1';
    run.header_result = b.bios_host_request(4, header.data(), static_cast<std::uint16_t>(header.size()),
                                            result, reply.data());
    for (const auto& line : {transaction(2, 1, order_line(run.order, "101", "CLASSIC ", "    8.95")),
                             transaction(1, 2, order_line(run.order, "201", "MARGHER ", "   11.00"))}) {
        run.line_results.push_back(
            b.bios_host_send_raw(line.data(), static_cast<std::uint16_t>(line.size()), result, reply.data()));
    }
    for (int poll = 0; poll < 100; ++poll) {
        if (b.bios_host_request(14, header.data(), 26, result, reply.data()) == kHostDone &&
            word(result + 3) == 1) {
            run.status = static_cast<char>(reply[0]);
            if (run.status == 'G' || run.status == '?') break;
        }
        b.bios_request(REQ_SLEEP_200, 0, 0);
    }
    run.finished = true;
}

}  // namespace pos::shell
