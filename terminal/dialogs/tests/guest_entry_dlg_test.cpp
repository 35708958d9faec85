// The guest entry form run for the engine's request: the engine's four lines shown, the six
// lines written back on OK, the engine's own buffer kept on Cancel, the 24-character fields.
#include "terminal/dialogs/guest_entry_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace guest_test {

// What the engine sends: bytes 0-1 = 1 and 6, four 24-character lines at 2, 27, 52 and 77, each
// followed by a NUL, the rest NUL. Line 3 is blank.
std::vector<std::uint8_t> sent_buffer() {
    // Every byte starts as zero, so the gaps between lines serve as the terminators and nothing
    // has to write them.
    std::vector<std::uint8_t> b(200, 0);
    b[0] = 1;
    b[1] = 6;
    const char* lines[] = {"MARY JONES              ", "14 ELM ST APT 3         ", "SPRINGFIELD IL 62704    ",
                           "                        "};
    std::size_t at = 2;
    // Each literal is exactly 24 characters, and its own NUL is not copied. The step of 25 skips
    // one byte that is still zero, so the lines start at 2, 27, 52 and 77.
    for (const char* l : lines) {
        std::memcpy(b.data() + at, l, 24);
        at += 25;
    }
    // A byte past the 152 the form answers in, which it must not touch.
    b[160] = 'Z';
    return b;
}

// Sends one key event per character, so the text enters as an operator's typing would. The key
// code stays Key_A throughout because the line edit inserts the event's text, not its code.
void type(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    for (char c : text) testing::key(edit, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

}  // namespace guest_test

class GuestEntryDlgTest : public testing::QtDispatcherTest {
  protected:
    GuestEntryDlgTest() { window.set_terminal_dialogs(&dialogs); }
    // The destructor body runs before the members are destroyed, so the window drops its pointer
    // while dialogs still exists.
    ~GuestEntryDlgTest() override { window.set_terminal_dialogs(nullptr); }

    static QPushButton* button(CGuestEntryDlg& d, int id) { return find_control<QPushButton>(&d, id); }
    // The request must hold at least n bytes, since the end iterator is not checked.
    static std::vector<std::uint8_t> bytes_of(const PostedRequest& r, std::size_t n) {
        return std::vector<std::uint8_t>(r.text.bytes().begin(), r.text.bytes().begin() + n);
    }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(GuestEntryDlgTest, TheFormShowsTheEnginesFourLinesAndOkWritesTheSixLinesInARowFromByteTwo) {
    std::vector<std::string> shown;
    // The handler must be registered before run_bytes, which brings the form up. It captures
    // locals by reference, so they have to outlive that call.
    driver.when<CGuestEntryDlg>("CGuestEntryDlg", [&](CGuestEntryDlg& d) {
        for (int id = 1035; id <= 1040; ++id) shown.push_back(d.edit(id)->text().toStdString());
        d.edit(1038)->clear();
        guest_test::type(d.edit(1038), "SIDE DOOR");
        guest_test::type(d.edit(1039), "NO ONIONS");
        guest_test::type(d.edit(1040), "CALL ON ARRIVAL");
        testing::save_screenshot(d, "guest_entry");
        testing::click(button(d, 1));
    });
    const PostedRequest r = run_bytes(REQ_RUN_DOCUMENT_DIALOG, guest_test::sent_buffer());
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CGuestEntryDlg"});
    // The padding spaces are gone from the fields, and the all-space fourth line shows as empty.
    // The last two are empty because the engine sends only four lines.
    EXPECT_EQ(shown, (std::vector<std::string>{"MARY JONES", "14 ELM ST APT 3", "SPRINGFIELD IL 62704", "",
                                               "", ""}));
    EXPECT_EQ(r.result, 1);
    // The answer is packed, not set at 25-byte steps: the name takes bytes 2 to 11, its NUL 12,
    // and the address starts at 13. The literals stay separate because "\0" joined to "14" in one
    // literal would read as the octal escape \014.
    static const char kAnswer[] =
        "\x01\x06"
        "MARY JONES\0"
        "14 ELM ST APT 3\0"
        "SPRINGFIELD IL 62704\0"
        "SIDE DOOR\0"
        "NO ONIONS\0"
        "CALL ON ARRIVAL\0";
    std::vector<std::uint8_t> expected(kAnswer, kAnswer + sizeof kAnswer - 1);
    // 152 is the two leading bytes plus six lines of 24 characters and a NUL, 2 + 6 * 25. Shorter
    // answers are zero up to there.
    expected.resize(152, 0);
    EXPECT_EQ(bytes_of(r, 152), expected);
    EXPECT_EQ(r.text.bytes()[160], 'Z');
}

TEST_F(GuestEntryDlgTest, CancelAndEscapeLeaveTheEnginesBufferOkWithAllFieldsEmptyAnswersOne) {
    struct Case {
        const char* what;
        std::function<void(CGuestEntryDlg&)> operator_does;
        int result;
        std::vector<std::uint8_t> buffer;
    };
    const std::vector<std::uint8_t> sent = guest_test::sent_buffer();
    // The kept bytes still have their padding, so byte 12 is a space. A packed answer would have a
    // NUL there, which tells an untouched buffer from a rewritten one.
    const std::vector<std::uint8_t> kept(sent.begin(), sent.begin() + 152);
    // Six empty lines are six NULs in a row, so only the two leading bytes differ from zero.
    std::vector<std::uint8_t> emptied(152, 0);
    emptied[0] = 1;
    emptied[1] = 6;
    const Case cases[] = {
        {"Cancel",
         [](CGuestEntryDlg& d) {
             guest_test::type(d.edit(1039), "NO ONIONS");
             testing::click(button(d, 2));
         },
         0, kept},
        {"Escape", [](CGuestEntryDlg& d) { testing::key(&d, Qt::Key_Escape); }, 0, kept},
        {"OK, all cleared",
         [](CGuestEntryDlg& d) {
             for (int id = 1035; id <= 1040; ++id) d.edit(id)->clear();
             testing::click(button(d, 1));
         },
         1, emptied},
    };
    for (const auto& c : cases) {
        driver.when<CGuestEntryDlg>("CGuestEntryDlg", c.operator_does);
        // Each case gets a freshly built buffer, so one case's answer cannot reach the next.
        const PostedRequest r = run_bytes(REQ_RUN_DOCUMENT_DIALOG, guest_test::sent_buffer());
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(bytes_of(r, 152), c.buffer) << c.what;
    }
}

TEST_F(GuestEntryDlgTest, AFieldTakesTwentyFourCharactersAndTheLabelsNameThem) {
    std::string typed;
    std::vector<std::string> labels;
    driver.when<CGuestEntryDlg>("CGuestEntryDlg", [&](CGuestEntryDlg& d) {
        // Of the 26 letters typed, Y and Z are refused once the field holds 24.
        guest_test::type(d.edit(1039), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        typed = d.edit(1039)->text().toStdString();
        for (auto* l : d.findChildren<QLabel*>()) labels.push_back(l->text().toStdString());
        testing::click(button(d, 1));
    });
    const PostedRequest r = run_bytes(REQ_RUN_DOCUMENT_DIALOG, guest_test::sent_buffer());
    EXPECT_EQ(typed, "ABCDEFGHIJKLMNOPQRSTUVWX");
    // Sorting makes the comparison independent of the order in which the form creates its labels.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"Address, Apt#", "City, State, Zip", "Guest Name",
                                                "Information Note #1", "Information Note #2",
                                                "Information Note #3", "Tab to EDIT fields"}));
    // The blank fourth line still takes one NUL, at byte 50, so the full 24-character note runs
    // from 51 to 74 with its NUL at 75.
    static const char kAnswer[] =
        "\x01\x06"
        "MARY JONES\0"
        "14 ELM ST APT 3\0"
        "SPRINGFIELD IL 62704\0"
        "\0"
        "ABCDEFGHIJKLMNOPQRSTUVWX\0"
        "\0";
    std::vector<std::uint8_t> expected(kAnswer, kAnswer + sizeof kAnswer - 1);
    expected.resize(152, 0);
    EXPECT_EQ(bytes_of(r, 152), expected);
}

}  // namespace
}  // namespace pos::shell
