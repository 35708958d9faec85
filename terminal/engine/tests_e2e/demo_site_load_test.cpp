// The demo site with the real TKV_TS and TKV_FS: the engine loads the item file the file server
// built into tables 4 and 5 and reaches the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/byte_order.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;

class DemoSiteLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
    }

    testsupport::TempSiteRoot site;
    std::uint16_t port = 0;
};

TEST_F(DemoSiteLoadTest, TheEngineLoadsTheItemFileAndReachesTheMainLoop) {
    const fsys::path pos_dir = site.path() / "C" / "Pos";
    testsupport::SpawnedProgram ts;
    ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out"));

    shell::CTSock link;
    link.set_address(5);
    ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
    ASSERT_TRUE(testing::file_server_answers(link)) << testsupport::read_file(site.path() / "ts.out");

    testing::HostLinkBridge bridge(link);
    bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
    testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    InstalledEngine engine(bridge, clock);
    bool main_loop = false;
    loop_seams(engine).open_order_screen = [&](Engine&, std::int16_t, std::uint16_t& stop) {
        main_loop = true;
        stop = 1;
    };
    run_engine(engine);
    EXPECT_TRUE(main_loop);
    EXPECT_FALSE(engine.state.items.incomplete);

    // Byte for byte against the file the file server built.
    std::string file = testsupport::read_file(site.path() / "C" / "TDRIVE" / "PLUFILE.DAT");
    ASSERT_GT(file.size(), 650u);
    const int total = platform::get_u16(reinterpret_cast<const std::uint8_t*>(file.data()) + 5);
    EXPECT_EQ(engine.state.items.count, total);
    EXPECT_GT(total, 50);
    for (int n = 1; n <= total; ++n) {
        const char* item = file.data() + 650 + 445 * ((n - 1) / 4) + 5 + 110 * ((n - 1) % 4);
        char index[16];
        char record[85];
        engine.state.tables.read(Role::kPluIndex, n, index);
        engine.state.tables.read(Role::kItems, n, record);
        SCOPED_TRACE(n);
        EXPECT_EQ(std::string(index, 5), std::string(item, 5));
        EXPECT_EQ(std::string(index + 5, 8), std::string(item + (item[29] == ' ' && item[30] == ' ' ? 5 : 29), 8));
        EXPECT_EQ(index[13], '0');
        EXPECT_EQ(std::string(index + 14, 2), std::string(item + 105, 2));
        EXPECT_EQ(std::string(record, 24), std::string(item + 5, 24));
        EXPECT_EQ(std::string(record + 24, 60), std::string(item + 41, 60));
        EXPECT_EQ(record[84], item[107]);
    }
    // The groups of the demo menu, and group 1's preset page; the modifier page's group 47 too.
    std::vector<int> groups;
    for (int g = 0; g <= engine.state.items.group_count; ++g) groups.push_back(engine.state.items.groups[static_cast<std::size_t>(g)].number);
    EXPECT_EQ(engine.state.items.group_count, 7) << ::testing::PrintToString(groups);
    EXPECT_NE(std::find(groups.begin(), groups.end(), 47), groups.end()) << ::testing::PrintToString(groups);

    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Terminal 4 as the demo lays it out: operators sign on through the dialog, employee cards carry
// the site code, its own page has every burger in the columns the page shows and the six group
// keys, each group's page opens from them, and every key of the sign-on and order screens that
// does something is captioned from the program's own texts.
TEST_F(DemoSiteLoadTest, Terminal4SignsOnByTheDialogAndItsPagesCarryEveryItemAndTheGroupKeys) {
    const fsys::path pos_dir = site.path() / "C" / "Pos";
    testsupport::SpawnedProgram ts;
    ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out"));
    shell::CTSock link;
    link.set_address(4);
    ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
    ASSERT_TRUE(testing::file_server_answers(link)) << testsupport::read_file(site.path() / "ts.out");

    testing::HostLinkBridge bridge(link);
    bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
    testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    InstalledEngine engine(bridge, clock);
    loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
    run_engine(engine);

    const OrderSettings& s = engine.state.orders.settings;
    EXPECT_EQ(s.sign_on_dialog, 1);
    EXPECT_EQ(std::string(s.employee_card_prefix, static_cast<std::size_t>(s.employee_card_prefix_length)), "999");
    // The load gave the window side the site's sign-on list: the four servers.
    auto lists = bridge.calls_of(shell::REQ_SET_SIGN_ON_LIST);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back().raw.substr(0, 80),
              "1001SMITH JOHN      1002JONES MARY      1003BROWN ALEX      1004GREEN SAM       ");

    // The page: entry c + 10 r of the layout is column c, row r + 1 (half 1 shows columns 1-5).
    auto code_of_entry = [&](int entry) {
        const std::int16_t record = engine.state.items.preset_layout()[static_cast<std::size_t>(entry - 1)];
        if (record <= 0) return std::string();
        char index[16];
        engine.state.tables.read(Role::kPluIndex, record, index);
        return std::string(index, 5);
    };
    for (int i = 0; i < 10; ++i) {
        const int entry = i % 5 + 1 + 10 * (i / 5);
        EXPECT_EQ(code_of_entry(entry), "110" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1)) << entry;
    }
    // The group keys in both halves of the page, so that the page key never leaves the operator
    // without them.
    for (int first : {81, 86}) {
        const int group_keys[] = {first, first + 1, first + 2, first + 10, first + 11, first + 12};
        for (int g = 0; g < 6; ++g)
            EXPECT_EQ(code_of_entry(group_keys[g]), std::to_string(g + 1) + "00  ") << group_keys[g];
    }

    // A group key's group becomes the page: the drinks' twelve on the first three rows.
    install_panel_routines(engine);
    engine.state.item.current_group = 5;
    show_preset_key_page(engine);
    EXPECT_EQ(code_of_entry(1), "51001");
    EXPECT_EQ(code_of_entry(22), "51012");
    EXPECT_EQ(code_of_entry(91), "400  ");

    for (std::int16_t screen : {3, 4, 1}) {
        bridge.clear_calls();
        engine.state.soft_keys.current_set = 0;
        select_soft_keys(engine, screen);
        auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
        ASSERT_EQ(sent.size(), 1u) << screen;
        for (std::size_t k = 0; k < 12; ++k) {
            if (static_cast<std::uint8_t>(sent[0].raw[11 * k]) == kEmptyKey) continue;
            EXPECT_NE(sent[0].raw.substr(11 * k + 1, 10), std::string(10, ' ')) << "screen " << screen << " key " << k + 1;
        }
    }

    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::engine
