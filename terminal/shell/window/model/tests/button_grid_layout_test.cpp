// The preset grid's layout from hand-built 950-byte records: merges, the overlap of a merged key
// with a key laid out later, pictures, hidden keys and what a touch on each cell sends.
#include "terminal/shell/window/model/button_grid_layout.h"

#include <gtest/gtest.h>

#include "terminal/shell/window/testsupport/panel_record_builder.h"

namespace pos::shell {
namespace {

using Face = ButtonGridLayout::Face;
using PresetRecord = testing::PresetRecordBuilder;

ButtonGridLayout laid_out(const PresetRecord& record) {
    ButtonGridLayout g;
    g.load(record.bytes());
    return g;
}

// Units 0, 1, 2 and 10, 11 share a caption, unit 12 has another: one key over rows 0-1 and
// columns 0-2, which also covers cell (1, 2); that cell is a key of its own, laid out later and
// so on top: a touch there sends unit 12, anywhere else in the block unit 0.
TEST(ButtonGridLayoutTest, MergedBlockAndTheKeyItOverlaps) {
    const ButtonGridLayout g = laid_out(PresetRecord()
                                            .set(0, 0, "BURGER  ")
                                            .set(0, 1, "BURGER  ")
                                            .set(0, 2, "BURGER  ")
                                            .set(1, 0, "BURGER  ")
                                            .set(1, 1, "BURGER  ")
                                            .set(1, 2, "FRIES   "));
    const ButtonGridLayout::Key* burger = g.origin_at(0, 0);
    ASSERT_NE(burger, nullptr);
    EXPECT_EQ(burger->face, Face::kCaption);
    EXPECT_EQ(burger->caption, "BURGER  ");
    EXPECT_EQ(burger->last_row, 1);
    EXPECT_EQ(burger->last_column, 2);
    EXPECT_TRUE(burger->stretched());
    for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 0}, {1, 1}}) {
        EXPECT_EQ(g.origin_at(r, c), nullptr) << r << "," << c;
        EXPECT_FALSE(g.shown(r, c)) << r << "," << c;
        EXPECT_EQ(g.unit_at(r, c), 0) << r << "," << c;
    }
    const ButtonGridLayout::Key* fries = g.origin_at(1, 2);
    ASSERT_NE(fries, nullptr);
    EXPECT_TRUE(g.shown(1, 2));
    EXPECT_FALSE(fries->stretched());
    EXPECT_GT(fries - g.keys().data(), burger - g.keys().data());
    EXPECT_EQ(g.unit_at(1, 2), 12);
    EXPECT_EQ(g.unit_at(0, 0), 0);
    // Blank units are hidden and a touch there sends nothing.
    EXPECT_FALSE(g.shown(0, 3));
    EXPECT_EQ(g.unit_at(0, 3), -1);
    EXPECT_EQ(g.unit_at(4, 9), -1);
}

// A longer second row widens the block over a cell of the first row that has a key of its own.
TEST(ButtonGridLayoutTest, TheBlockReachesTheFarthestCellTakenInAnyRow) {
    const ButtonGridLayout g = laid_out(PresetRecord()
                                            .set(0, 0, "SODA    ")
                                            .set(0, 1, "SODA    ")
                                            .set(0, 2, "TEA     ")
                                            .set(1, 0, "SODA    ")
                                            .set(1, 1, "SODA    ")
                                            .set(1, 2, "SODA    ")
                                            .set(2, 1, "SODA    ")
                                            .set(3, 0, "SODA    "));
    const ButtonGridLayout::Key* soda = g.origin_at(0, 0);
    ASSERT_NE(soda, nullptr);
    EXPECT_EQ(soda->last_row, 1);
    EXPECT_EQ(soda->last_column, 2);
    EXPECT_EQ(g.unit_at(0, 2), 2);  // TEA, on top
    EXPECT_EQ(g.unit_at(1, 2), 0);
    // Row 2 breaks the block at the origin's column, so (2, 1) and (3, 0) are keys of their own.
    EXPECT_NE(g.origin_at(2, 1), nullptr);
    EXPECT_NE(g.origin_at(3, 0), nullptr);
    EXPECT_EQ(g.unit_at(3, 0), 30);
}

TEST(ButtonGridLayoutTest, AKeyRunsDownToTheLastRow) {
    PresetRecord record;
    for (int r = 0; r < 5; ++r) record.set(r, 9, "COFFEE  ");
    const ButtonGridLayout g = laid_out(record);
    ASSERT_NE(g.origin_at(0, 9), nullptr);
    EXPECT_EQ(g.origin_at(0, 9)->last_row, 4);
    EXPECT_EQ(g.origin_at(0, 9)->last_column, 9);
    EXPECT_EQ(g.unit_at(4, 9), 9);
}

TEST(ButtonGridLayoutTest, PictureCharacters) {
    struct Case {
        const char* caption;
        const char* picture;
        Face face;
        int number;
    } cases[] = {
        {"        ", "07", Face::kPicture, 7},  {"        ", "7 ", Face::kPicture, 7},
        {"        ", " 7", Face::kPicture, 7},  {"        ", "99", Face::kPicture, 99},
        {"        ", "00", Face::kPicture, 0},  {"        ", "AB", Face::kPicture, 0},
        {"        ", "A7", Face::kPicture, 0},  {"PIE     ", "12", Face::kPicture, 12},
        {"PIE     ", "  ", Face::kCaption, 0},  {"        ", "  ", Face::kHidden, 0},
    };
    for (const auto& c : cases) {
        const ButtonGridLayout g = laid_out(PresetRecord().set(2, 4, c.caption, c.picture));
        const ButtonGridLayout::Key* k = g.origin_at(2, 4);
        ASSERT_NE(k, nullptr) << c.picture;
        EXPECT_EQ(k->face, c.face) << "'" << c.caption << "' '" << c.picture << "'";
        EXPECT_EQ(k->picture, c.number) << c.picture;
        EXPECT_EQ(k->caption.empty(), c.face != Face::kCaption) << c.picture;
        EXPECT_EQ(g.unit_at(2, 4), c.face == Face::kHidden ? -1 : 24) << c.picture;
    }
}

// A picture key with a caption merges by its caption like any other.
TEST(ButtonGridLayoutTest, PictureKeysMergeByTheirCaption) {
    const ButtonGridLayout g =
        laid_out(PresetRecord().set(1, 3, "LOGO    ", "05").set(1, 4, "LOGO    ", "06"));
    ASSERT_NE(g.origin_at(1, 3), nullptr);
    EXPECT_EQ(g.origin_at(1, 3)->face, Face::kPicture);
    EXPECT_EQ(g.origin_at(1, 3)->picture, 5);
    EXPECT_EQ(g.origin_at(1, 3)->last_column, 4);
    EXPECT_EQ(g.origin_at(1, 4), nullptr);
}

TEST(ButtonGridLayoutTest, CaptionKeysTakeTheUnitsColoursLittleEndian) {
    const ButtonGridLayout g =
        laid_out(PresetRecord()
                     .set(0, 5, "WINE    ")
                     .colours(0, 5, {0x01, 0x02, 0x03, 0x00}, {0xBC, 0x00, 0x00, 0x00}));
    const ButtonGridLayout::Key* k = g.origin_at(0, 5);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->text, 0x030201u);
    EXPECT_EQ(k->face_colour, 0x0000BCu);
}

// Each load starts from free cells: nothing of the previous record's merge remains.
TEST(ButtonGridLayoutTest, AReloadStartsOver) {
    ButtonGridLayout g;
    g.load(PresetRecord().set(0, 0, "BURGER  ").set(0, 1, "BURGER  ").bytes());
    EXPECT_EQ(g.origin_at(0, 1), nullptr);
    g.load(PresetRecord().set(0, 0, "BURGER  ").set(0, 1, "SHAKE   ").bytes());
    ASSERT_NE(g.origin_at(0, 1), nullptr);
    EXPECT_FALSE(g.origin_at(0, 0)->stretched());
    EXPECT_EQ(g.unit_at(0, 1), 1);
    EXPECT_EQ(g.keys().size(), 50u);
}

// How far down its rows the page reaches: the grid shows only those columns.
TEST(ButtonGridLayoutTest, ColumnsUsedByTheShownKeys) {
    struct Case {
        const char* what;
        PresetRecord record;
        int used;
    } cases[] = {
        {"nothing shown", PresetRecord(), 1},
        {"a key at the top of each row",
         PresetRecord().set(0, 0, "CLASSIC ").set(1, 0, "CHEESE  ").set(2, 0, "BACON   ").set(3, 0, "DOUBLE  ").set(4, 0, "CHICKEN "),
         1},
        {"one key seventh down its row", PresetRecord().set(0, 0, "CLASSIC ").set(2, 6, "SHAKE   "), 7},
        {"a merged key reaches the fourth column",
         PresetRecord().set(1, 0, "BURGER  ").set(1, 1, "BURGER  ").set(1, 2, "BURGER  ").set(1, 3, "BURGER  "), 4},
        {"a picture key counts", PresetRecord().set(3, 4, "        ", "07"), 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(laid_out(c.record).columns_used(), c.used) << c.what;
    }
}

}  // namespace
}  // namespace pos::shell
