// The table map: its layout in C:\POS\CDialog.Ini (defaults, edit mode, Exit, a file made by
// hand), the pages and their pictures, a touched table's keys, the engine's status and server
// requests, the status report's fetch, list and colours, and the key view's panel and modal map.
#include "terminal/dialogs/table_map_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/file_server.h"
#include "terminal/shell/document/tests/scripted_server.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace table_map_test {

using testing::DialogDriver;

// Colours keep red in the low byte, so 0x0000FF is red, and 0x00FFFF is red plus green, which is
// yellow.
constexpr ColourRef kWhite = 0xFFFFFF;
constexpr ColourRef kGreen = 0x00C800;
constexpr ColourRef kYellow = 0x00FFFF;
constexpr ColourRef kRed = 0x0000FF;

// One table record of the layout file, as it is written by hand.
struct HandTable {
    // Right and bottom are edges, not sizes: 0,100-30,120 is a table 30 wide and 20 high, which
    // the tests compare as QRect(0, 100, 30, 20).
    int left = 0, top = 100, right = 30, bottom = 120;
    int status = 0;
    int number = 0;
    std::string label;
    int id = 0;
    int placed = 0;
};

// The 500 records of a map that was never edited: table j of each page at 0,100-30,120,
// caption "%3d", control id 3000 + position.
std::vector<HandTable> fresh_tables() {
    // A position in this vector is page * 100 + number - 1, so table 7 stands at 6, 106, 206, 306
    // and 406. The tests use the same arithmetic when they ask the map for table(p).
    std::vector<HandTable> t(500);
    for (int p = 0; p < 500; ++p) {
        char caption[8];
        // The number is padded to three characters, giving "  7" for position 6 and "100" for
        // position 99. The layout file is compared byte for byte, so the leading blanks count.
        std::snprintf(caption, sizeof caption, "%3d", p % 100 + 1);
        t[p].number = p % 100 + 1;
        t[p].label = caption;
        t[p].id = 3000 + p;
    }
    return t;
}

void le32(std::string& out, std::int32_t v) {
    // The shifts work on the unsigned value, so -1 is written as four FF bytes and the low byte
    // comes first whatever the byte order of the machine.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The layout file: page, 5 pages, 100 tables each, then each table's placement (length 44, flags
// 0, show command 1, no minimised or maximised position, the rectangle), status, number, caption
// (its length byte and characters), control id and placed flag.
std::string hand_archive(int page, const std::vector<HandTable>& tables) {
    std::string out;
    le32(out, page);
    le32(out, 5);
    for (int i = 0; i < 5; ++i) le32(out, 100);
    for (const HandTable& t : tables) {
        // Eleven values of four bytes make the 44 that the placement gives as its own length.
        for (std::int32_t v : {44, 0, 1, -1, -1, -1, -1, t.left, t.top, t.right, t.bottom}) le32(out, v);
        le32(out, t.status);
        le32(out, t.number);
        // The length is a single byte, so a caption must stay below 256 characters to be written
        // truly.
        out += static_cast<char>(t.label.size());
        out += t.label;
        le32(out, t.id);
        le32(out, t.placed);
    }
    return out;
}

// A status report line: table (columns 1-3), status (5), guests (9-10), server (11-16), opening,
// closing, first and last transaction as HHMM (17, 22, 27, 32) and transactions (37-40).
std::string report_line(const char* table, char status, const char* guests, const char* server,
                        const char* open, const char* closed, const char* first, const char* last,
                        const char* count) {
    char line[64];
    // The widths add up to 40 characters, the same as the blank lines some reports here begin and
    // end with. They are minimum widths: a server name longer than six characters would push the
    // later columns out of place.
    std::snprintf(line, sizeof line, "%3s %c   %2s%-6s%4s %4s %4s %4s %4s", table, status, guests, server,
                  open, closed, first, last, count);
    return line;
}

// Equal bytes, or where they first differ.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    // A layout of 500 records is too long to print, so a mismatch is reported as an offset. Where
    // one string is the beginning of the other, the offset is the length of the shorter one.
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return ::testing::AssertionFailure()
           << got.size() << " bytes for " << expected.size() << ", first difference at " << at;
}

QRect rect_of(const CTable* t) {
    return t->geometry();
}

// Base classes are built before members, so QtApplicationFirst is complete before the site, the
// clock and the message boxes of the fixture are made.
class TableMapTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    TableMapTest() {
        platform::set_clock(&clock);
        // The report name is static and outlives a single test. Starting it at a value that is no
        // report path lets a test see that opening a map has changed it.
        CTableMapDlg::report_name() = "XX";
        site.mkdir("C/POS");
    }
    // The clock is a member that dies with the fixture, so the global pointer to it is withdrawn
    // first.
    ~TableMapTest() override { platform::set_clock(nullptr); }

    // Makes a map the way the tests need it: host, size, OnInitDialog, then ShowMap. Without a
    // link nothing is fetched and the report name ends up empty; with one, the report has already
    // been requested when this returns. The key callback writes into the fixture, so the map must
    // not outlive it.
    std::unique_ptr<CTableMapDlg> open(CTSock* link = nullptr, bool remote = false) {
        TableMapHost host;
        host.link = link;
        host.remote_server = remote;
        host.queue_table_keys = [this](int n) { queued.push_back(n); };
        auto d = std::make_unique<CTableMapDlg>(host);
        // The floor touches are given in pixels of an 800 x 600 map, and the lowest place a table
        // can take follows from that height.
        d->resize(800, 600);
        d->OnInitDialog();
        d->ShowMap();
        return d;
    }
    void write_layout(int page, const std::vector<HandTable>& tables) {
        site.write("C/POS/CDialog.Ini", hand_archive(page, tables));
    }
    // Puts a report on disk and names it as the one last fetched. Call it after open(), because
    // opening a map without a link empties the name again.
    void write_report(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        site.write("C/report/RP641207", text);
        CTableMapDlg::report_name() = "C:\\report\\RP641207";
    }
    // A drag of the table by the offset, as the mouse does it.
    static void drag(CTable* t, QPoint by) {
        // The press lies inside a 30 x 20 table, and what counts is the distance moved: a table at
        // 0,100 dragged by 200,50 ends at 200,150.
        const QPoint from(5, 5);
        testing::mouse(t, QEvent::MouseButtonPress, from);
        testing::mouse(t, QEvent::MouseMove, from + by);
        testing::mouse(t, QEvent::MouseButtonRelease, from + by);
    }
    static void choose(CTableMapDlg& d, int number) {
        // Emits the list's signal directly, so the row need not be scrolled into view. Numbers
        // start at 1 and rows at 0: table 4 is row 3.
        emit d.number_list()->itemClicked(d.number_list()->item(number - 1));
    }
    static std::vector<std::string> rows(const CTableMapDlg& d) {
        std::vector<std::string> out;
        for (int r = 0; r < d.status_list()->count(); ++r) {
            std::string row;
            // Each cell is followed by a bar, so an empty cell stays visible as two bars side by
            // side and cannot be mistaken for a missing column.
            for (int c = 0; c < 11; ++c) row += d.status_list()->text(r, c) + "|";
            out.push_back(row);
        }
        return out;
    }

    testsupport::TempSiteRoot site;
    // The report names follow this day: RP641207 is report 64 in month 12 on day 07. Another day
    // here needs other names in the tests, and another hour changes the expected times open.
    platform::FixedClock clock{platform::make_local_time(2026, 12, 7, 10, 0, 0)};
    testing::AnsweredMessageBoxes boxes;
    std::vector<int> queued;
};

TEST_F(TableMapTest, WithoutALayoutEveryTableIsHiddenAtTheFirstPlaceAndTheFormHasItsControls) {
    auto d = open();
    EXPECT_EQ(d->current_page(), 0);
    EXPECT_EQ(d->picture_path(), "c:\\pos\\TablePage0.bmp");
    // The first and last tables of the first page, the first of the second page, the last of the
    // map, and one in between.
    for (int p : {0, 6, 99, 100, 499}) {
        const CTable* t = d->table(p);
        EXPECT_TRUE(t->isHidden()) << p;
        EXPECT_EQ(rect_of(t), QRect(0, 100, 30, 20)) << p;
        EXPECT_EQ(t->number(), p % 100 + 1) << p;
        EXPECT_EQ(t->face_colour(), kWhite) << p;
    }
    EXPECT_EQ(d->table(6)->text().toStdString(), "  7");
    EXPECT_EQ(d->table(99)->text().toStdString(), "100");
    // The identifiers do not run in the order of the captions: 1158 is Section 1 and 1157 is
    // Section 2.
    const std::pair<int, const char*> buttons[] = {
        {1156, "Exit"},       {1158, "Section 1"},   {1157, "Section 2"},
        {1159, "Section 3"},  {1160, "Section 4"},   {1161, "Section 5"},
        {1253, "Status ALL"}, {1255, "Status OPEN"}, {1254, "CLEAR Status"}};
    for (const auto& [id, caption] : buttons) {
        // A missing button ends the test here, before the next line would use a null pointer.
        ASSERT_NE(d->button(id), nullptr) << id;
        EXPECT_EQ(d->button(id)->GetCaption(), caption);
    }
    EXPECT_EQ(d->edit_box()->text().toStdString(), "Enable table edit");
    ASSERT_EQ(d->number_list()->count(), 100);
    // The list pads its numbers to two characters, while a table's caption is padded to three.
    EXPECT_EQ(d->number_list()->item(0)->text().toStdString(), " 1");
    EXPECT_EQ(d->number_list()->item(99)->text().toStdString(), "100");
    EXPECT_TRUE(d->number_list()->isHidden());
    EXPECT_TRUE(d->status_list()->isHidden());
    const char* headings[] = {"Tb#",      "Server", "Status", "Gst",    "Open ", "Closed",
                              "TimeOpen", "1st Tr", "LastTr", "IdelTm", "#Trans"};
    ASSERT_EQ(d->status_list()->columnCount(), 11);
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(d->status_list()->headerItem()->text(c).toStdString(), headings[c]);
}

TEST_F(TableMapTest, TablesPlacedAndDraggedAreStoredByExitAsTheLayoutFileAndStandThereAfterARestart) {
    {
        // The first map lives in its own block and is gone before the second is opened, so what
        // the second one shows can come from the layout file alone.
        auto d = open();
        d->edit_box()->setChecked(true);
        EXPECT_FALSE(d->number_list()->isHidden());
        for (int n : {1, 2, 3}) choose(*d, n);
        for (int p : {0, 1, 2}) EXPECT_FALSE(d->table(p)->isHidden()) << p;
        EXPECT_TRUE(d->table(3)->isHidden());
        drag(d->table(0), {200, 50});
        drag(d->table(1), {300, 100});
        drag(d->table(2), {40, 300});
        // Chosen twice, a table is taken off the page again.
        choose(*d, 4);
        choose(*d, 4);
        EXPECT_TRUE(d->table(3)->isHidden());
        EXPECT_TRUE(queued.empty());  // a drag types no table number
        // Tables 2 and 3 are given a status and a server by number, so their namesakes on the
        // other four pages change too, although those are hidden. The stored file must show this.
        d->SetTableStatus(2, 3);
        d->SetTableServer(3, "JONES ");
        testing::click(d->button(1156));
        EXPECT_TRUE(d->isHidden());
    }
    std::vector<HandTable> expected = fresh_tables();
    // The first place plus the drag: 0,100 moved by 200,50 gives 200,150, and the far edges follow
    // from the size of 30 x 20.
    expected[0].left = 200, expected[0].top = 150, expected[0].right = 230, expected[0].bottom = 170;
    expected[1].left = 300, expected[1].top = 200, expected[1].right = 330, expected[1].bottom = 220;
    expected[2].left = 40, expected[2].top = 400, expected[2].right = 70, expected[2].bottom = 420;
    for (int p : {0, 1, 2}) expected[p].placed = 1;
    for (int p : {1, 101, 201, 301, 401}) expected[p].status = 3;
    // The caption is the padded number, a slash and the six characters of the server, ten in
    // total. It is stored as shown, so the server's name returns after a restart.
    for (int p : {2, 102, 202, 302, 402}) expected[p].label = "  3/JONES ";
    EXPECT_TRUE(same_bytes(site.read("C/POS/CDialog.Ini"), hand_archive(0, expected)));

    auto again = open();
    EXPECT_EQ(rect_of(again->table(0)), QRect(200, 150, 30, 20));
    EXPECT_EQ(rect_of(again->table(1)), QRect(300, 200, 30, 20));
    EXPECT_EQ(rect_of(again->table(2)), QRect(40, 400, 30, 20));
    for (int p : {0, 1, 2}) EXPECT_FALSE(again->table(p)->isHidden()) << p;
    // Table 4 was taken off again. Position 102 carries the new caption but was never placed, so a
    // change of caption does not bring a table onto its page.
    for (int p : {3, 100, 102}) EXPECT_TRUE(again->table(p)->isHidden()) << p;
    EXPECT_EQ(again->table(1)->face_colour(), kRed);
    EXPECT_EQ(again->table(2)->text().toStdString(), "  3/JONES ");
    // Edit mode is not part of the layout and is off again in a new map.
    EXPECT_FALSE(again->edit_box()->isChecked());
}

// By touch alone: a number touched in the list puts the table on the page, and a touch on the
// floor then sets it there, centred on the touch and kept above the buttons; the next touch on
// the floor moves nothing. Exit keeps the place. The number list's rows are as tall as a key.
TEST_F(TableMapTest, ATableChosenFromTheListIsPlacedWhereTheFloorIsTouched) {
    // The place is the touch less half the table, 15 and 10, then kept inside the floor. 400,300
    // gives 385,290. At 3,200 the left edge would be -12 and becomes 0. At 600,540 the top would
    // be 530, but the lowest allowed is 600 - 56 - 20 = 524.
    struct Case {
        const char* what;
        QPoint touched;
        QRect placed;  // 30 x 20, the first place's size
    } cases[] = {
        {"mid floor", {400, 300}, {385, 290, 30, 20}},
        {"at the left wall", {3, 200}, {0, 190, 30, 20}},
        {"just above the buttons (56 high)", {600, 540}, {585, 524, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exit stored a layout in the round before. If it stayed, table 5 would already be placed
        // and touching its number would take it off the page.
        std::filesystem::remove(site.path() / "C/POS/CDialog.Ini");
        {
            auto d = open();
            testing::click(d->edit_box());
            ASSERT_TRUE(d->editing());
            const QRect row = d->number_list()->visualItemRect(d->number_list()->item(4));
            EXPECT_GE(row.height(), 40);
            // The rectangle of a row is measured in the list's viewport, so the click has to go to
            // the viewport and not to the list.
            testing::click(d->number_list()->viewport(), row.center());
            ASSERT_FALSE(d->table(4)->isHidden());
            // The click below is sent straight to the map. This check shows that no child lies
            // under the point, so a real touch there would reach the map as well.
            ASSERT_EQ(d->childAt(c.touched), nullptr);  // the floor itself
            testing::click(d.get(), c.touched);
            EXPECT_EQ(rect_of(d->table(4)), c.placed);
            // The choice from the list is used up by the first touch, so a second one must leave
            // the table where it is.
            testing::click(d.get(), {200, 200});
            EXPECT_EQ(rect_of(d->table(4)), c.placed);
            EXPECT_TRUE(queued.empty());
            testing::click(d->button(1156));
        }
        auto again = open();
        EXPECT_EQ(rect_of(again->table(4)), c.placed);
        EXPECT_FALSE(again->table(4)->isHidden());
    }
}

TEST_F(TableMapTest, EnterEndsTheMapWithoutStoringTheLayout) {
    auto d = open();
    d->edit_box()->setChecked(true);
    choose(*d, 1);
    testing::key(d.get(), Qt::Key_Return);
    EXPECT_TRUE(d->isHidden());
    // The site starts without a layout, so the mere presence of the file tells whether it was
    // stored. Return must leave none; Escape, pressed below on the same map, must write it.
    EXPECT_FALSE(std::filesystem::exists(site.path() / "C" / "POS" / "CDialog.Ini"));
    d->ShowMap();
    testing::key(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isHidden());
    EXPECT_TRUE(std::filesystem::exists(site.path() / "C" / "POS" / "CDialog.Ini"));
}

TEST_F(TableMapTest, AHandMadeLayoutGivesPagePlacesCaptionsAndColours) {
    std::vector<HandTable> t = fresh_tables();
    // The values follow the order of the fields: four edges, status, number, caption, control id,
    // placed. Position 204 is table 5 of the page with index 2, and its edges 400,300-460,340 make
    // it 60 x 40.
    t[204] = {400, 300, 460, 340, 1, 5, "  5/ SMITH", 3204, 1};
    t[210] = {100, 100, 150, 130, 2, 11, " 11", 3210, 1};
    // Placed on page 0 while the file opens on page 2, so it has to stay hidden until Section 1 is
    // touched.
    t[8] = {10, 10, 40, 30, 3, 9, "  9", 3008, 1};
    write_layout(2, t);
    auto d = open();
    EXPECT_EQ(d->current_page(), 2);
    EXPECT_EQ(d->picture_path(), "c:\\pos\\TablePage2.bmp");
    EXPECT_FALSE(d->table(204)->isHidden());
    EXPECT_EQ(rect_of(d->table(204)), QRect(400, 300, 60, 40));
    EXPECT_EQ(d->table(204)->text().toStdString(), "  5/ SMITH");
    EXPECT_EQ(d->table(204)->face_colour(), kGreen);
    EXPECT_EQ(d->table(210)->face_colour(), kYellow);
    EXPECT_TRUE(d->table(8)->isHidden());  // placed on another page
    EXPECT_TRUE(d->table(205)->isHidden());
    testing::click(d->button(1158));  // Section 1
    EXPECT_EQ(d->current_page(), 0);
    EXPECT_FALSE(d->table(8)->isHidden());
    EXPECT_EQ(d->table(8)->face_colour(), kRed);
    EXPECT_TRUE(d->table(204)->isHidden());
}

TEST_F(TableMapTest, ADamagedOrForeignLayoutFileLeavesTheDefaults) {
    std::vector<HandTable> t = fresh_tables();
    // The placed flag, and page 1 below, differ from the defaults, so any part of the file that
    // was taken over would show.
    t[0].placed = 1;
    const std::string whole = hand_archive(1, t);
    std::string six_pages = whole;
    // Bytes 4 to 7 hold the number of pages, low byte first, so this changes the 5 into a 6 and
    // leaves the rest of the file as it was.
    six_pages[4] = 6;
    // Three bytes short cuts only into the placed flag of the last table. Page and table 1 can
    // still be read in full, so this case shows that a file is taken whole or not at all.
    for (const std::string& bytes : {whole.substr(0, whole.size() - 3), six_pages, std::string("XY")}) {
        site.write("C/POS/CDialog.Ini", bytes);
        auto d = open();
        EXPECT_EQ(d->current_page(), 0);
        EXPECT_TRUE(d->table(0)->isHidden());
        EXPECT_FALSE(d->table(0)->placed());
    }
}

TEST_F(TableMapTest, SectionsShowTheirPicturesAndAMissingPictureKeepsTheLastOne) {
    // A size of 40 x 30 lets the test recognise the picture later without comparing its contents.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    site.mkdir("C/POS");
    ASSERT_TRUE(
        image.save(QString::fromStdString((site.path() / "C" / "POS" / "TablePage1.bmp").string()), "BMP"));
    std::vector<HandTable> t = fresh_tables();
    t[100].placed = 1;
    write_layout(0, t);
    auto d = open();
    // There is no picture for page 0, and none was loaded earlier that could be kept.
    EXPECT_TRUE(d->picture().isNull());
    EXPECT_TRUE(d->table(100)->isHidden());
    testing::click(d->button(1157));  // Section 2
    EXPECT_EQ(d->current_page(), 1);
    EXPECT_EQ(d->picture().size(), QSize(40, 30));
    EXPECT_FALSE(d->table(100)->isHidden());
    testing::click(d->button(1159));  // Section 3: no picture
    // The path names the picture of the page now chosen, even when that file is missing and the
    // picture on view is still the one from the page before.
    EXPECT_EQ(d->picture_path(), "c:\\pos\\TablePage2.bmp");
    EXPECT_EQ(d->picture().size(), QSize(40, 30));
    EXPECT_TRUE(d->table(100)->isHidden());
}

TEST_F(TableMapTest, ATouchedTableTypesItsNumberUnlessTablesAreBeingMoved) {
    std::vector<HandTable> t = fresh_tables();
    t[6].placed = 1;
    write_layout(0, t);
    auto d = open();
    testing::click(d->table(6));
    EXPECT_EQ(queued, std::vector<int>{7});
    d->edit_box()->setChecked(true);
    testing::click(d->table(6));
    // Still one entry: the touch in edit mode has queued nothing.
    EXPECT_EQ(queued, std::vector<int>{7});
    d->edit_box()->setChecked(false);
    testing::click(d->table(6));
    EXPECT_EQ(queued, (std::vector<int>{7, 7}));
}

TEST_F(TableMapTest, StatusAndServerGoToTheFirstTableOfTheNumberOnEachPage) {
    std::vector<HandTable> t = fresh_tables();
    // Only the number changes; the caption of this position stays "  1". Tables are looked up by
    // number, not by caption or position.
    t[0].number = 7;  // page 0 has two tables 7: the first wins
    write_layout(0, t);
    auto d = open();
    d->SetTableStatus(7, 2);
    EXPECT_EQ(d->table(0)->face_colour(), kYellow);
    EXPECT_EQ(d->table(6)->face_colour(), kWhite);
    for (int p : {106, 206, 306, 406}) EXPECT_EQ(d->table(p)->face_colour(), kYellow) << p;
    // A status outside 0-3 is kept without a colour.
    d->SetTableStatus(7, 9);
    EXPECT_EQ(d->table(106)->status(), 9);
    EXPECT_EQ(d->table(106)->face_colour(), kYellow);
    d->SetTableServer(7, "SMITH");
    // A server of five characters is set to the right in its six places, hence the blank after the
    // slash. "JONES ", used elsewhere, fills all six.
    EXPECT_EQ(d->table(106)->text().toStdString(), "  7/ SMITH");
    EXPECT_EQ(d->table(6)->text().toStdString(), "  7");
    d->SetTableServer(7, "");
    // An empty server clears the caption completely, the number included.
    EXPECT_EQ(d->table(106)->text().toStdString(), "");
    // Numbers run from 1 to 100, so 0 and 101 match no table. Green was not used before in this
    // test, which makes it a sure sign of a wrong match in the loop below.
    d->SetTableStatus(0, 1);
    d->SetTableStatus(101, 1);
    for (int p = 0; p < 500; ++p) EXPECT_NE(d->table(p)->face_colour(), kGreen) << p;
}

TEST_F(TableMapTest, StatusAllListsEveryLineStatusOpenTheOpenOnesAndTheTablesTakeTheirColours) {
    auto d = open();
    // As fetched when the map was made.
    // The file server's report begins and ends with a blank line.
    write_report({
        std::string(40, ' '),
        report_line("1", '1', "04", "JONES", "0900", "0000", "0905", "0950", "0012"),
        report_line("2", '1', "02", "SMITH", "0859", "0000", "0000", "0000", "0000"),
        report_line("3", '1', "00", "BROWN", "0759", "0000", "0800", "0930", "0003"),
        report_line("4", '2', "03", "JONES", "0800", "0930", "0805", "0925", "0020"),
        report_line("101", '1', "01", "GREEN", "0930", "0000", "0930", "0930", "0001"),
        report_line("0", '0', "00", "", "0000", "0000", "0000", "0000", "0000"),
        "",
    });
    // Table 4 is red before the report is read, so its white afterwards must come from the closed
    // line.
    d->SetTableStatus(4, 3);
    testing::click(d->button(1253));  // Status ALL
    EXPECT_FALSE(d->status_list()->isHidden());
    EXPECT_TRUE(boxes.texts.empty());
    // At 10:00 table 1, opened 09:00, has been open 01:00; table 4 counts to its closing, 08:00 to
    // 09:30. The tenth column runs from the opening to the first transaction: 09:00 to 09:05 is
    // 00:05. Zero guests, zero waits and 0000 for closing or transactions are left blank, while an
    // opening of 0000 is shown. The blank lines give no row.
    const std::vector<std::string> all{
        "  1|JONES |Open  |04|09:00|     |01:00|09:05|09:50|00:05|0012|",
        "  2|SMITH |Open  |02|08:59|     |01:01|     |     |     |0000|",
        "  3|BROWN |Open  |  |07:59|     |02:01|08:00|09:30|00:01|0003|",
        "  4|JONES |Closed|03|08:00|09:30|01:30|08:05|09:25|00:05|0020|",
        "101|GREEN |Open  |01|09:30|     |00:30|09:30|09:30|     |0001|",
        "  0|      |No Use|  |00:00|     |10:00|     |     |     |0000|",
    };
    EXPECT_EQ(rows(*d), all);
    for (int p = 0; p < 500; ++p) EXPECT_TRUE(d->table(p)->isHidden()) << p;
    // 60 minutes open: green; 61: yellow; 121: red; closed: white; on every page.
    for (int page = 0; page < 5; ++page) {
        // The colours are checked on hidden tables: no table is placed here, yet each page takes
        // the colour of the number.
        EXPECT_EQ(d->table(page * 100 + 0)->face_colour(), kGreen) << page;
        EXPECT_EQ(d->table(page * 100 + 1)->face_colour(), kYellow) << page;
        EXPECT_EQ(d->table(page * 100 + 2)->face_colour(), kRed) << page;
        EXPECT_EQ(d->table(page * 100 + 3)->face_colour(), kWhite) << page;
    }
    testing::click(d->button(1255));  // Status OPEN
    // Only the closed table 4 is left out. The line with status 0, "No Use", counts as not closed
    // and stays, and so does number 101, which has no table on the map.
    const std::vector<std::string> open_rows{all[0], all[1], all[2], all[4], all[5]};
    EXPECT_EQ(rows(*d), open_rows);
    testing::click(d->button(1254));  // CLEAR Status
    EXPECT_TRUE(d->status_list()->isHidden());
}

TEST_F(TableMapTest, TimesAndColoursOverMidnight) {
    struct Case {
        const char* what;
        int now;  // minutes of the day
        const char* open;
        const char* closed;
        const char* time_open;
        int status;
    };
    // A time that would run backwards by hours is taken over midnight: 23:50 to 00:30 is 30 - 1430
    // + 1440 = 40 minutes. A few minutes backwards count as zero: 10:02 seen at 10:00 gives 00:00,
    // not 23:58. The statuses follow the same limits as the map: 40 minutes is 1, 70 is 2, 130 is
    // 3 and closed is 0.
    const Case cases[] = {
        {"opened 23:50, open at 00:30", 30, "2350", "0000", "00:40", 1},
        {"opened 22:00, open at 00:10", 10, "2200", "0000", "02:10", 3},
        {"opened 23:30, open at 00:10", 10, "2330", "0000", "00:40", 1},
        {"opened 22:50, open at 00:00", 0, "2250", "0000", "01:10", 2},
        {"opened 23:00, closed 00:30", 60, "2300", "0030", "01:30", 0},
        {"opened 12:00, closed 12:05", 900, "1200", "1205", "00:05", 0},
        {"opened 12:00, open at 12:00", 720, "1200", "0000", "00:00", 1},
        // The file server stamped the opening by its clock, a little ahead of this terminal's:
        // open no time yet, not most of a day.
        {"opened 10:02, open at 10:00", 600, "1002", "0000", "00:00", 1},
        {"opened 12:10, closed 12:05", 900, "1210", "1205", "00:00", 0},
    };
    for (const Case& c : cases) {
        const std::string line =
            report_line("7", '1', "02", "JONES", c.open, c.closed, "0000", "0000", "0000");
        // Index 6 is the TimeOpen column. The lines here carry state 1 even where a closing time
        // is given, so the closing time alone is enough to make the status 0.
        EXPECT_EQ(table_status_row(line, c.now)[6], c.time_open) << c.what;
        EXPECT_EQ(table_report_status(line, c.now), c.status) << c.what;
        EXPECT_EQ(table_report_number(line), 7) << c.what;
    }
}

// A day with transfers, at 10:00: order 16 emptied by its transfer into 17 and order 25 cancelled
// are closed (state 2) though no closing time came with them; 17 took 16's line rung at 09:02
// and was opened at 09:30 when it took it; table 5 was paid at 09:45. A closed order is not open:
// "Status OPEN" leaves it out, it has no running time open and its table is white. No time is
// shown as most of a day because its first line came before its opening.
TEST_F(TableMapTest, OrdersClosedWithoutAClosingTimeAreClosedAndNoTimeRunsBackwards) {
    auto d = open();
    write_report({
        std::string(40, ' '),
        report_line("5", '2', "02", "JONES", "0900", "0945", "0901", "0940", "0004"),
        report_line("16", '2', "01", "JONES", "0900", "0000", "0902", "0902", "0001"),
        report_line("17", '1', "01", "SMITH", "0930", "0000", "0902", "0902", "0001"),
        report_line("25", '2', "00", "JONES", "0940", "0000", "0000", "0000", "0000"),
        std::string(40, ' '),
    });
    testing::click(d->button(1253));  // Status ALL
    // Orders 16 and 25 have state 2 without a closing time, so there is no end to count to and
    // their time open is blank. Order 17 was opened at 09:30, after its first line of 09:02, so
    // its wait is blank instead of negative, and its 30 minutes open make it green.
    const std::vector<std::string> all{
        "  5|JONES |Closed|02|09:00|09:45|00:45|09:01|09:40|00:01|0004|",
        " 16|JONES |Closed|01|09:00|     |     |09:02|09:02|00:02|0001|",
        " 17|SMITH |Open  |01|09:30|     |00:30|09:02|09:02|     |0001|",
        " 25|JONES |Closed|  |09:40|     |     |     |     |     |0000|",
    };
    EXPECT_EQ(rows(*d), all);
    for (int page = 0; page < 5; ++page) {
        EXPECT_EQ(d->table(page * 100 + 4)->face_colour(), kWhite) << page;
        EXPECT_EQ(d->table(page * 100 + 15)->face_colour(), kWhite) << page;
        EXPECT_EQ(d->table(page * 100 + 16)->face_colour(), kGreen) << page;
        EXPECT_EQ(d->table(page * 100 + 24)->face_colour(), kWhite) << page;
    }
    testing::click(d->button(1255));  // Status OPEN
    EXPECT_EQ(rows(*d), std::vector<std::string>{all[2]});
}

// The table's number stays readable on every status colour: at least the contrast of 4.5 to 1
// that ordinary text needs against its background.
TEST_F(TableMapTest, TheTableNumberContrastsWithEveryStatusColour) {
    auto luminance = [](ColourRef c) {
        auto linear = [](unsigned v) {
            const double x = v / 255.0;
            // Channel values are made linear before they are weighted, because equal steps in a
            // stored colour are not equal steps in light.
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        // Red is taken from the low byte, as the colours are stored here, so its weight goes to c
        // & 0xFF.
        return 0.2126 * linear(c & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear((c >> 16) & 0xFF);
    };
    auto d = open();
    for (int status = 0; status < 4; ++status) {
        d->SetTableStatus(7, status);
        const CTable* t = d->table(6);
        const double a = luminance(t->face_colour()), b = luminance(t->text_colour());
        // The lighter colour goes on top, so the ratio is at least 1 whichever of text and
        // background is lighter. Black on white would give 1.05 / 0.05 = 21.
        const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(contrast, 4.5) << "status " << status;
    }
}

// The file server's report, written where its service request says, as the main link reaches it.
struct ReportServer {
    std::optional<std::vector<std::uint8_t>> answer(const frames::CTermMsg& m) {
        std::lock_guard lock(mutex);
        // Other messages are declined here, so the request list holds report requests alone.
        if (!testing::is_type1(m, 12)) return std::nullopt;
        // The number of the report stands in bytes 8 to 11 of the message, low byte first: report
        // 64 is 64, 0, 0, 0.
        requests.emplace_back(m.m_mesg + 8, m.m_mesg + 12);
        // Noted before the new report is written, so it tells whether a file left over from
        // earlier was removed before the request was sent.
        file_there_at_request = std::filesystem::exists(file);
        // With an empty report the request is still answered but no file appears, which is how a
        // test plays a server that delivers nothing.
        if (!report.empty()) {
            std::filesystem::create_directories(file.parent_path());
            // The stream is a temporary and closes at the end of this statement, so the file is
            // complete before the reply is returned.
            std::ofstream(file, std::ios::binary) << report;
        }
        return testing::short_reply();
    }
    std::mutex mutex;
    std::filesystem::path file;
    std::string report;
    std::vector<std::vector<std::uint8_t>> requests;
    bool file_there_at_request = false;
};

class TableReportTest : public TableMapTest {
  protected:
    ReportServer server;
    // The link calls into the server, so it is declared after it: it is built later and destroyed
    // earlier. The reference below needs the link in turn.
    testing::ServedLink main_link{[this](const frames::CTermMsg& m) { return server.answer(m); }};
    CTSock& link = main_link.link;
};

TEST_F(TableReportTest, TheMapFetchesReport64IntoTheReportFolderAndListsIt) {
    server.file = site.path() / "C" / "pos" / "RP641207";
    server.report = report_line("12", '1', "02", "SMITH", "0930", "0000", "0931", "0945", "0002") + "\r\n";
    // Two old files are laid out, one where the server writes and one in the report folder. The
    // first must be gone before the request, the second replaced by the new report.
    site.write("C/pos/RP641207", "left over");
    site.write("C/report/RP641207", "old copy");
    auto d = open(&link);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0], (std::vector<std::uint8_t>{64, 0, 0, 0}));
    EXPECT_FALSE(server.file_there_at_request);
    EXPECT_FALSE(std::filesystem::exists(server.file));
    EXPECT_EQ(site.read("C/report/RP641207"), server.report);
    EXPECT_EQ(CTableMapDlg::report_name(), "C:\\report\\RP641207");
    // A status view fetches the report again: table 5, opened since the map was made, is in it.
    server.report += report_line("5", '1', "04", "JONES", "0955", "0000", "0956", "0956", "0001") + "\r\n";
    testing::click(d->button(1253));
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1], (std::vector<std::uint8_t>{64, 0, 0, 0}));
    const std::vector<std::string> listed = rows(*d);
    ASSERT_EQ(listed.size(), 2u);
    // Twelve characters reach just to the first letter of the status, enough to tell the lines and
    // their order apart without repeating the times.
    EXPECT_EQ(listed[0].substr(0, 12), " 12|SMITH |O");
    EXPECT_EQ(listed[1].substr(0, 12), "  5|JONES |O");
    EXPECT_EQ(d->table(11)->face_colour(), kGreen);
    EXPECT_EQ(d->table(4)->face_colour(), kGreen);
    // No answer: the last report fetched is listed.
    server.report.clear();
    // The file is already moved away by a fetch; removing it here makes sure that the second view
    // finds nothing new. Both lines listed are open, so Status OPEN still shows two.
    std::filesystem::remove(server.file);
    testing::click(d->button(1255));
    EXPECT_EQ(rows(*d).size(), 2u);
}

TEST_F(TableReportTest, AnotherComputersServerWritesTheReportOnDriveF) {
    const std::filesystem::path share = site.mkdir("share");
    // The variable has to be set before the request, which looks for the report on drive F while
    // it runs.
    setenv("POS_DRIVE_F", share.c_str(), 1);
    server.file = share / "pos" / "RP301207";
    server.report = "REPORT 30\r\n";
    TableMapHost host;
    host.link = &link;
    host.remote_server = true;
    CTableMapDlg::RequestStatusReport(host, 30);
    // Withdrawn before the checks, because a failed ASSERT leaves the test at once and the setting
    // would reach later tests in the same process.
    unsetenv("POS_DRIVE_F");
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0], (std::vector<std::uint8_t>{30, 0, 0, 0}));
    EXPECT_EQ(site.read("C/report/RP301207"), "REPORT 30\r\n");
    EXPECT_FALSE(std::filesystem::exists(server.file));
    EXPECT_EQ(CTableMapDlg::report_name(), "C:\\report\\RP301207");
}

TEST_F(TableMapTest, WithoutAReportTheStatusViewsSayTheFileIsNotFound) {
    // A report does lie in the folder, but it is found by the name of the last fetch and not by
    // searching, so with an empty name it must not be used.
    site.write("C/report/RP641207",
               report_line("1", '1', "02", "SMITH", "0930", "0000", "0000", "0000", "0000"));
    auto d = open();  // no link: nothing fetched, no report name
    EXPECT_EQ(CTableMapDlg::report_name(), "");
    testing::click(d->button(1255));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Status file not found"});
    EXPECT_EQ(d->status_list()->count(), 0);
}

// A base class instead of a member: bases are built from left to right, so the site exists before
// the dispatcher test base is set up and is removed after it is gone.
struct SiteFirst {
    testsupport::TempSiteRoot site;
};

// The key view's panel and modal map over the window's document.
class TableMapRunTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    TableMapRunTest() {
        platform::set_clock(&fixed);
        site.mkdir("C/POS");
        window.set_terminal_dialogs(&dialogs);
    }
    ~TableMapRunTest() override {
        // The window belongs to a base class and outlives the dialogs, which are a member here. It
        // has to let go of the pointer before they are destroyed.
        window.set_terminal_dialogs(nullptr);
        platform::set_clock(nullptr);
    }

    platform::FixedClock fixed{platform::make_local_time(2026, 12, 7, 10, 0, 0)};
    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(TableMapRunTest, ThePanelIsMadeHiddenShownHiddenAndItsTablesTypeIntoTheEngine) {
    std::vector<HandTable> t = fresh_tables();
    t[6].placed = 1;
    site.write("C/POS/CDialog.Ini", hand_archive(0, t));
    run(REQ_TABLE_SET_STATUS, 7, 2);  // no panel yet: nothing happens
    // The first request makes the panel and leaves it hidden. The same request further down finds
    // it made and shows it.
    run(REQ_TABLE_MAP_PANEL);
    ASSERT_NE(dialogs.table_map(), nullptr);
    CTableMapDlg* map = dialogs.table_map();
    EXPECT_TRUE(map->isHidden());
    run(REQ_TABLE_MAP_SHOW);
    EXPECT_FALSE(map->isHidden());
    EXPECT_EQ(map->geometry().height(), map->screen()->geometry().height());
    run(REQ_TABLE_SET_STATUS, 7, 3);
    EXPECT_EQ(map->table(6)->face_colour(), kRed);
    run(REQ_TABLE_SET_SERVER, 7, 0, "JONES ");
    EXPECT_EQ(map->table(6)->text().toStdString(), "  7/JONES ");
    testing::click(map->table(6));
    // The touched number is typed as a caret, three digits with leading zeros and a carriage
    // return, so table 7 becomes ^007 and the return.
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'^', '0', '0', '7', 13}));
    run(REQ_TABLE_MAP_HIDE);
    EXPECT_TRUE(map->isHidden());
    run(REQ_TABLE_MAP_PANEL);
    EXPECT_FALSE(map->isHidden());
    run(REQ_TABLE_MAP_HIDE_94);
    EXPECT_TRUE(map->isHidden());
    // Hiding keeps the map: it is still the same object, so its tables and their states remain for
    // the next showing.
    EXPECT_EQ(dialogs.table_map(), map);
}

TEST_F(TableMapRunTest, Request93RunsTheMapModallyAndEscStoresItsLayout) {
    int tables = 0;
    // The answer is registered before the request, because the modal map holds up run() until it
    // is closed. Without the Escape sent here the request would not return.
    driver.when<CTableMapDlg>("CTableMapDlg", [&](CTableMapDlg& d) {
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            tables += dynamic_cast<CTable*>(b) ? 1 : 0;
        testing::key(&d, Qt::Key_Escape);
    });
    run(REQ_TABLE_MAP_DIALOG);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CTableMapDlg"});
    EXPECT_EQ(tables, 500);
    // Nothing was edited, so Escape writes the default layout: page 0 and 500 tables at the first
    // place.
    EXPECT_TRUE(same_bytes(site.read("C/POS/CDialog.Ini"), hand_archive(0, fresh_tables())));
    EXPECT_EQ(dialogs.table_map(), nullptr);  // the panel is another map
}

TEST_F(TableMapRunTest, Request504FetchesTheReportWithoutAPanel) {
    // Set to something else first, so the empty name checked below is known to come from this
    // request.
    CTableMapDlg::report_name() = "XX";
    run(REQ_TABLE_STATUS_REPORT, 64);
    EXPECT_EQ(CTableMapDlg::report_name(), "");  // no link: nothing fetched
    EXPECT_EQ(dialogs.table_map(), nullptr);
}

}  // namespace table_map_test
}  // namespace
}  // namespace pos::shell
