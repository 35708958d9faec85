// The debit card form against a PIN pad played on a pseudo-terminal and a scripted file server on
// the terminal's main link, the credit program's answer written into the record while the form
// waits: the pad's frames, the request record and the tender line handed back for sales, money
// back, gratuities and returns; the keypad's display; the PIN read's retries; the swipe and post
// guards; refusals and a silent host; and the engine's request answered by the program's dialogs.
#include "terminal/dialogs/debit_card_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/tests/debit_pad_player.h"
#include "terminal/dialogs/tests/file_server.h"
#include "terminal/shell/devices/pin_pad_frame.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DebitPadPlayer;
using testing::DialogDriver;

namespace debit_test {

// The key fills the record's first 22 bytes, blanks included. The word at 22 follows it directly,
// so its length cannot change without moving the rest of the record.
constexpr char kKey[] = "21004                 ";
// The leading ';' and trailing '?' are the track's sentinels. After a swipe the form's track2() is
// expected to give back the 37 characters between them.
constexpr char kSwipe[] = ";4111111111111111=25121010000000000000?";
// The pad's reply to the debit request: "71", one character, a key serial of 10 and the block.
constexpr char kPinReply[] =
    "71"
    "1"
    "0000000005"
    "0123456789ABCDEF";

// The engine's tender record: blanks with the line's own fields, the sale amount at 69, the
// gratuity number at 130 and the pad's port at 135.
std::string tender(const std::string& sale, const std::string& gratuity_number = "00",
                   const std::string& port = "004") {
    // Each replace puts in as many characters as it takes out, which is what keeps the later
    // offsets true. A caller's sale must therefore be 8 characters, the gratuity number 2 and the
    // port 3. A 7-character sale would pull every field after 69 one place left.
    std::string t(138, ' ');
    t.replace(0, 3, "1 1");
    t.replace(20, 6, "000123");
    t.replace(61, 8, "    2.00");
    t.replace(69, 8, sale);
    t[81] = '0';
    t.replace(88, 2, "11");
    t.replace(90, 4, "0042");
    t.replace(102, 4, "0000");
    t[107] = '0';
    t.replace(128, 2, "00");
    t.replace(130, 2, gratuity_number);
    t.replace(132, 3, "000");
    t.replace(135, 3, port);
    return t;
}

// An approval with the answer text at 90.
testing::FileServer::Record approval(testing::FileServer::Record r, const std::string& code,
                                     const std::string& text) {
    // The word at 22 tells whose turn it is: the form writes 1 with its request, the answer sets
    // 2, and the form leaves 0 once it has taken the answer. The byte at 24 goes from the
    // request's 3 to 13. The blanks cover 25 to 89, so the request's own fields there are gone
    // before the verdict and the code at 57 are laid in.
    platform::put_u16(r.data() + 22, 2);
    r[24] = 13;
    std::memset(r.data() + 25, ' ', 65);
    std::memcpy(r.data() + 25, "APAPPROVED", 10);
    std::memcpy(r.data() + 57, code.data(), code.size());
    std::memset(r.data() + 90, ' ', 100);
    std::memcpy(r.data() + 90, text.data(), std::min<std::size_t>(text.size(), 100));
    return r;
}

// Bytes from 90 on keep what the request had there, unlike in an approval. The text is copied at
// its full length, so it has to fit the 65 blanked bytes. The form shows the first 25 characters
// from 25 as its message, trailing blanks included.
testing::FileServer::Record refusal(testing::FileServer::Record r, const std::string& text) {
    platform::put_u16(r.data() + 22, 2);
    r[24] = 13;
    std::memset(r.data() + 25, ' ', 65);
    std::memcpy(r.data() + 25, text.data(), text.size());
    return r;
}

// The explicit length keeps NULs inside the result, which many of the record's fields contain.
// Nothing checks the range, so the tests assert the record's 258 bytes before they call this.
std::string bytes_at(const std::vector<std::uint8_t>& v, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(v.data() + at), n);
}

// Built by count because a plain literal of NULs would turn into an empty string.
std::string nuls(std::size_t n) {
    return std::string(n, '\0');
}

// What the operator does on the form.
void swipe(CDebitCardDlg& d, const std::string& text) {
    // The text goes in one key at a time, as from a reader that types, and Return ends it. The
    // field must have the focus before the first character. The events are run twice at the end so
    // that whatever the first round queues, such as a move of the focus, is also done before the
    // test looks.
    QLineEdit* e = d.edit(CDebitCardDlg::kSwipeId);
    e->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (char c : text) testing::key(e, Qt::Key_unknown, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    testing::key(e, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
}

// Works the keypad from a script: 'B' is Back, 'E' is Enter and anything else is taken as a digit,
// so only those two letters and 0 to 9 may appear. "500E75" enters 5.00 in one field, moves on and
// enters 0.75 in the next. Events run after each key so that Enter's move to the next field is
// done before the following digit is clicked.
void keys(CDebitCardDlg& d, const std::string& digits) {
    for (char c : digits) {
        if (c == 'B')
            testing::click(d.button(CDebitCardDlg::kBackId));
        else if (c == 'E')
            testing::click(d.button(CDebitCardDlg::kEnterId));
        else
            testing::click(d.button(CDebitCardDlg::digit_id(c - '0')));
        QApplication::processEvents();
    }
}

// For Post the whole exchange with the pad and the host runs inside the click, because the host's
// waits return at once here. Tests can read the message or the written record straight after this
// returns.
void press(CDebitCardDlg& d, int id) {
    testing::click(d.button(id));
    QApplication::processEvents();
}

std::string text_of(CDebitCardDlg& d, int id) {
    return d.edit(id)->text().toStdString();
}

}  // namespace debit_test

using namespace debit_test;

// Holds both far ends of the form for each test. The pad player hears the frames and plays the
// scripted replies, the file server keeps the request record, and the buffer takes the tender line
// handed back. QtApplicationFirst is a base class and not a member because bases are built before
// members, so its work is done before the fakes below are constructed.
class DebitCardDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // The server must already hold a record under the key. The rest of it is zeros. A fatal
    // failure here keeps the test body from running, so no test goes on without a pad. The
    // buffer's 0xEE fill tells bytes the form cleared to 0 from bytes it did not touch.
    void SetUp() override {
        ASSERT_TRUE(pad.ok());
        testing::FileServer::Record r{};
        std::memcpy(r.data(), kKey, 22);
        fs.server.put(r, 7);
        buffer.fill(0xEE);
    }

    // The callbacks hold a pointer to the fixture, which outlives the dialog built in run(). They
    // are the form's ways out to the file server, the clock and the tender line.
    CardHost host() {
        CardHost h;
        h.terminal = 4;
        h.request = [this](std::uint16_t function, const void* data, std::uint16_t length, void* reply,
                           int limit) {
            // The link needs somewhere to put the reply's header. The form is given just the
            // reply's body, so the header is dropped here.
            std::uint8_t head[8] = {};
            return fs.link.FSRequest1(function, length, data, head, reply, limit);
        };
        // The credit program answers while the form waits after its write.
        h.wait = [this](int ms) {
            // No time passes. The 2000 ms wait is taken as the moment the credit program works,
            // and other waits are recorded and nothing more. The stored record, which by then
            // holds the form's request, goes through `answer` and back to the server. An empty
            // `answer` plays a silent host.
            waits.push_back(ms);
            if (ms != 2000 || !answer) return;
            auto stored = fs.server.get(kKey);
            if (stored) fs.server.put(answer(*stored), 7);
        };
        // Each text lands at the start of the buffer and a shorter one leaves the tail as it was.
        // This is how the test can see that opening clears 100 bytes and leaves byte 100 at 0xEE.
        h.put_bridge_text = [this](const void* bytes, std::size_t n) {
            std::memcpy(buffer.data(), bytes, std::min(n, buffer.size()));
        };
        return h;
    }

    // Runs the form on the tender record while `operate` works it; how it ended.
    int run(const std::string& input, const std::function<void(CDebitCardDlg&)>& operate) {
        // The driver is armed before the dialog exists because run_modal does not return until the
        // form closes, so `operate` has to be called from inside its loop. `operate` must
        // therefore end the form, by Exit or by a post that is approved. If it does neither, the
        // run hangs.
        DialogDriver driver;
        driver.when<CDebitCardDlg>("CDebitCardDlg", [&](CDebitCardDlg& d) {
            // Lets the opening finish, the first focus included, before the operator's first
            // action.
            QApplication::processEvents();
            operate(d);
        });
        CDebitCardDlg dialog(nullptr, input, host());
        return run_modal(dialog);
    }

    // The request as the form wrote it (the first write of the record).
    std::vector<std::uint8_t> request() {
        // The form writes the record again when it blanks it after an answer, so the last image
        // would show no request. As the first image is the one taken, a test that runs the form
        // several times must call forget() between runs or it reads the earlier run's request.
        auto images = fs.server.written_images();
        return images.empty() ? std::vector<std::uint8_t>() : images.front();
    }
    std::string output(std::size_t at, std::size_t n) const {
        return std::string(reinterpret_cast<const char*>(buffer.data() + at), n);
    }

    // Being the first member, it is built before the fakes below and destroyed after them.
    testsupport::TempSiteRoot site;
    testing::AnsweredMessageBoxes boxes;
    testing::FileServerOnLink fs;
    // This is the port the tender's "004" selects. A tender with "009" names a port where no pad
    // is played.
    DebitPadPlayer pad{"COM4"};
    std::array<std::uint8_t, 256> buffer{};
    std::vector<int> waits;
    // Set before a run to choose the host's behaviour, and left or made empty for a host that does
    // not answer. It stays in force over later runs until it is replaced.
    std::function<testing::FileServer::Record(testing::FileServer::Record)> answer;
};

TEST_F(DebitCardDlgTest, TheFormOpensOnTheTenderAndThePadOnItsPort) {
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Dialog    Process DEBIT card with Money BACK prompt");
        EXPECT_EQ(d.message(), "Swipe Debit Card ");
        EXPECT_EQ(text_of(d, 1625), "   12.34");
        EXPECT_FALSE(d.edit(1625)->isEnabled());
        EXPECT_EQ(text_of(d, 1626), "    0.00");
        EXPECT_TRUE(d.edit(1351)->isVisible());
        EXPECT_TRUE(d.label(1639)->isVisible());
        EXPECT_FALSE(d.progress()->isVisible());
        EXPECT_FALSE(d.return_mode());
        EXPECT_EQ(d.transaction_code(), "21");
        // The swipe field has the focus from the start, so a card can be read without a touch on
        // the form.
        EXPECT_TRUE(d.edit(1623)->hasFocus());
        for (const auto& [id, caption] : std::vector<std::pair<int, std::string>>{{1000, "7"},
                                                                                  {1001, "4"},
                                                                                  {1002, "1"},
                                                                                  {1003, "8"},
                                                                                  {1004, "5"},
                                                                                  {1005, "2"},
                                                                                  {1006, "9"},
                                                                                  {1007, "6"},
                                                                                  {1008, "3"},
                                                                                  {1013, "0"},
                                                                                  {1157, "Back"},
                                                                                  {1158, "Enter"},
                                                                                  {1618, "Post"},
                                                                                  {1159, "Return"},
                                                                                  {1160, "Money Back"},
                                                                                  {1629, "Clear"},
                                                                                  {1156, "Exit"}})
            EXPECT_EQ(d.button(id)->GetCaption(), caption) << id;
        // The pad hears its frames over a line, so the test waits for them to arrive. Opening
        // sends six: "72", "Q41", "Z71", "Z8" and the two display texts. The seventh, "OFF LINE",
        // comes when the form goes.
        ASSERT_TRUE(pad.wait_for_frames(6));
        testing::save_screenshot(d, "debit_card_opened");
        press(d, 1160);  // Money Back: nothing
        EXPECT_EQ(d.message(), "Swipe Debit Card ");
        press(d, 1156);
    });
    // On line by itself, then "PLEASE WAIT "; off line as the form goes.
    const std::vector<std::string> want = {
        "72", "Q41", "Z71", "Z8", "Z2\x1A----ON LINE-----", "Z2\x1APLEASE WAIT ", "Z2\x1A----OFF LINE----"};
    ASSERT_TRUE(pad.wait_for_frames(want.size()));
    EXPECT_EQ(pad.frames(), want);
    EXPECT_EQ(output(0, 100), nuls(100));
    EXPECT_EQ(buffer[100], 0xEE);  // only the first 100 bytes are cleared at opening
    EXPECT_TRUE(fs.server.written().empty());

    // A sale of minus 5.00 opens as a return; a gratuity number above 0 hides the gratuity.
    run(tender("   -5.00", "01"), [&](CDebitCardDlg& d) {
        EXPECT_TRUE(d.return_mode());
        EXPECT_FALSE(d.edit(1351)->isVisible());
        EXPECT_FALSE(d.label(1639)->isVisible());
        press(d, 1156);
    });
}

TEST_F(DebitCardDlgTest, AnApprovedSaleSendsThePadsCommandAndTheRequestAndHandsBackTheTenderLine) {
    pad.replies({kPinReply});
    answer = [](testing::FileServer::Record r) {
        return approval(r, "777777", "ABCD5678XDB 87654321   1.505XYZ");
    };
    // The amounts of this run: 12.34 sale, 5.00 money back and 1.00 gratuity make the 18.34 sent
    // to the pad and the host. The fee of 1.50 from the answer is added afterwards, so the tender
    // line gets 19.84.
    const int ended = run(tender("   12.34"), [&](CDebitCardDlg& d) {
        swipe(d, kSwipe);
        EXPECT_EQ(d.message(), "Enter Money BACK");
        EXPECT_EQ(text_of(d, 1623), "");
        // The track field shows the card number's last four digits only.
        EXPECT_EQ(text_of(d, 1601), "************1111");
        EXPECT_EQ(d.track2(), "4111111111111111=25121010000000000000");
        EXPECT_TRUE(d.edit(1626)->hasFocus());
        keys(d, "500");
        EXPECT_EQ(text_of(d, 1626), "5.00");
        // Enter takes the keypad from money back to the gratuity, where "100" becomes 1.00.
        keys(d, "E100");
        EXPECT_EQ(text_of(d, 1351), "1.00");
        testing::save_screenshot(d, "debit_card_money_back_and_gratuity");
        press(d, 1618);
    });
    // An approved post ends the form with kIdCancel, so the return value does not announce the
    // approval. The '1' at 81 of the tender line does.
    EXPECT_EQ(ended, kIdCancel);

    // The command on the pad's line, byte for byte.
    const std::string bytes = pad.bytes();
    // The last byte is the exclusive or of everything after the 0x02, the 0x03 included. "70"
    // gives 07, the card number brings it to 02, the separator 1C to 1E, 'D' to 5A, "   18.34"
    // cancels out to 5A, and 03 makes 59. The pieces are joined at run time because a hex escape
    // swallows any hex digits after it: "\x1C" followed by "D" in one literal would be read as a
    // single escape.
    const std::string command =
        std::string("\x02") + "704111111111111111" + "\x1C" + "D   18.34" + "\x03" + "\x59";
    EXPECT_NE(bytes.find(command), std::string::npos);

    // Code "22" marks a sale with money back. The expiry at 51 is the track's 2512 turned round to
    // 1225. The track field is 41 bytes, here 37 characters and 4 NULs. The literals with a NUL
    // inside carry an explicit length, without which they would end at the NUL. Bytes 121, 126 and
    // 205 to 255 are not compared.
    const std::vector<std::uint8_t> r = request();
    ASSERT_EQ(r.size(), 258u);
    const struct {
        std::size_t at;
        std::string want;
    } request_fields[] = {
        {0, "21004                 "},
        {22, std::string("\x01\x00\x03", 3)},
        {25, std::string("\x01\x00", 2)},
        {27, std::string("22\0", 3)},
        {30, nuls(21)},
        {51, "1225"},
        {55, nuls(1)},
        {56, std::string("4111111111111111=25121010000000000000") + nuls(4)},
        {97, std::string("   18.34\0", 9)},
        {106, nuls(9)},
        {115, "000123"},
        {122, "0042"},
        {127, "D"},
        {128, nuls(1)},
        {129, "0000000005" + nuls(6)},
        {145, nuls(1)},
        {146, "0123456789ABCDEF"},
        {162, nuls(1)},
        {163, "    5.00"},
        {171, nuls(34)},
        {256, std::string("\x07\x00", 2)},
    };
    for (const auto& f : request_fields)
        EXPECT_EQ(bytes_at(r, f.at, f.want.size()), f.want) << "request at " << f.at;

    // Fields compared with `line` must come back as the engine sent them. From 128 on nothing of
    // the input survives: the fee, gratuity, money back and the two answer fields are written over
    // the gratuity number and the pad's port, and NULs follow up to 199.
    const std::string line = tender("   12.34");
    const struct {
        std::size_t at;
        std::string want;
    } output_fields[] = {
        {0, line.substr(0, 45)},
        {45, "4111111111111111"},
        {61, "    1.00"},
        {69, "   19.84"},
        {77, line.substr(77, 4)},
        {81, "1"},
        {82, "777777"},
        {88, "22"},
        {90, line.substr(90, 12)},
        {102, "1225"},
        {106, line.substr(106, 1)},
        {107, "2"},
        {108, line.substr(108, 20)},
        {128, "    1.50"},
        {136, "    1.00"},
        {144, "    5.00"},
        {152, "87654321"},
        {160, "5678XDB "},
        {168, nuls(32)},
    };
    for (const auto& f : output_fields)
        EXPECT_EQ(output(f.at, f.want.size()), f.want) << "output at " << f.at;

    // The answer taken, the record is left without card data; the pad went off line.
    auto stored = fs.server.get(kKey);
    // The word at 22 is back to 0, and blanks run from 25 to 255, which takes in the track, the
    // key serial, the PIN block and the host's answer.
    ASSERT_TRUE(stored);
    EXPECT_EQ(platform::get_u16(stored->data() + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data() + 25), 231), std::string(231, ' '));
    EXPECT_EQ(pad.frames().back(), "Z2\x1A----OFF LINE----");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DebitCardDlgTest, TransactionCodesAmountsAndTheFee) {
    // Without "DB" in the answer there is no fee, and the field at 152 gets "00" and six NULs. The
    // field at 160 is filled either way from the answer's characters 4 to 11, here "5678 APP".
    const std::string no_db = "ABCD5678 APPROVED";
    // The code is 21 for a plain sale, 22 with money back and 24 for a return, whatever else was
    // entered. On a return the request carries the amount with its sign turned: 17.34 goes as
    // -17.34, and -5.00 goes as 5.00. The pad and the tender line keep the sign as it was.
    const struct Case {
        const char* what;
        std::string sale;
        std::string gratuity_number;
        std::function<void(CDebitCardDlg&)> operate;
        std::string answer_text;
        std::string pad_amount;  // after "D"
        std::string code;
        std::string request_amount;
        std::string total;
        std::string gratuity;
        std::string money_back;
        std::string fee;
        std::string db_value;
    } cases[] = {
        {"a sale", "   12.34", "00", [](CDebitCardDlg& d) { swipe(d, kSwipe); }, no_db, "   12.34", "21",
         "   12.34", "   12.34", "    0.00", "    0.00", "    0.00", "00" + nuls(6)},
        {"a sale amount without its point is in cents", "1234    ", "00",
         [](CDebitCardDlg& d) { swipe(d, kSwipe); }, no_db, "   12.34", "21", "   12.34", "   12.34",
         "    0.00", "    0.00", "    0.00", "00" + nuls(6)},
        {"Return wins over money back", "   12.34", "00",
         [](CDebitCardDlg& d) {
             // 12.34 and 5.00 make 17.34. The return decides the code and the sign in the request,
             // but the money back still counts in the amount.
             swipe(d, kSwipe);
             keys(d, "500");
             press(d, 1159);
         },
         no_db, "   17.34", "24", "  -17.34", "   17.34", "    0.00", "    5.00", "    0.00", "00" + nuls(6)},
        {"minus 5.00 opens as a return: the pad shows the minus, the request goes without it", "   -5.00",
         "00", [](CDebitCardDlg& d) { swipe(d, kSwipe); }, no_db, "   -5.00", "24", "    5.00", "   -5.00",
         "    0.00", "    0.00", "    0.00", "00" + nuls(6)},
        {"Return, then Clear: a sale again", "   12.34", "00",
         [](CDebitCardDlg& d) {
             // Clear drops the return and the money back but keeps the card. The post that follows
             // goes through with the same card number and no second swipe, for the bare 12.34.
             swipe(d, kSwipe);
             keys(d, "500");
             press(d, 1159);
             press(d, 1629);
             EXPECT_EQ(d.message(), "Swipe Debit Card");
             EXPECT_EQ(text_of(d, 1626), "");
         },
         no_db, "   12.34", "21", "   12.34", "   12.34", "    0.00", "    0.00", "    0.00", "00" + nuls(6)},
        {"Return, then Clear, then money back: 22", "   12.34", "00",
         [](CDebitCardDlg& d) {
             // Clear leaves the keypad without a field, so the money back field is touched before
             // the digits. 12.34 and 2.50 then make 14.84.
             swipe(d, kSwipe);
             press(d, 1159);
             press(d, 1629);
             d.edit(1626)->setFocus(Qt::MouseFocusReason);
             QApplication::processEvents();
             keys(d, "250");
         },
         no_db, "   14.84", "22", "   14.84", "   14.84", "    0.00", "    2.50", "    0.00", "00" + nuls(6)},
        {"a gratuity number above 0: the gratuity counts 0", "   12.34", "01",
         [](CDebitCardDlg& d) {
             swipe(d, kSwipe);
             keys(d, "500");
         },
         no_db, "   17.34", "22", "   17.34", "   17.34", "    0.00", "    5.00", "    0.00", "00" + nuls(6)},
        {"the fee after DB", "   12.34", "00", [](CDebitCardDlg& d) { swipe(d, kSwipe); },
         "ABCD5678XDB 87654321      0.75 ", "   12.34", "21", "   12.34", "   13.09", "    0.00", "    0.00",
         "    0.75", "87654321"},
        {"a fee that is not a number", "   12.34", "00", [](CDebitCardDlg& d) { swipe(d, kSwipe); },
         "ABCD5678XDB 87654321   ABC", "   12.34", "21", "   12.34", "   12.34", "    0.00", "    0.00",
         "    0.00", "87654321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // request() gives the first image written, so the earlier case's images must go first.
        fs.server.forget();
        pad.replies({kPinReply});
        // The lambda refers to this pass's case, which is valid because run() returns before the
        // loop moves on.
        answer = [&](testing::FileServer::Record r) { return approval(r, "123456", c.answer_text); };
        buffer.fill(0xEE);
        // The pad's list of frames grows over the whole test. The count taken here marks where
        // this case begins, so a command from an earlier case with the same amount cannot satisfy
        // the search below.
        const std::size_t frames_before = pad.frames().size();
        run(tender(c.sale, c.gratuity_number), [&](CDebitCardDlg& d) {
            c.operate(d);
            press(d, 1618);
        });
        const std::vector<std::string> frames = pad.frames();
        const std::vector<std::string> ours(frames.begin() + static_cast<long>(frames_before), frames.end());
        EXPECT_NE(std::find(ours.begin(), ours.end(),
                            "704111111111111111\x1C"
                            "D" +
                                c.pad_amount),
                  ours.end());
        const std::vector<std::uint8_t> r = request();
        ASSERT_EQ(r.size(), 258u);
        EXPECT_EQ(bytes_at(r, 27, 3), c.code + nuls(1));
        EXPECT_EQ(bytes_at(r, 97, 9), c.request_amount + nuls(1));
        EXPECT_EQ(bytes_at(r, 163, 8), c.money_back);
        EXPECT_EQ(output(88, 2), c.code);
        // The total is the pad's amount plus the fee: 12.34 with a fee of 0.75 gives 13.09. A fee
        // of "ABC" counts as 0 and leaves 12.34.
        EXPECT_EQ(output(69, 8), c.total);
        EXPECT_EQ(output(61, 8), c.gratuity);
        EXPECT_EQ(output(136, 8), c.gratuity);
        EXPECT_EQ(output(144, 8), c.money_back);
        EXPECT_EQ(output(128, 8), c.fee);
        EXPECT_EQ(output(152, 8), c.db_value);
        EXPECT_EQ(output(160, 8), c.answer_text.substr(4, 8));
    }
}

TEST_F(DebitCardDlgTest, TheKeypadShowsItsEntryInTheFieldItServes) {
    // Digits come in from the right as cents: "5" is 0.05, "50" is 0.50 and "500" is 5.00. Seven
    // digits are the limit, so in "12345678B" the 8 was not taken and Back removes the 7, leaving
    // 1234.56. Taking back the last digit empties the field instead of showing 0.00. Money back is
    // empty even for a lone "B" because the swipe has already wiped the opening "    0.00".
    const struct {
        const char* keys;
        std::string money_back;
        std::string gratuity;
    } cases[] = {
        {"5", "0.05", ""},
        {"50", "0.50", ""},
        {"500", "5.00", ""},
        {"1234567", "12345.67", ""},
        {"12345678", "12345.67", ""},  // the eighth digit is dropped
        {"12345678B", "1234.56", ""},
        {"500B", "0.50", ""},
        {"5B", "", ""},
        {"B", "", ""},
        {"500E", "5.00", ""},
        {"500E7", "5.00", "0.07"},
        {"500E75E", "5.00", "0.75"},
        {"500E75E9", "5.00", "0.75"},  // after Enter from the gratuity the digits show nowhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        run(tender("   12.34"), [&](CDebitCardDlg& d) {
            swipe(d, kSwipe);
            keys(d, c.keys);
            EXPECT_EQ(text_of(d, 1626), c.money_back);
            EXPECT_EQ(text_of(d, 1351), c.gratuity);
            press(d, 1156);
        });
    }
    // Before the swipe there is no target: the digits show nowhere.
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        keys(d, "12");
        EXPECT_EQ(text_of(d, 1626), "    0.00");
        EXPECT_EQ(text_of(d, 1351), "");
        // Touching a field makes it the target with an empty entry.
        d.edit(1351)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        keys(d, "3");
        EXPECT_EQ(text_of(d, 1351), "0.03");
        d.edit(1626)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // Coming back to a field starts its entry afresh, and the amount in the field just left
        // stays as it was.
        keys(d, "4");
        EXPECT_EQ(text_of(d, 1626), "0.04");
        EXPECT_EQ(text_of(d, 1351), "0.03");
        press(d, 1156);
    });
}

TEST_F(DebitCardDlgTest, ThePinReadGoesOnLineAgainOnEotAndGivesUpAfter21FailedReads) {
    // Twenty-two EOTs do not count: the reply after them is taken.
    {
        // Twenty-two is one more than the 21 failed reads that end the attempt. If an EOT counted
        // as a failure, the good reply at the end would not be reached.
        std::vector<std::string> replies(22, DebitPadPlayer::kEotReply);
        replies.push_back(kPinReply);
        pad.replies(replies);
        answer = [](testing::FileServer::Record r) { return approval(r, "123456", "ABCD5678"); };
        run(tender("   12.34"), [&](CDebitCardDlg& d) {
            swipe(d, kSwipe);
            press(d, 1618);
        });
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(output(81, 1), "1");
        // After an EOT: on line again, "ENTER PIN NUMBER", Z71 and the command again.
        const std::string command =
            "704111111111111111\x1C"
            "D   12.34";
        const std::vector<std::string> after = pad.frames_from(command);
        // The nine entries compared below must exist before iterators are taken to them.
        ASSERT_GE(after.size(), 9u);
        // The start-over sends the opening's first five frames, but the sixth asks for the PIN
        // instead of "PLEASE WAIT". The command comes last because the pad has to be on line again
        // before it can take it.
        const std::vector<std::string> want = {command,
                                               "72",
                                               "Q41",
                                               "Z71",
                                               "Z8",
                                               "Z2\x1A----ON LINE-----",
                                               "Z2\x1A"
                                               "ENTER PIN NUMBER",
                                               "Z71",
                                               command};
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 9), want);
    }
    // Twenty-one failed reads (replies of 20 characters and less, replies that are not "71"):
    // the box, nothing written, the form open; after the tenth the pad is started over.
    {
        fs.server.forget();
        boxes.texts.clear();
        // The two kinds alternate, 11 of one and 10 of the other. The first does not begin with
        // "71". The second does, but has 20 characters after it, one short of the 21 the form
        // accepts.
        std::vector<std::string> replies;
        for (int i = 0; i < 21; ++i)
            replies.push_back(i % 2 ? "711000"
                                      "0123456789ABCDEF"
                                    : "81.0123456789ABCDEF");
        pad.replies(replies);
        const std::size_t frames_before = pad.frames().size();
        bool open_after = false;
        std::string message;
        // The form is still open after the failure, so its state is copied out here and Exit
        // closes it. The dialog no longer exists once run() has returned.
        run(tender("   12.34"), [&](CDebitCardDlg& d) {
            swipe(d, kSwipe);
            press(d, 1618);
            open_after = d.isVisible();
            message = d.message();
            press(d, 1156);
        });
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Failure in PIN Read -- Start over"});
        EXPECT_TRUE(open_after);
        EXPECT_EQ(message, "Customer ENTER PIN");
        EXPECT_TRUE(fs.server.written().empty());
        EXPECT_EQ(output(0, 1), nuls(1));
        const std::vector<std::string> frames = pad.frames();
        const std::vector<std::string> ours(frames.begin() + static_cast<long>(frames_before), frames.end());
        const std::string command =
            "704111111111111111\x1C"
            "D   12.34";
        // A failed read does not by itself send the command again. It goes out once for the post
        // and once after the tenth failure, and the remaining reads rely on that second one.
        EXPECT_EQ(std::count(ours.begin(), ours.end(), command), 2);
        const auto first = std::find(ours.begin(), ours.end(), command);
        ASSERT_NE(first, ours.end());
        const std::vector<std::string> want = {"Z71",
                                               command,
                                               "72",
                                               "Q41",
                                               "Z71",
                                               "Z8",
                                               "Z2\x1A----ON LINE-----",
                                               "Z2\x1A"
                                               "ENTER PIN NUMBER"};
        // After the tenth failure "Z71" and the command go out first and the pad is started over
        // behind them, the reverse of the order after an EOT. The length check keeps first + 9
        // from passing the end.
        ASSERT_GE(ours.end() - first, 9);
        EXPECT_EQ(std::vector<std::string>(first + 1, first + 9), want);
    }
    // A pad that cannot be opened: every read fails at once.
    {
        // The texts add up over the runs, so the previous box must go before this one is compared.
        boxes.texts.clear();
        run(tender("   12.34", "00", "009"), [&](CDebitCardDlg& d) {
            swipe(d, kSwipe);
            press(d, 1618);
            press(d, 1156);
        });
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Failure in PIN Read -- Start over"});
        EXPECT_TRUE(fs.server.written().empty());
    }
}

TEST_F(DebitCardDlgTest, ThePadsReplySplitsIntoTheKeyPartAndThePinBlock) {
    // The reply is cut from both ends: "71" and one character in front, the 16 of the PIN block at
    // the back, and whatever lies between is the key part. With 27 characters after "71" that is 1
    // + 10 + 16, and with 21 it is 1 + 4 + 16. The key part's place holds 16 bytes, filled up with
    // NULs when short and cut when long.
    const struct {
        const char* what;
        std::vector<std::string> replies;
        std::string key_part;  // record 129-144
        std::string block;     // record 146-161
        int commands;          // debit requests the pad heard
    } cases[] = {
        {"27 characters after 71", {kPinReply}, "0000000005" + nuls(6), "0123456789ABCDEF", 1},
        {"21 characters after 71",
         {"71"
          "1"
          "0000"
          "FEDCBA9876543210"},
         "0000" + nuls(12),
         "FEDCBA9876543210",
         1},
        {"20 characters are a failed read, the next reply is taken",
         {"71"
          "1"
          "000"
          "FEDCBA9876543210",
          kPinReply},
         "0000000005" + nuls(6),
         "0123456789ABCDEF",
         1},
        {"a key part of 23 characters goes as its first 16",
         {"71"
          "1"
          "ABCDEFGHIJKLMNOPQRSTUVW"
          "0123456789ABCDEF"},
         "ABCDEFGHIJKLMNOP",
         "0123456789ABCDEF",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs.server.forget();
        pad.replies(c.replies);
        answer = [](testing::FileServer::Record r) { return approval(r, "123456", "ABCD5678"); };
        const std::size_t frames_before = pad.frames().size();
        run(tender("   12.34"), [&](CDebitCardDlg& d) {
            swipe(d, kSwipe);
            press(d, 1618);
        });
        const std::vector<std::uint8_t> r = request();
        ASSERT_EQ(r.size(), 258u);
        EXPECT_EQ(bytes_at(r, 129, 16), c.key_part);
        // This byte stays NUL even when the key part fills all 16 places before it.
        EXPECT_EQ(bytes_at(r, 145, 1), nuls(1));
        EXPECT_EQ(bytes_at(r, 146, 16), c.block);
        EXPECT_EQ(output(81, 1), "1");
        const std::vector<std::string> frames = pad.frames();
        // The case with a short first reply also expects one command: the form reads again without
        // asking the pad a second time.
        EXPECT_EQ(std::count_if(frames.begin() + static_cast<long>(frames_before), frames.end(),
                                [](const std::string& f) { return f.compare(0, 2, "70") == 0; }),
                  c.commands);
    }
    // The debit requests' frames on the line, check bytes and all.
    const struct {
        // The last byte follows the amount. 12.34 gives 53, and 17.34 differs in one digit, '7'
        // for '2', which turns it into 56. The return with money back shows the pad no minus,
        // while the sale that came in negative does.
        const char* sale;
        const char* keys;
        bool return_key;
        std::string frame;
    } frames[] = {
        {"   12.34", "", false,
         "\x02"
         "704111111111111111\x1C"
         "D   12.34\x03\x53"},
        {"   12.34", "500", true,
         "\x02"
         "704111111111111111\x1C"
         "D   17.34\x03\x56"},
        {"   -5.00", "", false,
         "\x02"
         "704111111111111111\x1C"
         "D   -5.00\x03\x4F"},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.sale);
        // `answer` still holds the approval from the loop above. These runs depend on it, since
        // nothing in them presses Exit.
        pad.replies({kPinReply});
        // The same bytes for 12.34 went over the line in the cases above, so the search starts
        // where this run begins.
        const std::size_t bytes_before = pad.bytes().size();
        run(tender(f.sale), [&](CDebitCardDlg& d) {
            swipe(d, kSwipe);
            keys(d, f.keys);
            if (f.return_key) press(d, 1159);
            press(d, 1618);
        });
        EXPECT_NE(pad.bytes().find(f.frame, bytes_before), std::string::npos);
    }
}

TEST_F(DebitCardDlgTest, SwipeAndPostGuards) {
    // Swipes of 1 to 9 characters are asked again; an empty entry losing the focus does nothing.
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        swipe(d, "123456789");
        EXPECT_EQ(d.message(), "Re-Swipe Card");
        EXPECT_EQ(text_of(d, 1623), "");
        EXPECT_TRUE(d.edit(1623)->hasFocus());
        press(d, 1629);
        swipe(d, "");
        // Clear writes this text without the trailing blank of the opening message. The match
        // shows that the empty swipe left Clear's message alone.
        EXPECT_EQ(d.message(), "Swipe Debit Card");
        // Post without a card.
        press(d, 1618);
        EXPECT_EQ(d.message(), "Re-Enter Card Nbr");
        press(d, 1156);
    });
    EXPECT_TRUE(fs.server.written().empty());
    // The missing card is noticed before the form asks the server for anything, so there is not
    // even a read.
    EXPECT_TRUE(fs.server.reads.empty());
    EXPECT_TRUE(pad.frames_from("70").empty());

    // A card number of 17 digits is refused before the customer is asked.
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        swipe(d, ";41111111111111113=2512101?");
        press(d, 1618);
        EXPECT_EQ(d.message(), "Card# VALIDATION Err");
        press(d, 1156);
    });
    EXPECT_TRUE(fs.server.written().empty());
    EXPECT_TRUE(pad.frames_from("70").empty());

    // Track 2 of 47 characters goes as its first 40 and a NUL.
    pad.replies({kPinReply});
    answer = [](testing::FileServer::Record r) { return approval(r, "123456", "ABCD5678"); };
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        // The track is longer than its place, so the last of its 41 bytes has to stay a NUL. The
        // cut does not touch the expiry, which sits right after the '='.
        swipe(d, ";4111111111111111=251210100000000000000000000000?");
        press(d, 1618);
    });
    const std::vector<std::uint8_t> r = request();
    ASSERT_EQ(r.size(), 258u);
    EXPECT_EQ(bytes_at(r, 56, 41), "4111111111111111=25121010000000000000000" + nuls(1));
    EXPECT_EQ(output(102, 4), "1225");
}

// A swipe after a post with money back (or a return) is not taken apart: the track field keeps the
// card posted, and the reader's text as it came, sentinels and all, is refused rather than sent.
TEST_F(DebitCardDlgTest, ASwipeAfterAPostWithMoneyBackIsNotTakenApart) {
    pad.replies({kPinReply});
    answer = [](testing::FileServer::Record r) { return refusal(r, "ERDECLINED"); };
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        swipe(d, kSwipe);
        keys(d, "500");
        press(d, 1618);
        // A refused post leaves the form open with its code still at 22. The swipe below is
        // treated differently from a first one because of it.
        EXPECT_EQ(d.transaction_code(), "22");
        // Drops the images of the refused post, so that the empty list at the end speaks for the
        // second post alone.
        fs.server.forget();
        swipe(d, ";5500000000000004=2612101?");
        // Shows how little the swipe changes: the masked field still ends in the posted card's
        // 1111, the refusal stays as the message, and track2() holds the new text with ';' and '?'
        // still on it. The post is then refused before the pad or the server hears of it.
        EXPECT_EQ(text_of(d, 1601), "************1111");
        EXPECT_EQ(d.track2(), ";5500000000000004=2612101?");
        EXPECT_EQ(d.message(), "ERDECLINED" + std::string(15, ' '));
        press(d, 1618);
        EXPECT_EQ(d.message(), "Card# VALIDATION Err");
        press(d, 1156);
    });
    EXPECT_TRUE(fs.server.written().empty());
    const std::vector<std::string> frames = pad.frames();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const std::string& f) { return f.compare(0, 2, "70") == 0; }),
              1);
}

TEST_F(DebitCardDlgTest, ARefusalAndASilentHostKeepTheFormOpen) {
    // One reply for each PIN asked: a second in the same script would go as soon as the first is
    // taken, before the pad is asked again.
    pad.replies({kPinReply});
    answer = [](testing::FileServer::Record r) { return refusal(r, "ERINSUFF FUNDS"); };
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        swipe(d, kSwipe);
        press(d, 1618);
        // The message is 25 characters from the record: 14 of text and 11 blanks.
        EXPECT_EQ(d.message(), "ERINSUFF FUNDS" + std::string(11, ' '));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(buffer[0], 0);
        // The host goes silent: nothing answers, the form stays.
        answer = nullptr;
        pad.replies({kPinReply});
        press(d, 1618);
        EXPECT_EQ(d.message(), "No Respones to Request");
        EXPECT_FALSE(d.progress()->isVisible());
        testing::save_screenshot(d, "debit_card_no_response");
        press(d, 1156);
    });
    // Opening clears 100 bytes of the buffer, yet 200 are NUL here although the fixture filled it
    // with 0xEE. A post that fails thus leaves the longer tender line blank, with nothing in it
    // that could pass for an approval.
    EXPECT_EQ(output(0, 200), nuls(200));

    // An answer of 'a' is an approval.
    fs.server.forget();
    // The unanswered post may have left its request in the store. A bare record, like the one the
    // fixture starts with, keeps that from deciding this run.
    testing::FileServer::Record r{};
    std::memcpy(r.data(), kKey, 22);
    fs.server.put(r, 7);
    pad.replies({kPinReply});
    answer = [](testing::FileServer::Record rec) {
        rec = approval(rec, "654321", "ABCD5678");
        // Replaces the first letter of "APAPPROVED", so the verdict reads "aPAPPROVED" and a
        // lower-case 'a' has to be accepted.
        rec[25] = 'a';
        return rec;
    };
    run(tender("   12.34"), [&](CDebitCardDlg& d) {
        swipe(d, kSwipe);
        press(d, 1618);
    });
    // The approval mark at 81 and the six-character code after it are read as one piece: "1" and
    // "654321".
    EXPECT_EQ(output(81, 7), "1654321");
}

}  // namespace
}  // namespace pos::shell
