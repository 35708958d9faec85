// The soft-key menu: the keys each function-key menu puts on the twelve soft keys, and the
// option the key touched gives.
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class SoftKeyMenuTest : public EngineTest {
  protected:
    SoftKeyMenuTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
    }

    // The twelve keys of a request 50 block as "code:caption", empty keys as "-".
    static std::vector<std::string> keys_of(const std::string& raw) {
        std::vector<std::string> keys;
        for (int r = 0; r < 12; ++r) {
            const auto code = static_cast<unsigned char>(raw[static_cast<std::size_t>(r * 11)]);
            std::string caption = raw.substr(static_cast<std::size_t>(r * 11 + 1), 10);
            keys.push_back(code == 255 ? "-" : std::to_string(code) + ":" + caption);
        }
        return keys;
    }
};

TEST_F(SoftKeyMenuTest, EachMenuModeShowsItsKeysAndTheKeyTouchedIsTheAnswer) {
    struct Case {
        const char* name;
        std::int16_t menu;
        std::int16_t level;
        std::string keys;  // typed after the menu shows
        std::vector<std::string> shown;
        std::int16_t out;
        std::int16_t state;
    } cases[] = {
        {"menu 1, option 3",
         1,
         1,
         "3",
         {"49:1 Send    ", "52:4 Drawer  ", "55:7 Gst & Ck", "50:2 Credit  ", "53:5 Print   ",
          "56:8 Cancel  ", "51:3 Display ", "54:6 ReOrder ", "20: CLEAR    ", "31:Delivery  ",
          "58:Guest~Name", "57:Void~Sale "},
         3,
         1},
        // Keys outside the menu wait; CLEAR counts as option 8.
        {"menu 1, CLEAR", 1, 1, "A\x14", {}, 8, 1},
        // Delivery ends the menu with 2, the guest name key is 10.
        {"menu 1, Delivery", 1, 1, "\x1f", {}, 2, 1},
        {"menu 1, guest name", 1, 1, ":", {}, 10, 1},
        // Menu 2: options 3, 6 and 9 move to the last three keys; only a manager keeps option 7.
        {"menu 2, employee",
         2,
         1,
         "7",
         {"49:1 Prt Actg", "52:4 Time Out", "-", "50:2 Closed A", "53:5 Revision", "56:8 Log Off ", "-", "-",
          "20: CLEAR    ", "57:9 Transfrs", "51:3 Accntng ", "54:6 Tax all "},
         7,
         0},
        {"menu 2, manager",
         2,
         9,
         "3",
         {"49:1 Prt Actg", "52:4 Time Out", "55:7 Manager ", "50:2 Closed A", "53:5 Revision",
          "56:8 Log Off ", "-", "-", "20: CLEAR    ", "57:9 Transfrs", "51:3 Accntng ", "54:6 Tax all "},
         3,
         0},
        {"menu 5",
         5,
         1,
         "9",
         {"49:1 Discount", "52:4 Load Cnt", "-", "50:2 Presets ", "53:5 Edits   ", "56:8 Cancel  ",
          "51:3 C Drawer", "54:6 LoadPLUs", "20: CLEAR    ", "57:HTML~help ", "55:EmplyeeRpt",
          "58:Close~App "},
         9,
         0},
        // Menu 7 is screen 22's set: Delivery is no ending key there.
        {"menu 7",
         7,
         1,
         "\x1f"
         "2",
         {"50:Page Down ", "21: <<<----  ", "6: ---->>>  ", "-", "24: Up Arrow ", "10:Down Arrow", "-", "-",
          "20: CLEAR    ", "52:SplitCheck", "51:Page All  ", "-"},
         2,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.state.order.employee_level = c.level;
        show_function_key_menu(engine, c.menu);
        engine.state.soft_keys.menu_state = 0;
        bridge.type(c.keys);
        std::int16_t out = -1;
        run_soft_key_menu(engine, 2, out);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(engine.state.soft_keys.menu_state, c.state);
        EXPECT_EQ(bridge.keys_left(), 0u);
        const auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
        ASSERT_EQ(sent.size(), 1u);
        if (!c.shown.empty()) {
            EXPECT_EQ(keys_of(sent[0].raw), c.shown);
        }
        // The next selection of the order screen's set goes out again.
        EXPECT_EQ(engine.state.soft_keys.current_set, c.menu == 7 ? 22 : 0);
    }
}

TEST_F(SoftKeyMenuTest, TheKindsDecideWhatIsShownAndWhatIsWaitedFor) {
    show_function_key_menu(engine, 1);
    // Kind 0: the prompt, no keys sent, the next option answers.
    bridge.type("5");
    std::int16_t out = 0;
    run_soft_key_menu(engine, 0, out);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(bridge.count(shell::REQ_LOAD_PROGRAM_KEYS), 0);
    ASSERT_FALSE(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3).empty());
    EXPECT_NE(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3).back().text.find("SELECT function only"),
              std::string::npos);
    // Kind 1: digits before the menu key are not the answer.
    bridge.clear_calls();
    bridge.type(
        "4\x02"
        "6");
    run_soft_key_menu(engine, 1, out);
    EXPECT_EQ(out, 6);
    EXPECT_EQ(bridge.count(shell::REQ_LOAD_PROGRAM_KEYS), 1);
    // Kind 3 reads nothing: the last key decides (Delivery gives 2).
    bridge.clear_calls();
    engine.state.keys.last_key = 31;
    out = 0;
    run_soft_key_menu(engine, 3, out);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(engine.state.soft_keys.menu_last_key, 31);
    EXPECT_EQ(bridge.count(shell::REQ_LOAD_PROGRAM_KEYS), 0);
    EXPECT_EQ(bridge.count(shell::REQ_GET_INPUT_BYTE), 0);
    // The follow-up word: 4 unless the item-count option is set.
    EXPECT_EQ(engine.state.soft_keys.menu_follow_up, 4);
    engine.state.facility.loaded.item_count_option = 1;
    run_soft_key_menu(engine, 3, out);
    EXPECT_EQ(engine.state.soft_keys.menu_follow_up, 0);
}

}  // namespace
}  // namespace pos::engine
