// The preset key tables' editor over a file server on the terminal's main link and a PLU index in
// the engine's memory table: the list, the grid built from a table's pages, what a touch on a cell
// changes in which page, what SAVE writes, double clicks that switch tables, and the key screen's
// grid around Show.
#include "terminal/dialogs/preset_mask_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "platform/testsupport/poll.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/file_server.h"
#include "common/records/record_table.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/key_pictures.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace preset_mask_test {

using Bytes = std::vector<std::uint8_t>;
using Page = CPresetMaskDlg::Page;

// Both ends count, so a slot is named by its first and last byte: bytes_at(p, 22, 25) yields the
// four bytes of an item slot, bytes_at(p, 22, 23) the two of a colour slot.
Bytes bytes_at(const std::uint8_t* p, std::size_t from, std::size_t to) {
    return Bytes(p + from, p + to + 1);
}

// A page on file: the key, the entries (i32 on item pages, i16 on the colour page), the server's
// record number.
testing::FileServer::Record page_record(const std::string& key, const std::map<int, int>& entries, int width,
                                        std::uint16_t number) {
    // The record starts out zeroed, so an entry missing from the map reads as 0, an empty slot.
    // The key must be at least 22 characters long, because exactly that many are copied without a
    // terminator; the keys used here are padded with blanks to that length.
    testing::FileServer::Record r{};
    std::memcpy(r.data(), key.data(), 22);
    for (auto [e, v] : entries) {
        if (width == 4) {
            // Entry e lies behind the 22 key bytes at 22 + 4 * e: entry 49, the last one a cell
            // uses on an item page, fills bytes 218 to 221.
            platform::put_u32(r.data() + 22 + 4 * e, static_cast<std::uint32_t>(v));
        } else {
            // Colour slots are half as wide, which lets one page hold a hundred of them: entry 95
            // is at 22 + 2 * 95 = 212.
            platform::put_u16(r.data() + 22 + 2 * e, static_cast<std::uint16_t>(v));
        }
    }
    // The number sits behind the entries in the last two bytes of the 258-byte record. The pages
    // on file carry non-zero numbers so that the save test can tell a written 0 from a number
    // passed through.
    platform::put_u16(r.data() + 256, number);
    return r;
}

// A read request has two bytes ahead of its key, so callers pass 2 for requests and 0 for written
// images, whose key comes first.
std::string key_of(const Bytes& request_or_record, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(request_or_record.data() + at), 22);
}

// A PLU index entry: code, name, the group's table number.
void put_entry(RecordTable& tables, int n, const char code[6], const char name[9], std::uint16_t group) {
    // Sixteen bytes: five of code, eight of name, one left zero, and the group's table number in
    // the last two. Code and name are stored without a terminator, so shorter ones have to come
    // padded with blanks, as "5    " does.
    std::uint8_t e[16] = {};
    std::memcpy(e, code, 5);
    std::memcpy(e + 5, name, 8);
    platform::put_u16(e + 14, group);
    access_record_table(tables, 'W', n, 4, e);
}
// Only the first byte is set and the rest stays zero. With 0x80 there, the entry ends the index,
// and neither the list nor the look-up is expected to go beyond it.
void put_mark(RecordTable& tables, int n, std::uint8_t first) {
    std::uint8_t e[16] = {};
    e[0] = first;
    access_record_table(tables, 'W', n, 4, e);
}

// What a cell shows, copied from its button, so that caption and both colours can be compared
// after a single call.
struct Cell {
    std::string caption;
    ColourRef face;
    ColourRef text;
};

// Bases are constructed before members, so key_grid, which is a widget, is built only after all
// three of them. The server and its link likewise exist before the constructor's body puts pages
// on file.
class PresetMaskDlgTest : protected testing::FileServerOnLink,
                          public ::testing::Test,
                          protected testing::QtApplicationFirst {
  protected:
    // Records 1, 2, 4, 5 and 6 are written and 3 is left alone, which gives the list and the
    // look-up a gap that they must step over without taking it for the end.
    PresetMaskDlgTest() {
        // The index: two items, an entry without a code, a short code, two groups, the end.
        put_entry(tables, 1, "11001", "Burger  ", 0);
        put_entry(tables, 2, "11002", "Cheese B", 0);
        put_entry(tables, 4, "5    ", "Fries   ", 0);
        put_entry(tables, 5, "90001", "&Burgers", 1);
        put_entry(tables, 6, "90007", "&Drinks ", 7);
        put_mark(tables, 7, 0x80);
        // Table 1 on file; table 7 is not.
        server.records["1401       1          "] =
            page_record("1401       1          ",
                        {{0, 11001}, {1, 5}, {7, 11002}, {12, 22222}, {17, 11001}, {49, 90007}}, 4, 31);
        // Page 2 serves columns 5 to 9. Both of its entries belong to the right half: 27 is row 2
        // of column 7 and 45 is row 0 of column 9.
        server.records["1401       2          "] =
            page_record("1401       2          ", {{27, 11002}, {45, 11001}}, 4, 32);
        // One colour page serves all ten columns and both halves, at entry column * 10 + row, plus
        // 5 on the right. Entry 77 is thus column 7, row 2, right, the partner of item entry 27 on
        // page 2. Entry 12 gives a colour to the cell whose item 22222 is not in the index.
        server.records["1401       4          "] = page_record(
            "1401       4          ", {{0, 8}, {7, 14}, {12, 6}, {49, 3}, {77, 17}, {95, 1}}, 2, 33);
    }

    // Builds the editor without running it modally: OnInitDialog is called by hand and the window
    // is only shown, so the test keeps control between touches. The screen record points at the
    // fixture's members and its callback captures the fixture, so the editor must not outlive it.
    std::unique_ptr<CPresetMaskDlg> open(CTSock* with_link) {
        PresetKeyScreen k;
        k.link = with_link;
        k.tables = &tables;
        k.pictures = &pictures;
        k.screen = {800, 600};
        k.grid = &key_grid;
        k.hide_keypad = [this] { ++keypad_hidden; };
        auto d = std::make_unique<CPresetMaskDlg>(nullptr, std::move(k));
        d->OnInitDialog();
        d->show();
        return d;
    }
    std::unique_ptr<CPresetMaskDlg> open() { return open(&link); }

    // The code has to match with its padding, for example "5    ". The search is made anew at each
    // call because the list's order differs from the index's. -1 means no such row.
    static int row_of(const CPresetMaskDlg& d, const std::string& code) {
        for (int r = 0; r < d.list()->count(); ++r) {
            if (d.list()->text(r, 0) == code) return r;
        }
        return -1;
    }
    // Emits the list's signal itself instead of sending a mouse event, so no row has to be
    // scrolled into view. ASSERT_GE needs a function returning void; when the code is missing it
    // leaves this helper before anything is emitted.
    static void click_row(CPresetMaskDlg& d, const std::string& code) {
        const int row = row_of(d, code);
        ASSERT_GE(row, 0) << code;
        emit d.list()->itemClicked(d.list()->topLevelItem(row), 0);
    }
    // A double click delivers its click first.
    static void double_click_row(CPresetMaskDlg& d, const std::string& code) {
        // The order matters to the editor: before a table is active, this click is what starts
        // one, and the double click then finds that table already running.
        click_row(d, code);
        emit d.list()->itemDoubleClicked(d.list()->topLevelItem(row_of(d, code)), 0);
    }
    static void touch(CPresetMaskDlg& d, int id) { testing::click(d.button(id)); }
    static void touch_cell(CPresetMaskDlg& d, int row, int column) {
        testing::click(d.grid()->button(row, column));
    }
    static void colour(CPresetMaskDlg& d, int number) { testing::click(d.colour_button(number)); }
    // Reads the editor's own grid, whereas panel_entry reads the table that Show hands to the key
    // screen. The two are checked separately because they are different copies of the same cell.
    static Cell cell(const CPresetMaskDlg& d, int row, int column) {
        const CColorButton2* b = d.grid()->button(row, column);
        return {b->text().toStdString(), b->face_colour(), b->text_colour()};
    }
    // An entry is 19 bytes: one leading zero, ten of caption, four of face colour and four of text
    // colour. Units count along the rows, so row 2, column 1 is unit 21, starting at byte 399.
    static Bytes panel_entry(const CPresetMaskDlg& d, int unit) {
        const std::uint8_t* p = d.panel_table().data() + 19 * unit;
        return Bytes(p, p + 19);
    }

    testing::AnsweredMessageBoxes boxes;
    RecordTable tables;
    KeyPictures pictures;
    // Declared ahead of key_grid, whose callback writes into it. The code is row * 10 + column,
    // and an empty vector proves that a touch went to the editor and not to the key screen.
    Bytes key_grid_codes;
    CButtonGridDlg key_grid{
        ScreenSize{800, 600}, nullptr,
        [this](int r, int c) { key_grid_codes.push_back(static_cast<std::uint8_t>(r * 10 + c)); }, pictures};
    int keypad_hidden = 0;
};

// Colours keep red in the lowest byte, so 0x0000FF is pure red and 0xFF0000 would be blue. In a
// panel entry the same red is stored as FF 00 00 00.
constexpr ColourRef kRed = 0x0000FF;
constexpr ColourRef kWhite = 0xFFFFFF;
constexpr ColourRef kNearBlack = 0x010101;
// The face of colour 9, which a cell also shows when its colour slot holds 0. A cleared cell and a
// never coloured one therefore look alike, and only the page's bytes tell them apart.
constexpr ColourRef kColour9 = 0x0000C8;
// Ten blanks, the full caption width of an editor cell: a name of eight characters is filled up
// with two more.
const std::string kBlank = "          ";

// The expected order mixes two directions: the groups stand as they are in the index, records 5
// and 6, while the items run backwards through records 4, 2 and 1. Record 3 yields no row, and the
// reading still goes on after it.
TEST_F(PresetMaskDlgTest, TheListShowsGroupsFirstThenTheItemsLastReadFirstAndNothingIsActive) {
    auto d = open();
    const std::vector<std::string> captions{"PLU# ", "PLU Name", "Dept"};
    ASSERT_EQ(d->list()->columnCount(), 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d->list()->headerItem()->text(c).toStdString(), captions[c]);
    std::vector<std::string> rows;
    for (int r = 0; r < d->list()->count(); ++r)
        rows.push_back(d->list()->text(r, 0) + "|" + d->list()->text(r, 1) + "|" + d->list()->text(r, 2));
    EXPECT_EQ(rows, (std::vector<std::string>{"90001|&Burgers|   1", "90007|&Drinks |   7", "5    |Fries   |",
                                              "11002|Cheese B|", "11001|Burger  |"}));
    // Table number 0 stands for no table, the state in which SAVE writes nothing and an item row
    // only brings up a message.
    EXPECT_EQ(d->active_table(), 0);
    EXPECT_EQ(d->button(CPresetMaskDlg::kStatusId)->GetCaption(), "");
    EXPECT_EQ(keypad_hidden, 1);
    // Opening costs no traffic on the link; pages are read only when a group row starts a table.
    EXPECT_TRUE(server.read_requests().empty());
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 10; ++c) {
            const Cell x = cell(*d, r, c);
            // Before a table is active, face and text are both red. This differs from an empty
            // cell of an active table, which is colour 9 with white text.
            EXPECT_EQ(x.caption, kBlank);
            EXPECT_EQ(x.face, kRed);
            EXPECT_EQ(x.text, kRed);
        }
    }
    // The editor at the screen's left edge, its grid right of it from the same top to bottom.
    EXPECT_EQ(d->x(), 0);
    // The grid's left edge is the parent's width less its own, so it ends flush with the parent's
    // right edge whatever width the layout gives it.
    EXPECT_EQ(d->grid()->geometry().left(), d->grid()->parentWidget()->width() - d->grid()->width());
    EXPECT_EQ(d->grid()->height(), d->height());
    EXPECT_TRUE(d->grid()->edit_mode());
}

// The control ids do not follow the colour numbers (number 1 is id 1002, number 4 is id 1001), so
// the pairing is spelled out. Light faces carry near-black text and dark ones white, and the same
// pairs are expected on the cells.
TEST_F(PresetMaskDlgTest, TheColourButtonsAreTheirNumbersColours) {
    auto d = open();
    const struct {
        int number;
        int id;
        ColourRef face;
        ColourRef text;
    } cases[] = {
        {1, 1002, 0x80B8DF, 0x010101},  {2, 1005, 0xFFFFFF, 0x010101},  {3, 1008, 0x010101, 0xFFFFFF},
        {4, 1001, 0x808080, 0xFFFFFF},  {5, 1004, 0xC0C0C0, 0x010101},  {6, 1007, 0x00FFFF, 0x010101},
        {7, 1000, 0x008080, 0xFFFFFF},  {8, 1003, 0x0000FF, 0xFFFFFF},  {9, 1006, 0x0000C8, 0xFFFFFF},
        {10, 1039, 0xFF0000, 0xFFFFFF}, {11, 1043, 0x800000, 0xFFFFFF}, {12, 1045, 0xFFFF00, 0x010101},
        {13, 1044, 0x808000, 0xFFFFFF}, {14, 1041, 0x00FF00, 0x010101}, {15, 1040, 0xC3FFFF, 0x010101},
        {16, 1042, 0xFF00FF, 0xFFFFFF}, {17, 1048, 0x178EE7, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        const CColorButton2* b = find_control<CColorButton2>(d.get(), c.id);
        ASSERT_NE(b, nullptr) << c.number;
        EXPECT_EQ(b->face_colour(), c.face) << c.number;
        EXPECT_EQ(b->text_colour(), c.text) << c.number;
        EXPECT_EQ(b->edge_depth(), 5) << c.number;
        EXPECT_EQ(b->text().toStdString(), std::to_string(c.number));
    }
}

// Follows one table from the read requests through the pages to the cells of both halves, and then
// to the panel entries built from them.
TEST_F(PresetMaskDlgTest, AGroupRowReadsItsTablesPagesAndTheGridShowsTheirItemsInTheirColours) {
    auto d = open();
    click_row(*d, "90001");
    const std::vector<Bytes> reads = server.read_requests();
    ASSERT_EQ(reads.size(), 3u);
    // The whole request is compared once, to pin down the two bytes ahead of the key and the total
    // of 24; for the other pages the key is enough.
    const Bytes page4_request{0x01, 0x00, '1', '4', '0', '1', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ',  '4',  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(key_of(reads[0], 2), "1401       1          ");
    EXPECT_EQ(key_of(reads[1], 2), "1401       2          ");
    EXPECT_EQ(reads[2], page4_request);
    EXPECT_EQ(d->active_table(), 1);
    EXPECT_EQ(d->button(CPresetMaskDlg::kStatusId)->GetCaption(), "&Burgers  1 Active");
    EXPECT_EQ(d->button(CPresetMaskDlg::kHalfId)->GetCaption(), "LEFT");
    // Starting a table by a click chooses no PLU to assign, although the group row is itself a
    // PLU. Only a further click or a double click on it does that.
    EXPECT_FALSE(d->assign_mode() || d->colour_mode() || d->clear_mode());

    // Each row can be traced to the pages on file. Right (2,0) is entry 7: page 1 holds 11002
    // there and the colour page 14, hence "Cheese B" on green. Left (2,1) is entry 12, with an
    // unknown item: it shows red on red and its colour 6 is not used. Right (2,1) is entry 17,
    // with an item but no colour, so it falls back to colour 9.
    const struct {
        bool right;
        int row, column;
        const char* caption;
        ColourRef face, text;
    } cases[] = {
        {false, 0, 0, "Burger    ", 0x0000FF, kWhite},    {false, 1, 0, "Fries     ", 0x0000C8, kWhite},
        {false, 2, 1, "          ", 0x0000FF, 0x0000FF},  {false, 0, 1, "          ", 0x0000C8, kWhite},
        {false, 2, 0, "          ", 0x0000C8, kWhite},    {false, 2, 7, "          ", 0x0000C8, kWhite},
        {false, 4, 9, "          ", 0x0000C8, kWhite},    {true, 2, 0, "Cheese B  ", 0x00FF00, kNearBlack},
        {true, 4, 4, "&Drinks   ", 0x010101, kWhite},     {true, 2, 7, "Cheese B  ", 0x178EE7, kWhite},
        {true, 0, 9, "Burger    ", 0x80B8DF, kNearBlack}, {true, 2, 1, "Burger    ", 0x0000C8, kWhite},
        {true, 0, 0, "          ", 0x0000C8, kWhite},     {true, 4, 0, "          ", 0x0000C8, kWhite},
    };
    // The left half must come first, because the editor opens on it and the half button is touched
    // only once, on the way to the right.
    for (bool right : {false, true}) {
        if (right) touch(*d, CPresetMaskDlg::kHalfId);
        for (const auto& c : cases) {
            if (c.right != right) continue;
            const Cell x = cell(*d, c.row, c.column);
            EXPECT_EQ(x.caption, c.caption) << c.row << "," << c.column << (right ? " right" : " left");
            EXPECT_EQ(x.face, c.face) << c.row << "," << c.column;
            EXPECT_EQ(x.text, c.text) << c.row << "," << c.column;
        }
    }
    EXPECT_EQ(d->button(CPresetMaskDlg::kHalfId)->GetCaption(), "RIGHT");
    // Right: cell (2,1) holds Burger; back on the left it is the item the index lacks, blank,
    // and its panel entry is blank too: Show puts no Burger where the editor shows none.
    const Bytes burger_entry{0x00, 'B',  'u',  'r',  'g',  'e',  'r',  ' ',  ' ', ' ',
                             ' ',  0xC8, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
    // Unit 21 is row 2, column 1. The panel table holds one half at a time, so this same unit
    // changes its content when the half is switched.
    EXPECT_EQ(panel_entry(*d, 21), burger_entry);
    touch(*d, CPresetMaskDlg::kHalfId);
    EXPECT_EQ(bytes_at(panel_entry(*d, 21).data(), 1, 10), Bytes(10, ' '));
    // Entry 0 on the left: "Burger" in white on 255,0,0, face first and text second, as the key
    // screen's grid reads them.
    const Bytes entry0{0x00, 'B',  'u',  'r',  'g',  'e',  'r',  ' ',  ' ', ' ',
                       ' ',  0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(panel_entry(*d, 0), entry0);
    // The halves are rebuilt from memory.
    EXPECT_EQ(server.read_requests().size(), 3u);
}

// Each cell's item and colour slots, on both halves: colour 8 and then item 11001 put on the
// cell of a table with no page on file.
TEST_F(PresetMaskDlgTest, ATouchedCellEditsItsHalfsItemAndColourSlots) {
    // An item's entry is (column % 5) * 10 + row, plus 5 on the right half, on page 1 for columns
    // 0 to 4 and page 2 for 5 to 9. The colour's entry is column * 10 + row, with the same 5.
    // Right (2,7): item entry 27 at 22 + 108 = 130 on page 2, colour entry 77 at 22 + 154 = 176.
    // The panel index, row * 10 + column, ignores the half.
    const struct {
        bool right;
        int row, column;
        char item_page;
        std::size_t item_from, colour_from;
        int panel;
    } cases[] = {
        {false, 0, 0, '1', 22, 22, 0},    {false, 0, 9, '2', 182, 202, 9},  {false, 4, 0, '1', 38, 30, 40},
        {false, 4, 9, '2', 198, 210, 49}, {false, 0, 4, '1', 182, 102, 4},  {false, 0, 5, '2', 22, 122, 5},
        {false, 2, 7, '2', 110, 166, 27}, {false, 4, 4, '1', 198, 110, 44}, {false, 4, 5, '2', 38, 130, 45},
        {false, 1, 2, '1', 106, 64, 12},  {false, 3, 6, '2', 74, 148, 36},  {true, 0, 0, '1', 42, 32, 0},
        {true, 0, 9, '2', 202, 212, 9},   {true, 4, 0, '1', 58, 40, 40},    {true, 4, 9, '2', 218, 220, 49},
        {true, 0, 4, '1', 202, 112, 4},   {true, 0, 5, '2', 42, 132, 5},    {true, 2, 7, '2', 130, 176, 27},
        {true, 4, 4, '1', 218, 120, 44},  {true, 4, 5, '2', 58, 140, 45},   {true, 1, 2, '1', 126, 74, 12},
        {true, 3, 6, '2', 94, 158, 36},
    };
    // A new editor for each case starts table 7 from zeroed pages. Nothing is saved in between, so
    // a stray byte can only come from the touches of the case at hand.
    for (const auto& c : cases) {
        auto d = open();
        click_row(*d, "90007");
        ASSERT_EQ(d->active_table(), 7);
        if (c.right) touch(*d, CPresetMaskDlg::kHalfId);
        colour(*d, 8);
        touch_cell(*d, c.row, c.column);
        // Choosing the row ends the colour mode. Without that the second touch would colour the
        // cell again and its item slot would stay 0.
        click_row(*d, "11001");
        touch_cell(*d, c.row, c.column);
        const std::string where =
            std::to_string(c.row) + "," + std::to_string(c.column) + (c.right ? " R" : " L");
        for (char which : {'1', '2', '4'}) {
            const Page& p = d->page(which);
            // Runs over the whole record behind the key, number included, so a write into a
            // neighbouring slot or the wrong page is caught as well as a missing one.
            for (std::size_t i = 22; i < 258; ++i) {
                std::uint8_t expected = 0;
                if (which == c.item_page && i >= c.item_from && i < c.item_from + 4) {
                    // 11001 is 0x2AF9, stored lowest byte first in four bytes.
                    expected = Bytes{0xF9, 0x2A, 0x00, 0x00}[i - c.item_from];
                }
                if (which == '4' && i == c.colour_from) expected = 0x08;
                ASSERT_EQ(p[i], expected) << where << " page " << which << " byte " << i;
            }
        }
        const Bytes entry{0x00, 'B',  'u',  'r',  'g',  'e',  'r',  ' ',  ' ', ' ',
                          ' ',  0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
        EXPECT_EQ(panel_entry(*d, c.panel), entry) << where;
        const Cell x = cell(*d, c.row, c.column);
        EXPECT_EQ(x.caption, "Burger    ") << where;
        EXPECT_EQ(x.face, kRed) << where;
    }
}

// The cases settle which mode wins: a chosen colour comes before clearing, and clearing before a
// chosen PLU. They also settle what ends a mode: a row ends colour and clear, and switching halves
// ends clear, while a touched cell leaves clear on for the next one.
TEST_F(PresetMaskDlgTest, TheFirstModeOnDecidesWhatATouchDoes) {
    struct Step {
        enum Kind { kDelete, kColour, kRow, kHalf, kCell } kind;
        // The meaning depends on the kind: a cell step takes a and b as row and column, a colour
        // step takes a as the colour's number, and a row step uses only the code in row.
        int a = 0, b = 0;
        const char* row = "";
    };
    using S = Step;
    // Each case plays its steps on table 1 as filed, then checks one run of bytes in one page and
    // the look of one cell. Cases that share a name and its steps look at different results of the
    // same touches.
    const struct {
        const char* name;
        std::vector<Step> steps;
        char page;
        // Offset in the page, key included. 62 is 22 + 4 * 10, item entry 10, the left half's row
        // 0, column 1; 42 is the same cell's slot on the colour page, 22 + 2 * 10.
        std::size_t from;
        // Clearing and leaving alone differ here: a cleared cell gets item 0 and the number 9 in
        // its colour slot, while assigning an item to a cell without a colour leaves that slot at
        // 0.
        Bytes bytes;
        // The cell looked at need not be the one whose bytes are compared: "M15 acceptance item"
        // checks the slot of (0,1) but the look of (2,0), the cell cleared last.
        int cell_row, cell_column;
        const char* caption;
        ColourRef face, text;
    } cases[] = {
        {"M1 no mode",
         {{S::kCell, 0, 0}},
         '1',
         22,
         {0xF9, 0x2A, 0x00, 0x00},
         0,
         0,
         "Burger    ",
         kRed,
         kWhite},
        {"M2 clear item",
         {{S::kDelete}, {S::kCell, 0, 0}},
         '1',
         22,
         {0, 0, 0, 0},
         0,
         0,
         "          ",
         kColour9,
         kWhite},
        {"M2 clear colour",
         {{S::kDelete}, {S::kCell, 0, 0}},
         '4',
         22,
         {0x09, 0x00},
         0,
         0,
         "          ",
         kColour9,
         kWhite},
        {"M3 clear stays on",
         {{S::kDelete}, {S::kCell, 0, 0}, {S::kCell, 1, 0}},
         '4',
         24,
         {0x09, 0x00},
         1,
         0,
         "          ",
         kColour9,
         kWhite},
        {"M4 colour after delete",
         {{S::kDelete}, {S::kColour, 8}, {S::kCell, 1, 0}},
         '4',
         24,
         {0x08, 0x00},
         1,
         0,
         "Fries     ",
         kRed,
         kWhite},
        {"M4 item kept",
         {{S::kDelete}, {S::kColour, 8}, {S::kCell, 1, 0}},
         '1',
         26,
         {0x05, 0, 0, 0},
         1,
         0,
         "Fries     ",
         kRed,
         kWhite},
        {"M5 assign keeps colour",
         {{S::kRow, 0, 0, "11002"}, {S::kCell, 2, 0}},
         '1',
         30,
         {0xFA, 0x2A, 0, 0},
         2,
         0,
         "Cheese B  ",
         kColour9,
         kWhite},
        {"M5 colour slot stays 0",
         {{S::kRow, 0, 0, "11002"}, {S::kCell, 2, 0}},
         '4',
         26,
         {0x00, 0x00},
         2,
         0,
         "Cheese B  ",
         kColour9,
         kWhite},
        {"M6 colour after row",
         {{S::kRow, 0, 0, "11002"}, {S::kColour, 14}, {S::kCell, 0, 0}},
         '4',
         22,
         {0x0E, 0x00},
         0,
         0,
         "Burger    ",
         0x00FF00,
         kNearBlack},
        {"M7 row after colour",
         {{S::kColour, 14}, {S::kRow, 0, 0, "11001"}, {S::kCell, 0, 1}},
         '1',
         62,
         {0xF9, 0x2A, 0, 0},
         0,
         1,
         "Burger    ",
         kColour9,
         kWhite},
        {"M8 clear before assign",
         {{S::kRow, 0, 0, "11001"}, {S::kDelete}, {S::kCell, 0, 1}},
         '4',
         42,
         {0x09, 0x00},
         0,
         1,
         "          ",
         kColour9,
         kWhite},
        {"M9 row ends clear",
         {{S::kDelete}, {S::kRow, 0, 0, "11001"}, {S::kCell, 0, 1}},
         '1',
         62,
         {0xF9, 0x2A, 0, 0},
         0,
         1,
         "Burger    ",
         kColour9,
         kWhite},
        {"M10 half ends clear",
         {{S::kDelete}, {S::kHalf}, {S::kHalf}, {S::kCell, 0, 0}},
         '1',
         22,
         {0xF9, 0x2A, 0, 0},
         0,
         0,
         "Burger    ",
         kRed,
         kWhite},
        {"M13 right assign",
         {{S::kHalf}, {S::kRow, 0, 0, "11001"}, {S::kCell, 2, 7}, {S::kColour, 8}, {S::kCell, 2, 7}},
         '2',
         130,
         {0xF9, 0x2A, 0, 0},
         2,
         7,
         "Burger    ",
         kRed,
         kWhite},
        {"M13 right colour",
         {{S::kHalf}, {S::kRow, 0, 0, "11001"}, {S::kCell, 2, 7}, {S::kColour, 8}, {S::kCell, 2, 7}},
         '4',
         176,
         {0x08, 0x00},
         2,
         7,
         "Burger    ",
         kRed,
         kWhite},
        {"M15 acceptance colour",
         {{S::kColour, 8},
          {S::kCell, 0, 1},
          {S::kRow, 0, 0, "11002"},
          {S::kCell, 0, 1},
          {S::kDelete},
          {S::kCell, 2, 0}},
         '4',
         42,
         {0x08, 0x00},
         0,
         1,
         "Cheese B  ",
         kRed,
         kWhite},
        {"M15 acceptance item",
         {{S::kColour, 8},
          {S::kCell, 0, 1},
          {S::kRow, 0, 0, "11002"},
          {S::kCell, 0, 1},
          {S::kDelete},
          {S::kCell, 2, 0}},
         '1',
         62,
         {0xFA, 0x2A, 0, 0},
         2,
         0,
         "          ",
         kColour9,
         kWhite},
        {"M15 acceptance empty",
         {{S::kColour, 8},
          {S::kCell, 0, 1},
          {S::kRow, 0, 0, "11002"},
          {S::kCell, 0, 1},
          {S::kDelete},
          {S::kCell, 2, 0}},
         '4',
         26,
         {0x09, 0x00},
         2,
         0,
         "          ",
         kColour9,
         kWhite},
    };
    for (const auto& c : cases) {
        auto d = open();
        click_row(*d, "90001");
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case S::kDelete:
                    touch(*d, CPresetMaskDlg::kDeleteId);
                    break;
                case S::kColour:
                    colour(*d, s.a);
                    break;
                case S::kRow:
                    click_row(*d, s.row);
                    break;
                case S::kHalf:
                    touch(*d, CPresetMaskDlg::kHalfId);
                    break;
                case S::kCell:
                    touch_cell(*d, s.a, s.b);
                    break;
            }
        }
        // bytes_at includes its last byte, hence the 1 taken off: four bytes from 22 end at 25.
        EXPECT_EQ(bytes_at(d->page(c.page).data(), c.from, c.from + c.bytes.size() - 1), c.bytes) << c.name;
        const Cell x = cell(*d, c.cell_row, c.cell_column);
        EXPECT_EQ(x.caption, c.caption) << c.name;
        EXPECT_EQ(x.face, c.face) << c.name;
        EXPECT_EQ(x.text, c.text) << c.name;
    }
}

// Covers SAVE without a table, after edits on the right half, with the clear mode on, and with a
// server that stays silent.
TEST_F(PresetMaskDlgTest, SaveWritesTheThreePagesUnderRecordNumberZeroAndNothingWithoutATable) {
    {
        auto d = open();
        touch(*d, CPresetMaskDlg::kSaveId);
        EXPECT_TRUE(server.written_images().empty());
    }
    auto d = open();
    click_row(*d, "90001");
    // The half is switched before the row is chosen, so the PLU is picked with the right half
    // already showing. The touch then goes to item entry 27 of page 2, and the coloured touch to
    // colour entry 77.
    touch(*d, CPresetMaskDlg::kHalfId);
    click_row(*d, "11001");
    touch_cell(*d, 2, 7);
    colour(*d, 8);
    touch_cell(*d, 2, 7);
    touch(*d, CPresetMaskDlg::kSaveId);
    const std::vector<Bytes> w = server.written_images();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(key_of(w[0], 0), "1401       1          ");
    EXPECT_EQ(key_of(w[1], 0), "1401       2          ");
    EXPECT_EQ(key_of(w[2], 0), "1401       4          ");
    // The pages were read with the numbers 31, 32 and 33, yet each image goes out with 0 in the
    // number's place.
    for (const Bytes& page : w) EXPECT_EQ(bytes_at(page.data(), 256, 257), (Bytes{0x00, 0x00}));
    EXPECT_EQ(bytes_at(w[1].data(), 130, 133), (Bytes{0xF9, 0x2A, 0x00, 0x00}));
    EXPECT_EQ(bytes_at(w[2].data(), 176, 177), (Bytes{0x08, 0x00}));
    // The rest as read.
    EXPECT_EQ(bytes_at(w[0].data(), 218, 221), (Bytes{0x97, 0x5F, 0x01, 0x00}));
    // These slots were filed and not touched: 90007 at entry 49 of page 1 above, 11001 at entry 45
    // of page 2 here, and colour 1 at entry 95 below. A save that sent only the edited slots would
    // lose them.
    EXPECT_EQ(bytes_at(w[1].data(), 202, 205), (Bytes{0xF9, 0x2A, 0x00, 0x00}));
    EXPECT_EQ(bytes_at(w[2].data(), 212, 213), (Bytes{0x01, 0x00}));
    EXPECT_TRUE(boxes.texts.empty());
    // SAVE ends the clear mode.
    touch(*d, CPresetMaskDlg::kDeleteId);
    touch(*d, CPresetMaskDlg::kSaveId);
    EXPECT_FALSE(d->clear_mode());
    // A write that gets no answer is told, and the pages after it are not written.
    server.forget();
    server.writes_unanswered = true;
    // Shortened only now, after the answered reads and saves, which could otherwise run out of
    // time on a slow machine and fail for the wrong reason.
    link.set_reply_wait_ms(testing::kSilentReplyWaitMs);  // the first write is the only request
    touch(*d, CPresetMaskDlg::kSaveId);
    // Nothing answered it, so nothing says the server has taken it yet.
    ASSERT_TRUE(testsupport::poll_for([&] { return !server.written_images().empty(); }, 60000));
    // One image and not three: the save stops at page 1, so pages 2 and 4 on file stay as they
    // were.
    EXPECT_EQ(server.written_images().size(), 1u);
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"No answer from the server: the preset table is NOT saved"});
}

// The two outcomes of a read must stay apart. A page the server says it does not have counts as
// empty, whereas a page without an answer leaves no table active; otherwise a later SAVE could put
// blanks over a table that is on file.
TEST_F(PresetMaskDlgTest, ATableNotOnFileStartsEmptyAndOneThatCannotBeReadIsNotActive) {
    auto d = open();
    click_row(*d, "90007");
    EXPECT_EQ(d->active_table(), 7);
    EXPECT_EQ(d->button(CPresetMaskDlg::kStatusId)->GetCaption(), "&Drinks   7 Active");
    for (int c = 0; c < 10; ++c) {
        const Cell x = cell(*d, 0, c);
        EXPECT_EQ(x.caption, kBlank);
        EXPECT_EQ(x.face, kColour9);
        EXPECT_EQ(x.text, kWhite);
    }
    // Saving an unedited new table still sends all three pages, with the table's number in the
    // key: 1407 for table 7 where table 1 has 1401.
    touch(*d, CPresetMaskDlg::kSaveId);
    const std::vector<Bytes> w = server.written_images();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(key_of(w[2], 0), "1407       4          ");
    // The 236 bytes behind the key, 258 less 22, are all zero. The cells look like colour 9, but
    // that colour is not written into their slots.
    EXPECT_EQ(Bytes(w[2].begin() + 22, w[2].end()), Bytes(236, 0));

    server.forget();
    server.unanswered = "1401       2          ";
    auto e = open();
    // Page 2's read is never answered. Page 1's is: should its answer come after the short wait,
    // the read ends there instead, with the same outcome.
    link.set_reply_wait_ms(testing::kSilentReplyWaitMs);
    click_row(*e, "90001");
    EXPECT_EQ(e->active_table(), 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Preset table 1 could not be read from the server"});
    EXPECT_EQ(cell(*e, 0, 0).caption, kBlank);
    // With no table active after the failed read, SAVE has nothing to send, although page 1 may
    // already have arrived.
    touch(*e, CPresetMaskDlg::kSaveId);
    EXPECT_TRUE(server.written_images().empty());
}

TEST_F(PresetMaskDlgTest, HelpShowsThePresetPageInTheHelpViewer) {
    auto d = open();
    testing::DialogDriver driver;
    std::string page;
    // Registered before the touch, so that the handler is in place when the viewer comes up. It
    // notes the file's name while the viewer exists.
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& h) { page = h.file_name(); });
    touch(*d, CPresetMaskDlg::kHelpId);
    EXPECT_EQ(page, "C:\\POSHelp\\PresetEdits.rtf");
    EXPECT_TRUE(d->isVisible());
}

// An item row has no table of its own to start, so the editor asks for a group row and sends no
// read.
TEST_F(PresetMaskDlgTest, BeforeATableOnlyAGroupRowStartsOne) {
    auto d = open();
    click_row(*d, "11001");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Select &nnnnnnn PLU to set Mask #"});
    EXPECT_EQ(d->active_table(), 0);
    EXPECT_TRUE(server.read_requests().empty());
}

TEST_F(PresetMaskDlgTest, DoubleClicks) {
    {
        // D1: starts the table, then the own group row is the PLU to assign.
        auto d = open();
        double_click_row(*d, "90001");
        // Three reads and not six: the double click that follows the starting click does not read
        // the same table again.
        EXPECT_EQ(server.read_requests().size(), 3u);
        EXPECT_TRUE(boxes.texts.empty());
        touch_cell(*d, 0, 1);
        // The group's own PLU is assigned like any item: 90001 is 0x15F91, in entry 10 of page 1,
        // the cell at row 0, column 1.
        EXPECT_EQ(bytes_at(d->page('1').data(), 62, 65), (Bytes{0x91, 0x5F, 0x01, 0x00}));
        EXPECT_EQ(cell(*d, 0, 1).caption, "&Burgers  ");
    }
    {
        // D2: the own group row on the right half keeps the right half.
        auto d = open();
        click_row(*d, "90001");
        touch(*d, CPresetMaskDlg::kHalfId);
        double_click_row(*d, "90001");
        // Starting a table goes back to the left half, so a right half that is still showing
        // proves the double click did not start table 1 anew.
        EXPECT_TRUE(d->right_half());
        touch_cell(*d, 2, 7);
        EXPECT_EQ(bytes_at(d->page('2').data(), 130, 133), (Bytes{0x91, 0x5F, 0x01, 0x00}));
    }
    {
        // D4: another group, No: nothing changes.
        server.forget();
        // 7 is the message box's No, and 6, used further down, its Yes. The answer is set before
        // the double click that brings up the question.
        boxes.answer = 7;
        auto d = open();
        click_row(*d, "90001");
        touch(*d, CPresetMaskDlg::kHalfId);
        double_click_row(*d, "90007");
        // The boxes collect texts for the whole test, across its blocks, so only the newest one is
        // looked at.
        EXPECT_EQ(boxes.texts.back(), "Save current mask and start new one?");
        EXPECT_EQ(d->active_table(), 1);
        EXPECT_TRUE(d->right_half());
        EXPECT_TRUE(server.written_images().empty());
    }
    {
        // D3: Yes saves table 1 and starts table 7 on the left half, assigning.
        server.forget();
        boxes.answer = 6;
        auto d = open();
        click_row(*d, "90001");
        // Makes an edit that the save must carry: the cleared cell (0,0) has to reach the server
        // as item 0 and colour 9. Switching to the right half afterwards ends the clear mode and
        // lets the return to the left half be seen.
        touch(*d, CPresetMaskDlg::kDeleteId);
        touch_cell(*d, 0, 0);
        touch(*d, CPresetMaskDlg::kHalfId);
        double_click_row(*d, "90007");
        const std::vector<Bytes> w = server.written_images();
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(key_of(w[0], 0), "1401       1          ");
        EXPECT_EQ(bytes_at(w[0].data(), 22, 25), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(bytes_at(w[2].data(), 22, 23), (Bytes{0x09, 0x00}));
        const std::vector<Bytes> r = server.read_requests();
        // Three reads for table 1 and three for table 7, counted from the forget() at the top of
        // this block.
        ASSERT_EQ(r.size(), 6u);
        EXPECT_EQ(key_of(r[3], 2), "1407       1          ");
        EXPECT_EQ(key_of(r[5], 2), "1407       4          ");
        EXPECT_EQ(d->active_table(), 7);
        EXPECT_FALSE(d->right_half());
        EXPECT_EQ(d->button(CPresetMaskDlg::kStatusId)->GetCaption(), "&Drinks   7 Active");
        // The new table's own group row is at once the PLU to assign, just as after a double click
        // that starts the first table.
        EXPECT_TRUE(d->assign_mode());
        EXPECT_FALSE(d->colour_mode());
    }
    {
        // D5: an item row: a click.
        auto d = open();
        click_row(*d, "90001");
        double_click_row(*d, "11001");
        EXPECT_TRUE(d->assign_mode());
        touch_cell(*d, 0, 1);
        EXPECT_EQ(bytes_at(d->page('1').data(), 62, 65), (Bytes{0xF9, 0x2A, 0x00, 0x00}));
    }
}

TEST_F(PresetMaskDlgTest, TheItemLookUpRunsToTheIndexsEndMark) {
    // The filler overwrites the end mark that the constructor put at record 7. Without that, the
    // index would still end there and the late entry could never be found.
    for (int n = 7; n <= 3305; ++n) put_entry(tables, n, "33333", "Filler  ", 0);
    // Placed close to the new end mark at 3306, so a look-up that gave up after a smaller fixed
    // number of entries would leave the cell blank.
    put_entry(tables, 3302, "12345", "Late one", 0);
    put_mark(tables, 3306, 0x80);
    server.records["1401       1          "] = page_record("1401       1          ", {{0, 12345}}, 4, 31);
    auto d = open();
    click_row(*d, "90001");
    EXPECT_EQ(cell(*d, 0, 0).caption, "Late one  ");
}

TEST_F(PresetMaskDlgTest, ShowPutsTheTableOnTheKeyScreensGridWhoseTouchesEditAndBackHidesIt) {
    auto d = open();
    click_row(*d, "90001");
    const int full_width = d->width();
    touch(*d, CPresetMaskDlg::kShowId);
    EXPECT_TRUE(d->key_screen_grid_changed());
    EXPECT_TRUE(key_grid.isVisible());
    // The editor's grid makes way for the key screen's, Back brings it again.
    EXPECT_FALSE(d->grid()->isVisible());
    EXPECT_LT(d->width(), full_width);
    // The key screen's button shows the eight characters of the name, without the two further
    // blanks of the editor's caption.
    EXPECT_EQ(key_grid.button(0, 0)->text().toStdString(), "Burger  ");
    EXPECT_EQ(key_grid.button(0, 0)->face_colour(), kRed);
    EXPECT_EQ(key_grid.button(0, 0)->text_colour(), kWhite);
    // M11: colour 14, Delete, Show, a touch on the key screen's grid colours the editor's cell.
    colour(*d, 14);
    touch(*d, CPresetMaskDlg::kDeleteId);
    touch(*d, CPresetMaskDlg::kShowId);
    // From here on the key screen's grid passes its touches to the editor. Without it the touch
    // would go to the callback and leave a code in key_grid_codes.
    key_grid.SetEditMode(d.get());
    testing::click(key_grid.button(0, 0));
    EXPECT_TRUE(key_grid_codes.empty());
    // Colour 14 is written as 0x0E although Delete was touched after it: the colour mode is asked
    // first, and neither Delete nor Show ends it.
    EXPECT_EQ(bytes_at(d->page('4').data(), 22, 23), (Bytes{0x0E, 0x00}));
    EXPECT_EQ(cell(*d, 0, 0).face, 0x00FF00u);
    touch(*d, CPresetMaskDlg::kBackId);
    EXPECT_FALSE(key_grid.isVisible());
    EXPECT_TRUE(d->grid()->isVisible());
    EXPECT_EQ(d->width(), full_width);
}

// Return ends the editor like Escape does, with the cancel result, and does not save.
TEST_F(PresetMaskDlgTest, ExitEnterAndEscEndTheEditorAndItsGridWithoutSaving) {
    // Key 0 stands for the Exit button; the other two are sent as key presses.
    for (int key : {0, static_cast<int>(Qt::Key_Return), static_cast<int>(Qt::Key_Escape)}) {
        auto d = open();
        click_row(*d, "90001");
        colour(*d, 8);
        touch_cell(*d, 0, 1);
        if (key == 0) {
            touch(*d, CPresetMaskDlg::kExitId);
        } else {
            // sendEvent delivers the press before it returns, so the checks below already see the
            // closed editor.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(d.get(), &press);
        }
        EXPECT_FALSE(d->isVisible()) << key;
        EXPECT_EQ(d->result(), kIdCancel) << key;
        EXPECT_FALSE(d->grid()->isVisible()) << key;
        EXPECT_FALSE(d->grid()->edit_mode()) << key;
    }
    // Each round left an edit in the pages, colour 8 on cell (0,1), so an empty list here shows
    // that the edits were dropped and not merely absent.
    EXPECT_TRUE(server.written_images().empty());
}

// The editor as the manager's chooser runs it over the key screen: after Show and Esc the key
// screen's grid shows the engine's table again and its touches send the engine's codes.
class PresetEditorRunTest : public testing::QtDispatcherTest {};

TEST_F(PresetEditorRunTest, AfterShowTheKeyScreensGridGetsTheEnginesRecordBack) {
    testing::PresetRecordBuilder engine;
    // Units 0 to 49 get the codes 100 to 149, which fit in a byte and tell which button a later
    // touch came from.
    for (int u = 0; u < 50; ++u) engine.code(u, static_cast<std::uint8_t>(100 + u));
    engine.set(0, 0, "COLA    ").colours(0, 0, {0xFF, 0xFF, 0xFF, 0x00}, {0x80, 0x00, 0x00, 0x00});
    // The panel is created, loaded and shown in this order before the editor runs, so there is an
    // engine table on the grid to be given back afterwards.
    run(REQ_PRESET_PANEL_CREATE);
    run_bytes(REQ_LOAD_PRESET_BUTTONS, engine.bytes());
    run(REQ_PRESET_PANEL_SHOW);
    put_entry(tables, 1, "11001", "Burger  ", 0);
    put_mark(tables, 2, 0x80);
    PelmoraDialogs dialogs(window);
    window.set_terminal_dialogs(&dialogs);
    CButtonGridDlg* grid = window.panels().grid();
    // Parent and geometry are noted before the editor borrows the grid, to compare with once it is
    // returned.
    QWidget* const home = grid->parentWidget();
    const QRect place = grid->geometry();
    testing::DialogDriver driver;
    bool edited = false;
    // This handler works on the editor while run_preset_editor is still waiting for it, which
    // makes it the place for checks on the borrowed grid.
    driver.when<CPresetMaskDlg>("CPresetMaskDlg", [&](CPresetMaskDlg& d) {
        EXPECT_EQ(d.list()->count(), 1);
        d.OnShow();
        // The editor's blank table is on the key screen's grid, which the modal editor holds as a
        // window of its own so that it takes touches; a touch there reaches the editor.
        EXPECT_NE(grid->button(0, 0)->text().toStdString(), "COLA    ");
        EXPECT_EQ(grid->window(), grid);
        EXPECT_EQ(grid->parentWidget(), &d);
        // Compared in global coordinates because the grid's parent has changed; its own geometry
        // would now be counted from a different origin.
        EXPECT_EQ(grid->mapToGlobal(QPoint(0, 0)), home->mapToGlobal(place.topLeft()));
        dialogs.edit_preset_button(0, 0);
        edited = true;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Esc ends the editor and thereby lets run_preset_editor return. Without it the run would
        // go on waiting.
        QApplication::sendEvent(&d, &esc);
    });
    dialogs.run_preset_editor();
    // The expectations inside the handler count only if it ran, and this flag, set near its end,
    // shows that it did.
    EXPECT_TRUE(edited);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CPresetMaskDlg"});
    // The key screen has its grid back, where it was (the editor, gone, did not take it along).
    EXPECT_EQ(grid->parentWidget(), home);
    EXPECT_EQ(grid->geometry(), place);
    EXPECT_EQ(grid->button(0, 0)->text().toStdString(), "COLA    ");
    EXPECT_TRUE(grid->isVisible());
    // Creating and showing the panel may have queued input already; emptying it first leaves only
    // what this touch sends.
    doc.input().clear();
    testing::click(grid->button(0, 0));
    // 100 is the engine's code for unit 0, so the touch goes to the engine again and no longer to
    // the editor.
    EXPECT_EQ(queued(), Bytes{100});
    // dialogs is local to this test while window belongs to the fixture and lives longer, so the
    // pointer is taken back before it dangles.
    window.set_terminal_dialogs(nullptr);
}

}  // namespace preset_mask_test
}  // namespace
}  // namespace pos::shell
