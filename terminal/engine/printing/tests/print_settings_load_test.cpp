// The receipt settings that come from the site's records: the card setting from the file header,
// the lane number from the terminal options, training from the operator signing on; and the
// terminal options' charged-tip switch of the card verification.
#include <cstring>
#include <string>

#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"
#include "terminal/engine/testsupport/site_host.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/loop/loop_seams.h"

namespace pos::engine {
namespace print_settings_test {

// Record data (offsets 22-255) with little-endian words at the given record offsets.
std::string record_words(std::initializer_list<std::pair<std::size_t, std::int16_t>> words) {
    std::string data(234, ' ');
    for (auto [offset, value] : words) {
        data[offset - 22] = static_cast<char>(value & 0xFF);
        data[offset - 21] = static_cast<char>((value >> 8) & 0xFF);
    }
    return data;
}

class PrintSettingsLoadTest : public EngineTest {
  protected:
    PrintSettingsLoadTest() {
        bridge.set_host(&site);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        site.put("001601", "DEMO BISTRO", 2);
        site.put("17005", "", 3);
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
    }
    testing::SiteHost site;
};

TEST_F(PrintSettingsLoadTest, CardSettingAndLaneNumberComeFromTheirRecords) {
    struct Case {
        std::int16_t card_setting;
        std::int16_t lane;
        std::string lane_text;
    };
    for (const Case& c : {Case{-9, 7, "07"}, Case{3, 42, "42"}, Case{0, 123, "23"}}) {
        site.put("001600", record_words({{216, c.card_setting}}), 1);
        site.put("001602        05", record_words({{186, c.lane}, {204, 0}}), 4);
        site.item_file = testing::build_item_file({});
        run_engine(engine);
        const ReceiptSettings& s = engine.state.receipt.settings;
        EXPECT_EQ(s.card_setting, c.card_setting);
        EXPECT_EQ(std::string(s.lane_number, 2), c.lane_text) << c.lane;
    }
}

// The terminal options' word 254 turns on the tip prompt of the card verification: 1 on, any
// other value off.
TEST_F(PrintSettingsLoadTest, TheChargedTipSwitchComesFromTheTerminalOptions) {
    for (const std::int16_t word : {1, 0, 2}) {
        SCOPED_TRACE(word);
        site.put("001600", record_words({{216, 5}}), 1);
        site.put("001602        05", record_words({{254, word}, {204, 0}}), 4);
        site.item_file = testing::build_item_file({});
        engine.state.tender.settings.tip_option = 9;
        run_engine(engine);
        EXPECT_EQ(engine.state.tender.settings.tip_option, word == 1 ? 1 : 0);
    }
}

class TrainingSignOnTest : public EngineTest {
  protected:
    TrainingSignOnTest() {
        bridge.set_host(&peer);
        // Each empty poll of the keys is a second of the operator's time.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
        };
        bridge.stop_after_empty_reads(1000);
        check_seams(engine).stop_requested = [this](Engine&) { return bridge.keys_left() == 0; };
        set_message(62, "Start-SIGN ON entry ");
        set_message(63, "Enter  Order #      ");
    }
    void operator_record(char mark) {
        std::string data(234, '\0');
        data.replace(46 - 22, 6, "SMITH ");
        data[74 - 22] = 1;  // class 1
        data[61 - 22] = mark;
        data[84 - 22] = 1;  // clocked in
        peer.put("191045            0002", data, 5);
    }
    testing::OrderPeer peer;
};

// The operator's record says whether the receipts print the training banner.
TEST_F(TrainingSignOnTest, TheOperatorsRecordSetsTraining) {
    for (const char mark : {'9', ' ', '9'}) {
        operator_record(mark);
        engine.state.receipt.settings.training = 'x';
        bridge.type("1045");
        std::uint16_t stop_out = 0;
        open_order_screen(engine, 0, stop_out);
        EXPECT_EQ(engine.state.receipt.settings.training, mark);
    }
}

}  // namespace print_settings_test
}  // namespace pos::engine
