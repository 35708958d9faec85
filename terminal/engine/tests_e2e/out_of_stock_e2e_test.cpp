// The out-of-stock list between two terminals of the demo site, with the real TKV_TS and TKV_FS:
// terminal 4's manager puts CLASSIC (11001) on the list; terminal 5's next order then comes with
// the file server's notice ('?' at header byte 125), its open marks CLASSIC out of stock in its
// item index and tells the file server it has seen the list, so its order after that comes
// without the notice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testsupport/poll.h"
#include "terminal/engine/backoffice/item_code_list.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

class OutOfStockE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site()); }

    // Terminal 5 linked to the same servers and loaded, as start_site loads terminal 4.
    void start_terminal_5() {
        link5.set_address(5);
        ASSERT_TRUE(testsupport::poll_for([&] { return link5.Connect("127.0.0.1", port, 500); }, 30000));
        ASSERT_TRUE(testing::file_server_answers(link5));
        bridge5.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        loop_seams(engine5).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine5);
        loop_seams(engine5).open_order_screen = LoopSeams{}.open_order_screen;
    }

    // Server 1001 opens order `number` on terminal 5; the header as the file server handed it.
    std::string open_on_5(const char* number) {
        bridge5.type("1001");
        bridge5.type(number);
        bridge5.type("\r");
        std::uint16_t stop = 9;
        open_order_screen(engine5, 0, stop);
        EXPECT_EQ(stop, 0);
        return std::string(engine5.state.order.header, 128);
    }

    // CLASSIC's out-of-stock flag in terminal 5's item index.
    char classic_flag_on_5() {
        std::int16_t entry = 0;
        std::int16_t not_found = 1;
        find_plu_index_code(engine5, "11001", entry, not_found);
        EXPECT_EQ(not_found, 0);
        char index[16];
        engine5.state.tables.read(Role::kPluIndex, entry, index);
        return index[13];
    }

    shell::CTSock link5;
    testing::HostLinkBridge bridge5{link5};
    testing::FakeEngineClock clock5{2024, 3, 1, 10, 0, 0};
    InstalledEngine engine5{bridge5, clock5};
};

TEST_F(OutOfStockE2E, AnotherTerminalsNextOrderBringsTheListTheManagerEdited) {
    ASSERT_NO_FATAL_FAILURE(start_terminal_5());
    EXPECT_EQ(open_on_5("101")[125], ' ');
    EXPECT_NE(classic_flag_on_5(), 1);

    // Terminal 4's manager: choice 2's editor, CLASSIC's code, Enter writes the list.
    ASSERT_NO_FATAL_FAILURE(sign_on_manager_9999());
    bridge.type(
        "11001"
        "\r");
    edit_item_code_list(engine);
    const std::string list = stored_record("008881");
    ASSERT_EQ(list.size(), 258u);
    EXPECT_EQ(list.substr(22, 6), "11001 ");

    const std::string noticed = open_on_5("102");
    EXPECT_EQ(noticed[125], '?');
    EXPECT_EQ(classic_flag_on_5(), 1);
    // The refresh told the file server (terminal 5's number in 254-255, which the server takes as
    // its command): no notice any more, and the list as the manager left it.
    EXPECT_EQ(open_on_5("103")[125], ' ');
    EXPECT_EQ(stored_record("008881").substr(22, 6), "11001 ");
}

}  // namespace
}  // namespace pos::engine
