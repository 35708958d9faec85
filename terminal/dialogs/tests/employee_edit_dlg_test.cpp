// The employee editor over a file server on the terminal's main link: the list from the
// accountability report's file, the fields of a touched employee, what Accept, Add and Delete
// write to the two records, the schedule row, and what is refused.
#include "terminal/dialogs/employee_edit_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/socket.h"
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
namespace employee_edit {

using testing::DialogDriver;
using Record = CEmployeeEditDlg::Record;

// A blank record under the key: blanks up to byte 70, zeros from there.
Record blank_record(const std::string& key) {
    // The records are 258 bytes, key in bytes 0-21 and record number in the word at 256. A blank
    // one therefore carries number 0, which the server takes as a new record.
    Record r;
    std::fill(r.begin(), r.begin() + 70, ' ');
    std::fill(r.begin() + 70, r.end(), 0);
    // Copies 22 bytes whatever the length of the key, so a caller must pass the full 22
    // characters: "19", the card number, then either 12 blanks and "0002" for the accounting
    // record or 16 blanks for the time record.
    std::memcpy(r.data(), key.data(), 22);
    return r;
}
// Writes the characters alone, with no terminator and no padding. A shorter text leaves the tail
// of what was there before, which is why the cases below that replace a name spell out its
// trailing blanks.
void put_text(Record& r, std::size_t at, const std::string& text) {
    std::memcpy(r.data() + at, text.data(), text.size());
}
std::uint16_t word(const Record& r, std::size_t at) {
    return platform::get_u16(r.data() + at);
}
void put_word(Record& r, std::size_t at, std::uint16_t v) {
    platform::put_u16(r.data() + at, v);
}

// A report line: the number in columns 2-5, the name from column 7.
std::string entry(const std::string& number, const std::string& name) {
    std::string e = " " + number + " " + name;
    // Pads or cuts to a fixed 40 characters before the line end, so a short name is followed by
    // blanks and not by the end of the line.
    e.resize(40, ' ');
    return e + "\r\n";
}

using testing::FileServer;

// A base and not a member, because bases are built in the order they are listed and before the
// members: the site directory is there before the server that writes its report into it, and goes
// after that server.
struct SiteFirst {
    testsupport::TempSiteRoot site;
};

// Each test starts with two employees on the server: 1001 with an accounting record alone, 1002
// with both an accounting and a time record. Tests change server.report or add records before
// open(), since opening the dialog is what requests and reads the report.
class EmployeeEditDlgTest : protected SiteFirst,
                            protected testing::FileServerOnLink,
                            public ::testing::Test,
                            protected testing::QtApplicationFirst {
  protected:
    EmployeeEditDlgTest() {
        // The report's file name holds the month and day, so the clock must be fixed before a
        // dialog opens: 7 March gives the 0307 at the end of RP040307 in the next line.
        platform::set_clock(&clock);
        server.report_file = site.path() / "C" / "POS" / "RP040307";
        // put() stamps the given number into the word at 256. These numbers stay below 60, where
        // the server starts numbering new records, so a test can tell an updated record from an
        // added one.
        server.put(manager(), 11);
        server.put(jones(), 21);
        server.put(jones_time(), 22);
        server.report = "ACCOUNTABILITY\r\n" + entry("1001", "BOSS") + entry("1002", "   JONES") + "\r\n";
    }
    // The clock is a member and is destroyed right after this body, so the platform must let go of
    // its address first.
    ~EmployeeEditDlgTest() override { platform::set_clock(nullptr); }

    // Sales side of the manager. No time record is stored for 1001, which is what the test of a
    // missing time record builds on.
    static Record manager() {
        Record r = blank_record("191001            0002");
        put_text(r, 22, "BIG BOSS");
        put_text(r, 46, "BOSS");
        r[62] = '9';
        put_word(r, 74, 9);
        return r;
    }
    // 1002 as the engine keeps it: the sign-on list mark '2' at 59, the pending mode 2 at 72.
    static Record jones() {
        // The values are chosen so that a careless rewrite shows: a short name with two leading
        // blanks, marks of '2' and 2 where a Yes/No field would write '1' or 1, and text at byte
        // 200, which no field of the dialog shows.
        Record r = blank_record("191002            0002");
        put_text(r, 22, "MARY JONES");
        put_text(r, 46, "  JONES");
        r[59] = '2';
        r[62] = '5';
        put_word(r, 72, 2);
        put_word(r, 74, 1);
        put_word(r, 76, 1);
        put_word(r, 78, 4321);
        put_word(r, 90, 2);
        put_text(r, 200, "ENGINE");
        return r;
    }
    // Carries the same name bytes as jones(), so an Accept without changes leaves this record as
    // it was. The words at 96 and 98 are the schedule's in and off times as hhmm numbers, 128 the
    // job.
    static Record jones_time() {
        Record r = blank_record("191002                ");
        put_text(r, 22, "MARY JONES");
        put_text(r, 46, "  JONES");
        put_word(r, 96, 800);
        put_word(r, 98, 1600);
        put_word(r, 128, 3);
        return r;
    }

    std::unique_ptr<CEmployeeEditDlg> open() {
        // The two equal names make the server this very computer, so the report is looked for
        // under C:\POS and not on a share.
        auto d = std::make_unique<CEmployeeEditDlg>(nullptr, EmployeeServer{&link, "FSERVER", "FSERVER"});
        // Called directly because show() is used here and no modal loop; the list is filled by the
        // time open() returns.
        d->OnInitDialog();
        d->show();
        return d;
    }
    // Gives -1 when no row has the number. Rows run opposite to the report's lines, so tests look
    // a row up by its number.
    static int row_of(const CEmployeeEditDlg& d, const std::string& number) {
        for (int r = 0; r < d.list()->count(); ++r) {
            if (d.list()->text(r, 0) == number) return r;
        }
        return -1;
    }
    // A touch on the employee's row of the list.
    static void touch_row(CEmployeeEditDlg& d, const std::string& number) {
        const int row = row_of(d, number);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with nothing
        // touched; that is why several tests check loaded() right after the touch.
        ASSERT_GE(row, 0) << number;
        emit d.list()->itemClicked(d.list()->topLevelItem(row), 0);
    }
    static void touch(CEmployeeEditDlg& d, int id) { testing::click(d.button(id)); }
    // A touch on a Yes/No field gives it the focus, which toggles it.
    static void toggle(CEmployeeEditDlg& d, int id) { d.OnYesNoFocus(id); }

    platform::FixedClock clock{platform::make_local_time(2026, 3, 7, 10, 0, 0)};
    testing::AnsweredMessageBoxes boxes;
};

TEST_F(EmployeeEditDlgTest, TheListIsTheReportFilesEmployeesLastLineFirstAndTheFileIsRemovedBeforeAndAfter) {
    // Five employee lines, of which three are listed: 0099 is below 1000 and ABCD is not a number.
    // The heading and the empty last line give no row either.
    server.report = "EMPLOYEES  ON FILE\r\n" + entry("1001", "BOSS") + entry("0099", "TOO LOW") +
                    entry("9999", "LAST ONE") + entry("ABCD", "NO NUMBER") + entry("1002", "   JONES") +
                    "\r\n";
    // A stale report from an earlier run. The server notes whether the file exists when the
    // request arrives, which shows that the dialog removed it first and cannot have listed old
    // lines.
    site.write("C/POS/RP040307", "left over");
    auto d = open();
    const std::vector<std::uint8_t> report_14{0x0E, 0x00, 0x00, 0x00};
    ASSERT_EQ(server.service_requests.size(), 1u);
    EXPECT_EQ(server.service_requests[0], report_14);
    EXPECT_FALSE(server.file_there_at_request);
    EXPECT_FALSE(std::filesystem::exists(server.report_file));
    std::vector<std::string> rows;
    for (int r = 0; r < d->list()->count(); ++r)
        rows.push_back(d->list()->text(r, 0) + "|" + d->list()->text(r, 1));
    // The name is ten characters from column 7 with leading blanks dropped and trailing ones kept:
    // "   JONES  " becomes "JONES  ", seven characters, while "BOSS" keeps its six blanks.
    EXPECT_EQ(rows, (std::vector<std::string>{"1002|JONES  ", "9999|LAST ONE  ", "1001|BOSS      "}));
    const std::vector<std::string> captions{"EmpNbr", "ShortName", "Name      ", "Class"};
    ASSERT_EQ(d->list()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d->list()->headerItem()->text(c).toStdString(), captions[c]);
    EXPECT_FALSE(d->loaded());
    EXPECT_TRUE(d->message_panel()->isHidden());
    EXPECT_EQ(d->windowTitle().toStdString(), "Edit Employee Accounting and Time records");
}

TEST_F(EmployeeEditDlgTest, TheReportFileIsOnTheServersShareUnlessThisIsTheServersComputer) {
    std::tm local{};
    // tm_mon counts from 0, so 2 is March and gives "03" in the name; the 11 further down is
    // December and gives "12".
    local.tm_mon = 2;
    local.tm_mday = 7;
    EXPECT_EQ(employee_report_path(EmployeeServer{nullptr, "FSERVER", "FSERVER"}, local),
              "C:\\POS\\RP040307");
    EXPECT_EQ(employee_report_path(EmployeeServer{nullptr, "FSERVER", "TERM04"}, local),
              "\\\\FSERVER\\C\\POS\\RP040307");
    local.tm_mon = 11;
    local.tm_mday = 25;
    // The two names are compared with regard to case: "fserver" is not "FSERVER", so the path goes
    // over the share.
    EXPECT_EQ(employee_report_path(EmployeeServer{nullptr, "FSERVER", "fserver"}, local),
              "\\\\FSERVER\\C\\POS\\RP041225");
}

TEST_F(EmployeeEditDlgTest, ATouchedRowShowsTheEmployeesAccountingRecord) {
    auto d = open();
    touch_row(*d, "1002");
    ASSERT_TRUE(d->loaded());
    // Shown text differs from the stored bytes in several places. The short name loses its two
    // leading blanks, the drawer code 4321 is masked, and a blank tax override shows as 0. Fields
    // 1575 and 1556 read "No " although the record holds '2' and 2, because only '1' and 1 count
    // as Yes there.
    const std::map<int, std::string> shown{
        {1548, "1002"}, {1465, "JONES     "}, {1466, "MARY JONES              "},
        {1574, "1"},    {1559, "2"},          {1553, "****"},
        {1581, "5"},    {1582, "0"},          {1575, "No "},
        {1576, "No "},  {1577, "No "},        {1556, "No "},
        {1557, "Yes"},  {1558, "No "},        {1555, "No "},
        {1554, "No "},  {1570, "No "},        {1569, "No "},
    };
    for (const auto& [id, text] : shown) EXPECT_EQ(d->text(id), text) << id;
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(EmployeeEditDlgTest, AcceptWritesOnlyWhatWasTypedOrToggledAndCopiesTheNamesToTheTimeRecord) {
    struct Case {
        const char* what;
        std::function<void(CEmployeeEditDlg&)> operator_does;
        std::function<void(Record&)> expected_change;
    };
    // Each case names the one change it expects in jones(); every other byte must come back as it
    // was. Toggling twice restores the blank at 61 and does not write an "off" value. Auto Account
    // Assign turns the pending 2 at 72 into 1. Location Switch keeps a single digit, so 12 is
    // stored as '0'.
    const Case cases[] = {
        {"Training Mode toggled on", [](CEmployeeEditDlg& d) { toggle(d, 1577); },
         [](Record& r) { r[61] = '9'; }},
        {"Training Mode toggled twice", [](CEmployeeEditDlg& d) { toggle(d, 1577), toggle(d, 1577); },
         [](Record&) {}},
        {"Use Current Server Name on", [](CEmployeeEditDlg& d) { toggle(d, 1575); },
         [](Record& r) { r[59] = '1'; }},
        {"Guest Count Prompt off", [](CEmployeeEditDlg& d) { toggle(d, 1557); },
         [](Record& r) { put_word(r, 76, 0); }},
        {"Auto Account Assign on", [](CEmployeeEditDlg& d) { toggle(d, 1556); },
         [](Record& r) { put_word(r, 72, 1); }},
        {"Location Switch 7", [](CEmployeeEditDlg& d) { d.set_text(1581, "7"); },
         [](Record& r) { r[62] = '7'; }},
        {"Location Switch 12", [](CEmployeeEditDlg& d) { d.set_text(1581, "12"); },
         [](Record& r) { r[62] = '0'; }},
        {"Tax Override 5", [](CEmployeeEditDlg& d) { d.set_text(1582, "5"); },
         [](Record& r) { r[58] = '5'; }},
        {"6 nnnn Account Server", [](CEmployeeEditDlg& d) { d.OnClassificationChosen(6); },
         [](Record& r) { put_word(r, 74, 6); }},
        {"copies 3", [](CEmployeeEditDlg& d) { d.set_text(1559, "3"); },
         [](Record& r) { put_word(r, 90, 3); }},
        {"drawer code typed", [](CEmployeeEditDlg& d) { d.set_text(1553, "1357"); },
         [](Record& r) { put_word(r, 78, 1357); }},
        {"long name AL", [](CEmployeeEditDlg& d) { d.set_text(1466, "AL"); },
         [](Record& r) { put_text(r, 22, "AL                      "); }},
        {"short name typed", [](CEmployeeEditDlg& d) { d.set_text(1465, "MARY"); },
         [](Record& r) { put_text(r, 46, "MARY        "); }},
    };
    for (const auto& c : cases) {
        // Restores both records, since the Accept of the case before has changed them on the
        // server.
        server.put(jones(), 21);
        server.put(jones_time(), 22);
        // The server's list of writes grows over the whole loop, so each case looks at its own two
        // entries from this index on.
        const std::size_t before = server.written().size();
        auto d = open();
        touch_row(*d, "1002");
        c.operator_does(*d);
        touch(*d, 1398);
        const auto writes = server.written();
        ASSERT_EQ(writes.size() - before, 2u) << c.what;
        Record sales = jones();
        c.expected_change(sales);
        // jones() has 0 at byte 256; the image read from the server and sent back holds the number
        // put() gave it.
        put_word(sales, 256, 21);
        EXPECT_EQ(writes[before].key, "191002            0002") << c.what;
        EXPECT_TRUE(writes[before].image == sales) << c.what;
        Record time = jones_time();
        // 36 bytes from 22 are the two names together: the long one of 24 and the short one of 12.
        // The schedule words of the time record lie beyond them and must not change.
        std::memcpy(time.data() + 22, sales.data() + 22, 36);
        put_word(time, 256, 22);
        EXPECT_EQ(writes[before + 1].key, "191002                ") << c.what;
        EXPECT_TRUE(writes[before + 1].image == time) << c.what;
        // A saved employee is let go and the fields are blanked, so a second Accept has nothing to
        // write.
        EXPECT_FALSE(d->loaded()) << c.what;
        EXPECT_EQ(d->text(1548), "    ") << c.what;
        EXPECT_TRUE(boxes.texts.empty()) << c.what;
    }
}

TEST_F(EmployeeEditDlgTest, BytesAnEditCannotShowStayWhenTheFieldIsNotTyped) {
    // As the engine's site records are: zeros but for the names and the sign-on list mark.
    Record zeros{};
    // Byte 58 stays zero here, where the blank record has a blank. The field shows "0" for it, and
    // writing that shown text back would turn the zero byte into a '0'.
    put_text(zeros, 0, "191004            0002");
    put_text(zeros, 46, "GREEN SAM   ");
    zeros[59] = '2';
    put_word(zeros, 74, 1);
    server.put(zeros, 41);
    server.report = entry("1004", "GREEN SAM");
    auto d = open();
    touch_row(*d, "1004");
    EXPECT_EQ(d->text(1582), "0");
    toggle(*d, 1577);
    touch(*d, 1398);
    const auto stored = server.get("191004            0002");
    ASSERT_TRUE(stored);
    Record expected = zeros;
    // The toggled field is the one difference allowed besides the record number.
    expected[61] = '9';
    put_word(expected, 256, 41);
    EXPECT_TRUE(*stored == expected);
}

TEST_F(EmployeeEditDlgTest, TheFocusTogglesYesAndNoAndLeavingTheCardNumberChecksIt) {
    auto d = open();
    touch_row(*d, "1002");
    // Qt hands the keyboard focus to a field only in the active window; without this the setFocus
    // calls below would raise no focus event.
    QApplication::setActiveWindow(d.get());
    QLineEdit* training = d->edit(1577);
    training->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(d->text(1577), "Yes");
    // The field gives the focus away again after toggling. Were it to keep it, the second touch
    // would be no new focus event and the text would stay "Yes".
    EXPECT_FALSE(training->hasFocus());
    training->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(d->text(1577), "No ");
    EXPECT_FALSE(training->hasFocus());
    // Add with the card number's edit in the focus, then Accept on that employee: no card number
    // is checked until one is entered, and the addition ends with the Accept.
    d->edit(1548)->setFocus(Qt::MouseFocusReason);
    touch(*d, 1401);
    EXPECT_TRUE(d->adding());
    d->set_text(1548, "1234");
    // Moving to the short name makes the card number lose the focus, which runs the check on 1234.
    // It is in range and not on file, so no box comes up.
    d->edit(1465)->setFocus(Qt::MouseFocusReason);
    // The focus goes back to the card number so that Accept is touched from there, the case in
    // which leaving the field and saving meet.
    d->edit(1548)->setFocus(Qt::MouseFocusReason);
    touch(*d, 1398);
    EXPECT_FALSE(d->adding());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(server.get("191234            0002"));
}

TEST_F(EmployeeEditDlgTest, KeysTypedAtOnceAfterATouchOnAFieldReplaceItsWholeText) {
    // The name typed before the program's event loop came round (after the touch, or after the
    // first key): every key kept, the name shown before gone.
    for (std::size_t loop_after : {0u, 1u, 99u}) {
        auto d = open();
        touch_row(*d, "1002");
        QApplication::setActiveWindow(d.get());
        QApplication::processEvents();  // the window active, as it is long before a touch
        QLineEdit* name = d->edit(1466);
        ASSERT_EQ(d->text(1466), "MARY JONES              ");
        testing::touch_field(name);
        const std::string typed = "ANN LEE";
        // The cases place the event loop differently: with 0 it runs between touch and first key,
        // with 1 after the "A", and 99 is more than the seven characters, so the whole name is
        // typed before it runs.
        if (loop_after == 0) QApplication::processEvents();
        testing::type_keys(name, typed.substr(0, loop_after));
        QApplication::processEvents();
        if (loop_after < typed.size()) testing::type_keys(name, typed.substr(loop_after));
        QApplication::processEvents();
        EXPECT_EQ(d->text(1466), typed) << "the loop after key " << loop_after;
    }
}

TEST_F(EmployeeEditDlgTest, AddWritesBothNewRecordsAndListsTheEmployee) {
    auto d = open();
    touch(*d, 1401);
    EXPECT_TRUE(d->adding());
    EXPECT_TRUE(d->message_panel()->isVisible());
    EXPECT_EQ(d->message_panel()->GetCaption(), "Employee ADDITION\nUse 4 digit Card Nbr");
    EXPECT_EQ(d->message_panel()->text_colour(), 0x000000u);
    EXPECT_EQ(d->message_panel()->face_colour(), 0xFF0000u);  // RGB 0,0,255
    // A placeholder and no number: left as it is, it is refused like any card number outside 1000
    // - 9999.
    EXPECT_EQ(d->text(1548), "xxxx");
    d->set_text(1548, "1234");
    // Runs the card number check directly; the addition goes on afterwards only because 1234
    // passes it.
    d->OnCardNumberKillFocus();
    d->set_text(1466, "PAT EXAMPLE");
    d->set_text(1465, "PAT");
    d->OnClassificationChosen(5);
    EXPECT_EQ(d->text(1574), "5 ");
    d->set_text(1553, "4321");
    d->set_text(1559, "2");
    // An addition starts with the prompt off, so one toggle turns it on and gives the 1 at byte
    // 76.
    toggle(*d, 1557);
    touch(*d, 1398);
    EXPECT_TRUE(boxes.texts.empty());

    // Fields nobody touched keep the blank record's bytes: blanks up to 69 and zeros from 70. The
    // names are short, and the blanks behind them are the padding expected in the write.
    Record sales = blank_record("191234            0002");
    put_text(sales, 22, "PAT EXAMPLE");
    put_text(sales, 46, "PAT");
    put_word(sales, 74, 5);
    put_word(sales, 76, 1);
    put_word(sales, 78, 4321);
    put_word(sales, 90, 2);
    Record time = blank_record("191234                ");
    put_text(time, 22, "PAT EXAMPLE");
    put_text(time, 46, "PAT");
    const auto writes = server.written();
    ASSERT_EQ(writes.size(), 2u);
    // Number 0 asks the server to store by key and number the record itself. The image is noted as
    // it was sent, before the server puts its own number (60 for this first one) into its stored
    // copy.
    EXPECT_EQ(writes[0].number, 0);
    EXPECT_TRUE(writes[0].image == sales);
    EXPECT_EQ(writes[1].number, 0);
    EXPECT_TRUE(writes[1].image == time);
    EXPECT_TRUE(server.get("191234            0002"));
    EXPECT_TRUE(server.get("191234                "));
    // The new employee is appended below the rows read from the report, whatever the card number.
    const int last = d->list()->count() - 1;
    EXPECT_EQ(d->list()->text(last, 0), "1234");
    EXPECT_EQ(d->list()->text(last, 1), "PAT");
    EXPECT_FALSE(d->adding());
    EXPECT_FALSE(d->loaded());
    EXPECT_TRUE(d->message_panel()->isHidden());
}

TEST_F(EmployeeEditDlgTest, WhatCannotBeDoneIsRefusedAndWritesNothing) {
    // The report lists 1003 as well, so its row can be touched although there is no accounting
    // record behind it.
    server.put(blank_record("191003                "), 31);  // a time record without its employee
    server.report = entry("1001", "BOSS") + entry("1002", "JONES") + entry("1003", "GONE");
    struct Case {
        const char* what;
        std::function<void(CEmployeeEditDlg&)> operator_does;
        std::vector<std::string> boxes;
    };
    // A refused card number ends the addition at once, so the Accept that follows finds neither an
    // employee nor an addition. Hence each of these cases expects two boxes, the reason first and
    // the refusal of Accept second.
    auto add = [](const char* card) {
        return [card](CEmployeeEditDlg& d) {
            touch(d, 1401);
            d.set_text(1548, card);
            d.OnCardNumberKillFocus();
            EXPECT_FALSE(d.adding()) << card;
            d.set_text(1465, "NEW");
            touch(d, 1398);
        };
    };
    // The texts are compared as a whole list, so a missing box, an extra one or another order
    // fails the case.
    const Case cases[] = {
        {"Add 999",
         add("999"),
         {"Enter Employee number 1000 - 9999", "Select EMPLOYEE or Add Employee before Accept"}},
        {"Add xxxx",
         add("xxxx"),
         {"Enter Employee number 1000 - 9999", "Select EMPLOYEE or Add Employee before Accept"}},
        {"Add 1001, on file",
         add("1001"),
         {"Employee 1001 is already on file", "Select EMPLOYEE or Add Employee before Accept"}},
        {"Accept at the start",
         [](CEmployeeEditDlg& d) { touch(d, 1398); },
         {"Select EMPLOYEE or Add Employee before Accept"}},
        {"Accept after an Accept",
         [](CEmployeeEditDlg& d) {
             // This Accept does succeed and writes two records. They equal the stored ones because
             // nothing was typed and both records already hold the same names.
             touch_row(d, "1002");
             touch(d, 1398);
             touch(d, 1398);
         },
         {"Select EMPLOYEE or Add Employee before Accept"}},
        {"Delete at the start",
         [](CEmployeeEditDlg& d) { touch(d, 1408); },
         {"Select EMPLOYEE before DELETE"}},
        {"Delete after an Accept",
         [](CEmployeeEditDlg& d) {
             touch_row(d, "1002");
             touch(d, 1398);
             touch(d, 1408);
             // After the Accept the touched row no longer stands for a loaded employee, so Delete
             // must not mark it or any other row.
             for (int r = 0; r < d.list()->count(); ++r) EXPECT_NE(d.list()->text(r, 1), "Deleted ");
             EXPECT_TRUE(d.message_panel()->isHidden());
         },
         {"Select EMPLOYEE before DELETE"}},
        {"Time and Attendance at the start",
         [](CEmployeeEditDlg& d) { touch(d, 1402); },
         {"Select EMPLOYEE before Time & Attendance Query"}},
        {"a row without its record",
         [](CEmployeeEditDlg& d) {
             touch_row(d, "1003");
             EXPECT_FALSE(d.loaded());
             touch(d, 1408);
             touch(d, 1398);
         },
         {"Employee Record NOT found", "Select EMPLOYEE before DELETE",
          "Select EMPLOYEE or Add Employee before Accept"}},
    };
    for (const auto& c : cases) {
        boxes.texts.clear();
        // A copy of the whole store, compared after the case: that catches a record added, removed
        // or changed under any key.
        const auto records = server.records;
        const std::size_t before = server.written().size();
        auto d = open();
        c.operator_does(*d);
        EXPECT_EQ(boxes.texts, c.boxes) << c.what;
        const auto writes = server.written();
        // Only the Accept of a loaded employee in a case writes, and it writes the same bytes.
        for (std::size_t w = before; w < writes.size(); ++w)
            EXPECT_NE(writes[w].key.substr(0, 6), "19xxxx") << c.what;
        EXPECT_TRUE(server.records == records) << c.what;
    }
}

TEST_F(EmployeeEditDlgTest, DeleteRemovesBothRecordsAndMarksTheRow) {
    server.report = entry("1001", "BOSS") + entry("1002", "JONES") + entry("1005", "SMITH");
    auto d = open();
    // The report's three lines come out reversed: 1005 in row 0, 1002 in row 1, 1001 in row 2.
    ASSERT_EQ(row_of(*d, "1002"), 1);
    touch_row(*d, "1002");
    touch(*d, 1408);
    const auto writes = server.written();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].key, "191002            0002");
    // A delete is a write with the record number negated. As 16 bits, -21 is 65536 - 21 = 65515,
    // or 0xFFEB.
    EXPECT_EQ(word(writes[0].image, 256), 0xFFEBu);  // -21
    EXPECT_EQ(writes[1].key, "191002                ");
    EXPECT_EQ(word(writes[1].image, 256), 0xFFEAu);  // -22
    EXPECT_FALSE(server.get("191002            0002"));
    EXPECT_FALSE(server.get("191002                "));
    // The row stays in its place with the name replaced, so the rows around it keep their
    // positions.
    EXPECT_EQ(d->list()->text(1, 1), "Deleted ");
    EXPECT_EQ(d->list()->text(0, 1), "SMITH     ");
    EXPECT_EQ(d->message_panel()->GetCaption(), "Employee DELETION");
    EXPECT_TRUE(d->message_panel()->isVisible());
    EXPECT_TRUE(d->list()->selectedItems().isEmpty());
    EXPECT_FALSE(d->loaded());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(EmployeeEditDlgTest, AnEmployeeWithoutATimeRecordGetsOneAtAccept) {
    // Holds the accounting record expected in the first write: manager() unchanged but for its
    // number 11, set further down.
    Record boss_time_missing = manager();
    auto d = open();
    touch_row(*d, "1001");
    ASSERT_TRUE(d->loaded());
    touch(*d, 1398);
    const auto writes = server.written();
    ASSERT_EQ(writes.size(), 2u);
    // The time record is built from blanks plus the two names of the accounting record, and goes
    // out with number 0 so that the server creates it.
    Record time = blank_record("191001                ");
    put_text(time, 22, "BIG BOSS");
    put_text(time, 46, "BOSS");
    EXPECT_EQ(writes[1].number, 0);
    EXPECT_TRUE(writes[1].image == time);
    put_word(boss_time_missing, 256, 11);
    EXPECT_TRUE(writes[0].image == boss_time_missing);
}

TEST_F(EmployeeEditDlgTest, TheScheduleRowShowsTheFirstWeekdayAndOkKeepsItUntilAccept) {
    DialogDriver driver;
    struct Seen {
        std::string name, in, off, on_shift, job;
    };
    std::vector<Seen> seen;
    std::function<void(CEmployeeScheduleDlg&)> then;
    // Runs each time the schedule dialog opens. The fields are noted before `then` acts, so `seen`
    // holds what the dialog showed on opening; `then` is captured by reference and can be changed
    // between touches.
    driver.when<CEmployeeScheduleDlg>("CEmployeeScheduleDlg", [&](CEmployeeScheduleDlg& s) {
        seen.push_back({s.text(1585), s.text(1586), s.text(1587), s.text(1589), s.text(1588)});
        if (then) then(s);
    });
    auto d = open();
    touch_row(*d, "1002");
    // First opening: new times and job, kept with OK. The second types 0700 and cancels, and the
    // third only looks, so both later openings must show the values of the first.
    then = [](CEmployeeScheduleDlg& s) {
        s.set_text(1586, "2200");
        s.set_text(1587, "0600");
        s.set_text(1588, "12");
        s.accept();
    };
    touch(*d, 1402);
    then = [](CEmployeeScheduleDlg& s) {
        s.set_text(1586, "0700");
        s.reject();
    };
    touch(*d, 1402);
    then = nullptr;
    touch(*d, 1402);
    ASSERT_EQ(seen.size(), 3u);
    // The schedule shows the short name's 12 bytes as stored, with the leading blanks that the
    // editor's own field drops.
    EXPECT_EQ(seen[0].name, "  JONES     ");
    EXPECT_EQ(seen[0].in, "0800");
    EXPECT_EQ(seen[0].off, "1600");
    EXPECT_EQ(seen[0].on_shift, "08:00");
    EXPECT_EQ(seen[0].job, "0003");
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(seen[i].in, "2200");
        EXPECT_EQ(seen[i].off, "0600");
        // 2200 to 0600 is 2 hours before midnight and 6 after, the same eight hours as 0800 to
        // 1600.
        EXPECT_EQ(seen[i].on_shift, "08:00");
        EXPECT_EQ(seen[i].job, "0012");
    }
    // Nothing reaches the server before Accept.
    EXPECT_TRUE(server.written().empty());
    touch(*d, 1398);
    const auto time = server.get("191002                ");
    ASSERT_TRUE(time);
    // The four digits are stored as a decimal number, so "0600" becomes 600 and its leading zero
    // returns only on display.
    EXPECT_EQ(word(*time, 96), 2200);
    EXPECT_EQ(word(*time, 98), 600);
    EXPECT_EQ(word(*time, 128), 12);
    // The words next to the edited pair stay zero: OK changes the row shown and nothing beside it.
    EXPECT_EQ(word(*time, 100), 0);
    EXPECT_EQ(word(*time, 102), 0);
}

TEST_F(EmployeeEditDlgTest, TheOnShiftTimeCountsAcrossMidnight) {
    // Times are hhmm numbers, and an off time before the in time belongs to the next day. 2230 to
    // 0615 is 1350 to 375 minutes: 375 + 1440 - 1350 = 465, or 07:45. Equal times count as no
    // shift at all, 00:00 and not 24:00.
    const struct {
        int in, off;
        const char* shown;
    } cases[] = {
        {2200, 600, "08:00"}, {600, 2200, "16:00"}, {800, 1700, "09:00"},  {2230, 615, "07:45"},
        {900, 830, "23:30"},  {2359, 0, "00:01"},   {1200, 1200, "00:00"}, {0, 0, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(on_shift_text(c.in, c.off), c.shown) << c.in << " " << c.off;
}

TEST_F(EmployeeEditDlgTest, AWriteTheServerDoesNotAnswerKeepsTheEmployeeAndSaysSo) {
    auto d = open();
    touch_row(*d, "1002");
    toggle(*d, 1577);
    // A silent server drops the request before noting or storing it, so the record on file is
    // still the old one after this Accept.
    set_server_silent(true);
    touch(*d, 1398);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"No answer from the server: the employee is NOT saved"});
    EXPECT_TRUE(d->loaded());
    EXPECT_EQ(d->text(1577), "Yes");
    set_server_silent(false);
    // The same dialog is used again without retyping: the toggle survived the failed Accept and
    // reaches the record now.
    touch(*d, 1398);
    const auto sales = server.get("191002            0002");
    ASSERT_TRUE(sales);
    EXPECT_EQ((*sales)[61], '9');
}

// The manager's employees choice runs the editor over the window's document.
class EmployeeEditorRunTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    EmployeeEditorRunTest() { window.set_terminal_dialogs(&dialogs); }
    // `dialogs` is a member and dies before the base class that holds the window, so the window
    // must drop its pointer here.
    ~EmployeeEditorRunTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(EmployeeEditorRunTest, TheEditorRunsModallyAndExitEndsIt) {
    std::string caption;
    // Starts at -1 so that the 0 expected below can only come from the handler having run.
    int rows = -1;
    driver.when<CEmployeeEditDlg>("CEmployeeEditDlg", [&](CEmployeeEditDlg& d) {
        caption = d.windowTitle().toStdString();
        rows = d.list()->count();
        // The handler runs while the editor is modal. Without this touch on Exit,
        // run_employee_editor() would not return by the operator's route that the test is about.
        testing::click(d.button(1156));
    });
    dialogs.run_employee_editor();
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CEmployeeEditDlg"});
    EXPECT_EQ(caption, "Edit Employee Accounting and Time records");
    EXPECT_EQ(rows, 0);  // no link: no report
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace employee_edit
}  // namespace
}  // namespace pos::shell
