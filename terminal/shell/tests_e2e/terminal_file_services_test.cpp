// The terminal's file services against the real TKV_TS and TKV_FS on the demo site: the file
// server's short reply to the terminal's command 98, and the first transfer's full fetch of the
// order queue that the server prepares on its share.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/clock.h"
#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/files/server_services.h"
#include "terminal/shell/tests_e2e/demo_site_fixture.h"
#include "terminal/shell/tests_e2e/engine_requests.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

class TerminalFileServicesTest : public testing::DemoSiteShellTest {};

// What the window thread measured while the engine waited.
struct ServiceRun {
    int reply = -9;              // the link's result for command 98, sub-code 7
    std::int64_t reply_ms = -1;  // how long it took
    int next_read = -9;          // a record read right after it
    std::atomic<bool> done{false};
};

TEST_F(TerminalFileServicesTest, TheServiceReplyComesAtOnceAndTheFirstTransferFetchesTheQueue) {
    // Copies of an earlier run, readable by everyone: the fetch's copies replace them as the
    // owner's alone (they hold the day's card numbers and tracks).
    const char* card_copies[] = {"C/RunDir/ORDER.QUE", "C/RunDir/ORDERQ.SEQ", "C/RunDir/POS-R", "C/RunDir/POS-R.XXX"};
    for (const char* rel : card_copies) {
        site.write(rel, "an earlier copy");
        ASSERT_EQ(::chmod((site.path() / rel).c_str(), 0644), 0);
    }
    testsupport::SpawnedProgram ts(20000);
    ASSERT_TRUE(start_ts(ts));

    OrderRun order;
    ServiceRun service;
    PollLoop loop;
    testing::RecordingTrace trace;
    testing::RecordingWindowSide window;
    PelmoraShell* shell_ptr = nullptr;
    std::string first_key;
    int tries = 0;
    std::atomic<int> fetched{-1};  // the full fetch is over: 1; not yet: 0; being asked: -1
    ShellParts parts(loop, trace, [&](EngineBridge& b, RecordTable&) {
        if (!read_record(b, "17004", &first_key, &tries)) return;
        // On the window thread, between two requests of the engine: the terminal's own 98/7.
        loop.post([&] {
            CTSock* link = shell_ptr->doc().main_link();
            const auto start = platform::monotonic_ms();
            service.reply = RequestServerService(*link, kWriteOrderwQue);
            service.reply_ms = platform::monotonic_ms() - start;
            std::uint8_t request[24];
            std::memset(request, ' ', sizeof request);
            platform::put_u16(request, 1);
            std::memcpy(request + 2, "17004", 5);
            std::uint8_t result[5];
            std::vector<std::uint8_t> reply(kHostReplyLimit);
            service.next_read =
                link->FSRequest1(2, sizeof request, request, result, reply.data(), kHostReplyLimit);
            service.done = true;
        });
        while (!service.done) b.bios_request(REQ_SLEEP_10, 0, 0);
        b.bios_request(REQ_PREPARE_FOLDERS, 0, 0);
        b.bios_request(REQ_ENABLE_ORDER_QUEUE_TASK, 0, 0);
        b.bios_request(REQ_RUN_ORDER_QUEUE_TASK, 0, 0);
        send_order(b, order);
        // Request 407 starts the first transfer's full fetch and returns; the fetch goes on in
        // steps on the window thread (the order-queue timer, and further 407s) while the server
        // prepares its copies. The engine waits for it to be over before it ends the program.
        for (;;) {
            b.bios_request(REQ_TRANSFER_ORDER_QUEUE, 0, 0);
            fetched = -1;
            loop.post([&] { fetched = shell_ptr->doc().files().order_queue().files_fetched() ? 1 : 0; });
            while (fetched < 0) b.bios_request(REQ_SLEEP_10, 0, 0);
            if (fetched == 1) break;
            for (int pause = 0; pause < 10; ++pause) b.bios_request(REQ_SLEEP_10, 0, 0);
        }
    });
    parts.window = &window;
    window.answer("message_box", 1);
    PelmoraShell shell(std::move(parts));
    shell_ptr = &shell;
    ASSERT_TRUE(shell.InitInstance("localhost 4")) << testsupport::read_file(site.path() / "ts.out");
    const auto give_up = platform::monotonic_ms() + 180000;
    while (!shell.closed() && platform::monotonic_ms() < give_up) loop.run_once(100);
    ASSERT_TRUE(shell.closed()) << "the engine did not finish";

    // The short reply: two zero bytes, with nothing left behind on the link for the next request.
    ASSERT_TRUE(service.done.load());
    EXPECT_EQ(service.reply, 2);
    EXPECT_GT(service.next_read, 256);
    std::cout << "[ measured ] command 98/7 answered in " << service.reply_ms << " ms" << std::endl;
    RecordProperty("command_98_reply_ms", static_cast<int>(service.reply_ms));

    // The first transfer took the server's whole queue, with the order just posted in it.
    ASSERT_TRUE(order.finished);
    EXPECT_EQ(order.status, 'G');
    const std::string local = testsupport::read_file(site.path() / "C/RunDir/ORDER.QUE");
    const std::string server = testsupport::read_file(pos_dir() / "orderw.que");
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local.substr(0, server.size()), server);
    EXPECT_NE(local.find(order.order), std::string::npos);
    EXPECT_TRUE(fs::exists(site.path() / "C/RunDir/ORDERQ.SEQ"));
    // The server's backup data base (its "POS-R => POS-B" command) is the terminal's local copy.
    EXPECT_FALSE(trace.contains("POS\\POS-B did not come from the server"));
    ASSERT_TRUE(fs::exists(pos_dir() / "POS-B"));
    EXPECT_EQ(testsupport::read_file(site.path() / "C/RunDir/POS-R"), testsupport::read_file(pos_dir() / "POS-B"));
    EXPECT_EQ(testsupport::read_file(site.path() / "C/RunDir/POS-R.XXX"), testsupport::read_file(pos_dir() / "POS-B.XXX"));
    for (const auto& e : fs::directory_iterator(site.path() / "C/RunDir")) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    for (const char* rel : card_copies) {
        struct stat st {};
        ASSERT_EQ(::stat((site.path() / rel).c_str(), &st), 0) << rel;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << rel;
        EXPECT_NE(testsupport::read_file(site.path() / rel), "an earlier copy") << rel;
    }

    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(60000), 0);
}

}  // namespace
}  // namespace pos::shell
