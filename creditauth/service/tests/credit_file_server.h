// The file server as the credit program reaches it through the terminal server, on a loopback
// port in a thread of its own: the token record "21000" built from its tokens, the terminals'
// credit records, writes (the token-clearing image stores its two key characters as the
// terminal's token; any other record is stored and sets the token to its status), status lines
// (function 17) and journal records (Type 2 function 25), each answered as the servers answer
// them. Every frame that comes is kept. It can stay silent, answer a read with another record,
// or reset the connection at the next request.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

namespace pos::cr::testing {

using Bytes = std::vector<std::uint8_t>;
using Image = std::array<std::uint8_t, 258>;

// The 22-character key "21" + terminal + 17 blanks, written out.
inline std::string key_of(int terminal) {
    char head[6];
    std::snprintf(head, sizeof head, "21%03d", terminal);
    return std::string(head) + std::string(17, ' ');
}

class CreditFileServer {
  public:
    // The reply head of a record read (32-bit status, flag), as the tests expect it back.
    static constexpr std::array<std::uint8_t, 5> kReadHead = {0x03, 0x01, 0x00, 0x00, 0x07};

    explicit CreditFileServer(const std::string& address = "127.0.0.1", std::uint16_t port = 0) {
        EXPECT_TRUE(listener_.listen(port, 5, address));
        listener_.set_blocking(false);
        thread_ = std::thread([this] { serve(); });
    }
    ~CreditFileServer() {
        stop_ = true;
        thread_.join();
    }
    CreditFileServer(const CreditFileServer&) = delete;
    CreditFileServer& operator=(const CreditFileServer&) = delete;

    std::uint16_t port() const { return listener_.local_port(); }

    void set_token(int terminal, std::uint16_t value) {
        std::lock_guard lock(mutex_);
        tokens_[terminal] = value;
    }
    std::uint16_t token(int terminal) {
        std::lock_guard lock(mutex_);
        return tokens_[terminal];
    }
    void put(int terminal, const Image& record) {
        std::lock_guard lock(mutex_);
        records_[key_of(terminal)] = record;
    }
    std::optional<Image> get(int terminal) {
        std::lock_guard lock(mutex_);
        auto it = records_.find(key_of(terminal));
        if (it == records_.end()) return std::nullopt;
        return it->second;
    }
    // A read of this terminal's record is answered with another terminal's record.
    void answer_with(int terminal, int other) {
        std::lock_guard lock(mutex_);
        substitutes_[key_of(terminal)] = key_of(other);
    }
    void set_silent(bool on) { silent_ = on; }
    // Writes of this terminal's record are neither stored nor answered.
    void set_writes_unanswered(int terminal) { unanswered_writes_ = terminal; }
    void reset_at_next_request() { reset_next_ = true; }
    void close_connection() { close_next_ = true; }
    bool connected() const { return connected_; }
    int connections_taken() const { return accepted_; }

    // The frames' bodies in the order they came.
    std::vector<Bytes> bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::vector<std::uint16_t> addresses() {
        std::lock_guard lock(mutex_);
        return addresses_;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        bodies_.clear();
        addresses_.clear();
    }
    // "R21004" for a read, "W21004" for a write, "S" a status line, "J" a journal record.
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (const Bytes& b : bodies()) out.push_back(describe(b));
        return out;
    }

    static std::string describe(const Bytes& b) {
        if (b.size() >= 8 && b[0] == ':') {
            const std::uint16_t fun = platform::get_u16(b.data() + 4);
            if (fun == 2 && b.size() >= 8 + 24) return "R" + std::string(b.begin() + 10, b.begin() + 15);
            if (fun == 9 && b.size() >= 8 + 22) return "W" + std::string(b.begin() + 8, b.begin() + 16);
            if (fun == 17) return "S";
            return "F" + std::to_string(fun);
        }
        if (b.size() >= 8 && b[2] == 25) return "J";
        return "?";
    }

  private:
    void serve() {
        while (!stop_) {
            platform::TcpSocket conn;
            if (!listener_.accept(&conn)) {
                bool readable = false;
                listener_.wait(&readable, nullptr, 20);
                continue;
            }
            conn.set_blocking(true);
            ++accepted_;
            connected_ = true;
            const int fd = conn.fd();
            frames::FramePeer peer(std::move(conn));
            serve_connection(peer, fd);
            connected_ = false;
        }
    }

    static bool closed_by_client(int fd) {
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    void serve_connection(frames::FramePeer& peer, int fd) {
        while (!stop_) {
            if (close_next_.exchange(false)) {
                peer.close();
                return;
            }
            frames::CTermMsg m;
            if (!peer.receive(m, 20)) {
                if (closed_by_client(fd)) return;
                continue;
            }
            if (reset_next_.exchange(false)) {
                // A zero linger time makes the close a reset.
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                peer.close();
                return;
            }
            std::optional<Bytes> reply;
            {
                std::lock_guard lock(mutex_);
                bodies_.emplace_back(m.m_mesg, m.m_mesg + m.m_length);
                addresses_.push_back(m.m_addr);
                reply = answer(m);
            }
            if (reply && !silent_) peer.send(m.m_addr, *reply);
        }
    }

    std::optional<Bytes> answer(const frames::CTermMsg& m) {
        const std::uint8_t* body = m.m_mesg;
        if (m.m_length >= 8 && body[0] == ':') {
            const std::uint16_t fun = platform::get_u16(body + 4);
            const std::uint8_t* data = body + 8;
            if (fun == 2) return read(std::string(reinterpret_cast<const char*>(data + 2), 22));
            if (fun == 9) {
                if (unanswered_writes_ > 0 && std::memcmp(data, key_of(unanswered_writes_).data(), 22) == 0)
                    return std::nullopt;
                write(data);
                return Bytes{};
            }
            if (fun == 17) return Bytes{};
            return std::nullopt;
        }
        if (m.m_length >= 8 && body[2] == 25) {
            // The request's head with source and destination exchanged.
            Bytes head(body, body + 8);
            std::swap(head[0], head[1]);
            head[7] = 0;
            return head;
        }
        return std::nullopt;
    }

    Bytes read(const std::string& key) {
        Bytes reply(kReadHead.begin(), kReadHead.end());
        Image record{};
        if (key.compare(0, 5, "21000") == 0) {
            std::memcpy(record.data(), key.data(), 22);
            for (const auto& [terminal, value] : tokens_)
                platform::put_u16(record.data() + 22 + 2 * (terminal - 1), value);
        } else {
            auto sub = substitutes_.find(key);
            auto it = records_.find(sub == substitutes_.end() ? key : sub->second);
            if (it == records_.end()) return Bytes{0x03, 0x01, 0x00, 0x00, 0x00};
            record = it->second;
        }
        reply.insert(reply.end(), record.begin(), record.end());
        return reply;
    }

    void write(const std::uint8_t* image) {
        const std::string key(reinterpret_cast<const char*>(image), 22);
        const int terminal = std::atoi(key.substr(2, 3).c_str());
        if (key.compare(0, 5, "21000") == 0) {
            const int cleared = std::atoi(key.substr(5, 3).c_str());
            tokens_[cleared] = platform::get_u16(image + 8);
            return;
        }
        Image record;
        std::memcpy(record.data(), image, record.size());
        records_[key] = record;
        tokens_[terminal] = platform::get_u16(image + 22);
    }

    platform::TcpSocket listener_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<bool> reset_next_{false};
    std::atomic<bool> close_next_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> unanswered_writes_{0};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::map<int, std::uint16_t> tokens_;
    std::map<std::string, Image> records_;
    std::map<std::string, std::string> substitutes_;
    std::vector<Bytes> bodies_;
    std::vector<std::uint16_t> addresses_;
};

}  // namespace pos::cr::testing
