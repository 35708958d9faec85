// The fuel sale recall: the sale lines of record table 6 listed until the first line that is not
// a fuel sale (at most 100), a touched row's number, pump and amount shown and its number handed
// to the engine, ten blanks before any touch, and Cancel answering 0.
#include "terminal/dialogs/fuel_select_dlg.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstring>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace fuel_test {

// Each text must come at the full width of its columns, blanks included, because put() copies just
// the characters given: 5.123 gallons are written as "  5.123" to fill columns 46-52. A sale left
// at its default mark 'F' counts as a fuel sale.
struct Sale {
    const char* number;   // columns 117-121
    const char* pump;     // 37-39
    const char* product;  // 41-45
    const char* gallons;  // 46-52
    const char* amount;   // 70-77
    const char* time;     // 5-8
    char mark = 'F';      // 80
};

// Columns count from 1 and the array from 0, so column 117 starts at byte 116. No terminating zero
// is copied, and the text must end by column 128.
void put(std::array<char, 128>& r, int column, const char* text) {
    std::memcpy(r.data() + column - 1, text, std::strlen(text));
}

// Replaces the whole 128-byte record, so nothing of an earlier sale under the same record number
// stays behind.
void write(RecordTable& tables, int record, const Sale& s) {
    std::array<char, 128> r;
    // The array starts out uninitialised, so the columns that no field covers are blanked before
    // the record goes into the table.
    r.fill(' ');
    put(r, 117, s.number);
    put(r, 37, s.pump);
    put(r, 41, s.product);
    put(r, 46, s.gallons);
    put(r, 70, s.amount);
    put(r, 5, s.time);
    r[79] = s.mark;
    access_record_table(tables, 'W', record, 6, r.data());
}

// Returns a copy, so a text taken while the dialog is open keeps its value when a later touch
// changes the buffer.
std::string buffer_of(const BridgeText& b) {
    return std::string(buffer_text(b));
}

std::vector<std::string> row(CReportListCtrl* list, int i) {
    std::vector<std::string> cells;
    for (int c = 0; c < list->columnCount(); ++c) cells.push_back(list->text(i, c));
    return cells;
}

// The rectangle of a row is in the viewport's coordinates, so the click goes to the viewport and
// not to the list. It lands 8 pixels in from the left edge at half the row's height.
void touch_row(CFuelSelectDlg& d, int i) {
    CReportListCtrl* list = d.list();
    const QRect at = list->visualItemRect(list->topLevelItem(i));
    testing::click(list->viewport(), at.topLeft() + QPoint(8, at.height() / 2));
}

}  // namespace fuel_test

// Records 1 to 3 hold the sales 00412, 00407 and 00388. The numbers fall, so a list sorted upwards
// by number would not match the expected rows.
class FuelSelectTest : public testing::QtDispatcherTest {
  protected:
    FuelSelectTest() {
        window.set_terminal_dialogs(&dialogs);
        fuel_test::write(tables, 1, {"00412", "003", "UNLD ", "  5.123", "   20.00", "1432"});
        fuel_test::write(tables, 2, {"00407", "005", "PREM ", " 12.340", "   49.23", "1405"});
        fuel_test::write(tables, 3, {"00388", "001", "DIESL", "100.000", " 1234.56", "0917"});
    }
    // The body runs before the members are destroyed, so the window lets go of the pointer while
    // dialogs still exists.
    ~FuelSelectTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
    BridgeText buffer;
};

// The action registered with the driver runs while run_fuel_select has the dialog open, so it must
// be registered first and must close the dialog itself. It gathers what it sees in locals that are
// compared after the call returns.
TEST_F(FuelSelectTest, TheSaleLinesAreListedInTheirColumnsAndATouchedRowsNumberIsTheAnswer) {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::string caption;
    std::string at_start;
    std::vector<std::string> after_touches;
    std::vector<std::string> edits;
    bool columns_fit = true;
    driver.when<CFuelSelectDlg>("CFuelSelectDlg", [&](CFuelSelectDlg& d) {
        caption = d.windowTitle().toStdString();
        // Read before any touch, which shows that the ten blanks are there from the opening and do
        // not come from OK.
        at_start = fuel_test::buffer_of(buffer);
        CReportListCtrl* list = d.list();
        for (int c = 0; c < list->columnCount(); ++c)
            headings.push_back(list->headerItem()->text(c).toStdString());
        for (int i = 0; i < list->count(); ++i) {
            rows.push_back(fuel_test::row(list, i));
            for (int c = 0; c < list->columnCount(); ++c) {
                const int wanted =
                    QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(list->text(i, c)));
                // Once one column is too narrow the flag stays false, whatever the later cells
                // measure.
                columns_fit = columns_fit && list->columnWidth(c) >= wanted;
            }
        }
        // Two touches in one run: the second number replaces the first, so the buffer goes from
        // 00412 to 00388 and OK leaves the last one.
        fuel_test::touch_row(d, 0);
        after_touches.push_back(fuel_test::buffer_of(buffer));
        fuel_test::touch_row(d, 2);
        after_touches.push_back(fuel_test::buffer_of(buffer));
        for (int id : {1530, 1529, 1344}) edits.push_back(d.edit(id)->text().toStdString());
        // Every column shows whole.
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        testing::save_screenshot(d, "fuel_select");
        testing::click(find_control<QPushButton>(&d, 1));
    });
    EXPECT_TRUE(dialogs.run_fuel_select(3, buffer));
    EXPECT_EQ(caption, "Select Fuel transaction---Touch far left field");
    EXPECT_EQ(at_start, "          ");
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Trans # ", "Pump #", "Product", "Gallons", "Amount", "Time"}));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"00412", "003", "UNLD ", "  5.123", "   20.00", "1432"},
                        {"00407", "005", "PREM ", " 12.340", "   49.23", "1405"},
                        {"00388", "001", "DIESL", "100.000", " 1234.56", "0917"},
                    }));
    EXPECT_TRUE(columns_fit);
    EXPECT_EQ(after_touches, (std::vector<std::string>{"00412", "00388"}));
    EXPECT_EQ(edits, (std::vector<std::string>{"00388", "001", " 1234.56"}));
    EXPECT_EQ(fuel_test::buffer_of(buffer), "00388");
}

TEST_F(FuelSelectTest, OkWithoutATouchAnswersTenBlanksCancelAfterATouchAnswersNoSale) {
    struct Case {
        const char* what;
        std::function<void(CFuelSelectDlg&)> cashier_does;
        bool ok;
        const char* buffer;
    };
    const Case cases[] = {
        {"OK without a touch", [](CFuelSelectDlg& d) { testing::click(find_control<QPushButton>(&d, 1)); },
         true, "          "},
        {"Cancel after a touch",
         [](CFuelSelectDlg& d) {
             fuel_test::touch_row(d, 1);
             testing::click(find_control<QPushButton>(&d, 2));
         },
         false, "00407"},
        {"Escape", [](CFuelSelectDlg& d) { testing::key(&d, Qt::Key_Escape); }, false, "          "},
        {"a touch that selects no row",
         [](CFuelSelectDlg& d) {
             fuel_test::touch_row(d, 1);
             // With the selection gone, the click handler is called directly. It then finds no row
             // and leaves an empty text, which differs from the ten blanks of a dialog never
             // touched.
             d.list()->clearSelection();
             d.OnClickList();
             testing::click(find_control<QPushButton>(&d, 1));
         },
         true, ""},
    };
    for (const auto& c : cases) {
        driver.when<CFuelSelectDlg>("CFuelSelectDlg", c.cashier_does);
        // The old text is longer than ten characters, so any of it left behind would show in the
        // comparison. After a Cancel the number 00407 is still in the buffer, so the false return
        // is what tells the caller there is no sale.
        buffer.put("XXXXXXXXXXXXXXX", 15);
        EXPECT_EQ(dialogs.run_fuel_select(3, buffer), c.ok) << c.what;
        EXPECT_EQ(fuel_test::buffer_of(buffer), c.buffer) << c.what;
    }
}

TEST_F(FuelSelectTest, TheListEndsAtTheCountAtTheHundredthLineOrAtTheFirstLineThatIsNoFuelSale) {
    struct Case {
        const char* what;
        int lines_written;
        int no_sale_at;  // 0: none
        int count;
        int listed;
    };
    const Case cases[] = {
        {"101 lines", 101, 0, 101, 100},
        {"the count below the lines", 10, 0, 4, 4},
        {"a line without the mark", 10, 6, 10, 5},
        {"the first line without the mark", 10, 1, 10, 0},
    };
    for (const auto& c : cases) {
        for (int i = 1; i <= c.lines_written; ++i) {
            char number[12];
            std::snprintf(number, sizeof number, "%05d", 500 - i);
            fuel_test::Sale s{number, "002", "UNLD ", "  1.000", "    3.00", "1200"};
            if (i == c.no_sale_at) s.mark = 'S';
            fuel_test::write(tables, i, s);
        }
        // Starts at -1 so that a dialog that never opened is not taken for an empty list.
        int listed = -1;
        std::string last;
        driver.when<CFuelSelectDlg>("CFuelSelectDlg", [&](CFuelSelectDlg& d) {
            listed = d.list()->count();
            if (listed > 0) last = d.list()->text(listed - 1, 0);
            testing::click(find_control<QPushButton>(&d, 2));
        });
        dialogs.run_fuel_select(c.count, buffer);
        EXPECT_EQ(listed, c.listed) << c.what;
        if (c.listed > 0) {
            char number[12];
            // Line i carries the number 500 - i, so the last row proves where the list stopped:
            // with 5 rows it must be 00495, with 100 rows 00400.
            std::snprintf(number, sizeof number, "%05d", 500 - c.listed);
            EXPECT_EQ(last, number) << c.what;
        }
    }
}

}  // namespace
}  // namespace pos::shell
