// The terminal server as the terminal's main link sees it, on a thread of its own: every frame
// that comes is kept, and the script's answer (if any) goes back at once.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

namespace pos::shell::testing {

class ScriptedServer {
  public:
    using Script = std::function<std::optional<std::vector<std::uint8_t>>(const frames::CTermMsg&)>;

    ScriptedServer(platform::TcpSocket conn, Script script)
        : peer_(std::move(conn)), script_(std::move(script)) {
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::vector<frames::CTermMsg> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The requests' bodies as byte vectors.
    std::vector<std::vector<std::uint8_t>> bodies() const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& m : requests()) out.emplace_back(m.m_mesg, m.m_mesg + m.m_length);
        return out;
    }

  private:
    void serve() {
        while (!stop_) {
            frames::CTermMsg m;
            if (!peer_.receive(m, 50)) continue;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(m);
            }
            if (auto reply = script_(m)) peer_.send(m.m_addr, *reply);
        }
    }

    frames::FramePeer peer_;
    Script script_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<frames::CTermMsg> requests_;
    std::thread thread_;
};

// How long a terminal link waits for a reply (CTSock::set_reply_wait_ms). A server that answers
// is waited for as long as a busy machine may take to run its thread; one left silent never
// answers, so there a short wait can only end by running out, and the test need not sit through
// the program's five seconds.
inline constexpr int kAnsweredReplyWaitMs = 60000;
inline constexpr int kSilentReplyWaitMs = 300;

// Reply bodies, written out from the layouts.
inline std::vector<std::uint8_t> short_reply() {
    return {0, 0};
}

// A Type 2 reply: the request's header with source and destination exchanged, then the data.
inline std::vector<std::uint8_t> type2_reply(const frames::CTermMsg& request,
                                             const std::vector<std::uint8_t>& data,
                                             std::uint16_t record_number = 0) {
    std::vector<std::uint8_t> b(request.m_mesg, request.m_mesg + 8);
    std::swap(b[0], b[1]);
    platform::put_u16(b.data() + 5, record_number);
    b[7] = static_cast<std::uint8_t>(data.size() & 0xFF);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Type 1 requests: "::::", the function, the length + 8, the data.
inline bool is_type1(const frames::CTermMsg& m, std::uint16_t function) {
    return m.m_length >= 8 && m.m_mesg[0] == ':' && platform::get_u16(m.m_mesg + 4) == function;
}
// Type 2 requests: {0, terminal, function, subfunction, 0, 0, 0, 0} and the data.
inline bool is_type2(const frames::CTermMsg& m, std::uint8_t function, std::uint8_t subfunction) {
    return m.m_length >= 8 && m.m_mesg[0] == 0 && m.m_mesg[2] == function && m.m_mesg[3] == subfunction;
}

}  // namespace pos::shell::testing
