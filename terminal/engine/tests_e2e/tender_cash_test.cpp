// A sale paid in cash on the demo site with the real TKV_TS and TKV_FS, run by the main loop as
// the program runs it: sign-on, order 12, three preset keys, TOTAL, 50.00 typed and CASH. The
// change shows, and the paid order goes to ORDER.QUE closed, with its cash line.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/kf_layout.h"
#include "platform/byte_order.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;
using testing::site_file;


// True when ORDER.INX (read from a copy, as the file server keeps the file open) holds a live key
// of the order; a closed order's key is deleted.
bool order_indexed(const fsys::path& index, const std::string& number) {
    const fsys::path copy = index.parent_path() / "order_index_copy.inx";
    fsys::copy_file(index, copy, fsys::copy_options::overwrite_existing);
    kdb::IndexControlBlock* icb = kdb::opfile(copy);
    if (icb == nullptr) return false;
    std::uint8_t key[64] = {};
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    bool live = false;
    for (int found = kdb::firstkey(icb, key, &value, &tag); found == 1; found = kdb::findkey(icb, 3, key, &value, &tag))
        live = live || (std::memcmp(key + 1, number.data(), 6) == 0 && tag != kdb::kDeletedTag);
    kdb::clfile(icb);
    return live;
}

class TenderCashE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        // The servers' console lines, as the demo site's run prints them.
        start_site({"POS_CONSOLE_STATUS=1"});
        engine.state.presets.half = 0;
    }

    bool showed_on_line1(const std::string& text) const {
        const auto calls = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1);
        return std::any_of(calls.begin(), calls.end(),
                           [&](const auto& c) { return c.text.find(text) != std::string::npos; });
    }
};

TEST_F(TenderCashE2E, FiftyInCashForThirtyOneThirtyFourGivesChangeAndPostsTheOrderClosed) {
    // Sign-on, order 12, CLASSIC, CHEESE and BACON, TOTAL, 5000 (cents), CASH; then the next
    // server's order 13 with one item, sent unpaid.
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge, {"1001", "12\r", "\xf5", "\xf4", "\xf3", "\x12", "5000", "\x07", "1002", "13\r", "\xf5", "\x08"}));
    // CLASSIC 8.95 + CHEESE 9.50 + BACON 10.50 = 28.95; tax 8.25 % = 2.388375 -> 2.39; due 31.34;
    // 50.00 - 31.34 = 18.66 back.
    EXPECT_TRUE(showed_on_line1("Balance Due    31.34"));
    EXPECT_TRUE(showed_on_line1("Cash CHANGE    18.66"));
    const auto prompts = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
    ASSERT_FALSE(prompts.empty());
    EXPECT_NE(prompts.back().text.find("SIGN ON"), std::string::npos);

    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::string header;
    int header_at = 0;
    std::vector<std::string> lines;
    std::vector<int> line_at;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000012") != 0) continue;
        if (queue[at + 8] == '0') {
            header = queue.substr(at, 128);
            header_at = static_cast<int>(at / 128) + 1;
        }
        if (queue[at + 8] == '1') {
            lines.push_back(queue.substr(at, 128));
            line_at.push_back(static_cast<int>(at / 128) + 1);
        }
    }
    ASSERT_FALSE(header.empty());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(30, 5), "11001");
    EXPECT_EQ(lines[1].substr(30, 5), "11002");
    EXPECT_EQ(lines[2].substr(30, 5), "11003");
    EXPECT_EQ(lines[3].substr(30, 5), "91101");
    EXPECT_EQ(lines[3].substr(69, 8), "   50.00");
    for (const std::string& l : lines) EXPECT_EQ(std::stoi(l.substr(116, 5)), header_at);
    // The header is closed, with its amounts and closing time.
    EXPECT_EQ(header[39], '1');
    EXPECT_EQ(header.substr(45, 8), "   28.95");
    EXPECT_EQ(header.substr(53, 8), "    2.39");
    EXPECT_EQ(header.substr(69, 8), "   18.66");
    EXPECT_EQ(header.substr(122, 4), "1000");
    EXPECT_EQ(header.substr(99, 3), "004");
    // Paid, the order left the index; the next one, sent unpaid, stays there open.
    EXPECT_FALSE(order_indexed(fsys::path(pos_dir) / "ORDER.INX", "000012"));
    EXPECT_TRUE(order_indexed(fsys::path(pos_dir) / "ORDER.INX", "000013"));
    const std::string console = testsupport::read_file(site.path() / "ts.out");
    EXPECT_NE(console.find("TKV_FS: order 000012 posted from terminal 4, 4 lines"), std::string::npos) << console;
    // The operator's list shows the order closed: its table number negated.
    char key[22];
    employee_key("1001", key);
    std::int16_t out = 1;
    read_server_record(engine, key, 1, out);
    ASSERT_EQ(out, 0);
    EXPECT_EQ(platform::get_i16(engine.state.server.record + 152), -12);
}

// The manager's comp from the tender screen: sign-on 9999, order 32, CLASSIC and CHEESE, TOTAL,
// then the burgers page's *Cmp key; level 2 (15 %) on every line, ACCEPT and the manager's number.
// The comp is paid against the balance, CASH pays the rest, and ORDER.QUE holds both lines.
TEST_F(TenderCashE2E, TheCompStepOnTheTenderScreenPaysTheCompTotal) {
    // *Cmp is entry 33 of the page (row 4, column 3): the key code 246 - 33.
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge,
        {"9999", "32\r", "\xf5", "\xf4", "\x12", "\xd5", "2", "\x23", "\x21", "9999\r", "\x07"}));
    // 8.95 + 9.50 = 18.45, tax 8.25 % 1.522125 -> 1.52, due 19.97. Comps at 15 %: 1.3425 -> 1.34
    // and 1.425 -> 1.43, 2.77 in all; 19.97 - 2.77 = 17.20 left for the cash.
    EXPECT_TRUE(showed_on_line1("Balance Due    19.97"));
    EXPECT_TRUE(showed_on_line1("Balance Due    17.20"));
    const auto line4 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
    EXPECT_TRUE(std::any_of(line4.begin(), line4.end(), [](const auto& c) {
        return c.raw.compare(0, 50, "DUE   18.45 Tax    1.52 Comp    2.77   15%        ") == 0;
    }));
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::string header;
    std::vector<std::string> lines;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000032") != 0) continue;
        if (queue[at + 8] == '0') header = queue.substr(at, 128);
        if (queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(69, 8), "    8.95");
    EXPECT_EQ(lines[1].substr(69, 8), "    9.50");
    // The two payments as ORDER.QUE holds them: the cash, then the comp.
    EXPECT_EQ(lines[2].substr(30, 5), "91101");
    EXPECT_EQ(lines[2].substr(69, 8), "   17.20");
    EXPECT_EQ(lines[3].substr(30, 5), "99997");
    EXPECT_EQ(lines[3].substr(36, 8), "Comp    ");
    EXPECT_EQ(lines[3].substr(69, 8), "    2.77");
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header[39], '1');
    EXPECT_EQ(header.substr(45, 8), "   18.45");
    EXPECT_EQ(header.substr(53, 8), "    1.52");
}

// The starting cash counted on the *Cot sheet (three 20-dollar notes and 2.50 in the last row)
// becomes the order's lines, posted and read back from ORDER.QUE.
TEST_F(TenderCashE2E, AnAcceptedCountSheetIsPostedWithItsRows) {
    bridge.type("1001");
    bridge.type("21\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    engine.state.order.employee_level = 9;
    std::string keys = "\r\r3\r";
    for (int row = 4; row <= 11; ++row) keys += "\r";
    keys += "250\r";
    bridge.type(keys);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.stop_after_empty_reads(200);
    tender::enter_cot_sheet(engine);
    ASSERT_EQ(engine.state.check.line_count, 2);
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0);

    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::vector<std::string> lines;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
        if (queue.compare(at + 20, 6, "000021") == 0 && queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(30, 5), "97113");
    EXPECT_EQ(lines[0].substr(36, 8), "   20.00");
    EXPECT_EQ(lines[0].substr(69, 8), "  -60.00");
    EXPECT_EQ(lines[1].substr(30, 5), "97122");
    EXPECT_EQ(lines[1].substr(69, 8), "   -2.50");
}

// The day goes on after a paid check: CLASSIC paid in cash on order 12, then the server (below the
// manager's level) counts the cash drop on the *Cam sheet on order 22: "MANAGER  Operation" is
// shown and he goes on; three 20-dollar notes, OK to the sheet's question, and the sheet's line and
// the key's own line are on the order with no refusal, and Send posts them.
TEST_F(TenderCashE2E, ACashDropCountedByAServerIsPostedWithoutARefusal) {
    std::string rows = "\r\r3\r";
    for (int row = 4; row <= 12; ++row) rows += "\r";
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    const std::string kCashCountSheet = "\xec";  // the burgers page's row 1, column 10
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge, {"1001", "12\r", "\xf5", "\x12", "1000", "\x07", "1001", "22\r", kCashCountSheet, rows, "\x08"}));
    std::string boxes;
    for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) boxes += "[" + c.text + "]";
    EXPECT_NE(boxes.find("MANAGER"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("tendered"), std::string::npos) << boxes;

    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::vector<std::string> codes;
    std::string drop;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000022") != 0 || queue[at + 8] != '1') continue;
        codes.push_back(queue.substr(at + 30, 5));
        if (codes.back() == "97313") drop = queue.substr(at + 69, 8);
    }
    ASSERT_EQ(codes.size(), 2u) << ::testing::PrintToString(codes);
    EXPECT_EQ(drop, "  -60.00");
}

}  // namespace
}  // namespace pos::engine
