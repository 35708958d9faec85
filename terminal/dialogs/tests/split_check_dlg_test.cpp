// The split checks dialog run for the engine's request over the engine's record table 6: the
// lines in their checks' lists, a line moved by touch, the number of checks stored in the order
// header, what Accept writes into the lines and what Ignore, Enter and Escape put back.
#include "terminal/dialogs/split_check_dlg.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <cstring>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;
namespace split_test {

using Record = std::array<char, 128>;

// A check line, columns counted from 1: 27 the split check digit, 30 'V' for a void line, 31
// the item number's first digit, 37-44 the item text, 72-77 the amount text, 80 'm' for a
// modifier line.
Record check_line(char digit, const char* text, const char* amount, char kind = ' ', char item = '1',
                  char state = ' ') {
    Record r;
    // The array starts with indeterminate bytes, so it is blanked before the fields go in; the
    // columns no field covers, such as 82, then read as spaces and not as chance marks.
    r.fill(' ');
    // Indexes are the column less one: column 27 is r[26], column 82 is r[81].
    r[26] = digit;
    r[29] = state;
    r[30] = item;
    // memcpy copies eight bytes whatever the text's length, so callers pad the item text to eight
    // characters and the amount to six; a shorter literal would bring its terminating zero into
    // the record.
    std::memcpy(&r[36], text, 8);
    std::memcpy(&r[71], amount, 6);
    r[79] = kind;
    return r;
}

// The order header: 21-26 the order number, 27 the number of checks, 30-35 the check reference.
Record order_header(char checks) {
    Record r;
    r.fill(' ');
    std::memcpy(&r[20], "001234", 6);
    r[26] = checks;
    std::memcpy(&r[29], "000001", 6);
    // Marker in columns 101-104, outside the fields the dialog is expected to change; a test reads
    // it back to see that storing the number of checks leaves the rest of the header alone.
    std::memcpy(&r[100], "KEEP", 4);
    return r;
}

}  // namespace split_test

class SplitCheckDlgTest : public testing::QtDispatcherTest {
  protected:
    // The body runs after the members are built, so the window is handed a finished dialogs
    // object.
    SplitCheckDlgTest() { window.set_terminal_dialogs(&dialogs); }
    // The members are destroyed after this body, so the pointer is taken back first; otherwise the
    // window would hold the address of a destroyed object.
    ~SplitCheckDlgTest() override { window.set_terminal_dialogs(nullptr); }

    // The table call takes one non-const buffer for reads and writes alike, so the const record is
    // copied before its data is passed.
    void put(int record, const split_test::Record& r) {
        split_test::Record copy = r;
        access_record_table(tables, kTableWrite, record, 6, copy.data());
    }
    // The buffer starts as zero bytes, which differ from the blank-filled records, so a read that
    // filled nothing would not compare equal to a stored line.
    split_test::Record get(int record) {
        split_test::Record r{};
        access_record_table(tables, kTableRead, record, 6, r.data());
        return r;
    }
    // Records are numbered from 1: the element at index 0 becomes record 1. That number is the one
    // a list row ends with. Records past the last element keep what they held, so the line count
    // given to run() has to match the vector's size.
    void put_lines(const std::vector<split_test::Record>& lines) {
        int n = 1;
        for (const auto& l : lines) put(n++, l);
    }
    // Reads the row texts in list order from the list itself, whether or not the list is visible,
    // so a hidden check can be examined too.
    static std::vector<std::string> rows(CSplitCheckDlg& d, int check) {
        std::vector<std::string> texts;
        for (int i = 0; i < d.list(check)->count(); ++i) texts.push_back(d.list(check)->text(i, 0));
        return texts;
    }
    // The click goes to the viewport because an item view takes its mouse input there, and
    // visualItemRect() is in viewport coordinates. Rows count from 0, and a row scrolled out of
    // sight has to be brought into view first.
    static void touch_row(CSplitCheckDlg& d, int check, int row) {
        CReportListCtrl* l = d.list(check);
        testing::click(l->viewport(), l->visualItemRect(l->topLevelItem(row)).center());
    }
    // Which of checks 1-9 show their button (B) and their list (L).
    static std::string shown(CSplitCheckDlg& d) {
        // Gives two characters per check, 18 in all: "BL---L------------" means check 1 shows
        // both, check 2 neither and check 3 its list only. isVisible() is also false when a parent
        // is hidden, so this is called while the dialog is open.
        std::string s;
        for (int k = 1; k <= 9; ++k) {
            s += d.check_button(k)->isVisible() ? 'B' : '-';
            s += d.list(k)->isVisible() ? 'L' : '-';
        }
        return s;
    }

    // Built with a reference to the window, so the window has to exist before this member and
    // outlive it.
    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(SplitCheckDlgTest, ALineMovedToCheckTwoIsWrittenWithItsModifiersOnAccept) {
    // These become records 1 to 4. The modifier in record 3 belongs to FRIES above it; it gets no
    // row but keeps its number, so COLA is the third row and ends with 4.
    put_lines({split_test::check_line('1', "BURGER  ", "  8.50"),
               split_test::check_line('1', "FRIES   ", "  2.95"),
               split_test::check_line('1', "NO SALT ", "  0.00", 'm'),
               split_test::check_line('1', "COLA    ", "  1.75")});
    put(796, split_test::order_header(' '));
    std::vector<std::string> opened, moved_from, moved_to;
    std::string label_at_open, label_after_choice, shown_at_open, shown_after_choice, status_after_move;
    // The handler is set before run(), which opens the dialog. Texts are copied into locals at
    // each step, because the lists change with the next click and the checks are made after the
    // dialog has closed.
    driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
        opened = rows(d, 1);
        label_at_open = d.status();
        shown_at_open = shown(d);
        testing::click(d.button(1437));  // Assign # Of Checks
        // After Assign # Of Checks, a check button sets the number of checks and moves no line.
        testing::click(d.check_button(2));
        label_after_choice = d.status();
        shown_after_choice = shown(d);
        // Row 1, counted from 0, is FRIES. With a line touched, the same check button 2 now moves
        // it instead of setting a number.
        touch_row(d, 1, 1);
        testing::click(d.check_button(2));
        status_after_move = d.status();
        moved_from = rows(d, 1);
        moved_to = rows(d, 2);
        testing::save_screenshot(d, "split_checks");
        testing::click(d.button(1398));  // Accept
    });
    // The first number is the count of lines in the table. The 18 characters are two groups of
    // nine flags, one flag per check in each group; all are blank here.
    run(REQ_SPLIT_CHECKS_DIALOG, 4, 0, std::string(18, ' '));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CSplitCheckDlg"});
    // The modifier line is in no list.
    EXPECT_EQ(opened, (std::vector<std::string>{"1 BURGER    8.50    1  ", "1 FRIES     2.95    2  ",
                                                "1 COLA      1.75    4  "}));
    // The label holds the order number, the check reference and the count from column 27, which is
    // still blank here, hence the two spaces after Cks.
    EXPECT_EQ(label_at_open, "001234 000001 Cks  ");
    EXPECT_EQ(shown_at_open, "BL----------------");
    EXPECT_EQ(label_after_choice, "001234 000001 Cks 2");
    EXPECT_EQ(shown_after_choice, "BLBL--------------");
    // Only the leading check digit changes when a line moves; the 2 at the end is still its record
    // number.
    EXPECT_EQ(status_after_move, "2 FRIES     2.95    2  ");
    EXPECT_EQ(moved_from, (std::vector<std::string>{"1 BURGER    8.50    1  ", "1 COLA      1.75    4  "}));
    EXPECT_EQ(moved_to, (std::vector<std::string>{"2 FRIES     2.95    2  "}));
    // Column 27 is each line's check, column 82 '1' marks the lines written.
    std::string checks, marks;
    for (int n = 1; n <= 4; ++n) {
        checks += get(n)[26];
        marks += get(n)[81];
    }
    // Read by record: BURGER 1, FRIES 2, its modifier 2, COLA 1. The modifier follows its item
    // although the operator could not touch it.
    EXPECT_EQ(checks, "1221");
    // Lines that stayed on their check are marked as well as those that moved.
    EXPECT_EQ(marks, "1111");
    const split_test::Record header = get(796);
    EXPECT_EQ(header[26], '2');
    // Column 44 was blank in the header put in, so the '1' comes from the dialog.
    EXPECT_EQ(header[43], '1');
    EXPECT_EQ(std::string(&header[100], 4), "KEEP");
}

TEST_F(SplitCheckDlgTest, IgnoreEnterAndEscapePutTheHeaderBackAndWriteNoLine) {
    struct Case {
        const char* what;
        std::function<void(CSplitCheckDlg&)> close;
    };
    const Case cases[] = {
        {"Ignore", [](CSplitCheckDlg& d) { testing::click(d.button(1430)); }},
        {"Enter", [](CSplitCheckDlg& d) { testing::key(&d, Qt::Key_Return); }},
        {"Escape", [](CSplitCheckDlg& d) { testing::key(&d, Qt::Key_Escape); }},
    };
    const std::vector<split_test::Record> lines = {split_test::check_line('1', "BURGER  ", "  8.50"),
                                                   split_test::check_line('1', "FRIES   ", "  2.95"),
                                                   split_test::check_line('1', "COLA    ", "  1.75")};
    // The cases share one record table, so lines and header are written afresh for each way of
    // closing.
    for (const auto& c : cases) {
        put_lines(lines);
        // The header starts with two checks and the operator chooses three, so a header put back
        // differs from one merely left as chosen.
        put(796, split_test::order_header('2'));
        split_test::Record stored{};
        bool closed = false;
        driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
            testing::click(d.button(1437));
            testing::click(d.check_button(3));
            // Read while the dialog is still open: the chosen number is stored in the header at
            // once, before any Accept, which is why the other ways out have to restore it.
            stored = get(796);
            // Moves BURGER to check 3, so that there is a change to lose; without it the unchanged
            // lines below would prove nothing.
            touch_row(d, 1, 0);
            testing::click(d.check_button(3));
            c.close(d);
            // Taken straight after the action, so it shows that this action itself closed the
            // dialog.
            closed = !d.isVisible();
        });
        run(REQ_SPLIT_CHECKS_DIALOG, 3, 0, std::string(18, ' '));
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(stored[26], '3') << c.what;
        EXPECT_EQ(stored[43], '1') << c.what;
        // Compares the full 128 characters, so column 44, set to '1' with the new count, has to be
        // blank again too.
        EXPECT_EQ(get(796), split_test::order_header('2')) << c.what;
        // Whole records again: neither a new check digit in column 27 nor a mark in column 82 may
        // appear.
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(get(n), lines[static_cast<std::size_t>(n - 1)]) << c.what << n;
    }
}

TEST_F(SplitCheckDlgTest, ASettledCheckAndACheckHoldingATenderCannotGiveLines) {
    // Check 2 is settled (no balance, an amount); check 3 holds a tender and still has a
    // balance. A void line and a line of no check show nowhere.
    put_lines({split_test::check_line('1', "BURGER  ", "  8.50"),
               split_test::check_line('2', "SALAD   ", "  6.25"),
               split_test::check_line('3', "COLA    ", "  1.75"),
               split_test::check_line('3', "CASH    ", "  5.00", ' ', '9'),
               split_test::check_line('1', "SHAKE   ", "  3.10", ' ', '1', 'V'),
               split_test::check_line(' ', "WATER   ", "  0.00")});
    put(796, split_test::order_header('3'));
    std::string flags =
        "1 1      "
        "-1-1     ";
    // The dashes only keep the columns readable in the source; the dialog is given blanks. The
    // first nine flags tell which checks have a balance, here 1 and 3, and the second nine which
    // have an amount, check 2 among them.
    for (char& ch : flags) ch = ch == '-' ? ' ' : ch;
    std::string at_open, after_touches;
    std::vector<std::string> list1, list2, list3;
    driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
        at_open = shown(d);
        list1 = rows(d, 1);
        list2 = rows(d, 2);
        list3 = rows(d, 3);
        // Touches COLA, which is no tender itself; the CASH line beside it is what keeps the whole
        // check from giving lines.
        touch_row(d, 3, 0);
        testing::click(d.check_button(1));
        touch_row(d, 2, 0);
        testing::click(d.check_button(1));
        // The counts of lists 1 and 3 side by side: "12" is one row and two rows, the same as at
        // opening.
        after_touches = std::to_string(d.list(1)->count()) + std::to_string(d.list(3)->count());
        testing::click(d.button(1398));
    });
    run(REQ_SPLIT_CHECKS_DIALOG, 6, 0, flags);
    // Check 2's list and button are hidden; check 3 shows its list (3 checks) but not its
    // button (it has a balance and no line it could give).
    EXPECT_EQ(at_open, "BL---L------------");
    EXPECT_EQ(list1, std::vector<std::string>{"1 BURGER    8.50    1  "});
    EXPECT_EQ(list2, std::vector<std::string>{"2 SALAD     6.25    2  "});
    EXPECT_EQ(list3, (std::vector<std::string>{"3 COLA      1.75    3  ", "3 CASH      5.00    4  "}));
    EXPECT_EQ(after_touches, "12");
    std::string checks;
    // Record 5 is void and record 6 has no check; both keep column 27 as it was, '1' and a blank.
    for (int n = 1; n <= 6; ++n) checks += get(n)[26];
    EXPECT_EQ(checks, "12331 ");
}

TEST_F(SplitCheckDlgTest, ACheckButtonMovesOnlyATouchedLineAndItsOwnButtonMovesItToTheEnd) {
    struct Case {
        const char* what;
        std::function<void(CSplitCheckDlg&)> operator_does;
        std::vector<std::string> list1;
        std::vector<std::string> list2;
    };
    const std::string burger = "1 BURGER    8.50    1  ";
    const std::string fries = "1 FRIES     2.95    2  ";
    // COLA ends with 5, not 3, since the void line and its modifier hold records 3 and 4 without
    // having rows.
    const std::string cola = "1 COLA      1.75    5  ";
    const Case cases[] = {
        {"a button before any touch",
         [](CSplitCheckDlg& d) { testing::click(d.check_button(2)); },
         {burger, fries, cola},
         {}},
        {"its own button",
         [](CSplitCheckDlg& d) {
             touch_row(d, 1, 0);
             // Moving a line to the check it is already on takes its row out and appends it, so
             // BURGER goes from first to last.
             testing::click(d.check_button(1));
         },
         {fries, cola, burger},
         {}},
        {"a second press after a move",
         [](CSplitCheckDlg& d) {
             touch_row(d, 1, 1);
             testing::click(d.check_button(2));
             // The move uses up the touch. The second press finds no line chosen, so neither list
             // changes.
             testing::click(d.check_button(2));
         },
         {burger, cola},
         {"2 FRIES     2.95    2  "}},
    };
    for (const auto& c : cases) {
        // Line 3 is void, in no list; its modifier goes with it all the same.
        put_lines({split_test::check_line('1', "BURGER  ", "  8.50"),
                   split_test::check_line('1', "FRIES   ", "  2.95"),
                   split_test::check_line('3', "SHAKE   ", "  3.10", ' ', '1', 'V'),
                   split_test::check_line('1', "MALT    ", "  0.50", 'm'),
                   split_test::check_line('1', "COLA    ", "  1.75")});
        put(796, split_test::order_header('2'));
        std::vector<std::string> list1, list2;
        driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
            c.operator_does(d);
            list1 = rows(d, 1);
            list2 = rows(d, 2);
            testing::click(d.button(1398));
        });
        run(REQ_SPLIT_CHECKS_DIALOG, 5, 0, std::string(18, ' '));
        EXPECT_EQ(list1, c.list1) << c.what;
        EXPECT_EQ(list2, c.list2) << c.what;
        EXPECT_EQ(get(3)[26], '3') << c.what;
        // Record 4 went in with '1' and comes back with '3': a modifier takes the check of the
        // line above it, even when that line is void and has no row.
        EXPECT_EQ(get(4)[26], '3') << c.what;
    }
}

TEST_F(SplitCheckDlgTest, AcceptRewritesTheLinesItsRowsNameAlsoAboveNinetyNine) {
    std::vector<split_test::Record> lines;
    for (int n = 1; n <= 150; ++n) lines.push_back(split_test::check_line('1', "ITEM    ", "  1.00"));
    put_lines(lines);
    put(796, split_test::order_header('2'));
    std::string row;
    driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
        // Row 119 is record 120, as no line is left out here. It lies far down the list and has to
        // be scrolled into view before its rectangle can be clicked.
        d.list(1)->scrollToItem(d.list(1)->topLevelItem(119));
        touch_row(d, 1, 119);
        testing::click(d.check_button(2));
        row = rows(d, 2).at(0);
        testing::click(d.button(1398));
    });
    run(REQ_SPLIT_CHECKS_DIALOG, 150, 0, std::string(18, ' '));
    // The record number is right-aligned, so 120 ends in the column where a single digit stands in
    // the other tests.
    EXPECT_EQ(row, "2 ITEM      1.00  120  ");
    // Checks the neighbours as well: a row number cut to its last two digits would have rewritten
    // record 20 instead of 120.
    for (int n = 1; n <= 150; ++n) EXPECT_EQ(get(n)[26], n == 120 ? '2' : '1') << n;
}

TEST_F(SplitCheckDlgTest, NoLinesSaysSoAndHelpShowsTheSplitChecksPage) {
    put(796, split_test::order_header(' '));
    std::string help;
    // Help opens this second dialog while the split dialog is still running, so its handler has to
    // be in place beforehand.
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& h) { help = h.file_name(); });
    // Starts at -1 so that 0 can only come from the handler having run and counted empty lists.
    int listed = -1;
    driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
        listed = 0;
        for (int k = 1; k <= 9; ++k) listed += d.list(k)->count();
        testing::click(d.button(1406));
        // Help leaves the split dialog open; Ignore is what ends it and lets run() return.
        testing::click(d.button(1430));
    });
    run(REQ_SPLIT_CHECKS_DIALOG, 0, 0, std::string(18, ' '));
    // The site has no help page: the viewer says so.
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{" There are No trans to Split", "Information file not available"}));
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(help, "C:\\POSHelp\\SplitChecks.rtf");
}

}  // namespace
}  // namespace pos::shell
