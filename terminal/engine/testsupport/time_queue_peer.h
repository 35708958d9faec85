// A time queue file behind the terminal server's two time-queue functions, as the terminal server
// answers them: a read (function 23) finds the next record at or after the record number asked
// (record 1, the file's head, skipped) whose bytes 17-20 hold the employee number the header
// carries in its sub-function and flag bytes, answered with its position and its 128 bytes; 8 bytes
// flagged 2 when none is left. A write (function 24: a 20-byte name, then the record) stores the
// record at its record number. A queue record sent back (function 25) is taken as the file server
// takes it. Every request of the three is kept.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine::testing {

class TimeQueuePeer : public OrderPeer {
  public:
    struct Request {
        std::string header;  // 8 bytes
        std::string data;
    };
    std::vector<std::string> file;  // file[0] is record 1
    std::vector<Request> requests;
    bool refuse = false;
    bool refuse_writes = false;

    std::uint16_t request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                           std::uint8_t* reply_header, std::uint8_t* reply) override {
        if (header[2] != 23 && header[2] != 24 && header[2] != 25)
            return OrderPeer::request8(header, data, length, reply_header, reply);
        requests.push_back({std::string(reinterpret_cast<const char*>(header), 8),
                            std::string(static_cast<const char*>(data), length)});
        std::memcpy(reply_header, header, 8);
        reply_header[4] = 1;
        std::uint16_t at = platform::get_u16(header + 5);
        if (refuse) return header_only(reply_header);
        if (header[2] == 25) {
            platform::put_u16(reply_header, 8);
            return shell::kHostDone;
        }
        if (header[2] == 24) {
            if (refuse_writes || at < 1 || at > file.size() || length != 148)
                return header_only(reply_header);
            file[at - 1] = std::string(static_cast<const char*>(data) + 20, 128);
            platform::put_u16(reply_header, 8);
            return shell::kHostDone;
        }
        const int wanted = platform::get_i16(header + 3);
        for (std::size_t n = at < 2 ? 2 : at; at != 0 && n <= file.size(); ++n) {
            const std::string& r = file[n - 1];
            if (wanted == 0 || wanted == digits(r.data() + 17, 4)) {
                platform::put_u16(reply_header, 136);
                platform::put_u16(reply_header + 5, static_cast<std::uint16_t>(n));
                std::memcpy(reply, r.data(), 128);
                return shell::kHostDone;
            }
        }
        return header_only(reply_header);
    }

    std::vector<Request> requests_of(std::uint8_t function) const {
        std::vector<Request> out;
        for (const auto& r : requests)
            if (static_cast<std::uint8_t>(r.header[2]) == function) out.push_back(r);
        return out;
    }

  private:
    static std::uint16_t header_only(std::uint8_t* reply_header) {
        platform::put_u16(reply_header, 8);
        reply_header[4] = 2;
        return shell::kHostDone;
    }
};

}  // namespace pos::engine::testing
