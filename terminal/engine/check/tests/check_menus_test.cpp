// The check options panel: the 19-byte units as the window side takes them, the captions per
// check type, the discount levels of the item discount menu and the key the operator pressed.
#include "terminal/engine/check/check_menus.h"

#include <cstring>
#include <string>

#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class CheckMenusTest : public EngineTest {
  protected:
    std::string unit(int slot) {
        const auto* p = engine.state.check_options.panel + (slot - 1) * OptionCaption::kSize;
        return std::string(reinterpret_cast<const char*>(p), OptionCaption::kSize);
    }
    std::string caption(int slot) { return unit(slot).substr(1, 10); }
    char key(int slot) { return unit(slot)[0]; }
};

TEST_F(CheckMenusTest, TheLineOptionsGoToTheEditsPanelAndThePressedKeyIsKept) {
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, '3');
    show_check_options(engine, kOptionsLine);
    ASSERT_EQ(bridge.calls().size(), 2u);
    EXPECT_EQ(bridge.calls()[0].code, shell::REQ_LOAD_EDITS_BUTTONS);
    EXPECT_EQ(bridge.calls()[1].code, shell::REQ_EDITS_PANEL_SHOW);
    // Unit 1 as the window side reads it: key, caption, text colour, face colour (little-endian).
    const std::string unit1("VVOIDtoggle\x01\x01\x01\x00\xff\xff\xff\x00", 19);
    EXPECT_EQ(bridge.calls()[0].raw.substr(0, 19), unit1);
    EXPECT_EQ(bridge.calls()[0].raw.substr(19, 11), "1Ck # 1 set");
    EXPECT_EQ(engine.state.check_options.choice, '3');
    struct Slot {
        int slot;
        char key;
        const char* line;
        const char* sent_line;
        const char* split_only;
    } slots[] = {
        {1, 'V', "VOIDtoggle", "VOIDtoggle", "          "},
        {2, '1', "Ck # 1 set", "Ck # 1 set", "Ck # 1 set"},
        {5, 'H', "HOLDtoggle", "ReorderItm", "          "},
        {8, '6', "Ck # 6 set", "Ck # 6 set", "Ck # 6 set"},
        {9, 'R', "REVERSE Sw", "Split Item", "          "},
        {11, '8', "Ck # 8 set", "Ck # 8 set", "Ck # 8 set"},
        {12, '9', "Ck # 9 set", "ChangeMods", "Ck # 9 set"},
    };
    for (const auto& s : slots) {
        EXPECT_EQ(caption(s.slot), s.line) << s.slot;
        EXPECT_EQ(key(s.slot), s.key) << s.slot;
    }
    show_check_options(engine, kOptionsSentLine);
    for (const auto& s : slots) EXPECT_EQ(caption(s.slot), s.sent_line) << s.slot;
    show_check_options(engine, kOptionsSplitOnly);
    for (const auto& s : slots) {
        EXPECT_EQ(caption(s.slot), s.split_only) << s.slot;
        EXPECT_EQ(key(s.slot), s.key) << s.slot;
    }
    // Type 3 shows the captions as they stand.
    show_check_options(engine, kOptionsAsShown);
    EXPECT_EQ(caption(5), "          ");
}

TEST_F(CheckMenusTest, TheItemDiscountMenuShowsTheLevelsTheSetAllows) {
    // Levels 1 and 2 at 10 % and 15 % (tenths), level 3 not configured.
    std::uint8_t* percents = engine.state.facility.loaded.discount_options;
    percents[0] = 100;
    percents[2] = 150;
    std::memcpy(engine.state.item.attributes, "123     ", 8);
    std::memcpy(engine.state.functions.discount_name, "*Dsc2   ", 8);
    show_check_options(engine, kOptionsItemDiscount);
    EXPECT_EQ(caption(1), "Use Item %");
    EXPECT_EQ(caption(2), " 10%   #1 ");
    EXPECT_EQ(caption(3), " 15%   #2 ");
    EXPECT_EQ(caption(4), "   %   #3 ");
    EXPECT_EQ(caption(5), "Use *Dsc %");
    EXPECT_EQ(caption(6), " 15%   #4 ");
    EXPECT_EQ(caption(7), "   %   #5 ");
    EXPECT_EQ(caption(12), "Toggle Off");
    EXPECT_EQ(key(12), '9');
    // From the tender screen the money entries are blank keys that send nothing.
    show_check_options(engine, kOptionsTenderDiscount);
    for (int slot : {10, 11, 12}) {
        EXPECT_EQ(caption(slot), "          ") << slot;
        EXPECT_EQ(static_cast<std::uint8_t>(key(slot)), kOptionNoKey) << slot;
    }
    EXPECT_EQ(caption(9), "Enter %%  ");
}

TEST_F(CheckMenusTest, TheOptionsWindowShowsAndThePanelHides) {
    run_options_window(engine);
    open_check_options_panel(engine);
    ASSERT_EQ(bridge.calls().size(), 2u);
    EXPECT_EQ(bridge.calls()[0].code, shell::REQ_EDITS_PANEL_SHOW);
    EXPECT_EQ(bridge.calls()[1].code, shell::REQ_EDITS_PANEL_HIDE);
}

}  // namespace
}  // namespace pos::engine
