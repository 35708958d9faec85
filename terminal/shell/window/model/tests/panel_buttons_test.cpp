// The panels' button records read as captions and colours, and the placeholders they show first.
#include "terminal/shell/window/model/panel_buttons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pos::shell {
namespace {

// Joins the parts in order into one vector. The result can itself be a part of another call, which
// is how whole units are strung into a record.
std::vector<std::uint8_t> bytes(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Copies the characters without the terminating zero, so a literal gives exactly its own length.
// The spaces that pad a caption to its field must therefore stand in the literal.
std::vector<std::uint8_t> text(const char* t) { return std::vector<std::uint8_t>(t, t + std::strlen(t)); }

// A unit is 1 + 10 + 4 + 4 = 19 bytes. Colours are read low byte first: 00 00 FF 00 becomes
// 0xFF0000.
TEST(PanelButtonsTest, NineteenByteUnitsOfTheEditsAndActionPanels) {
    // Per unit: code, caption, caption colour, face colour.
    const auto void_item =
        bytes({{0x41}, text("VOID ITEM "), {0x00, 0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}});
    const auto discount =
        bytes({{0x42}, text("DISCOUNT  "), {0x01, 0x01, 0x01, 0x00}, {0x00, 0xBC, 0x00, 0x00}});
    const auto record = bytes({void_item, discount});
    // Four units are asked for, but the record's 38 bytes hold only two of 19.
    const auto buttons = read_panel_buttons(record, 4, ButtonRecord::kPanel);
    ASSERT_EQ(buttons.size(), 2u);  // units past the bytes are not read
    EXPECT_EQ(buttons[0].caption, "VOID ITEM ");
    EXPECT_EQ(buttons[0].text, 0xFF0000u);
    EXPECT_EQ(buttons[0].face, 0xFFFFFFu);
    EXPECT_EQ(buttons[1].caption, "DISCOUNT  ");
    EXPECT_EQ(buttons[1].text, 0x010101u);
    EXPECT_EQ(buttons[1].face, 0x00BC00u);
}

TEST(PanelButtonsTest, TwentyNineByteUnitsOfTheSalePanel) {
    const auto subtotal = bytes({{0x30}, text("SUBTOTAL            "), {0x80, 0x00, 0x00, 0x00}});
    const auto cash = bytes({{0x31}, text("CASH                "), {0x00, 0x00, 0x00, 0x00}});
    // The two units above stop after the caption colour, at 1 + 20 + 4 = 25 bytes. Their face
    // colours are put in here and bring each to 29; without them the second unit would be read
    // from the wrong place.
    const auto record = bytes({subtotal, {0x00, 0xFF, 0xFF, 0x00}, cash, {0xFF, 0x00, 0x00, 0x00}});
    const auto buttons = read_panel_buttons(record, 6, ButtonRecord::kSale);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].caption, "SUBTOTAL            ");
    EXPECT_EQ(buttons[0].text, 0x000080u);
    EXPECT_EQ(buttons[0].face, 0xFFFF00u);
    EXPECT_EQ(buttons[1].face, 0x0000FFu);
}

// This unit is also 19 bytes long (1 + 8 + 2 + 4 + 4), but its colours stand in the opposite order
// to the panel unit's. Distinct bytes in each colour make an exchange of the two show up.
TEST(PanelButtonsTest, PresetUnitsCarryTheFaceColourFirst) {
    // Per unit: code, caption, picture number, face colour, caption colour.
    const auto record =
        bytes({{0x07}, text("BURGER  "), text("07"), {0x01, 0x02, 0x03, 0x00}, {0x04, 0x05, 0x06, 0x00}});
    const PresetUnit u = read_preset_unit(record, 0);
    EXPECT_EQ(u.caption, "BURGER  ");
    EXPECT_EQ(u.picture, "07");
    EXPECT_EQ(u.face, 0x030201u);
    EXPECT_EQ(u.text, 0x060504u);
    // A unit past the end reads blank.
    const PresetUnit missing = read_preset_unit(record, 1);
    EXPECT_TRUE(missing.blank_caption());
    EXPECT_FALSE(missing.has_picture_field());
}

TEST(PanelButtonsTest, Placeholders) {
    EXPECT_EQ(preset_placeholder(2, 7), "Preset:2,7");
    EXPECT_EQ(edits_placeholder(3, 0), "Edits:3,0");
    EXPECT_EQ(sale_placeholder(1, 2), "Totals:1,2");
    EXPECT_EQ(action_placeholder(3), "Active:3");
    struct Row {
        int row;
        ColourRef face;
        ColourRef text;
    } rows[] = {{0, 0xFFFFFF, 0x010101}, {1, 0xFF0000, 0xFFFFFF}, {2, 0x00FFFF, 0x800000},
                {3, 0x00BC00, 0x00FFFF}, {4, 0xFFFF00, 0x800000}};
    // Both colours are compared because one alone does not tell the rows apart: rows 2 and 4 share
    // the text colour 0x800000.
    for (const auto& r : rows) {
        EXPECT_EQ(placeholder_colours(r.row).face, r.face) << r.row;
        EXPECT_EQ(placeholder_colours(r.row).text, r.text) << r.row;
    }
}

}  // namespace
}  // namespace pos::shell
