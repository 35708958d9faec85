// Kitchen printing as the file server runs it: the routing tables are loaded and the routing
// worker started once the terminal server has answered the registration, an order a terminal
// sends is printed on the printer simulator's multiplexed ports, and the worker's status lines
// reach the view through the server's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fileserver/business/kitchen/kitchen_printing.h"
#include "fileserver/business/kitchen/tests/kitchen_test_site.h"
#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/document/fs_server_loop.h"
#include "platform/testsupport/poll.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/printersim/testsupport/site_ports.h"

namespace pos::fs::testing {
namespace {

std::vector<biz::testing::Rec> kitchen_site_records() {
    auto r = biz::testing::kitchen_records();
    r.push_back(biz::testing::Rec("17005"));
    r.push_back(biz::testing::Rec("18101").text(22, "HAMBURGER"));
    return r;
}

class FsKitchenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tools::testing::wire_site_ports(sim, h.site.path()));
        sim.start();
        h.later.set_kitchen(&kitchen);
        kitchen.set_start_with_first_text(true);  // as TKV_FS runs it
        kitchen.set_outputs(
            {[this](int kind, std::string_view text) { h.doc->status().post_from_worker(kind, text); },
             nullptr, nullptr, nullptr});
        kitchen.worker().set_stop_wait_ms(20000);
    }
    void TearDown() override {
        h.doc->Close();
        sim.stop();
    }

    // From the start to the run state, as the terminal server answers the registration.
    void run_up(FsServerLoop& loop) {
        ASSERT_EQ(loop.on_state_timer(), 1000);  // connected, data base started
        ASSERT_EQ(loop.on_state_timer(), 100);   // registration sent
        h.link->incoming.push_back(frame(3, type2(0, 200, 0, 0, std::vector<std::uint8_t>(58, '1'))));
        loop.on_state_timer();
        loop.on_state_timer();
        ASSERT_EQ(loop.state(), LINK_RUN);
    }

    SyncLog disk;  // the syncs of ORDER.QUE and the other files the server opens
    Harness h{platform::default_fs(), kitchen_site_records(), false, disk};
    biz::KitchenPrinting kitchen{h.hooks.shared()};
    tools::MuxSimulator sim;
};

std::vector<std::uint8_t> line_of(const std::string& order, const std::string& item,
                                  const std::string& name) {
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 16, "04", 2);
    std::memcpy(l.data() + 20, order.data(), 6);
    std::memcpy(l.data() + 30, item.data(), 5);
    std::memcpy(l.data() + 36, name.data(), 8);
    std::memcpy(l.data() + 60, "    1.00", 8);
    std::memcpy(l.data() + 69, "    5.00", 8);
    l[79] = 'i';
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

TEST_F(FsKitchenTest, ARegisteredServerPrintsTheOrdersItPosts) {
    h.link->ShutdownSocket();
    h.link->TakeLost();
    FsServerLoop loop(*h.doc);
    run_up(loop);
    EXPECT_TRUE(kitchen.worker().IsRunning());
    EXPECT_EQ(kitchen.tables().printers[3].location, 1);

    // Terminal 4 opens an order and hands it over through its spool.
    h.request(4, type1(3, bytes("0010010042")));
    auto r = h.replies(4);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].m_length, 137);
    std::string spool(reinterpret_cast<const char*>(r[0].m_mesg + 9), 128);
    std::memcpy(spool.data() + 16, "04", 2);
    std::memcpy(spool.data() + 99, "002000002", 9);
    spool[110] = '1';
    for (auto& l : {line_of("001001", "10100", "BURGER  "), line_of("001001", "50100", "COLA    ")})
        spool.append(l.begin(), l.end());
    h.site.write("C/tdrive/trans04", spool);
    h.request(4, type1(16, word(4)));

    EXPECT_TRUE(testsupport::poll_for(
        [&] { return sim.port("COM1")->text(3).find("BURGER") != std::string::npos; }, 20000))
        << sim.port("COM1")->text(3);
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return sim.port("COM2")->text(2).find("COLA") != std::string::npos; }, 20000))
        << sim.port("COM2")->text(2);
}

// The link is served as soon as it is readable, also before the state machine's next step loads
// the tables and starts the worker: an order taken then is printed at once all the same.
TEST_F(FsKitchenTest, AnOrderPostedBeforeTheStateMachineLoadsTheTablesIsPrinted) {
    h.link->ShutdownSocket();
    h.link->TakeLost();
    FsServerLoop loop(*h.doc);
    ASSERT_EQ(loop.on_state_timer(), 1000);
    ASSERT_EQ(loop.on_state_timer(), 100);
    h.request(3, type2(0, 200, 0, 0, std::vector<std::uint8_t>(58, '1')));
    h.request(4, type1(3, bytes("0010020042")));
    auto r = h.replies(4);
    ASSERT_EQ(r.size(), 1u);
    std::string spool(reinterpret_cast<const char*>(r[0].m_mesg + 9), 128);
    std::memcpy(spool.data() + 16, "04", 2);
    std::memcpy(spool.data() + 99, "001000001", 9);
    spool[110] = '1';
    auto l = line_of("001002", "10200", "FRIES   ");
    spool.append(l.begin(), l.end());
    h.site.write("C/tdrive/trans04", spool);
    h.request(4, type1(16, word(4)));
    EXPECT_TRUE(kitchen.worker().IsRunning());
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return sim.port("COM1")->text(3).find("FRIES") != std::string::npos; }, 20000))
        << sim.port("COM1")->text(3);
    loop.on_state_timer();  // the reply seen: the worker runs already
    EXPECT_TRUE(kitchen.worker().IsRunning());
    EXPECT_EQ(loop.state(), LINK_RUN);
}

// Orders handed over together note their tickets and their printers (Remotes.Due), all made
// durable with one sync, ahead of the orders' records and before any of them is answered or
// printed.
TEST_F(FsKitchenTest, OrdersPostedTogetherShareOneSyncOfTheirTicketsNotesAheadOfTheirRecords) {
    {
        biz::KitchenPrinting counted{h.hooks.shared(), disk};
        h.later.set_kitchen(&counted);
        counted.set_start_with_first_text(true);
        counted.worker().set_stop_wait_ms(20000);
        h.link->ShutdownSocket();
        h.link->TakeLost();
        FsServerLoop loop(*h.doc);
        run_up(loop);
        disk.sent = [&] { return h.non_display_frames().size(); };
        const std::vector<std::pair<int, std::string>> orders = {{4, "001003"}, {5, "001004"}};
        for (const auto& [t, order] : orders) {
            h.request(static_cast<std::uint16_t>(t), type1(3, bytes(order + "004" + std::to_string(t))));
            auto r = h.replies(static_cast<std::uint16_t>(t));
            ASSERT_EQ(r.size(), 1u);
            ASSERT_EQ(r[0].m_length, 137);
            std::string spool(reinterpret_cast<const char*>(r[0].m_mesg + 9), 128);
            const std::string address = "0" + std::to_string(t);
            std::memcpy(spool.data() + 16, address.data(), 2);
            std::memcpy(spool.data() + 99, "001000001", 9);
            spool[110] = '1';
            auto l = line_of(order, "10100", "BURGER  ");
            std::memcpy(l.data() + 16, address.data(), 2);
            spool.append(l.begin(), l.end());
            h.site.write("C/tdrive/trans" + address, spool);
        }
        const std::size_t first = disk.syncs.size();
        const std::size_t answered = h.non_display_frames().size();
        for (const auto& [t, order] : orders)
            h.link->incoming.push_back(
                frame(static_cast<std::uint16_t>(t), type1(16, word(static_cast<std::uint16_t>(t)))));
        h.doc->ReadSocketMessages();
        h.doc->ProcessMessages();
        disk.sent = nullptr;

        const auto notes = disk.of("Remotes.Due", first);
        EXPECT_EQ(notes.size(), 1u) << "one sync for both orders' tickets and their printers";
        for (const auto& sync : notes) EXPECT_EQ(sync.frames_sent, answered);
        std::vector<std::string> order_of_syncs;
        for (std::size_t i = first; i < disk.syncs.size(); ++i) order_of_syncs.push_back(disk.syncs[i].name);
        const auto due_at = std::find(order_of_syncs.begin(), order_of_syncs.end(), "Remotes.Due");
        const auto queue_at =
            std::find_if(order_of_syncs.begin(), order_of_syncs.end(),
                         [](const std::string& n) { return n == "ORDER.QUE" || n == "order.que"; });
        ASSERT_NE(queue_at, order_of_syncs.end()) << ::testing::PrintToString(order_of_syncs);
        EXPECT_LT(due_at, queue_at) << "the notes are on disk before the orders' records";
        EXPECT_EQ(h.non_display_frames().size(), answered + orders.size());
        // Terminal 4's order is printed once the syncs are made (terminal 5 routes nothing here).
        EXPECT_TRUE(testsupport::poll_for(
            [&] { return sim.port("COM1")->text(3).find("001003") != std::string::npos; }, 20000))
            << sim.port("COM1")->text(3);
        h.doc->Close();
    }
    h.later.set_kitchen(&kitchen);
}

TEST_F(FsKitchenTest, TheWorkersStatusLinesGoOutOnTheServersThread) {
    h.link->ShutdownSocket();
    h.link->TakeLost();
    FsServerLoop loop(*h.doc);
    run_up(loop);
    h.doc->status().post_from_worker(queues::kStatusText, "PR OFF:   1:03   ");
    h.doc->status().post_from_worker(queues::kErrorText, "Remote Printer 3 Off, 9 Chars Discarded");
    auto shown = [&] {
        std::vector<std::string> t;
        for (const auto& d : h.displays())
            if (d.kind == frames::kDisplayPaneText || d.kind == frames::kDisplayErrorText)
                t.push_back(std::to_string(d.kind) + ":" + d.text);
        return t;
    };
    EXPECT_TRUE(shown().empty());
    loop.on_state_timer();  // the run state's 20 ms tick sends the status lines
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"2:PR OFF:   1:03   ", "3:Remote Printer 3 Off, 9 Chars Discarded"}));
}

}  // namespace
}  // namespace pos::fs::testing
