// The engine's bridge for runs against the real servers: host transactions go over a real
// port-700 link (CTSock) as the window side carries them, every other request is answered by
// the scripted window side. Shared by the end-to-end test and the program load benchmark.
#pragma once

#include "common/records/host_reply_rule.h"
#include "terminal/engine/testsupport/scripted_bridge.h"
#include "common/hostlink/ctsock.h"

namespace pos::engine::testing {

class HostLinkBridge : public ScriptedBridge {
  public:
    explicit HostLinkBridge(shell::CTSock& link) : link_(link) {}

    std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                    std::uint8_t* reply_header, void* reply_data) override {
        ++transactions;
        int limit = shell::awaits_reply(function, data, length) ? static_cast<int>(shell::kHostReplyLimit) : 0;
        int r = link_.FSRequest1(function, length, data, reply_header, reply_data, limit);
        return r >= 0 ? shell::kHostDone : shell::kHostNotDone;
    }
    std::uint16_t bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t*, void*) override {
        ++transactions;
        return link_.SendRaw(data, length, 0) >= 0 ? shell::kHostDone : shell::kHost8NotDone;
    }
    std::uint16_t bios_host_request8(const std::uint8_t* caller_header, const void* data, std::uint16_t length,
                                     std::uint8_t* reply_header, void* reply_data) override {
        ++transactions;
        int r = link_.FSRequest2(caller_header, data, length, reply_header, reply_data,
                                 static_cast<int>(shell::kHost8ReplyLimit));
        return r >= 0 ? shell::kHostDone : shell::kHost8NotDone;
    }

    // One more reply of a sequence the last request started (a report's lines).
    std::uint16_t bios_host_receive8(const std::uint8_t*, const void*, std::uint16_t, std::uint8_t* reply_header,
                                     void* reply_data) override {
        ++transactions;
        int r = link_.Receive8(reply_header, reply_data, static_cast<int>(shell::kHost8ReplyLimit));
        return r >= 0 ? shell::kHostDone : shell::kHost8NotDone;
    }

    int transactions = 0;

  private:
    shell::CTSock& link_;
};

}  // namespace pos::engine::testing
