// A sale with modifiers on the demo site with the real TKV_TS and TKV_FS: FISH SANDWICH shows
// the modifier page, two modifiers and Enter; the same again; a cola; the send. Terminal 4
// combines repeated items, so ORDER.QUE holds one burger line of quantity 2.00 with its modifier
// lines right after it, then the cola.
#include <gtest/gtest.h>

#include <csignal>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;
using testing::site_file;


constexpr std::uint8_t kFish = 246 - 14;  // row 2, column 4 of the burgers' page
constexpr std::uint8_t kFirstKey = 246 - 1;       // entry 1: ONION on the modifier page, COLA on the drinks'
constexpr std::uint8_t kSecondKey = 246 - 2;      // entry 2: BACON

class ModifierSaleE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        start_site();
        engine.state.presets.half = 1;
        bridge.stop_after_empty_reads(2000);
    }
};

TEST_F(ModifierSaleE2E, TheSameBurgerWithTheSameModifiersIsOneLineOfTwoWithItsModifiersOnce) {
    ASSERT_EQ(engine.state.facility.combine_option, 1);
    bridge.type("1001");
    bridge.type("12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    // The order entry screen shows the terminal's page (the main loop's show_preset_key_page).
    engine.state.presets.half = 1;
    // The burger's key, its modifier page's ONION and BACON, Enter: an entry step each.
    for (int i = 0; i < 2; ++i) {
        bridge.type_byte(kFish);
        bridge.type_byte(kFirstKey);
        bridge.type_byte(kSecondKey);
        bridge.type("\r");
        const ItemStep step = item_entry_step(engine);
        ASSERT_TRUE(step.committed) << step.key << " " << step.field_outcome << " " << step.item_outcome << " left "
                                    << bridge.keys_left();
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
    // The drinks' page, then the cola.
    engine.state.item.current_group = 5;
    std::int16_t out = 0;
    check_preset_page(engine, out);
    ASSERT_EQ(out, 1);
    bridge.type_byte(kFirstKey);
    ASSERT_TRUE(item_entry_step(engine).committed);
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");

    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at + 128 <= queue.size(); at += 128)
        if (queue[at + 8] == '1' && queue.compare(at + 20, 6, "000012") == 0) lines.push_back(queue.substr(at, 128));
    std::vector<std::string> items;
    for (const auto& l : lines) items.push_back(l.substr(30, 5) + l.substr(79, 1));
    // ONION without a price, BACON with its price on a line of its own.
    EXPECT_EQ(items, (std::vector<std::string>{"11009 ", "11009m", "11009m", "51001 "}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(60, 8), "    2.00");
    EXPECT_EQ(lines[0].substr(69, 8), "   21.90");  // 2 x (9.95 + BACON's 1.00)
    EXPECT_EQ(lines[1].substr(45, 8), "ONION   ");
    EXPECT_EQ(lines[2].substr(45, 15), "BACON     1.00$");
    EXPECT_EQ(lines[3].substr(69, 8), "    2.25");
}

}  // namespace
}  // namespace pos::engine
