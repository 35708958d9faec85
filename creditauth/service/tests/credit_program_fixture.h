// The credit program's document and loop against the scripted file server, on a throw-away site,
// with a clock the test moves and a worker that only records what it is told (so that what the
// poll queues stays queued until the test takes it).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creditauth/service/tests/credit_file_server.h"
#include "creditauth/service/tkv_cr_doc.h"
#include "creditauth/service/tkv_cr_view.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/services/command_line.h"
#include "platform/byte_order.h"
#include "platform/registry.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"

namespace pos::cr::testing {

struct RecordingWorker : AuthWorker {
    bool Start(void*) override { return ++starts == 1; }
    void Stop() override { ++stops; }
    void SignalWork() override { ++signals; }
    std::atomic<int> starts{0}, stops{0}, signals{0};
};

// A terminal's request as its engine writes it: key, status, type, keyed card (input 0), "000",
// the account, expiry "1230", amount "25.00", order number, record number 7.
inline Image request_record(int terminal, std::uint16_t status = 1, std::uint8_t type = 3,
                            const char* account = "4111111111111111") {
    Image r{};
    const std::string key = key_of(terminal);
    std::memcpy(r.data(), key.data(), 22);
    platform::put_u16(r.data() + 22, status);
    r[24] = type;
    platform::put_u16(r.data() + 25, 0);
    std::memcpy(r.data() + 27, "000", 3);
    std::memcpy(r.data() + 30, account, std::strlen(account));
    std::memcpy(r.data() + 51, "1230", 4);
    std::memcpy(r.data() + 97, "    25.00", 9);
    std::memcpy(r.data() + 115, "0000042", 7);
    platform::put_u16(r.data() + 256, 7);
    return r;
}

class CreditProgramTest : public ::testing::Test {
  protected:
    // Starts the document with -ADDR 2, the server's port and -IP 127.0.0.1 (and any hosts of
    // "File Server Connections" written before).
    void start() {
        info.m_strTermAddr = "2";
        info.m_strPort = std::to_string(server.port());
        info.m_strIP = "127.0.0.1";
        ASSERT_TRUE(doc.OnNewDocument(info));
        view.set_clock([this] { return now; }, [this](std::int64_t ms) { now += ms; });
        view.OnInitialUpdate();
    }
    // State 0 (worker), state 1 (connect), then the first running tick, which sends the
    // connection's "Credit Auth Initialized"; the server forgets what came so far.
    void start_running() {
        start();
        EXPECT_EQ(view.OnTimer(), 200);
        EXPECT_EQ(view.OnTimer(), 5000);
        ASSERT_EQ(view.state(), 2);
        view.OnTimer();
        server.forget();
    }

  public:
    int view_tick() { return view.OnTimer(); }

  protected:
    Connection& link(std::size_t i = 0) { return *doc.connections().at(i); }
    AuthQueues& queues() { return doc.queues(); }

    testsupport::TempSiteRoot root;
    CreditFileServer server;
    shared::CMyCommandLineInfo info;
    std::int64_t now = 1'000'000;
    RecordingWorker* worker = nullptr;
    CTkv_CrDoc doc{[this](AuthQueues&, CCreditAuthConfig&) {
        auto w = std::make_unique<RecordingWorker>();
        worker = w.get();
        return w;
    }};
    CTkv_CrView view{doc};
};

}  // namespace pos::cr::testing
