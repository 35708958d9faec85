// Key macros: the keys a preset's macro text gives, what it leaves in the entry fields, and a
// preset whose item plays a macro ringing an item through the main loop.
#include <string>
#include <vector>

#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/scanning/scanner_input.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

class KeyMacroTest : public EngineTest {
  protected:
    void start(const std::string& text) {
        std::memset(engine.state.scanner.macro_source, ' ', sizeof engine.state.scanner.macro_source);
        std::memcpy(engine.state.scanner.macro_source, text.data(), text.size());
        std::int16_t out = 0;
        std::int16_t key = 0;
        play_key_macro(engine, 1, out, key);
        EXPECT_EQ(out, 7);
        EXPECT_EQ(key, -1);
    }
    std::int16_t next() {
        std::int16_t out = 0;
        std::int16_t key = 0;
        play_key_macro(engine, 2, out, key);
        EXPECT_EQ(out, 1);
        return key;
    }
    std::string entry() const { return std::string(engine.state.keys.current_entry, 12); }
};

TEST_F(KeyMacroTest, EachMacroGivesItsKeys) {
    engine.state.soft_keys.block[2 * 11] = 42;  // the third soft key's code
    struct Step {
        std::int16_t key;
        std::string entry;  // the typed entry after the key ("" not checked)
    };
    struct Case {
        std::string text;
        std::vector<Step> steps;
        int keyed = 0;  // 1 'K', 2 'U'
    } cases[] = {
        {"P12345E", {{'P', "12345       "}, {13, ""}, {-1, ""}}},
        {"P123456E", {{'P', "12345       "}, {'6', ""}, {13, ""}}},
        {"S3", {{42, ""}, {-1, ""}}},
        {"SA", {{20, ""}, {-1, ""}}},
        {"K012345678905E", {{22, "012345678905"}, {13, ""}}, 1},
        {"K0123456789012", {{22, "012345678901"}, {'2', ""}}, 1},
        {"U0123456E", {{23, "0123456     "}, {13, ""}}, 2},
        {"L R F Z", {{21, ""}, {6, ""}, {2, ""}, {'&', ""}, {-1, ""}}},
        {"1,2", {{'1', ""}, {-1, ""}, {'2', ""}}},
        {"1:2", {{'1', ""}, {-1, ""}, {-1, ""}}},
        {"ABCDGHIJMNOQTVWXY1234567",
         {{'A', ""}, {'B', ""}, {'C', ""}, {'D', ""}, {'G', ""}, {'H', ""}, {'I', ""}, {'J', ""}, {'M', ""},
          {'N', ""}, {'O', ""}, {'Q', ""}, {'T', ""}, {'V', ""}, {'W', ""}, {'X', ""}, {'Y', ""}, {'1', ""},
          {'2', ""}, {'3', ""}, {'4', ""}, {'5', ""}, {'6', ""}, {'7', ""}, {-1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine.state.scanner.keyed_code = engine.state.scanner.upc_code = 0;
        start(c.text);
        for (const Step& s : c.steps) {
            EXPECT_EQ(next(), s.key);
            if (!s.entry.empty()) {
                EXPECT_EQ(entry(), s.entry);
                EXPECT_EQ(engine.state.keys.current_entry_length,
                          static_cast<int>(s.entry.find(' ')) < 0 ? 12 : static_cast<int>(s.entry.find(' ')));
            }
        }
        EXPECT_EQ(engine.state.scanner.keyed_code, c.keyed == 1 ? 1 : 0);
        EXPECT_EQ(engine.state.scanner.upc_code, c.keyed == 2 ? 1 : 0);
    }
    // ':' and the end of the text stop the macro; a ',' only gives no key.
    start("1,2");
    next();
    next();
    EXPECT_EQ(engine.state.keys.macro_position, 3);
    start("1:2");
    next();
    next();
    EXPECT_EQ(engine.state.keys.macro_position, 0);
}

TEST_F(KeyMacroTest, OtherKindsStopTheMacroAndClearTheEntry) {
    start("P12345E");
    next();
    std::memcpy(engine.state.keys.long_entry, "3         4         ", 20);
    engine.state.main_loop.scanned_pending = 1;
    std::int16_t out = 0;
    std::int16_t key = 0;
    play_key_macro(engine, 3, out, key);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(engine.state.keys.macro_position, 0);
    EXPECT_EQ(std::string(engine.state.keys.long_entry, 20), std::string(20, ' '));
    EXPECT_EQ(entry(), std::string(12, ' '));
    EXPECT_EQ(engine.state.main_loop.scanned_pending, 0);
    // Without a macro the next key is none.
    EXPECT_EQ(next(), -1);
}

// A code typed before the macro's preset waits as the pending code, unless one waits already.
TEST_F(KeyMacroTest, ACodeTypedBeforeTheMacroBecomesThePendingCode) {
    KeyEntryState& k = engine.state.keys;
    std::memcpy(k.current_entry, "42          ", 12);
    k.current_entry_length = 2;
    start("E");
    EXPECT_EQ(engine.state.main_loop.scanned_pending, 1);
    EXPECT_EQ(std::string(k.upc_field, 12), "42          ");
    std::memcpy(k.upc_field, "001234567890", 12);
    start("E");
    EXPECT_EQ(std::string(k.upc_field, 12), "001234567890");
}

// A preset whose item plays its description as a macro: "P" with the code of another item and
// Enter ring that item through the main loop's code entry.
class KeyMacroLoopTest : public ItemRoadTest {
  protected:
    KeyMacroLoopTest() {
        engine.state.facility.check_service_level = 0;
        engine.state.facility.loaded.own_preset_set = 1;
        engine.state.presets.half = 0;
        bridge.stop_after_empty_reads(4);
        loop_seams(engine).open_order_screen = [this](Engine&, std::int16_t, std::uint16_t& stop) {
            if (++orders_opened > 1) stop = 1;
        };
        loop_seams(engine).handle_order_key = [](Engine& e, std::int16_t, std::int16_t) {
            e.state.loop.order_key_result = 0;
        };
        add_item({"100", "&Burgers", 0});
        add_item({"11001", "CLASSIC", 895}, 1);
        add_item({"11005", "CHICKEN", 925}, 2);
        TestItem macro{"11009", "MACRO", 0};
        macro.prompt_kind = 4;
        macro.description = "P11005E";
        add_item(macro, 3);
    }
    int orders_opened = 0;
};

TEST_F(KeyMacroLoopTest, APresetsMacroRingsTheItemItNames) {
    bridge.type(preset(3));
    EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11005");
    EXPECT_EQ(engine.state.keys.macro_position, 0);
}

}  // namespace
}  // namespace pos::engine
