// The closed orders dialog over order files on the site: the list of the order log's files, the
// order text shown and written to OrderList.LST, stepping through the list, and the answer left
// in the bridge text buffer.
#include "terminal/dialogs/closed_orders_dlg.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <regex>

#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/tests/order_files_fixture.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace closed_orders_test {

using testing::order_file;
using testing::record;

// The text expected for kOrder7, with CRLF line ends. The void mark fills the seven columns that
// are blank before the other items, so the columns still line up. The voided 1.75 stays out of the
// sums: 8.95 + 6.50 + 6.00 = 21.45, and 25.00 - 21.45 - 1.50 gives the change of 2.05.
const std::string kText7 =
    "\r\n Order 001234 12/15/26 19:42 000017 Tr# 40007\r\n\r\n"
    "       BURGER                      1.00     8.95\r\n"
    "       FRIES                       2.00     6.50\r\n"
    "       NO SALT                                  \r\n"
    "*Void* COLA                        1.00     1.75\r\n"
    "       SHAKE                       1.00     6.00\r\n"
    "       CASH                                25.00\r\n"
    "                 Subtotal    21.45\r\n"
    "                     Tax      1.50\r\n"
    "                    Paid     25.00\r\n\r\n"
    "                   Change     2.05\r\n";
// Paid by card to the cent: 15.00 + 1.05 = 16.05, so the change is 0.00. ORD40018.ord, which
// stores the card number in full, must give this same text with twelve x's and four digits.
const std::string kText8 =
    "\r\n Order 001235 12/15/26 20:05 000018 Tr# 40008\r\n\r\n"
    "       PIZZA                       1.00    12.00\r\n"
    "       SODA                        2.00     3.00\r\n"
    "       VISA     xxxxxxxxxxxx1111   16.05   16.05\r\n"
    "                 Subtotal    15.00\r\n"
    "                     Tax      1.05\r\n"
    "                    Paid     16.05\r\n\r\n"
    "                   Change     0.00\r\n";
// Cash above the amount due: 7.50 + 0.53 = 8.03, and 10.00 - 8.03 = 1.97.
const std::string kText9 =
    "\r\n Order 001236 12/15/26 21:10 000019 Tr# 40009\r\n\r\n"
    "       SALAD                       1.00     7.50\r\n"
    "       CASH                                10.00\r\n"
    "                 Subtotal     7.50\r\n"
    "                     Tax      0.53\r\n"
    "                    Paid     10.00\r\n\r\n"
    "                   Change     1.97\r\n";

// Base classes are constructed before members, so whatever QtApplicationFirst sets up is in place
// before site, buffer or a dialog exists.
class ClosedOrdersDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // The body runs once site is constructed, so the files can be written there. A file on the
    // site is not listed by that alone: the dialog gets its names through open().
    ClosedOrdersDlgTest() {
        site.write("C/POS/ORD40007.ord", order_file(testing::kOrder7));
        site.write("C/POS/ORD40008.ord", order_file(testing::kOrder8));
        site.write("C/POS/ORD40009.ord", order_file(testing::kOrder9));
    }

    // Empties the buffer first, so that answer() cannot return what an earlier dialog left there.
    // The dialog is shown without a modal loop, which lets the test go on and touch its buttons.
    // The caller owns the dialog and must drop it before the fixture's buffer goes.
    std::unique_ptr<CClosedOrdersDlg> open(const std::vector<std::string>& files = kThree) {
        buffer.put("", 0);
        auto d = std::make_unique<CClosedOrdersDlg>(nullptr, buffer);
        d->OnInitDialog(files);
        d->show();
        return d;
    }
    // A touch on the row: the list selects it and says it was clicked.
    static void click_row(CClosedOrdersDlg& d, int row) {
        // Rows a finger can pick are tall: a row below the fold is scrolled to first.
        d.list()->scrollToItem(d.list()->topLevelItem(row));
        // Taken after the scroll, because the rectangle is in viewport coordinates and moves with
        // the rows. The click goes to the viewport for the same reason.
        const QRect at = d.list()->visualItemRect(d.list()->topLevelItem(row));
        testing::click(d.list()->viewport(), at.center());
    }
    static void touch(CClosedOrdersDlg& d, int id) { testing::click(d.button(id)); }
    // Takes the length from text_length() and not from the size of the byte range, so bytes after
    // the text do not count as part of the answer.
    std::string answer() const {
        const auto b = buffer.bytes();
        return std::string(reinterpret_cast<const char*>(b.data()), buffer.text_length());
    }
    // Reads the file anew on every call, so a check after a click sees what that click wrote.
    std::string listing() const { return site.read("C/POS/OrderList.LST"); }

    // The order here is the row order: row 0 is ORD40007.ord, row 2 is ORD40009.ord. The click and
    // step tests count on it.
    static inline const std::vector<std::string> kThree = {"ORD40007.ord", "ORD40008.ord", "ORD40009.ord"};
    testsupport::TempSiteRoot site;
    BridgeText buffer;
};

TEST_F(ClosedOrdersDlgTest, TheListHoldsTheOrderFilesWithTheirTimes) {
    auto d = open();
    EXPECT_EQ(d->windowTitle().toStdString(), "Display on request -- CLOSED  Orders");
    // The trailing blanks belong to the captions and are compared too.
    const std::vector<std::string> captions = {"File description     ", "Date of creation           ",
                                               "Date of modification", "Date of access      "};
    ASSERT_EQ(d->list()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d->list()->headerItem()->text(c).toStdString(), captions[c]);
    ASSERT_EQ(d->list()->count(), 3);
    // The file times depend on when the test runs, so their shape is checked and not their value.
    // regex_match needs the whole cell to fit, so extra text in the cell fails.
    const std::regex date_time(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
    // Each order by its number, date and time, as a manager reads them (the file names are the
    // terminal's own business).
    const std::vector<std::string> described = {"Order 001234 12/15/26 19:42", "Order 001235 12/15/26 20:05",
                                                "Order 001236 12/15/26 21:10"};
    // ... whole, not cut at the column's edge.
    for (const std::string& text : described)
        EXPECT_GE(d->list()->columnWidth(0), d->list()->fontMetrics().horizontalAdvance(QString::fromStdString(text)))
            << text;
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(d->list()->text(r, 0), described[static_cast<std::size_t>(r)]);
        for (int c = 1; c < 4; ++c)
            EXPECT_TRUE(std::regex_match(d->list()->text(r, c), date_time)) << d->list()->text(r, c);
    }
    // These ids are the ones the other tests touch: 1296 steps down, 1295 up, 1299 takes the
    // selected row, 1304 and 1305 end with a code, and 1156 leaves without one.
    const std::vector<std::pair<int, const char*>> captioned = {{1295, "UP"},
                                                                {1296, "DOWN List"},
                                                                {1299, "Use Table SELECTED"},
                                                                {1304, "Display/Print"},
                                                                {1305, "Re-Open Order"},
                                                                {1156, "Exit"}};
    for (const auto& [id, caption] : captioned) {
        ASSERT_NE(d->button(id), nullptr) << id;
        EXPECT_EQ(d->button(id)->GetCaption(), caption);
    }
    // Opening shows no order yet; the first DOWN or click does that.
    EXPECT_EQ(d->position(), 0);
    EXPECT_EQ(d->shown_text(), "");

    // An order of the day before lists with its own date; a file without an order header has
    // nothing to tell but its name.
    std::vector<std::string> yesterday = testing::kOrder9;
    // Changes a copy, so the shared kOrder9 stays as it is. The date is the six characters at
    // offset 9 of the header record: in "0007195001215264" they are "121526", and the "1950" at
    // offset 4 is the time. The row must therefore read 12/14/26 and keep 21:10.
    yesterday[0].replace(9, 6, "121426");
    site.write("C/POS/ORD40010.ord", order_file(yesterday));
    // Leaves out record 0, the header, so the row falls back to the file name.
    site.write("C/POS/ORD40020.ord", order_file({testing::kOrder7[1], testing::kOrder7[2]}));
    // The names are passed out of numeric order, and the rows must keep the order given.
    auto mixed = open({"ORD40010.ord", "ORD40007.ord", "ORD40020.ord"});
    ASSERT_EQ(mixed->list()->count(), 3);
    EXPECT_EQ(mixed->list()->text(0, 0), "Order 001236 12/14/26 21:10");
    EXPECT_EQ(mixed->list()->text(1, 0), "Order 001234 12/15/26 19:42");
    EXPECT_EQ(mixed->list()->text(2, 0), "ORD40020.ord");
}

// One dialog serves all the cases, so each click must replace both the text on screen and the
// listing that the click before it left.
TEST_F(ClosedOrdersDlgTest, ATakenOrderShowsAsTextAndIsWrittenToOrderListLst) {
    // A card number written before the log masked numbers shows its last four digits only.
    std::vector<std::string> clear_card = testing::kOrder8;
    // Record 3 is the card line. Its sixteen digits must come out as "xxxxxxxxxxxx1111", in the
    // text and in the listing alike.
    clear_card[3] = "    19421121526 04  0012351   90401 VISA     4111111111111111   16.05   16.05  6";
    site.write("C/POS/ORD40018.ord", order_file(clear_card));
    // No header; and a record that is neither header nor check line.
    site.write("C/POS/ORD40020.ord", order_file({testing::kOrder7[1], testing::kOrder7[2],
                                                 "    19424121526 04  0012344   OTHER RECORD"}));
    // Two headers: two blocks, the totals from the second.
    std::vector<std::string> two = testing::kOrder7;
    // A second header for the same order, at 19:50, with the totals 30.00, 2.10, 32.10 and 0.00.
    // It has no check lines of its own, so its block is the header line followed directly by these
    // totals.
    two.push_back("0007195001215264    001234101000017             30.00    2.10   32.10    0.00");
    site.write("C/POS/ORD40021.ord", order_file(two));

    // Row r of the list is cases[r]. Without a header (ORD40020.ord) the order line is missing and
    // the total captions stand without amounts, and the other record leaves no line. For
    // ORD40021.ord the first block is cut before its totals.
    const struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"ORD40007.ord", kText7},
        {"ORD40008.ord", kText8},
        {"ORD40018.ord", kText8},
        {"ORD40009.ord", kText9},
        {"ORD40020.ord",
         "       BURGER                      1.00     8.95\r\n"
         "       FRIES                       2.00     6.50\r\n"
         "                 Subtotal \r\n"
         "                     Tax  \r\n"
         "                    Paid  \r\n\r\n"
         "                   Change \r\n"},
        {"ORD40021.ord", kText7.substr(0, kText7.find("                 Subtotal")) +
                             "\r\n Order 001234 12/15/26 19:50 000017 Tr# 40007\r\n\r\n"
                             "                 Subtotal    30.00\r\n"
                             "                     Tax      2.10\r\n"
                             "                    Paid     32.10\r\n\r\n"
                             "                   Change     0.00\r\n"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) files.push_back(c.file);
    auto d = open(files);
    for (std::size_t r = 0; r < std::size(cases); ++r) {
        click_row(*d, static_cast<int>(r));
        EXPECT_EQ(d->shown_text(), cases[r].text) << cases[r].file;
        EXPECT_EQ(listing(), cases[r].text) << cases[r].file;
        // A click alone puts the bare file name in the buffer; the two-digit code is added when a
        // button ends the dialog.
        EXPECT_EQ(answer(), cases[r].file);
    }
    EXPECT_EQ(listing().find("411111111111"), std::string::npos);
}

TEST_F(ClosedOrdersDlgTest, AFileThatCannotBeReadLeavesTheTextShownBefore) {
    auto d = open({"ORD40007.ord", "ORD40099.ord"});
    click_row(*d, 0);
    click_row(*d, 1);
    // ORD40099.ord is never written to the site. The click still makes it the current file, while
    // the text and the listing stay those of row 0.
    EXPECT_EQ(d->current_file(), "ORD40099.ord");
    EXPECT_EQ(d->shown_text(), kText7);
    EXPECT_EQ(listing(), kText7);
}

// DOWN shows the row at the position and then moves on (one past the last row it shows nothing
// and wraps to the first); UP moves back (not below the first row) and then shows.
TEST_F(ClosedOrdersDlgTest, DownAndUpStepThroughTheList) {
    // With three rows the position runs from 0 to 3. For "DDDD" the first three touches show rows
    // 0 to 2 and leave position 3; the fourth finds no row, keeps the text of 001236 and returns
    // to 0. For "DDDU" the position goes back from 3 to 2 and row 2 is shown.
    const struct {
        const char* keys;   // D down, U up
        const char* shown;  // the order number shown, "" nothing
        int position;
    } cases[] = {
        {"D", "001234", 1}, {"DDD", "001236", 3}, {"DDDD", "001236", 0},  {"DDDDD", "001234", 1},
        {"U", "001234", 0}, {"DDU", "001235", 1}, {"DDUUU", "001234", 0}, {"DDDU", "001236", 2},
    };
    for (const auto& c : cases) {
        auto d = open();
        for (const char* k = c.keys; *k; ++k) touch(*d, *k == 'D' ? 1296 : 1295);
        const std::string text = d->shown_text();
        EXPECT_NE(text.find(std::string(" Order ") + c.shown), std::string::npos) << c.keys << ": " << text;
        EXPECT_EQ(d->position(), c.position) << c.keys;
    }
    // An empty list: nothing to show either way.
    std::filesystem::remove(site.path() / "C/POS/OrderList.LST");
    // The braces pass an empty list; with no argument open() would use kThree. The listing left by
    // the loop above was removed first, so a file found afterwards could only come from these
    // touches.
    auto d = open({});
    touch(*d, 1296);
    touch(*d, 1295);
    EXPECT_EQ(d->shown_text(), "");
    EXPECT_FALSE(std::filesystem::exists(site.path() / "C/POS/OrderList.LST"));
}

// The answer is the file name followed by "01" for display or "02" for re-open, with nothing added
// on exit. Without an order the code stands alone.
TEST_F(ClosedOrdersDlgTest, TheAnswerIsTheChosenFileAndTheButtonsCode) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::function<void(CClosedOrdersDlg&)> act;
        std::string answer;
        // The value sent with QDialog::finished. It is 2 whichever button ends the dialog, so it
        // differs from Qt's Accepted (1) and Rejected (0), and the caller has to tell the buttons
        // apart by the answer text.
        int result;
    } cases[] = {
        {"exit at once", kThree, [](CClosedOrdersDlg& d) { touch(d, 1156); }, "", 2},
        {"click, exit", kThree,
         [](CClosedOrdersDlg& d) {
             click_row(d, 1);
             touch(d, 1156);
         },
         "ORD40008.ord", 2},
        {"click, display", kThree,
         [](CClosedOrdersDlg& d) {
             click_row(d, 1);
             touch(d, 1304);
         },
         "ORD40008.ord01", 2},
        {"click, re-open", kThree,
         [](CClosedOrdersDlg& d) {
             click_row(d, 2);
             touch(d, 1305);
         },
         "ORD40009.ord02", 2},
        {"selected, use", kThree,
         [](CClosedOrdersDlg& d) {
             click_row(d, 0);
             // Moves the selection without a click, so it takes the touch on 1299 to make row 2
             // the chosen file in place of row 0.
             d.list()->setCurrentItem(d.list()->topLevelItem(2));
             touch(d, 1299);
             touch(d, 1305);
         },
         "ORD40009.ord02", 2},
        {"down, down, touch, up, use", kThree,
         [](CClosedOrdersDlg& d) {
             // Two steps down leave position 2. The click on row 0 does not reset it, so UP goes
             // to row 1 and selects it, and 1299 then takes ORD40008.ord.
             touch(d, 1296);
             touch(d, 1296);
             click_row(d, 0);
             touch(d, 1295);
             touch(d, 1299);
             touch(d, 1305);
         },
         "ORD40008.ord02", 2},
        {"down, re-open", kThree,
         [](CClosedOrdersDlg& d) {
             // No click and no 1299: re-open takes the order that the step has shown.
             touch(d, 1296);
             touch(d, 1305);
         },
         "ORD40007.ord02", 2},
        // Stepping shows an order but does not choose it.
        {"down, exit", kThree,
         [](CClosedOrdersDlg& d) {
             touch(d, 1296);
             touch(d, 1156);
         },
         "", 2},
        {"empty, display", {}, [](CClosedOrdersDlg& d) { touch(d, 1304); }, "01", 2},
        {"past the end, display", kThree,
         [](CClosedOrdersDlg& d) {
             // The fourth touch goes past the last row. The text of the third order stays on
             // screen, but no file name goes into the answer.
             for (int i = 0; i < 4; ++i) touch(d, 1296);
             touch(d, 1304);
         },
         "01", 2},
    };
    for (const auto& c : cases) {
        auto d = open(c.files);
        int result = -1;
        // Connected before the case acts, because the touch that ends the dialog emits the signal
        // within act(). If it never came, result would stay -1 and fail the check.
        QObject::connect(d.get(), &QDialog::finished, [&result](int r) { result = r; });
        c.act(*d);
        EXPECT_EQ(answer(), c.answer) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

}  // namespace closed_orders_test
}  // namespace
}  // namespace pos::shell
