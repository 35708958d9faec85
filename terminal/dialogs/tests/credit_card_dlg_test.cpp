// The credit card tender over a scripted credit program on the terminal's request record: the
// form's controls, a swipe authorized at once (the request's bytes, the answer taken into the
// tender line), a refusal, a silent credit program, keyed and voice entries with the keypad and
// their checks, refunds, reversals, the card types, the check digit and the amounts.
#include "terminal/dialogs/credit_card_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/temp_site.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/widgets/touch_keys.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace credit_test {

// Five digits and 17 blanks make 22 characters, the whole width of the key, so that the status
// word can begin at record byte 22. Comparisons take 22 bytes and leave out the array's closing
// NUL.
constexpr char kKey[] = "21004                 ";
// Sixteen digits fill the tender line's card number, bytes 45 to 60, exactly. The number passes
// the check digit: 4 doubled gives 8, seven doubled ones give 14 and eight plain ones give 8, 30
// in all.
constexpr char kCard[] = "4111111111111111";
// Track 2 of 47 characters: the request keeps its first 40.
constexpr char kTrack[] = "4111111111111111=2512101000000000000000000000000";
// Track 1 runs from '%' to the first '?' and carries the holder's name between two '^'. Track 2
// runs from ';' to the second '?' and carries the number, '=' and the expiry as YYMM, here 2512.
constexpr char kSwipe[] =
    "%B4111111111111111^DOE/JANE                  ^2512101000000000000000000000?"
    ";4111111111111111=2512101000000000000000000000000?";

// The engine's tender line: the sale amount at 69, the order number at 20, the tender's text at
// 90, the reversal mark at 98, the zero amount number at 130, the engine's transaction code at 88.
std::string tender_line(const std::string& amount = "   12.34", const std::string& mark = "0000",
                        const std::string& number = "00") {
    // The line starts as 150 blanks, and each put replaces as many characters as it brings, so
    // nothing behind it moves. This holds as long as a text ends before byte 150; the last one
    // here ends at 137.
    std::string line(150, ' ');
    auto put = [&line](std::size_t at, const std::string& text) { line.replace(at, text.size(), text); };
    // The first nine characters put "12" at bytes 9-10 and "27" at 13-14. A keyed reversal takes
    // its expiry from these two places, so they differ from the 1225 that the tests type or swipe.
    put(0, "1200 CARD12  27");
    put(20, "004321");
    // A second amount, unlike the sale amount at 69. It shows whether the form left bytes 61 to 68
    // alone (99.99 comes back) or set them to zero (0.00 comes back).
    put(61, "   99.99");
    put(69, amount);
    // A code that the on-line approval and the voice and refund posts replace with one of their
    // own (02, 01 or 06). A reversal has to bring it back as 05, which proves that the form did
    // not touch it.
    put(88, "05");
    put(90, "CRED");
    put(98, mark);
    // The "01" fills bytes 128-129, so `number` lands at 130-131. Above zero it makes the voice
    // and reversal posts write the amount at 61 as 0.00.
    put(128, "01" + number + "000000");
    return line;
}

// Takes the length from the caller rather than stopping at a NUL, since the records are full of
// zero bytes. The expected side must then be built with an explicit length too, or it would end at
// its first zero.
std::string bytes(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The file server's side of the request record and, behind it, the credit program: a request
// written with status 1 and kind 3 is answered with `answer` (none: never answered).
struct CreditProgram {
    // The record starts idle: the key with its blanks, status 0 from the member's own initializer,
    // and the number 77 in the last two bytes. The form has to carry that number through its
    // writes unchanged.
    CreditProgram() {
        std::memset(record.data(), ' ', 22);
        std::memcpy(record.data(), "21004", 5);
        platform::put_u16(record.data() + 256, 77);
    }
    // Stands in for the link's request call. Function 2 reads the record and function 9 replaces
    // it; a request written with no delay set is answered before the call returns, so the form's
    // next read finds the answer already there.
    int request(std::uint16_t function, const void* data, std::uint16_t length, void* reply, int limit) {
        calls.push_back(function);
        if (function == 2) {
            read_requests.push_back(bytes(static_cast<const std::uint8_t*>(data), length));
            std::memcpy(reply, record.data(), std::min<int>(limit, 258));
            // The length handed back is set apart from the bytes copied. A test can thus claim a
            // short read, such as 100, and see that the form writes no request on the strength of
            // it.
            return read_length;
        }
        if (function == 9) {
            EXPECT_EQ(length, 258);
            RequestRecord written;
            std::memcpy(written.data(), data, written.size());
            // Kept before the answer is laid over the record, so a test sees the bytes the form
            // sent and not what the credit program made of them.
            writes.push_back(written);
            record = written;
            // With a delay set the record stays at status 1 and the count starts at 0. From here
            // on only the form's own waits, passed to waited(), bring the answer nearer.
            if (platform::get_u16(record.data() + 22) == 1 && record[24] == 3 && answer_after_ms > 0) {
                waited_since_request = 0;
            } else if (platform::get_u16(record.data() + 22) == 1 && record[24] == 3 && answer) {
                // Status 2 and kind 13 mark the record as answered. Bytes 25 to 255 are emptied
                // before the answer goes in, and the number at 256 is kept, so an answer may be at
                // most 231 bytes long.
                platform::put_u16(record.data() + 22, 2);
                record[24] = 13;
                std::fill(record.begin() + 25, record.begin() + 256, 0);
                std::copy(answer->begin(), answer->end(), record.begin() + 25);
            }
            return 0;
        }
        // Any function other than the read and the write fails, so a form that asked for something
        // else would get an error and not a made-up reply.
        return -1;
    }
    // The form's clock ran `ms`: a request waiting answer_after_ms is answered then, as the credit
    // program answers: status 2, kind 13, the answer from byte 25, blanks to 96, the request's
    // own bytes from 97 on.
    void waited(int ms) {
        // A count below zero means that no delayed request is out: either none was written or its
        // answer has been delivered. Waits then change nothing.
        if (waited_since_request < 0) return;
        waited_since_request += ms;
        // The answer comes with the first wait that reaches the delay. With 32600 ms, a wait of
        // 2000 and then polls of 1000, that is the 31st poll, at 33000. Without an answer set the
        // count runs on and the record stays at status 1.
        if (waited_since_request < answer_after_ms || !answer) return;
        // Ends the count before the answer is written. Otherwise a later wait would write the same
        // answer again into a record that the form has cleared in the meantime.
        waited_since_request = -1;
        platform::put_u16(record.data() + 22, 2);
        record[24] = 13;
        std::fill(record.begin() + 25, record.begin() + 97, ' ');
        std::copy(answer->begin(), answer->end(), record.begin() + 25);
    }
    // The requests written (not the clearing writes).
    std::vector<RequestRecord> requests() const {
        // A request carries status 1 and the clearing write status 0, so the status word alone
        // tells them apart. Tests count these to prove that a card was asked for once.
        std::vector<RequestRecord> v;
        for (const RequestRecord& r : writes)
            if (platform::get_u16(r.data() + 22) == 1) v.push_back(r);
        return v;
    }

    // Zeroed before the constructor's body runs, which then needs to set only the key and the
    // closing number; the status is 0 from here.
    RequestRecord record{};
    int read_length = 258;  // what a read of the record answers
    // Unset means that the credit program stays silent: the request remains in the record at
    // status 1 and the form runs into its time-out.
    std::optional<std::string> answer;
    int answer_after_ms = 0;        // above 0: the answer comes this long after the request
    int waited_since_request = -1;  // the form's clock since the request was written
    // Function codes in the order they came. An empty list is the strongest check that a post
    // stayed away from the credit program, since it rules out reads as well as writes.
    std::vector<int> calls;
    std::vector<std::string> read_requests;
    std::vector<RequestRecord> writes;
};

// An approval: 'A', the approval code at record byte 57.
std::string approval(const std::string& code) {
    // Forty zero bytes with the text at 0 and the code at 32. Laid in from record byte 25, the
    // code begins at 25 + 32 = 57, where the form reads it; the leading 'A' is what makes the
    // answer an approval.
    std::string a(40, '\0');
    a.replace(0, 8, "APPROVED");
    a.replace(32, code.size(), code);
    return a;
}

// Keys typed into a field as a keyboard (or a keyboard-wedge reader) types them.
void type(QWidget* w, const std::string& text) {
    // The key code is that of the upper-case letter, as Qt names its keys, while the text keeps
    // the character as it is, so a field receives what was written here. No Return is sent;
    // callers add it where an entry has to end.
    for (char c : text) testing::key(w, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
}

}  // namespace credit_test

// Puts the form between two fakes: `credit` plays the file server and the credit program, and
// `bridge` the buffer shared with the engine. Both outlive a single run of the form, so one test
// can open several forms over the same record; a test that runs a table must reset them itself
// between cases.
class CreditCardDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // Each form gets its own host, but the callbacks all point back to this fixture and share its
    // record, clock and bridge. They hold `this`, so a form must not outlive the test.
    CardHost host() {
        CardHost h;
        h.terminal = 4;
        h.request = [this](std::uint16_t f, const void* d, std::uint16_t n, void* r, int l) {
            return credit.request(f, d, n, r, l);
        };
        // Returns at once and only tells the fake how much time has passed, so a 77 s time-out
        // costs the test nothing. The hook comes last: a touch played by it meets the record as it
        // stands after the wait, with an answer that has just come due already in it.
        h.wait = [this](int ms) {
            waits.push_back(ms);
            credit.waited(ms);
            if (wait_hook) wait_hook(ms);
        };
        // The size asked for is kept even where the copy is cut to the 300 bytes of the buffer, so
        // a test sees what the form meant to write. Several puts can happen in one run; the tender
        // line is judged by the last size.
        h.put_bridge_text = [this](const void* b, std::size_t n) {
            std::memcpy(bridge.data(), b, std::min(n, bridge.size()));
            put_sizes.push_back(n);
        };
        return h;
    }

    // Runs the form over `line`, worked by `operate` while it runs.
    int run(const std::string& line, std::function<void(CCreditCardDlg&)> operate) {
        // The handler is registered before the form exists, because run_modal does not return
        // until the form has closed. `operate` therefore has to bring the form to its end, by Exit
        // or by a post that closes it.
        DialogDriver driver;
        driver.when<CCreditCardDlg>("CCreditCardDlg", [&](CCreditCardDlg& d) {
            d.activateWindow();
            QApplication::processEvents();
            operate(d);
        });
        // The form lives on this stack frame until run_modal has returned. `operate` can therefore
        // still read its fields and its message after a post has closed it.
        CCreditCardDlg dialog(nullptr, line, host());
        return run_modal(dialog);
    }

    // A swipe typed into the reader's entry and its closing Enter.
    static void swipe(CCreditCardDlg& d, const std::string& text) {
        // The focus and its events come first, so the entry is ready when the first character
        // arrives. An empty text sends the Return alone. Because the fake waits take no time, a
        // post started by the Return is over when this returns.
        QLineEdit* entry = d.edit(1623);
        entry->setFocus();
        QApplication::processEvents();
        credit_test::type(entry, text);
        testing::key(entry, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Works the form's own buttons rather than its fields, so the keypad's limits apply. 'E' is
    // ENTER and 'B' is Back; a character missing from the table makes at() throw. Events are
    // processed after each key, since ENTER moves the focus that the next digit depends on.
    static void press(CCreditCardDlg& d, const std::string& keys) {
        for (char c : keys) {
            static const std::map<char, int> kIds = {{'7', 1000}, {'4', 1001}, {'1', 1002}, {'8', 1003},
                                                     {'5', 1004}, {'2', 1005}, {'9', 1006}, {'6', 1007},
                                                     {'3', 1008}, {'0', 1013}, {'B', 1157}, {'E', 1014}};
            testing::click(d.button(kIds.at(c)));
            QApplication::processEvents();
        }
    }
    // Reads the field's real text and not what it displays, so a field in password mode would give
    // its contents and not its dots.
    static std::string shown(CCreditCardDlg& d, int id) { return d.edit(id)->text().toStdString(); }

    // A slice of what the engine would read back. The offsets are those of the tender line, and
    // `at + n` must stay within the 300 bytes, as nothing checks it here.
    std::string out(std::size_t at, std::size_t n) const { return credit_test::bytes(bridge.data() + at, n); }

    testsupport::TempSiteRoot site;
    testing::AnsweredMessageBoxes boxes;
    credit_test::CreditProgram credit;
    std::vector<int> waits;
    std::function<void(int ms)> wait_hook;  // a touch while the form waits
    // Filled with 'X' so that a byte the form never wrote can be told from one it set to zero or
    // blank. The round brackets matter: with braces this would be a vector of two elements, 300
    // and 'X'.
    std::vector<std::uint8_t> bridge = std::vector<std::uint8_t>(300, 'X');
    std::vector<std::size_t> put_sizes;
};

// Checks the form as it stands before any input: the controls by their ids, what is hidden until
// an entry mode is chosen, and the layout. It also pins what opening alone does to the engine's
// buffer and to the request record.
TEST_F(CreditCardDlgTest, TheFormOpensOnTheSwipeWithItsControls) {
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        EXPECT_EQ(d.form_id(), 459);
        EXPECT_EQ(d.windowTitle().toStdString(), "Dialog ---- Process Credit Card Transactions");
        const struct {
            int id;
            const char* caption;
        } buttons[] = {{1000, "7"},
                       {1001, "4"},
                       {1002, "1"},
                       {1003, "8"},
                       {1004, "5"},
                       {1005, "2"},
                       {1006, "9"},
                       {1007, "6"},
                       {1008, "3"},
                       {1013, "0"},
                       {1014, "ENTER"},
                       {1157, "Back"},
                       {1618, "Post"},
                       {1163, "Manual Entry"},
                       {1164, "Voice Authorization"},
                       {1629, "Clear"},
                       {1156, "Exit"},
                       {1414, "CC-Manual"},
                       {1415, "CC-Forced"},
                       {1417, "CC-Authorize"},
                       {1416, "CC-Reverse"}};
        for (const auto& b : buttons) {
            ASSERT_NE(d.button(b.id), nullptr) << b.id;
            EXPECT_EQ(d.button(b.id)->GetCaption(), b.caption);
        }
        const struct {
            int id;
            const char* label;
        } fields[] = {{1625, "Amount of Sale"},
                      {1632, "AuthorizationNbr"},
                      {1548, "CardNbr"},
                      {1635, "Expiration Date MMYY"},
                      {1634, "Zip"},
                      {1640, "CVD"}};
        for (const auto& f : fields) {
            ASSERT_NE(d.edit(f.id), nullptr) << f.id;
            // A field's label has the field's own id plus 10000, so the label of 1625 is 11625.
            // The tests of the entry modes use the same rule to see field and label appear
            // together.
            ASSERT_NE(d.label(f.id + 10000), nullptr) << f.id;
            EXPECT_EQ(d.label(f.id + 10000)->text().toStdString(), f.label);
        }
        EXPECT_EQ(d.edit(1632)->maxLength(), 6);
        EXPECT_EQ(d.edit(1548)->maxLength(), 200);
        EXPECT_EQ(d.edit(1634)->maxLength(), 9);
        EXPECT_EQ(d.edit(1640)->maxLength(), 4);
        EXPECT_NE(d.edit(1601), nullptr);
        EXPECT_TRUE(d.edit(1601)->isReadOnly());
        EXPECT_NE(d.progress(), nullptr);

        EXPECT_EQ(d.message(), "Swipe Credit Card ");
        EXPECT_EQ(shown(d, 1625), "   12.34");
        EXPECT_FALSE(d.edit(1625)->isEnabled());
        EXPECT_TRUE(d.edit(1625)->alignment() & Qt::AlignRight);
        EXPECT_EQ(d.edit(1623)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(d.edit(1623)->hasFocus());
        EXPECT_FALSE(d.progress()->isVisible());
        // CVD, authorization number, expiry and zip belong to the keyed and voice entries and stay
        // hidden, label and field, while the form waits for a swipe.
        for (int hidden : {1640, 1632, 1635, 1634}) {
            EXPECT_FALSE(d.edit(hidden)->isVisible()) << hidden;
            EXPECT_FALSE(d.label(hidden + 10000)->isVisible()) << hidden;
        }
        EXPECT_FALSE(d.button(1618)->isVisible());
        EXPECT_FALSE(d.label(11548)->isVisible());
        EXPECT_TRUE(d.edit(1548)->isVisible());
        EXPECT_TRUE(d.edit(1623)->isVisible());
        // Every shown control stands whole on the form and none covers another.
        std::vector<QWidget*> shown_controls;
        // Only direct children are taken: their geometry is given in the form's coordinates and
        // can be compared. A nested widget is placed in its parent's coordinates and would seem to
        // overlap controls it is nowhere near.
        for (QWidget* w : d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) shown_controls.push_back(w);
        for (QWidget* w : shown_controls) {
            EXPECT_TRUE(d.rect().contains(w->geometry())) << w->objectName().toStdString();
            for (QWidget* o : shown_controls) {
                if (o != w) {
                    EXPECT_FALSE(w->geometry().intersects(o->geometry()));
                }
            }
        }
        testing::save_screenshot(d, "credit_card_opened");
        testing::click(d.button(1156));  // Exit
    });
    // Opening cleared the buffer's first 100 bytes: no tender.
    EXPECT_EQ(out(0, 100), std::string(100, '\0'));
    // The clearing stops after exactly 100 bytes; byte 100 still holds the filler.
    EXPECT_EQ(bridge[100], 'X');
    // Opening a form on a fresh line does not read the record, let alone write it. The exchange
    // begins with a post.
    EXPECT_TRUE(credit.calls.empty());
}

// A swiped sale of 12.34 posts at once; the credit program approves "123456".
TEST_F(CreditCardDlgTest, ASwipePostsAtOnceAndTheApprovalCompletesTheTenderLine) {
    credit.answer = credit_test::approval("123456");
    std::string track_shown;
    // No click ends this run. The swipe posts by itself and the approval closes the form, so a run
    // that came back at all shows that the form ended on its own.
    const int result = run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        swipe(d, credit_test::kSwipe);
        track_shown = shown(d, 1601);
    });
    // An approved sale ends with the same result as Exit, so the result says nothing about the
    // outcome. Tests and callers have to look at the tender line.
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(track_shown, "************1111");

    // The record read by its key, then the request written into it.
    ASSERT_GE(credit.read_requests.size(), 1u);
    // A read is asked for with 24 bytes: the 16-bit number 1, low byte first, and then the 22
    // characters of the key.
    EXPECT_EQ(credit.read_requests[0], std::string("\x01\x00", 2) + credit_test::kKey);
    const auto requests = credit.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RequestRecord& r = requests[0];
    EXPECT_EQ(credit_test::bytes(r.data(), 22), credit_test::kKey);
    EXPECT_EQ(credit_test::bytes(r.data() + 22, 3), std::string("\x01\x00\x03", 3));
    // The request's data begins at record byte 25, so an offset here is 25 less than in the
    // record: the amount at data + 72 is at record byte 97.
    const std::uint8_t* data = r.data() + 25;
    EXPECT_EQ(credit_test::bytes(data, 2), std::string("\x01\x00", 2));  // swiped
    EXPECT_EQ(credit_test::bytes(data + 2, 24), std::string(24, '\0'));  // no code, no account
    // Track 2 gives the expiry as year and month, and the request wants month and year. "2512" is
    // cut in two and turned: "12" and then "25".
    EXPECT_EQ(credit_test::bytes(data + 26, 4), "1225");                 // "=2512" turned
    EXPECT_EQ(data[30], 0);
    // Track 2 cut to 40 characters and its NUL.
    EXPECT_EQ(credit_test::bytes(data + 31, 41), std::string(credit_test::kTrack, 40) + '\0');
    EXPECT_EQ(credit_test::bytes(data + 72, 9), std::string("   12.34\0", 9));
    EXPECT_EQ(credit_test::bytes(data + 90, 6), "004321");
    EXPECT_EQ(credit_test::bytes(data + 97, 4), "CRED");
    // From data byte 101, which is record byte 126, up to the closing number at 256 there are 256
    // - 25 - 101 = 130 bytes, and the form must leave them zero.
    EXPECT_EQ(credit_test::bytes(data + 101, 256 - 25 - 101), std::string(256 - 25 - 101, '\0'));
    // The number read with the record goes back with the request. The form writes the whole
    // record, so it has to carry along the bytes it does not use.
    EXPECT_EQ(platform::get_u16(r.data() + 256), 77);
    // The answer taken, the record is written back empty: status 0, blank from 25.
    ASSERT_EQ(credit.writes.size(), 2u);
    const RequestRecord& cleared = credit.writes[1];
    EXPECT_EQ(platform::get_u16(cleared.data() + 22), 0);
    EXPECT_EQ(credit_test::bytes(cleared.data() + 25, 231), std::string(231, ' '));
    // The form gives the credit program two seconds before its first look at the answer, then
    // looks again at shorter steps.
    EXPECT_EQ(waits.front(), 2000);

    // The tender line: 200 bytes.
    ASSERT_FALSE(put_sizes.empty());
    // An on-line approval brings the 150 bytes of the line and 50 more of holder text. The posts
    // that need no credit program end at 150.
    EXPECT_EQ(put_sizes.back(), 200u);
    EXPECT_EQ(out(0, 45), credit_test::tender_line().substr(0, 45));
    EXPECT_EQ(out(45, 16), credit_test::kCard);
    EXPECT_EQ(out(61, 8), "   99.99");
    // Byte 81 marks the line as tendered, 82 to 87 hold the approval code, 88-89 the form's code
    // in place of the engine's 05, and 107 tells how the card came: "2" from the reader, "1" from
    // the keys.
    EXPECT_EQ(out(81, 1), "1");
    EXPECT_EQ(out(82, 6), "123456");
    EXPECT_EQ(out(88, 2), "02");
    EXPECT_EQ(out(102, 4), "1225");
    EXPECT_EQ(out(107, 1), "2");
    // The name is cut at its padding and followed by three blanks and the card type. "^DOE/JANE"
    // is 9 characters, and with three blanks and "Visa" that makes 16; 34 blanks fill the 50.
    EXPECT_EQ(out(150, 50), std::string("^DOE/JANE   Visa") + std::string(34, ' '));
    EXPECT_EQ(bridge[200], 'X');
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CreditCardDlgTest, ARefusalKeepsTheFormAndASecondSwipeDoesNotPostByItself) {
    // The explicit length keeps the NUL: 22 characters of text and one zero. The form shows the
    // refusal up to that zero.
    credit.answer = std::string("DECLINED - CALL CENTER\0", 23);
    const int result = run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        swipe(d, credit_test::kSwipe);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.message(), "DECLINED - CALL CENTER");
        EXPECT_TRUE(d.progress()->isVisible());
        EXPECT_EQ(credit.requests().size(), 1u);
        // The card is swiped again: it is taken, and posted only with Post.
        swipe(d, credit_test::kSwipe);
        // Only the first swipe of a form posts by itself. After a refusal the card is taken into
        // the form, and the number of requests stays at one until the operator presses Post.
        EXPECT_EQ(credit.requests().size(), 1u);
        EXPECT_TRUE(d.button(1618)->isVisible());
        testing::save_screenshot(d, "credit_card_declined");
        testing::click(d.button(1156));  // Exit
    });
    EXPECT_EQ(result, kIdCancel);
    // The zero left by the opening still stands in the first byte, which is how the engine sees
    // that there is no tender.
    EXPECT_EQ(bridge[0], 0);
}

// No answer is set, so the request stays in the record at status 1. The second post finds it there
// and goes on polling it instead of writing it anew.
TEST_F(CreditCardDlgTest, ASilentCreditProgramIsSaidAndPostingAgainDoesNotWriteAgain) {
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        swipe(d, credit_test::kSwipe);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.message(), "No Respones to Request");
        EXPECT_FALSE(d.progress()->isVisible());
        EXPECT_EQ(credit.requests().size(), 1u);
        ASSERT_TRUE(d.button(1618)->isVisible());
        testing::click(d.button(1618));  // Post again
        EXPECT_EQ(credit.requests().size(), 1u);
        EXPECT_EQ(d.message(), "No Respones to Request");
        testing::click(d.button(1156));
    });
    // 2000 ms after the write, then 75 polls 1000 ms apart, twice.
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits[0], 2000);
    // Each post polls 75 times, which makes 150 for the two. With the first 2000 ms one post waits
    // 77 s before it gives up.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 1000), 150);
    EXPECT_EQ(bridge[0], 0);
}

// The credit program's slow answers: its own refusals when the host stays silent after the
// request ("Auth Rsp Timeout", 32.6 s) or no number answers ("No Answer", two dials of 30 s: 61.2
// s), and a host's approval that comes as late. The form waits for each: the operator reads the
// credit program's reason, not a time-out of the form's own, and the late approval ends the sale.
TEST_F(CreditCardDlgTest, TheFormWaitsAsLongAsTheCreditProgramTakesToAnswer) {
    // Fifty blanks with "ER" in front and the reason behind it. The first letter is not an 'A', so
    // the form takes it as a refusal and shows it, prefix included.
    const auto refusal = [](const std::string& text) {
        std::string a(50, ' ');
        a.replace(0, 2, "ER");
        a.replace(2, text.size(), text);
        return a;
    };
    // The delays lie within the form's 77 s. At 2000 ms and then steps of 1000, an answer due at
    // 32600 is in at 33000 and one due at 61200 is in at 62000.
    const struct {
        const char* name;
        int answer_after_ms;
        std::string answer;
        const char* shown;  // empty: approved
    } cases[] = {
        {"host silent after the request", 32600, refusal("Auth Rsp Timeout"), "ERAuth Rsp Timeout"},
        {"every number silent", 61200, refusal("No Answer"), "ERNo Answer"},
        {"a late approval", 61200, credit_test::approval("654321"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake per case clears the record, the counts and the writes. Left over from the
        // case before, an old request would be taken up again or counted twice.
        credit = credit_test::CreditProgram{};
        credit.answer = c.answer;
        credit.answer_after_ms = c.answer_after_ms;
        bridge.assign(bridge.size(), 'X');
        std::string message;
        bool open_after_answer = false;
        const int result = run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
            swipe(d, credit_test::kSwipe);
            message = d.message();
            open_after_answer = d.isVisible();
            // An approval has closed the form by now and a refusal has not. Exit is pressed only
            // where the form is still open, and the flag read before it tells the two apart below.
            if (open_after_answer) testing::click(d.button(1156));
        });
        EXPECT_EQ(result, kIdCancel);
        EXPECT_EQ(credit.requests().size(), 1u);
        if (*c.shown) {
            EXPECT_TRUE(open_after_answer);
            // Asks whether the message begins with the reason. The answer is padded with blanks,
            // and these may follow it on the message line.
            EXPECT_EQ(message.rfind(c.shown, 0), 0u) << message;
            EXPECT_EQ(bridge[0], 0);
        } else {
            EXPECT_FALSE(open_after_answer) << message;
            EXPECT_EQ(out(82, 6), "654321");
        }
    }
}

// The operator gave up on a request the credit program was still working ("No Respones to
// Request"), left the form and tendered the card again for the same sale. The new form finds the
// same request still waiting, or its late approval untaken, in the terminal's record: it is
// polled and taken, never raised a second time (the card would be charged twice) nor written
// over (the approval would be lost).
TEST_F(CreditCardDlgTest, ARequestLeftByAFormThatGaveUpIsTakenUpNotRaisedAgain) {
    // The answer is due after 100000 ms, beyond the 77000 that one form waits. The fake's count is
    // not reset between the two forms, so the second one has only the remaining 23000 ms to wait
    // and gets the answer well inside its own 77 s.
    const struct {
        const char* name;
        bool answered_before_second_form;
    } cases[] = {{"still worked when the form opens", false}, {"answered before the form opens", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        credit = credit_test::CreditProgram{};
        credit.answer = credit_test::approval("777777");
        credit.answer_after_ms = 100000;
        bridge.assign(bridge.size(), 'X');
        run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
            swipe(d, credit_test::kSwipe);
            EXPECT_EQ(d.message(), "No Respones to Request");
            testing::click(d.button(1156));
        });
        ASSERT_EQ(bridge[0], 0);
        ASSERT_EQ(credit.requests().size(), 1u);
        // Pushes the count past the delay while no form is open, so the second form finds status 2
        // at its first read rather than a request still being worked.
        if (c.answered_before_second_form) credit.waited(100000);
        const int result = run(credit_test::tender_line(), [&](CCreditCardDlg& d) { swipe(d, credit_test::kSwipe); });
        EXPECT_EQ(result, kIdCancel);
        // Still the one request of the first form. Together with the code 777777 in the line it
        // proves that the second form took the old answer and did not ask again.
        EXPECT_EQ(credit.requests().size(), 1u);
        EXPECT_EQ(out(82, 6), "777777");
        EXPECT_EQ(out(45, 16), credit_test::kCard);
        // The answer taken is cleared from the record.
        EXPECT_EQ(platform::get_u16(credit.record.data() + 22), 0);
    }
}

// Exit touched while the credit program works the request (the answer comes 8 s after it) ends
// the form at once: the card goes back on its line to wait for its answer, the request stays.
// A form opened for another card meanwhile neither writes over the request nor takes its late
// approval, before or after it came ("Authorization Active"), and leaves its line without a card.
// The waiting line's form takes the card's own approval up at once, never asking again: the card
// is charged once, on its own line, for its amount (its tip then follows as after any approval).
TEST_F(CreditCardDlgTest, ExitWhileTheRequestIsOutLeavesTheCardWaitingForItsOwnAnswer) {
    credit.answer = credit_test::approval("777777");
    credit.answer_after_ms = 8000;
    CCreditCardDlg* form = nullptr;
    int waited = 0;
    // Plays the operator's touch from inside the form's own wait, the only moment at which a
    // request is out. With waits of 2000 and 1000 it comes at 3000 ms, before the answer is due at
    // 8000. The pointer is emptied so that Exit is pressed once.
    wait_hook = [&](int ms) {
        waited += ms;
        if (form && waited >= 3000) {
            testing::click(form->button(1156));
            form = nullptr;
        }
    };
    bridge.assign(bridge.size(), 'X');
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        // Set before the swipe, because the swipe already runs the post and its waits. Set
        // afterwards, the hook would find no form to click on.
        form = &d;
        swipe(d, credit_test::kSwipe);
    });
    // The hook is taken off so that the waits of the later forms do not add to `waited`, which is
    // checked next.
    wait_hook = nullptr;
    // Shows that the form ended at the touch and did not sit out the answer.
    EXPECT_LT(waited, 8000);
    ASSERT_EQ(credit.requests().size(), 1u);
    EXPECT_EQ(out(0, 4), "1200");
    EXPECT_EQ(out(45, 16), credit_test::kCard);
    // The waiting line differs from a finished one in three places: bytes 61 to 68 are blank, the
    // mark at 81 is blank and not "1", and six R's stand where the approval code will go. The sale
    // amount at 69 stays.
    EXPECT_EQ(out(61, 8), std::string(8, ' '));
    EXPECT_EQ(out(69, 8), "   12.34");
    EXPECT_EQ(out(81, 7), " RRRRRR");
    EXPECT_EQ(out(102, 4), "1225");
    // Copied now because the bridge is refilled below. These 150 bytes are what the engine would
    // hand to the form that comes back for the card.
    const std::string waiting = out(0, 150);

    // Another number with track 2 alone. Nothing in the waiting request matches it, so the form
    // has to refuse to touch the record.
    const char kOtherSwipe[] = ";4000000000000002=2512101?";
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "after the answer came" : "before the answer");
        // Brings the count from 3000 to well past 8000, so the second pass meets status 2. The
        // first pass must itself wait less than the remaining five seconds, or the status checked
        // below would no longer be 1.
        if (answered) credit.waited(10000);
        bridge.assign(bridge.size(), 'X');
        std::string message;
        run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
            swipe(d, kOtherSwipe);
            message = d.message();
            testing::click(d.button(1156));
        });
        EXPECT_EQ(message, "Authorization Active");
        EXPECT_EQ(credit.requests().size(), 1u);
        // The record is neither cleared nor overwritten by the other card's form: a request still
        // being worked stays at 1 and an untaken answer stays at 2.
        EXPECT_EQ(platform::get_u16(credit.record.data() + 22), answered ? 2 : 1);
        EXPECT_EQ(bridge[0], 0);
    }

    bridge.assign(bridge.size(), 'X');
    // No swipe, no key and no Exit. The form recognizes its waiting line when it opens, fetches
    // the answer and closes by itself; if it did not, this run would have nothing to end it.
    run(waiting, [](CCreditCardDlg&) {});
    EXPECT_EQ(credit.requests().size(), 1u);
    EXPECT_EQ(out(45, 16), credit_test::kCard);
    EXPECT_EQ(out(69, 8), "   12.34");
    // The mark "1", the approval 777777 and the code "02" replace the blank, the six R's and what
    // followed, so the line reads as if the approval had come at the first try.
    EXPECT_EQ(out(81, 9), "177777702");
    EXPECT_EQ(platform::get_u16(credit.record.data() + 22), 0);
}

// A Return with nothing before it leaves the prompt as it is. A text too short to be a card is
// thrown away whole and the focus stays on the entry, so the next swipe does not land behind the
// remains of the last.
TEST_F(CreditCardDlgTest, TooShortASwipeIsAskedAgainAndAnEmptyEntryDoesNothing) {
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        swipe(d, "");
        EXPECT_EQ(d.message(), "Swipe Credit Card ");
        swipe(d, ";41111?");
        EXPECT_EQ(d.message(), "Re-Swipe Card");
        EXPECT_EQ(shown(d, 1623), "");
        EXPECT_TRUE(d.edit(1623)->hasFocus());
        testing::click(d.button(1156));
    });
    EXPECT_TRUE(credit.calls.empty());
}

// Keyed on the keypad: a 17th digit dropped, ENTER through expiry, zip and CVD (a 5th digit
// unseen), then the on-line post with the zip and CVD in the request.
TEST_F(CreditCardDlgTest, AKeyedCardIsTakenOnTheKeypadAndPostedWithItsZipAndCvd) {
    credit.answer = credit_test::approval("654321");
    std::vector<std::string> prompts;
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        testing::click(d.button(1163));  // Manual Entry
        QApplication::processEvents();
        EXPECT_EQ(d.message(), "Enter Card#, ExDate, Zip");
        for (int id : {1548, 1635, 1634, 1640}) EXPECT_TRUE(d.edit(id)->isVisible()) << id;
        for (int id : {11548, 11635, 11634, 11640}) EXPECT_TRUE(d.label(id)->isVisible()) << id;
        EXPECT_FALSE(d.edit(1623)->isVisible());
        EXPECT_FALSE(d.button(1164)->isVisible());
        EXPECT_FALSE(d.edit(1632)->isVisible());
        EXPECT_TRUE(d.button(1618)->isVisible());
        EXPECT_TRUE(d.edit(1548)->hasFocus());
        // Seventeen digits are pressed and sixteen taken. The last one is dropped for good, unlike
        // the extra digit of the expiry below.
        press(d, "41111111111111119");
        EXPECT_EQ(shown(d, 1548), credit_test::kCard);
        press(d, "E");
        prompts.push_back(d.message());
        EXPECT_TRUE(d.edit(1635)->hasFocus());
        press(d, "12259");  // the 5th digit stays unseen
        EXPECT_EQ(shown(d, 1635), "1225");
        // The keypad remembers the fifth digit although the field shows four. Back removes that
        // one, so the field still reads 1225; a second Back would be needed to change what is
        // seen.
        press(d, "B");  // Back takes the unseen digit first
        EXPECT_EQ(shown(d, 1635), "1225");
        press(d, "E");
        prompts.push_back(d.message());
        press(d, "90210");
        press(d, "E");
        prompts.push_back(d.message());
        press(d, "12345");
        EXPECT_EQ(shown(d, 1640), "1234");
        testing::save_screenshot(d, "credit_card_keyed");
        press(d, "E");
        prompts.push_back(d.message());
        EXPECT_TRUE(d.edit(1548)->hasFocus());
        testing::click(d.button(1618));  // Post
    });
    EXPECT_EQ(prompts, (std::vector<std::string>{"Enter Expiration MMYY", "Enter Zip Code", "Enter CVD Code",
                                                 "Enter CardNbr"}));
    const auto requests = credit.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::uint8_t* data = requests[0].data() + 25;
    // The first two bytes are 0 for a keyed card where a swiped one has 1; the three after them
    // are empty because no authorization number was typed.
    EXPECT_EQ(credit_test::bytes(data, 5), std::string(5, '\0'));  // keyed, no code
    EXPECT_EQ(credit_test::bytes(data + 5, 17), std::string(credit_test::kCard) + '\0');
    EXPECT_EQ(credit_test::bytes(data + 26, 4), "1225");
    // The zip goes to data byte 31, the place where a swiped request carries track 2, and the CVD
    // to 42. The two never meet, since only a keyed card has them.
    EXPECT_EQ(credit_test::bytes(data + 31, 6), std::string("90210\0", 6));
    EXPECT_EQ(credit_test::bytes(data + 42, 5), std::string("1234\0", 5));
    EXPECT_EQ(credit_test::bytes(data + 72, 9), std::string("   12.34\0", 9));
    ASSERT_FALSE(put_sizes.empty());
    EXPECT_EQ(put_sizes.back(), 200u);
    EXPECT_EQ(out(45, 16), credit_test::kCard);
    EXPECT_EQ(out(82, 8), "65432102");
    EXPECT_EQ(out(102, 4), "1225");  // typed MMYY
    EXPECT_EQ(out(107, 1), "1");
    // Without track 1 there is no holder's name, and the 50 bytes come as blanks. They are still
    // written, so the line is 200 long as for a swipe.
    EXPECT_EQ(out(150, 50), std::string(50, ' '));
}

// A keyed card's fields touched out of the keypad's order, as a finger picks them: each touched
// field says what it asks and takes the keypad's digits; no dialog keys come up over the form,
// and the post carries what each field shows.
TEST_F(CreditCardDlgTest, ATouchedFieldOfAKeyedCardTakesTheKeypadsDigits) {
    // The check that no touch keys appear says something only if they are installed for the
    // application, as they are here before the form opens.
    install_touch_keys();  // as the program has them
    credit.answer = credit_test::approval("654321");
    struct Touch {
        int id;
        const char* digits;
        const char* prompt;
        const char* shows;
    };
    // The keypad's ENTER would go expiry, zip, CVD. Starting with the zip and ending with the
    // expiry shows that the digits follow the touched field and not a fixed sequence.
    const Touch touches[] = {
        {1634, "90210", "Enter Zip Code", "90210"},
        {1640, "123", "Enter CVD Code", "123"},
        {1635, "1225", "Enter Expiration MMYY", "1225"},
    };
    std::vector<std::string> prompts, shows;
    bool keys_shown = false;
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        testing::click(d.button(1163));  // Manual Entry
        QApplication::processEvents();
        press(d, "4111111111111111");
        for (const Touch& t : touches) {
            QLineEdit* field = d.edit(t.id);
            // A touch is played as a press inside the field followed by a focus change that names
            // the mouse as its reason. The events are processed before the digits, so the keypad
            // has turned to the new field by then.
            QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &down);
            field->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            const TouchKeys* keys = TouchKeys::find(&d);
            // Once true it stays true, so keys that came up for one field and were gone at the
            // next are still caught.
            keys_shown = keys_shown || (keys && keys->isVisible());
            press(d, t.digits);
            prompts.push_back(d.message());
            shows.push_back(shown(d, t.id));
        }
        testing::click(d.button(1618));  // Post
    });
    EXPECT_FALSE(keys_shown);
    for (std::size_t i = 0; i < std::size(touches); ++i) {
        EXPECT_EQ(prompts[i], touches[i].prompt) << i;
        EXPECT_EQ(shows[i], touches[i].shows) << i;
    }
    const auto requests = credit.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::uint8_t* data = requests[0].data() + 25;
    EXPECT_EQ(credit_test::bytes(data + 5, 17), std::string(credit_test::kCard) + '\0');
    EXPECT_EQ(credit_test::bytes(data + 26, 4), "1225");
    EXPECT_EQ(credit_test::bytes(data + 31, 6), std::string("90210\0", 6));
    EXPECT_EQ(credit_test::bytes(data + 42, 4), std::string("123\0", 4));
}

// A keyed card typed at a keyboard (or by a reader that types), each field ended with Return:
// Return goes on to the next field as the keypad's ENTER does, its prompt shown, and the keypad
// goes on with it (a digit touched after the zip's Return is the CVD's).
TEST_F(CreditCardDlgTest, AKeyedCardTypedAtTheKeyboardGoesOnWithEachReturnAsTheKeypadsEnter) {
    credit.answer = credit_test::approval("654321");
    std::vector<std::string> prompts;
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        testing::click(d.button(1163));  // Manual Entry
        QApplication::processEvents();
        for (const char* typed : {"4111111111111111", "1225", "90210"}) {
            for (const char* c = typed; *c; ++c) {
                // Qt numbers its digit keys in a row from Key_0, so '7' becomes Key_0 + 7. The
                // digit goes along as text too, for that is what a line edit inserts.
                testing::key(QApplication::focusWidget(), Qt::Key_0 + (*c - '0'), Qt::NoModifier,
                             QString(QChar::fromLatin1(*c)));
            }
            testing::key(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::processEvents();
            prompts.push_back(d.message());
        }
        // Pressed on the keypad and not typed: the keypad keeps a field of its own, and this shows
        // that the keyboard's Return moved it on as well.
        press(d, "123");
        testing::click(d.button(1618));  // Post
    });
    EXPECT_EQ(prompts, (std::vector<std::string>{"Enter Expiration MMYY", "Enter Zip Code", "Enter CVD Code"}));
    const auto requests = credit.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::uint8_t* data = requests[0].data() + 25;
    EXPECT_EQ(credit_test::bytes(data + 5, 17), std::string(credit_test::kCard) + '\0');
    EXPECT_EQ(credit_test::bytes(data + 26, 4), "1225");
    EXPECT_EQ(credit_test::bytes(data + 31, 6), std::string("90210\0", 6));
    EXPECT_EQ(credit_test::bytes(data + 42, 4), std::string("123\0", 4));
}

// What a keyed post refuses before anything goes to the credit program.
TEST_F(CreditCardDlgTest, AKeyedPostRefusesWhatItCannotTake) {
    // The box and the message line are checked apart, because the card number of 17 digits and the
    // wrong check digit raise no box. A `focused` of -1 leaves the focus unchecked.
    const struct {
        const char* what;
        std::string card;
        std::string expiry;
        const char* box;  // nullptr: none
        const char* message;
        int focused;
    } cases[] = {
        {"17 typed digits", "41111111111111113", "1225", nullptr, "Card# VALIDATION Err", 1548},
        {"3-digit expiry", credit_test::kCard, "122", "Expiration Dare REQUIRED", "Re-Enter Exp Date", 1635},
        {"11-digit card", "41111111111", "1225", "Card Nbr REQUIRED", "Re-Enter Card Nbr", 1548},
        {"wrong check digit", "4111111111111112", "1225", nullptr, " Card CheckDigit Incorrect", -1},
    };
    // The first case depends on typing: the field itself accepts up to 200 characters, so 17
    // digits do get in from a keyboard, where the keypad would have stopped at 16. It is the post
    // that has to refuse them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.texts.clear();
        std::fill(bridge.begin(), bridge.end(), 'X');
        // A newly built record with no answer set. Should a post get through by mistake, it shows
        // up in `calls`.
        credit = {};
        run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
            testing::click(d.button(1163));
            QApplication::processEvents();
            credit_test::type(d.edit(1548), c.card);
            d.edit(1635)->setFocus();
            QApplication::processEvents();
            credit_test::type(d.edit(1635), c.expiry);
            testing::click(d.button(1618));
            QApplication::processEvents();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.message(), c.message);
            if (c.focused > 0) {
                EXPECT_TRUE(d.edit(c.focused)->hasFocus());
            }
            testing::click(d.button(1156));
        });
        // Not even a read: the fields are checked before the record is touched, so a refused post
        // leaves no trace on the file server.
        EXPECT_TRUE(credit.calls.empty());
        EXPECT_EQ(boxes.texts, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(bridge[0], 0);
    }
}

// A voice authorization: the typed authorization number and code "01" when the engine's number
// at 130-131 is above 0 (the line's amount then zero), else "02"; nothing goes to the credit
// program.
TEST_F(CreditCardDlgTest, AVoiceAuthorizationWritesTheTypedNumberWithoutTheCreditProgram) {
    // The amount looked at is the one at byte 61. With "01" at 130 it becomes 0.00, and with "00"
    // the 99.99 of the line comes back. The sale amount of 12.34 at 69 has no part in it.
    const struct {
        const char* number;
        const char* code;
        const char* amount;
    } cases[] = {{"01", "01", "    0.00"}, {"00", "02", "   99.99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::fill(bridge.begin(), bridge.end(), 'X');
        put_sizes.clear();
        std::vector<std::string> prompts;
        run(credit_test::tender_line("   12.34", "0000", c.number), [&](CCreditCardDlg& d) {
            testing::click(d.button(1164));  // Voice Authorization
            QApplication::processEvents();
            prompts.push_back(d.message());
            EXPECT_TRUE(d.edit(1632)->hasFocus());
            EXPECT_FALSE(d.button(1163)->isVisible());
            EXPECT_FALSE(d.edit(1634)->isVisible());
            // As with the expiry, the digit beyond the limit is pressed but does not show, and
            // ENTER goes on with the six digits that do.
            press(d, "6543217");  // a 7th digit stays unseen
            EXPECT_EQ(shown(d, 1632), "654321");
            press(d, "E");
            prompts.push_back(d.message());
            press(d, "55000000000000049");
            EXPECT_EQ(shown(d, 1548), "5500000000000004");
            press(d, "E");
            prompts.push_back(d.message());
            press(d, "0627");
            press(d, "E");
            prompts.push_back(d.message());
            // A voice entry goes round three fields, authorization, card and expiry. Zip and CVD
            // are left out, so ENTER on the expiry returns to the start.
            EXPECT_TRUE(d.edit(1632)->hasFocus());
            testing::save_screenshot(d, "credit_card_voice");
            testing::click(d.button(1618));
        });
        EXPECT_EQ(prompts, (std::vector<std::string>{"Enter Auth#, Card#, ExpDate", "Enter CardNbr",
                                                     "Enter Expiration MMYY", "Enter AuthNbr"}));
        EXPECT_TRUE(credit.calls.empty());
        ASSERT_FALSE(put_sizes.empty());
        // The last put stops at 150, yet bytes 150 to 199 are expected as zeros where the filler
        // stood. An earlier put must have cleared them, which is why only the last size is
        // compared and not the number of puts.
        EXPECT_EQ(put_sizes.back(), 150u);
        EXPECT_EQ(out(45, 16), "5500000000000004");
        EXPECT_EQ(out(61, 8), c.amount);
        EXPECT_EQ(out(81, 9), std::string("1654321") + c.code);
        EXPECT_EQ(out(102, 4), "0627");
        EXPECT_EQ(out(107, 1), "1");
        EXPECT_EQ(out(150, 50), std::string(50, '\0'));
    }
}

// The same form as a keyed card, but with its own wording for the expiry. In both cases the other
// fields are valid, so the box can only come from the one that is short.
TEST_F(CreditCardDlgTest, AVoiceAuthorizationChecksItsFields) {
    const struct {
        const char* what;
        std::string auth;
        std::string expiry;
        const char* box;
        const char* prompt;
    } cases[] = {
        {"5-digit authorization", "65432", "0627", "Authorization Nbr REQUIRED", "Re-Enter Auth Nbr"},
        {"3-digit expiry", "654321", "062", "Expiration Date REQUIRED", "Re-Enter Exp Date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.texts.clear();
        run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
            testing::click(d.button(1164));
            QApplication::processEvents();
            credit_test::type(d.edit(1632), c.auth);
            credit_test::type(d.edit(1548), "5500000000000004");
            credit_test::type(d.edit(1635), c.expiry);
            testing::click(d.button(1618));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.message(), c.prompt);
            testing::click(d.button(1156));
        });
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        EXPECT_EQ(bridge[0], 0);
    }
}

// A negative sale: the refund layout at opening, code "06" with six blanks, the amount zero.
TEST_F(CreditCardDlgTest, ANegativeSaleIsARefund) {
    // The sign of the amount chooses the refund when the form opens; no button is pressed for it.
    // A typed number leaves four zero bytes for the expiry, since none was entered, while a track
    // brings its own, turned to 1225.
    const struct {
        const char* what;
        std::string typed;  // into the card number field, then Tab
        std::string card;
        std::string expiry;
    } cases[] = {
        {"keyed number", credit_test::kCard, credit_test::kCard, std::string(4, '\0')},
        {"card swiped into the number field", ";4111111111111111=25121010000?", credit_test::kCard, "1225"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(bridge.begin(), bridge.end(), 'X');
        put_sizes.clear();
        run(credit_test::tender_line("  -12.34"), [&](CCreditCardDlg& d) {
            EXPECT_EQ(d.message(), "Enter Auth#, Card#, ExpDate");
            EXPECT_FALSE(d.edit(1623)->isVisible());
            EXPECT_FALSE(d.button(1163)->isVisible());
            EXPECT_TRUE(d.edit(1635)->isVisible());
            EXPECT_TRUE(d.button(1618)->isVisible());
            EXPECT_TRUE(d.edit(1548)->hasFocus());
            // The keypad has no current field in a refund, so its digits and ENTER go nowhere
            // although the card number has the focus. The number has to come from a keyboard or a
            // reader.
            press(d, "123E");  // no keypad field in a refund
            EXPECT_EQ(shown(d, 1548), "");
            credit_test::type(d.edit(1548), c.typed);
            // Return ends the entry. Where a whole track was typed in, this is the point at which
            // it is taken apart and the field is left with the card number alone.
            testing::key(d.edit(1548), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(shown(d, 1548), c.card);
            testing::save_screenshot(d, "credit_card_refund");
            testing::click(d.button(1618));
        });
        EXPECT_TRUE(credit.calls.empty());
        ASSERT_FALSE(put_sizes.empty());
        EXPECT_EQ(put_sizes.back(), 150u);
        EXPECT_EQ(out(45, 16), c.card);
        EXPECT_EQ(out(61, 8), "    0.00");
        // The six blanks stand where an approval code would be, between the mark "1" and the
        // refund's code "06". A refund is not put to the credit program, so there is no code to
        // show.
        EXPECT_EQ(out(81, 9), "1      06");
        EXPECT_EQ(out(102, 4), c.expiry);
        // "1" for both cases: a refund counts as keyed even if the number came from a reader.
        EXPECT_EQ(out(107, 1), "1");
    }
}

// A line marked "9999": a reversal, no exchange with the credit program.
TEST_F(CreditCardDlgTest, ALineMarkedForReversalIsReversed) {
    // Swiped: the track's whole card number and its expiry.
    run(credit_test::tender_line("   12.34", "9999"),
        [&](CCreditCardDlg& d) { swipe(d, credit_test::kSwipe); });
    EXPECT_TRUE(credit.calls.empty());
    ASSERT_FALSE(put_sizes.empty());
    EXPECT_EQ(put_sizes.back(), 150u);
    EXPECT_EQ(out(45, 16), credit_test::kCard);
    // The six R's take the place of an approval code. They are the same six a card waiting for its
    // answer has, but here the mark before them is "1" and not blank.
    EXPECT_EQ(out(81, 9), "1RRRRRR05");  // the engine's code stays
    EXPECT_EQ(out(102, 4), "1225");
    EXPECT_EQ(out(107, 1), "2");

    // Keyed: the keyed number, the expiry from the line's bytes 9-10 and 13-14.
    put_sizes.clear();
    // The "01" at 130 zeroes the amount at 61, as it does for a voice authorization.
    run(credit_test::tender_line("   12.34", "9999", "01"), [&](CCreditCardDlg& d) {
        testing::click(d.button(1163));
        // The expiry 1225 is typed because the form asks for one, but the line gets 1227, put
        // together from "12" at byte 9 and "27" at byte 13.
        press(d, "378282246310005E1225");
        testing::click(d.button(1618));
    });
    EXPECT_TRUE(credit.calls.empty());
    ASSERT_FALSE(put_sizes.empty());
    EXPECT_EQ(put_sizes.back(), 150u);
    EXPECT_EQ(out(45, 15), "378282246310005");
    EXPECT_EQ(out(61, 8), "    0.00");
    EXPECT_EQ(out(81, 9), "1RRRRRR05");
    EXPECT_EQ(out(102, 4), "1227");
    EXPECT_EQ(out(107, 1), "1");
}

TEST_F(CreditCardDlgTest, TheSaleAmountIsPostedAsAnAmount) {
    // An amount without a point counts as cents, so 1234 and 12.34 are the same sale. Both have to
    // reach the field and the request in the eight-character form with two decimals.
    for (const char* amount : {"   12.34", "    1234"}) {
        SCOPED_TRACE(amount);
        credit = {};
        credit.answer = credit_test::approval("123456");
        std::string shown_after;
        run(credit_test::tender_line(amount), [&](CCreditCardDlg& d) {
            swipe(d, credit_test::kSwipe);
            shown_after = shown(d, 1625);
        });
        EXPECT_EQ(shown_after, "   12.34");
        const auto requests = credit.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(credit_test::bytes(requests[0].data() + 25 + 72, 9), std::string("   12.34\0", 9));
    }
}

// A swiped card number longer than the tender line's 16 characters is refused.
TEST_F(CreditCardDlgTest, ASwipedCardNumberOfMoreThan16DigitsIsRefused) {
    // A longer number would run past byte 60 into the amount behind it. It is refused whole and
    // not cut, since the first 16 digits would be another card's number.
    run(credit_test::tender_line(), [&](CCreditCardDlg& d) {
        swipe(d, ";4111111111111111111=251210100000?");
        EXPECT_EQ(d.message(), "Card# VALIDATION Err");
        EXPECT_TRUE(d.isVisible());
        testing::click(d.button(1156));
    });
    EXPECT_TRUE(credit.calls.empty());
    EXPECT_EQ(bridge[0], 0);
}

TEST_F(CreditCardDlgTest, TheCardTypeOfTrack2sPrefix) {
    // The rows sit on the edges of the ranges: 305 is a type and 306 is none, 308 and 358 belong
    // together, 601 is a type and 602 is none. A type is padded to seven characters, and an
    // unknown prefix gives an empty text.
    const struct {
        const char* prefix;
        const char* type;
    } cases[] = {{"360", "DC     "}, {"369", "DC     "}, {"370", "AmExprs"}, {"388", "Diners "},
                 {"389", "CarteBl"}, {"499", "Visa   "}, {"400", "Visa   "}, {"500", ""},
                 {"599", "MstCard"}, {"601", "Discovr"}, {"602", ""},        {"305", "Diners "},
                 {"306", ""},        {"308", "JCB    "}, {"358", "JCB    "}, {"      ", ""}};
    for (const auto& c : cases) EXPECT_EQ(CCreditCardDlg::CardTypeOf(c.prefix), c.type) << c.prefix;

    // In the holder text of a swipe, behind the holder's name.
    CCreditCardDlg d(nullptr, credit_test::tender_line(), host());
    d.ParseSwipe("%B36000000000008^DINER/DAN  ^2512101000000000000000?;36000000000008=2512?");
    EXPECT_EQ(d.holder_text(), std::string("^DINER/DAN   DC") + std::string(35, ' '));
    // Track 1 is the same as before but track 2 breaks off after two digits. The name is still
    // taken, without a type, because the type comes from the prefix of track 2.
    d.ParseSwipe("%B36000000000008^DINER/DAN  ^2512101000000000000000?;36");
    EXPECT_EQ(d.holder_text(), std::string("^DINER/DAN") + std::string(40, ' '));
    d.ParseSwipe(";36000000000008=2512101000000000000000000000000?");
    EXPECT_EQ(d.holder_text(), std::string(50, ' '));
}

TEST_F(CreditCardDlgTest, TheCheckDigit) {
    // The results are those of the Luhn sum. For 79927398713, from the right with every second
    // digit doubled: 3+2+7+7+9+6+7+4+9+9+7 = 70, a multiple of ten; ending in 4 it gives 71. An
    // empty number passes, so a missing one must be caught by another check where it matters.
    const struct {
        const char* number;
        bool ok;
    } cases[] = {{"4111111111111111", true}, {"4111111111111112", false}, {"", true},
                 {"79927398713", true},      {"79927398714", false},      {"378282246310005", true}};
    for (const auto& c : cases) EXPECT_EQ(CCreditCardDlg::CheckDigitOk(c.number), c.ok) << c.number;
}

TEST_F(CreditCardDlgTest, EachHelpButtonShowsItsPage) {
    // Only this one page exists in the site. The other three buttons still open the viewer with
    // their path, and the viewer says that the file is not there.
    site.write("C/POSHelp/CCManual.rtf", "{\\rtf1\\ansi Manual entry: key the card number.\\par}");
    const struct {
        int id;
        const char* page;
    } cases[] = {{1414, "C:\\POSHelp\\CCManual.rtf"},
                 {1415, "C:\\POSHelp\\CCForced.rtf"},
                 {1417, "C:\\POSHelp\\CCAuthorize.rtf"},
                 {1416, "C:\\POSHelp\\CCReversal.rtf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        boxes.texts.clear();
        std::string opened;
        std::string text;
        DialogDriver driver;
        driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& v) {
            opened = v.file_name();
            text = v.shown_text();
        });
        // Two forms are open at once here, the help page over the tender, so both need a handler
        // with the same driver. This is why the test does not go through run(), whose driver knows
        // the tender form only.
        driver.when<CCreditCardDlg>("CCreditCardDlg", [&](CCreditCardDlg& d) {
            testing::click(d.button(c.id));
            testing::click(d.button(1156));
        });
        CCreditCardDlg dialog(nullptr, credit_test::tender_line(), host());
        run_modal(dialog);
        EXPECT_EQ(opened, c.page);
        if (c.id == 1414) {
            EXPECT_EQ(text.find("Manual entry: key the card number."), 0u) << text;
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            EXPECT_EQ(boxes.texts, std::vector<std::string>{"Information file not available"});
        }
    }
}

// A table of cases over one engine line R0 and two swipes S1 (both tracks) and S2 (track 2 only):
// what goes to the credit program and what comes back to the engine.
namespace credit_cases {

using Step = std::function<void(CCreditCardDlg&)>;

const std::string kK = std::string("21004") + std::string(17, ' ');
const std::string kS1 =
    "%B4111111111111111^TESTER/PAT                "
    "^25121010000000000000000?;4111111111111111=25121010000000000000?";
const std::string kS2 = ";4111111111111111=25121010000000000000?";
// What stands between ';' and '?' in either swipe. It is shorter than the 40 characters the
// request holds, so it appears there whole with zeros behind it.
const std::string kT2 = "4111111111111111=25121010000000000000";
const std::string kCard = "4111111111111111";

// Another line than tender_line(), with its own values at the same offsets. "12" at 9 and "26" at
// 13 give a keyed reversal the expiry 1226, the amount at 61 is 2.00, and the code at 88 that a
// reversal keeps is 11.
std::string r0(const std::string& amount = "   12.34", bool reversal = false, const std::string& g = "00") {
    std::string line(150, ' ');
    auto put = [&line](std::size_t at, const std::string& text) { line.replace(at, text.size(), text); };
    put(0, "1 1");
    put(9, "12");
    put(13, "26");
    put(20, "000123");
    put(61, "    2.00");
    put(69, amount);
    put(81, "0");
    put(88, "11");
    put(90, "0042");
    put(98, reversal ? "9999" : "0000");
    put(102, "0000");
    put(107, "0");
    put(128, "00" + g + "00000");
    return line;
}

std::string zeros(std::size_t n) {
    return std::string(n, '\0');
}

// The credit program's answer from record byte 25.
std::string answer(const std::string& first_two, const std::string& text, const std::string& code) {
    // The text is padded or cut to 32 characters so that the code always starts at answer byte 32,
    // record byte 57. "AP" and "APPROVED" make 10 characters, and 22 blanks follow.
    std::string a = first_two + text;
    a.resize(32, ' ');
    a += code + "121526" + "0930" + "\x01" + "VI" + "000";
    return a;
}
const std::string kApproved = answer("AP", "APPROVED", "123456");

// Steps.
Step swipe_in(const std::string& s) {
    // The text is captured by value: the step is stored in the table and runs long after the
    // argument is gone.
    return [s](CCreditCardDlg& d) {
        QLineEdit* entry = d.edit(1623);
        entry->setFocus();
        QApplication::processEvents();
        credit_test::type(entry, s);
        testing::key(entry, Qt::Key_Return);
        QApplication::processEvents();
    };
}
Step keys(const std::string& k) {
    return [k](CCreditCardDlg& d) {
        static const std::map<char, int> kIds = {{'7', 1000}, {'4', 1001}, {'1', 1002}, {'8', 1003},
                                                 {'5', 1004}, {'2', 1005}, {'9', 1006}, {'6', 1007},
                                                 {'3', 1008}, {'0', 1013}, {'B', 1157}, {'E', 1014}};
        for (char c : k) {
            testing::click(d.button(kIds.at(c)));
            QApplication::processEvents();
        }
    };
}
Step click(int id) {
    return [id](CCreditCardDlg& d) {
        testing::click(d.button(id));
        QApplication::processEvents();
    };
}
// Typed by keyboard into a field, with the closing Enter when `enter`.
Step typed(int id, const std::string& text, bool enter = false) {
    // With `enter` the field is ended with Return, which a track typed into the card number field
    // needs to be taken apart. Without it the field keeps the text as typed and the focus stays
    // where it is.
    return [id, text, enter](CCreditCardDlg& d) {
        d.edit(id)->setFocus();
        QApplication::processEvents();
        credit_test::type(d.edit(id), text);
        if (enter) testing::key(d.edit(id), Qt::Key_Return);
        QApplication::processEvents();
    };
}
const Step kPost = click(1618);
const Step kManual = click(1163);
const Step kVoice = click(1164);
const Step kExit = click(1156);

using Bytes = std::vector<std::pair<std::size_t, std::string>>;

// The rows fill these members by position and may stop early, the rest taking the defaults. A new
// member therefore belongs at the end; put in between, it would shift the values of every longer
// row.
struct Case {
    std::string what;
    std::string input;
    std::vector<Step> steps;
    // Unset is the silent credit program. Many rows set an approval although they expect no
    // request, so that a request sent by mistake would end in a visible tender.
    std::optional<std::string> answer = std::nullopt;
    int requests = 0;          // requests written
    Bytes request = {};        // bytes of the first request written (record offsets)
    // Zero stands for no tender, in which case the first byte of the buffer is compared with 0.
    // Otherwise this is the size of the last put: 200 for an on-line approval and 150 for the
    // rest.
    std::size_t put = 0;       // the tender line's size (0: no tender, a first byte of 0)
    Bytes out = {};            // bytes of the tender line
    std::string message = {};  // the message line at the end ("": not looked at)
    // Compared for every row, so an empty list is a claim of its own: no message box came up.
    std::vector<std::string> boxes = {};
    std::vector<std::pair<int, std::string>> fields = {};  // fields' texts at the end
    // What the read claims to have brought. Anything other than 258 stands for a failed read,
    // after which the form must not write.
    int read_length = 258;
    // Written over the first five bytes of the record. A row with another key gives the form a
    // record that is not its own, and it must leave that one alone.
    std::string key = "21004";
};

// The request's bytes of a swiped S1/S2 post of 12.34 (record offsets).
Bytes swiped_request(const std::string& track = kT2, const std::string& amount = "   12.34") {
    // The pieces join without a gap: 0-21, 22-24, 25-29, 30-50, 51-55, 56-96 (added below),
    // 97-105, 106-114, 115-121, 122-125, 126-255 and 256-257. The whole record of 258 bytes is
    // checked, so a stray byte shows wherever it falls. The closing 7 is the number the test puts
    // into the record.
    Bytes b = {{0, kK},
               {22, std::string("\x01\x00\x03", 3)},
               {25, std::string("\x01\x00", 2) + zeros(3)},
               {30, zeros(21)},
               {51, "1225" + zeros(1)},
               {97, amount + zeros(1)},
               {106, zeros(9)},
               {115, "000123" + zeros(1)},
               {122, "0042"},
               {126, zeros(130)},
               {256, std::string("\x07\x00", 2)}};
    // The track's place is 41 bytes wide. A track of up to 40 characters is filled up with zeros,
    // 37 characters taking four of them; a longer one is cut to 40 and closed with one zero.
    if (track.size() <= 40) {
        b.push_back({56, track + zeros(41 - track.size())});
    } else {
        b.push_back({56, track.substr(0, 40) + zeros(1)});
    }
    return b;
}

Bytes approved_out(const std::string& card, const std::string& expiry, char entry, const std::string& holder,
                   const std::string& amount61 = "    2.00") {
    // The holder text is filled up to its 50 bytes, so a row may give only the name and type, or
    // nothing for a card read without track 1.
    std::string h = holder;
    h.resize(50, ' ');
    // Bytes 77 to 80, 106 and 108 to 149 are not looked at. At 81 the mark "1", the code 123456
    // and "02" form one text of nine characters.
    return {{0, r0().substr(0, 45)},
            {45, card},
            {61, amount61},
            {69, "   12.34"},
            {81,
             "1123456"
             "02"},
            {90, r0().substr(90, 12)},
            {102, expiry},
            {107, std::string(1, entry)},
            {150, h}};
}

}  // namespace credit_cases

// Each row is played on a new form and a new record: the steps run in order, then the requests,
// the tender line, the message, the boxes and the fields are compared with the row. The rows are
// grouped by the way the card is entered, and the label in front of each is what a failure
// reports.
TEST_F(CreditCardDlgTest, ATableOfCases) {
    using namespace credit_cases;
    const std::string kVisa = "^TESTER/PAT   Visa   ";
    // Some rows only make sense as pairs. "   -5.00" is a refund but "-5.00   " is an ordinary
    // sale, posted on-line with the amount -5.00. A 17th digit on the keypad is dropped, so Back
    // then removes the 16th, while the fifth digit of an expiry is kept unseen and Back removes
    // that one.
    std::vector<Case> cases = {
        // 1. Swiped approval.
        {"1 swiped S1 approved",
         r0(),
         {swipe_in(kS1)},
         kApproved,
         1,
         swiped_request(),
         200,
         approved_out(kCard, "1225", '2', kVisa)},
        {"1b swiped S2 approved",
         r0(),
         {swipe_in(kS2)},
         kApproved,
         1,
         swiped_request(),
         200,
         approved_out(kCard, "1225", '2', "")},
        // 1c. Amounts.
        {"1c 1234____",
         r0("1234    "),
         {swipe_in(kS2)},
         kApproved,
         1,
         {{97, "   12.34" + zeros(1)}},
         200,
         {},
         "",
         {},
         {{1625, "   12.34"}}},
        {"1c ____1234",
         r0("    1234"),
         {swipe_in(kS2)},
         kApproved,
         1,
         {{97, "   12.34" + zeros(1)}},
         200,
         {},
         "",
         {},
         {{1625, "   12.34"}}},
        {"1c 12.34___",
         r0("12.34   "),
         {swipe_in(kS2)},
         kApproved,
         1,
         {{97, "   12.34" + zeros(1)}},
         200,
         {},
         "",
         {},
         {{1625, "   12.34"}}},
        {"1c _______1", r0("       1"), {swipe_in(kS2)}, kApproved, 1, {{97, "    0.01"}}, 200},
        {"1c ___12.3_", r0("   12.3 "), {swipe_in(kS2)}, kApproved, 1, {{97, "   12.30"}}, 200},
        {"1c ____0.00", r0("    0.00"), {swipe_in(kS2)}, kApproved, 1, {{97, "    0.00"}}, 200},
        {"1c 1234.5__", r0("1234.5  "), {swipe_in(kS2)}, kApproved, 1, {{97, " 1234.50"}}, 200},
        {"1c blanks", r0("        "), {swipe_in(kS2)}, kApproved, 1, {{97, "    0.00"}}, 200},
        // 1d. Refusals.
        {"1d declined",
         r0(),
         {swipe_in(kS1), kExit},
         answer("ER", "CARD DECLINED", "000000"),
         1,
         {},
         0,
         {},
         "ERCARD DECLINED          "},
        {"1d 'a' approves",
         r0(),
         {swipe_in(kS2)},
         answer("aP", "APPROVED", "123456"),
         1,
         {},
         200,
         {{82, "123456"}}},
        {"1d text up to its NUL",
         r0(),
         {swipe_in(kS2), kExit},
         std::string("ERxxx\0yyyyyyyyyyyyyy", 20),
         1,
         {},
         0,
         {},
         "ERxxx"},
        {"1d second swipe only taken, Post writes again",
         r0(),
         {swipe_in(kS1), swipe_in(kS2), kPost, kExit},
         answer("ER", "CARD DECLINED", "000000"),
         2},
        // 1e. No answer.
        {"1e silent, Post again",
         r0(),
         {swipe_in(kS1), kPost, kExit},
         std::nullopt,
         1,
         {},
         0,
         {},
         "No Respones to Request"},
        {"1e short first read",
         r0(),
         {swipe_in(kS1), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "No Respones to Request",
         {},
         {},
         100},
        {"1e another key",
         r0(),
         {swipe_in(kS1), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "No Respones to Request",
         {},
         {},
         258,
         "21005"},
        // 1f. Short swipes.
        {"1f 9 characters",
         r0(),
         {swipe_in("123456789"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Swipe Card",
         {},
         {{1623, ""}}},
        {"1f empty", r0(), {swipe_in(""), kExit}, kApproved, 0, {}, 0, {}, "Swipe Credit Card "},
        {"1f 10 characters",
         r0(),
         {swipe_in("4111111111"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Swipe Credit Card"},
        // 1g. Widths.
        {"1g 48-character track",
         r0(),
         {swipe_in(";4111111111111111=2512101000000000000000000000000?")},
         kApproved,
         1,
         {{56, std::string("4111111111111111=2512101000000000000000000000000").substr(0, 40) + zeros(1)},
          {97, "   12.34"}},
         200},
        {"1g 17-digit number swiped",
         r0(),
         {swipe_in(";41111111111111113=2512101?"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Card# VALIDATION Err"},
        // 2. Keyed.
        {"2 keyed with zip and CVD",
         r0(),
         {kManual, keys("4111111111111111E1226E12345E123"), kPost},
         kApproved,
         1,
         {{22, std::string("\x01\x00\x03", 3)},
          {25, zeros(5)},
          {30, kCard + zeros(5)},
          {51, "1226" + zeros(1)},
          {56, "12345" + zeros(6)},
          {67, "123" + zeros(27)},
          {97, "   12.34" + zeros(1)},
          {115, "000123"},
          {122, "0042"},
          {126, zeros(130)},
          {256, std::string("\x07\x00", 2)}},
         200,
         approved_out(kCard, "1226", '1', "")},
        {"2b limits",
         r0(),
         {kManual, keys("41111111111111113E12267"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "",
         {},
         {{1548, kCard}, {1635, "1226"}}},
        {"2b 17th digit dropped, then Back",
         r0(),
         {kManual, keys("41111111111111113B"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "",
         {},
         {{1548, "411111111111111"}}},
        {"2b hidden digit Back",
         r0(),
         {kManual, keys("E12267B"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "",
         {},
         {{1635, "1226"}}},
        {"2b zip and CVD",
         r0(),
         {kManual, keys("EE1234567890E12345"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "",
         {},
         {{1634, "123456789"}, {1640, "1234"}}},
        {"2b Back on an empty entry",
         r0(),
         {kManual, keys("41E"), typed(1635, "12"), keys("B"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "",
         {},
         {{1635, "12"}}},
        {"2b 17 typed digits",
         r0(),
         {kManual, typed(1548, "41111111111111113"), typed(1635, "1226"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Card# VALIDATION Err"},
        // 2c. Keyed checks.
        {"2c 11-digit card",
         r0(),
         {kManual, typed(1548, "41111111111"), typed(1635, "1226"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Card Nbr",
         {"Card Nbr REQUIRED"}},
        {"2c 3-digit expiry",
         r0(),
         {kManual, typed(1548, kCard), typed(1635, "122"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Exp Date",
         {"Expiration Dare REQUIRED"}},
        {"2c no expiry",
         r0(),
         {kManual, typed(1548, kCard), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Exp Date",
         {"Expiration Dare REQUIRED"}},
        {"2c wrong check digit",
         r0(),
         {kManual, typed(1548, "4111111111111112"), typed(1635, "1226"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         " Card CheckDigit Incorrect"},
        {"2c no zip",
         r0(),
         {kManual, typed(1548, "5500000000000004"), typed(1635, "1226"), kPost},
         kApproved,
         1,
         {{56, zeros(1)}},
         200},
        {"2c 12 digits failing the check",
         r0(),
         {kManual, typed(1548, "123456789012"), typed(1635, "1226"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         " Card CheckDigit Incorrect"},
        // 3. Voice.
        {"3a voice",
         r0(),
         {kVoice, keys("654321E4111111111111111E1226"), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard},
          {61, "    2.00"},
          {81,
           "1654321"
           "02"},
          {102, "1226"},
          {107, "1"},
          {150, zeros(50)}}},
        {"3b voice, number at 130 set",
         r0("   12.34", false, "01"),
         {kVoice, keys("654321E4111111111111111E1226"), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard},
          {61, "    0.00"},
          {81,
           "1654321"
           "01"},
          {102, "1226"},
          {107, "1"}}},
        {"3 voice 5-digit authorization",
         r0(),
         {kVoice, keys("65432E4111111111111111E1226"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Auth Nbr",
         {"Authorization Nbr REQUIRED"}},
        {"3 voice 3-digit expiry",
         r0(),
         {kVoice, keys("654321E4111111111111111E122"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Exp Date",
         {"Expiration Date REQUIRED"}},
        {"3 voice 11-digit card",
         r0(),
         {kVoice, keys("654321E41111111111E1226"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Card Nbr",
         {"Card Nbr REQUIRED"}},
        {"3 voice keypad limits",
         r0(),
         {kVoice, keys("6543217E41111111111111113E12267E"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Enter AuthNbr",
         {},
         {{1632, "654321"}, {1548, kCard}, {1635, "1226"}}},
        {"3c voice, S2 in the card number field",
         r0(),
         {kVoice, keys("654321"), typed(1548, kS2, true), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard},
          {81,
           "1654321"
           "02"},
          {102, "1225"},
          {107, "2"}}},
        // 4. Refunds.
        {"4 refund",
         r0("   -5.00"),
         {typed(1548, kCard), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard}, {61, "    0.00"}, {69, "   -5.00"}, {81, "1      06"}, {102, zeros(4)}, {107, "1"}}},
        {"4b refund, wrong check digit",
         r0("   -5.00"),
         {typed(1548, "4111111111111112"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         " Card CheckDigit Incorrect"},
        {"4c refund, no card number",
         r0("   -5.00"),
         {kPost},
         kApproved,
         0,
         {},
         150,
         {{45, std::string(16, ' ')}, {81, "1      06"}}},
        {"4d refund, S2 in the card number field",
         r0("   -5.00"),
         {typed(1548, kS2, true), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard}, {81, "1      06"}, {102, "1225"}, {107, "1"}}},
        {"4e refund of cents",
         r0("    -500"),
         {typed(1548, kCard), kPost},
         kApproved,
         0,
         {},
         150,
         {{81, "1      06"}},
         "",
         {},
         {{1625, "   -5.00"}}},
        {"4f a leading '-' is no refund",
         r0("-5.00   "),
         {swipe_in(kS2)},
         kApproved,
         1,
         {{97, "   -5.00"}},
         200},
        {"4 refund keypad shows nothing",
         r0("   -5.00"),
         {keys("123E4"), kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Enter Auth#, Card#, ExpDate",
         {},
         {{1548, ""}}},
        // 5. Reversals.
        {"5a reversal swiped",
         r0("   12.34", true),
         {swipe_in(kS1)},
         kApproved,
         0,
         {},
         150,
         {{45, kCard}, {61, "    2.00"}, {81, "1RRRRRR11"}, {102, "1225"}, {107, "2"}, {150, zeros(50)}}},
        {"5a reversal swiped, number at 130 set",
         r0("   12.34", true, "01"),
         {swipe_in(kS1)},
         kApproved,
         0,
         {},
         150,
         {{61, "    0.00"}, {81, "1RRRRRR11"}}},
        {"5b reversal keyed",
         r0("   12.34", true),
         {kManual, keys("4111111111111111E0127E12345"), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard}, {81, "1RRRRRR11"}, {102, "1226"}, {107, "1"}}},
        {"5b reversal keyed, 3-digit expiry",
         r0("   12.34", true),
         {kManual, keys("4111111111111111E012"), kPost, kExit},
         kApproved,
         0,
         {},
         0,
         {},
         "Re-Enter Exp Date",
         {"Expiration Dare REQUIRED"}},
        {"5c reversal over refund",
         r0("   -5.00", true),
         {typed(1548, kCard), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, std::string(16, ' ')}, {81, "1RRRRRR11"}, {102, "1226"}, {107, "1"}}},
        {"5c reversal over refund, S2 in the card number field",
         r0("   -5.00", true),
         {typed(1548, kS2, true), kPost},
         kApproved,
         0,
         {},
         150,
         {{45, kCard}, {81, "1RRRRRR11"}, {102, "1225"}}},
    };
    // 6. The card types, through an on-line approval.
    const struct {
        // The numbers are built to pass the check digit, so that only the prefix decides the
        // outcome. 3880000000000009 gives 6 + 8 + 7 + 9 = 30. The prefixes lie on both sides of a
        // limit, as 500 without a type and 510 with one.
        const char* card;
        const char* type;
    } types[] = {
        {"3600000000000008", "DC     "}, {"3880000000000009", "Diners "}, {"3890000000000007", "CarteBl"},
        {"4990000000000004", "Visa   "}, {"4000000000000002", "Visa   "}, {"5990000000000001", "MstCard"},
        {"5100000000000008", "MstCard"}, {"5000000000000009", ""},        {"6020000000000003", ""},
        {"6010000000000005", "Discovr"}, {"3400000000000000", "AmExprs"}, {"3520000000000005", "JCB    "},
        {"3590000000000000", ""},        {"3060000000000001", ""},        {"3080000000000007", "JCB    "}};
    // The rows are built here because the same number goes into both tracks and into the expected
    // line. The type shows up in the holder text after the name and three blanks; for a prefix
    // without a type only blanks follow.
    for (const auto& t : types) {
        const std::string card = t.card;
        const std::string swipe =
            "%B" + card + "^TESTER/PAT                ^2512101000?;" + card + "=25121010000000000000?";
        cases.push_back({std::string("6 ") + card,
                         r0(),
                         {swipe_in(swipe)},
                         kApproved,
                         1,
                         {},
                         200,
                         approved_out(card, "1225", '2', std::string("^TESTER/PAT   ") + t.type)});
    }
    // The first '^' comes too early to be the end of a card number on track 1. The sale still goes
    // through on track 2, but the holder text stays blank and has no card type either.
    cases.push_back({"6 first '^' at 7",
                     r0(),
                     {swipe_in("%B41111^X^2512101000000000?;4111111111111111=25121010000000000000?")},
                     kApproved,
                     1,
                     {},
                     200,
                     {{150, std::string(50, ' ')}}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to a newly built fake: no answer, no delay and a whole read of 258. The row's own
        // values are set right after, and must not come before it.
        credit = {};
        credit.answer = c.answer;
        credit.read_length = c.read_length;
        std::memcpy(credit.record.data(), c.key.data(), c.key.size());
        // Replaces the 77 of the constructor with the 7 that the expected request ends in, so the
        // row sees the number that was in the record come back.
        platform::put_u16(credit.record.data() + 256, 7);
        std::fill(bridge.begin(), bridge.end(), 'X');
        put_sizes.clear();
        boxes.texts.clear();
        std::string message;
        std::vector<std::pair<int, std::string>> fields;
        run(c.input, [&](CCreditCardDlg& d) {
            // The steps are run to the last even if one of them has closed the form, so a row that
            // ends by itself must not list an Exit after its post.
            for (const Step& step : c.steps) step(d);
            message = d.message();
            // Read while the form object still exists, after the last step. Only the fields a row
            // names are collected, and in its order, so that the two lists can be compared as they
            // are.
            for (const auto& f : c.fields) fields.push_back({f.first, shown(d, f.first)});
        });
        const auto requests = credit.requests();
        EXPECT_EQ(static_cast<int>(requests.size()), c.requests);
        // A row may expect bytes although no request came. The count above has reported that
        // already, and without this guard the first element of an empty list would be read.
        if (!c.request.empty() && !requests.empty()) {
            for (const auto& [at, expected] : c.request)
                EXPECT_EQ(credit_test::bytes(requests[0].data() + at, expected.size()), expected)
                    << "request " << at;
        }
        if (c.put == 0) {
            EXPECT_EQ(bridge[0], 0);
        } else {
            ASSERT_FALSE(put_sizes.empty());
            EXPECT_EQ(put_sizes.back(), c.put);
            // The line begins with "1", and the opening had set that byte to zero. Seeing the '1'
            // again shows that the tender line was put back from its start.
            EXPECT_EQ(bridge[0], '1');
        }
        for (const auto& [at, expected] : c.out)
            EXPECT_EQ(out(at, expected.size()), expected) << "tender " << at;
        // Rows that do not care about the message leave it empty, which also means that a row
        // cannot claim an empty message line.
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(boxes.texts, c.boxes);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST_F(CreditCardDlgTest, ATableOfCheckDigits) {
    // The rows pair a good number with one whose last digit is changed. 5500000000000004 gives 1 +
    // 5 + 4 = 10 and passes; 79927398710 gives 67 and fails. Zeros alone and an empty number both
    // add up to 0, which counts as a multiple of ten.
    const struct {
        const char* number;
        bool ok;
    } cases[] = {{"4111111111111111", true}, {"4111111111111112", false},
                 {"5500000000000004", true}, {"5500000000000005", false},
                 {"79927398713", true},      {"79927398710", false},
                 {"0000000000000000", true}, {"", true}};
    for (const auto& c : cases) EXPECT_EQ(CCreditCardDlg::CheckDigitOk(c.number), c.ok) << c.number;
}

}  // namespace
}  // namespace pos::shell
