// A scripted order server for the send tests: it takes an order's header (function 4), its
// transaction messages and status polls (function 14) as the terminal server and file server do
// together, keeps ORDER.QUE as records (the header at its record, lines after it), answers
// queue record reads (Type 2 function 20) and handed-back headers (function 11), and keyed
// records as RecordServer. Faults are switched on per test.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/shell/core/engine_bridge.h"

namespace pos::engine::testing {

class OrderPeer : public RecordServer {
  public:
    std::map<std::uint32_t, std::string> queue;         // ORDER.QUE by record number
    std::map<std::uint32_t, std::string> previous_day;  // ORDER1.QUE, the day a closing moved on
    std::vector<std::string> frames;                    // every transaction message received (134 bytes)
    std::vector<std::uint16_t> functions;               // every Type 1 function asked
    std::string last_header;                            // the last header received with function 4
    int posted_sets = 0;
    int status_polls = 0;
    int status_queries = 0;
    int queue_reads = 0;
    std::uint32_t next_record = 10;

    std::string type1_open;  // an order the status query finds open
    // Orders marked for transfer, by number: their destination, which the status query names
    // (state 'T' at header byte 98, the destination at 84-89).
    std::map<std::string, std::string> marked;
    std::vector<std::string> opens;  // the data of every open (function 3) that is no status query
    // Orders opened by their number besides the one at record 2: their headers, by number.
    std::map<std::string, std::string> by_number;
    // The lines that functions 25 and 22 send of an order, by its number (none: 25 is not served).
    std::map<std::string, std::vector<std::string>> lines_of;
    std::string assigned;  // the next number function 8 assigns (none: refused)

    // Faults.
    int lost_status_replies = 0;   // status polls whose reply never comes back
    int failing_reads = 0;         // queue reads that fail
    char answer_letter = 0;        // answer every poll with this letter
    bool silent_return = false;    // function 11 gets no reply
    bool start_times_out = false;  // function 4 gets no reply in time
    int dropped_postings = 0;      // sets whose lines arrive but that are not posted
    // The day closes right after the next posting: the queue moves whole to ORDER1.QUE and the
    // new ORDER.QUE holds another order's header at the posted header's record; the first poll
    // after it is answered 'G', as after every closing.
    bool closing_after_posting = false;
    int previous_day_reads = 0;

    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override {
        functions.push_back(function);
        const char* d = static_cast<const char*>(data);
        if (function == 4) {
            if (start_times_out) return shell::kHostTimedOut;
            last_header.assign(d, 128);
            expected_ = digits(d + 99, 3);
            arrived_ = 0;
            status_ = expected_ == 0 ? 'G' : 'X';
            return answer(head, 0);
        }
        if (function == 14) {
            ++status_polls;
            if (lost_status_replies > 0) {
                --lost_status_replies;
                return shell::kHostNotDone;
            }
            reply[0] = static_cast<std::uint8_t>(answer_letter ? answer_letter : status_);
            return answer(head, 1);
        }
        // The status query: 12 bytes as the file server takes it (the frame's length word counts
        // its 8-byte header), 20 as the new-number key sends it.
        if (function == 3 && (length == 20 || length == 12) && std::memcmp(d + 6, "STATUS", 6) == 0) {
            ++status_queries;
            std::memset(reply, ' ', 132);
            platform::put_u16(reply, 0);
            platform::put_u16(reply + 2, std::string(d, 6) == type1_open ? 0 : 1);
            std::memcpy(reply + 4 + 20, d, 6);
            auto m = marked.find(std::string(d, 6));
            if (m != marked.end()) {
                std::memcpy(reply + 4 + 84, m->second.data(), 6);
                reply[4 + 98] = 'T';
            }
            return answer(head, 132);
        }
        if (function == 3 && length >= 10) {
            opens.emplace_back(d, length);
            auto other = length == 10 ? by_number.find(std::string(d, 6)) : by_number.end();
            if (other != by_number.end()) {
                std::memset(reply, ' ', 132);
                platform::put_u16(reply, 0);
                platform::put_u16(reply + 2, 0);
                std::memcpy(reply + 4, other->second.data(), 128);
                return answer(head, 132);
            }
            // Opening an order: a new order's header at record 2, held for this terminal.
            std::memset(reply, ' ', 132);
            platform::put_u16(reply, 2);
            platform::put_u16(reply + 2, 1);
            std::string h(128, ' ');
            h.replace(0, 4, "0002");
            h[15] = '0';
            h[8] = '0';
            h.replace(20, 6, std::string(d, 6));
            h[41] = '1';
            h.replace(99, 9, "000000000");
            if (queue.count(2) == 0) queue[2] = h;
            std::memcpy(reply + 4, queue[2].data(), 128);
            return answer(head, 132);
        }
        if (function == 25 && !lines_of.empty()) return answer(head, 0);
        if (function == 8) {
            if (assigned.empty()) return answer(head, 0);
            std::memcpy(reply, assigned.data(), 6);
            return answer(head, 6);
        }
        if (function == 11) {
            if (silent_return) return shell::kHostTimedOut;
            last_header.assign(d, 128);
            return answer(head, 0);
        }
        return RecordServer::request1(function, data, length, head, reply);
    }

    std::uint16_t send_raw(const void* data, std::uint16_t length) override {
        frames.emplace_back(static_cast<const char*>(data), length);
        if (++arrived_ == expected_) {
            if (dropped_postings > 0)
                --dropped_postings;
            else
                post();
        }
        return shell::kHostDone;
    }

    std::uint16_t request8(const std::uint8_t* header, const void* data, std::uint16_t,
                           std::uint8_t* reply_header, std::uint8_t* reply) override {
        if (header[2] == 22) return order_lines(header, data, reply_header, reply);
        if (header[2] != 20) return shell::kHost8NotDone;
        ++queue_reads;
        if (failing_reads > 0) {
            --failing_reads;
            return shell::kHost8NotDone;
        }
        std::uint32_t n = platform::get_u32(static_cast<const std::uint8_t*>(data));
        std::memcpy(reply_header, header, 8);
        if (header[3] != 0 && header[3] != 1) return shell::kHost8NotDone;
        if (header[3] == 1) ++previous_day_reads;
        const auto& file = header[3] == 1 ? previous_day : queue;
        auto it = file.find(n);
        if (it == file.end())
            std::memset(reply, 0x1A, 128);
        else
            std::memcpy(reply, it->second.data(), 128);
        return shell::kHostDone;
    }

    // The header as the file server keeps it at its record.
    static std::uint32_t record_of(const std::string& h) {
        return static_cast<std::uint32_t>((h[15] - '0') * 10000 + digits(h.data(), 4));
    }
    static int digits(const char* p, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) v = v * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
        return v;
    }

  private:
    // Function 22: up to four of the order's lines from the record counter on; flag 2 once none
    // is left.
    std::uint16_t order_lines(const std::uint8_t* header, const void* data, std::uint8_t* reply_header,
                              std::uint8_t* reply) {
        auto it = lines_of.find(std::string(static_cast<const char*>(data), 6));
        if (it == lines_of.end()) return shell::kHost8NotDone;
        std::memcpy(reply_header, header, 8);
        const std::size_t from = platform::get_u16(header + 5);
        std::size_t n = 0;
        for (; n < 4 && from >= 1 && from - 1 + n < it->second.size(); ++n)
            std::memcpy(reply + n * 128, it->second[from - 1 + n].data(), 128);
        if (n == 0) reply_header[4] = 2;
        reply_header[7] = static_cast<std::uint8_t>(n);
        return shell::kHostDone;
    }

    std::uint16_t answer(std::uint8_t* head, std::uint16_t length) {
        head[0] = 3;
        platform::put_u16(head + 1, 1);
        platform::put_u16(head + 3, length);
        return shell::kHostDone;
    }

    void post() {
        ++posted_sets;
        status_ = 'G';
        queue[record_of(last_header)] = last_header;
        for (std::size_t i = frames.size() - static_cast<std::size_t>(expected_); i < frames.size(); ++i)
            queue[next_record++] = frames[i].substr(5, 128);
        if (!closing_after_posting) return;
        closing_after_posting = false;
        previous_day = queue;
        std::string other = last_header;
        other.replace(20, 6, "000999");
        queue.clear();
        queue[record_of(last_header)] = other;
    }

    int expected_ = 0;
    int arrived_ = 0;
    char status_ = 'G';
};

}  // namespace pos::engine::testing
