// The check verification form: the amounts it shows, a check read by the reader or keyed on the
// keypad, the request it writes into the terminal's request record (every byte), the tender
// record it hands back for a verified check and for a reversal, a refusal and a silent credit
// program that keep it open, and its help page.
#include "terminal/dialogs/check_verify_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

namespace check_test {

using Bytes = std::vector<std::uint8_t>;

// The engine's tender record for a check: the check line (item text at 36-38, the amount at
// 69-76, the reversal mark at 98-101), its numbers at 128-136 and the total due at 137-144.
std::string input(const std::string& item, const std::string& amount, const std::string& due,
                  const std::string& mark = "0000") {
    // The record is 145 blanks, and the eight characters of the total due at 137 end exactly on
    // its last byte, 144. Bytes that no field covers stay blank, and the expected records copy
    // those blanks up to byte 127.
    std::string s(145, ' ');
    // The text replaces just as many characters as it has, so the record keeps its length as long
    // as a field ends by byte 144; a longer text there would lengthen the string. An empty text
    // changes nothing, which is how a due of "" leaves blanks at 137-144.
    auto at = [&s](std::size_t pos, const std::string& text) { s.replace(pos, text.size(), text); };
    at(0, "CHECK");
    at(9, "12");
    at(11, "/x");
    // These two digits come back in the date of a reversal: 25 here is expected as 1225 at byte
    // 102, while the 26 that check_cases::input puts in the same place is expected as 1226.
    at(13, "25");
    // The form copies these six characters into the request at data byte 90, and the T004 set
    // below at 90 to data byte 97.
    at(20, "004711");
    at(36, item);
    at(61, "   50.00");
    at(69, amount);
    at(88, "00");
    at(90, "T004");
    at(98, mark);
    // None of the records expected for this input has 5555 at 102, so a form that left the date
    // bytes alone would fail the comparison.
    at(102, "5555");
    // Expected back as 2 for a verified read and as 1 for a keyed check; the reversal of a read
    // check leaves the 0 as it is.
    at(107, "0");
    at(128, "010000000");
    at(137, due);
    return s;
}

// The tender record expected back: the input's check line with `fields` written over it, zero
// bytes from 128 but for `fields`.
Bytes record(const std::string& in, const std::vector<std::pair<std::size_t, std::string>>& fields) {
    // The copy below stops at 128, so the numbers and the total due that the input carries from
    // there on must come back as zeros.
    Bytes r(200, 0);
    std::memcpy(r.data(), in.data(), 128);
    // Written after the copy, so a field wins over the input's bytes. Nothing checks the end here:
    // offset plus length has to stay within 200. The furthest field in use, eight characters at
    // 164, ends at 171.
    for (const auto& [at, text] : fields) std::memcpy(r.data() + at, text.data(), text.size());
    return r;
}

// The request data expected (from record byte 25, 180 bytes, zero filled).
Bytes request_data(const std::vector<std::pair<std::size_t, std::string>>& fields) {
    // Offsets count from record byte 25, so the check amount at 72 here is byte 97 of the record
    // that the described cases compare.
    Bytes d(180, 0);
    for (const auto& [at, text] : fields) std::memcpy(d.data() + at, text.data(), text.size());
    return d;
}

// The terminal's request record on the file server with a credit program behind it, as the
// form's host sees it: reads by key (function 2), writes (function 9), and the bridge's buffer.
struct CreditProgram {
    using Record = std::array<std::uint8_t, 258>;

    CreditProgram() {
        stored.fill(' ');
        // The key is 22 bytes long, so the 17 bytes after 21004 keep the blanks of the fill. A
        // request is expected to go out under this same key.
        std::memcpy(stored.data(), "21004", 5);
        stored[22] = stored[23] = stored[24] = 0;
        // The form has to send bytes 256-257 back as it read them. A 7 is neither the zero nor the
        // blank that the form fills the rest with, so a lost record number shows.
        stored[256] = 7;
        stored[257] = 0;
    }

    // The callbacks hold the address of this object, so it must outlive the form that gets them.
    // Resetting it with `credit = {}` replaces its contents and not its address, so callbacks
    // handed out earlier go on working and see the new contents.
    CardHost host() {
        CardHost h;
        h.terminal = 4;
        h.request = [this](std::uint16_t function, const void* data, std::uint16_t length, void* reply,
                           int limit) {
            if (function == 2) {
                // The key starts two bytes into the caller's data and is 22 bytes long. The length
                // of the list also counts the reads, which the silent and the reversal tests rely
                // on.
                reads.emplace_back(static_cast<const char*>(data) + 2, 22);
                // At most `limit` bytes are copied, so a smaller reply buffer isn't overrun, yet
                // the return value is the full 258 in either case.
                std::memcpy(reply, stored.data(), std::min<int>(limit, 258));
                return 258;
            }
            if (function == 9 && length == 258) {
                Record r;
                std::memcpy(r.data(), data, 258);
                // The copy is taken before the answer runs, so writes[k] stays as the form sent
                // it, while `stored` goes on to hold the answer that the next read fetches.
                writes.push_back(r);
                stored = r;
                // Only status 1 with kind 3 is answered. The write that clears an answer has
                // status 0, so it isn't taken for a new request, and one answered post makes two
                // writes in all.
                if (r[22] == 1 && r[23] == 0 && r[24] == 3 && answer) answer(stored);
                return 2;
            }
            // Any other function, and a write of any length but 258, gets -1 and leaves no trace
            // in the lists or in the stored record.
            return -1;
        };
        // The time is noted and not spent, so a test can let the form poll until it gives up
        // without waiting for it.
        h.wait = [this](int ms) { waits.push_back(ms); };
        h.put_bridge_text = [this](const void* bytes, std::size_t n) {
            // The count isn't checked against the buffer's 300 bytes. Bytes past it keep what they
            // had, which lets a test see how far the form has written.
            std::memcpy(bridge.data(), bytes, n);
        };
        return h;
    }

    // The credit program answers: status 2, kind 13, its answer data from byte 25 (its verdict
    // first), the approval code at 57 and the answer text at 90.
    static void answered(Record& r, const std::string& verdict, const std::string& approval,
                         const std::string& text) {
        r[22] = 2;
        r[23] = 0;
        r[24] = 13;
        // Bytes 256-257 are left out, so the record number survives the answer. The zeros also end
        // a short answer text: with REF, its characters 4-11 are eight NULs.
        std::fill(r.begin() + 25, r.begin() + 256, 0);
        std::memcpy(r.data() + 25, verdict.data(), verdict.size());
        std::memcpy(r.data() + 57, approval.data(), approval.size());
        // The later copy wins where two meet: a verdict of more than 32 bytes runs into the
        // approval code's place at 57. The answer text has room for 166 bytes before it would
        // reach the record number at 256.
        std::memcpy(r.data() + 90, text.data(), text.size());
    }
    void approve(const std::string& approval, const std::string& text) {
        // The strings are captured by value, so the answer still works when the caller's own are
        // gone. An approval has the single letter A as its verdict; the refusal test puts a whole
        // sentence in that place.
        answer = [approval, text](Record& r) { answered(r, "A", approval, text); };
    }

    // The first write's data (record bytes 25-204) and the rest of its image.
    Bytes written_data(std::size_t k = 0) const {
        // at() throws when write k doesn't exist, so the tests check the number of writes first.
        // An answered post takes two writes, so the request of a second post is number 2 and not
        // 1.
        return Bytes(writes.at(k).begin() + 25, writes.at(k).begin() + 205);
    }
    Bytes bridge_record() const { return Bytes(bridge.begin(), bridge.begin() + 200); }

    // What the next read gets: the blank record at first, then whatever was written last, with the
    // answer in it once the credit program has replied.
    Record stored;
    std::vector<std::string> reads;
    std::vector<Record> writes;
    std::vector<int> waits;
    std::function<void(Record&)> answer;  // none: the credit program is silent
    // 0xEE is neither zero nor blank, so a byte the form leaves alone stands out against the zeros
    // and blanks that the tests expect.
    std::array<std::uint8_t, 300> bridge = [] {
        std::array<std::uint8_t, 300> b;
        b.fill(0xEE);
        return b;
    }();
};

// As a check reader types: one key press a character, then Enter.
void read(CCheckVerifyDlg& d, const std::string& text) {
    QLineEdit* e = d.edit(1623);
    e->setFocus();
    // The key code is the same for every character. The character itself goes along as the event's
    // text, which is what a QLineEdit inserts.
    for (char c : text) testing::key(e, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    testing::key(e, Qt::Key_Return);
    // Lets whatever Enter has queued run before the caller looks at the form.
    QApplication::processEvents();
}

void press(CCheckVerifyDlg& d, int id) {
    testing::click(d.button(id));
}

// Digits on the form's keypad.
void key_in(CCheckVerifyDlg& d, const std::string& digits) {
    // The ids run down the keypad's columns: 7-4-1 from 1000, 8-5-2 from 1003 and 9-6-3 from 1006,
    // with 0 apart at 1013. Keying "12" therefore presses 1002 and then 1005.
    static const std::map<char, int> ids = {{'7', 1000}, {'4', 1001}, {'1', 1002}, {'8', 1003}, {'5', 1004},
                                            {'2', 1005}, {'9', 1006}, {'6', 1007}, {'3', 1008}, {'0', 1013}};
    // at() throws for a character that is not a digit. The caller doesn't name a field, because
    // the form itself decides which one the keypad writes to.
    for (char c : digits) press(d, ids.at(c));
}

std::string shown(CCheckVerifyDlg& d, int id) {
    return d.edit(id)->text().toStdString();
}

// The form is expected to drop the ';' and the closing '?', which leaves 26 characters. The
// account is the 123456789 between the second T and the U. There is no '=' in the line, so a
// verified check gets the date 1249.
constexpr char kRead[] = ";T021000021T 123456789U0101?";
// Counted from 0, CK stands at character 9 and the number starts three further on, at 12.
// Characters 4-11, which the tender record also keeps, are "2345 CK ".
constexpr char kApprovedText[] = "REF12345 CK 00004711 GOOD CHECK";

}  // namespace check_test

using check_test::Bytes;

// Inside pos::shell a plain `testing::` names the project's own helpers, so the GoogleTest base
// has to be written with the leading `::`.
class CheckVerifyDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    CCheckVerifyDlg& open(const std::string& in) {
        // The new form is complete before the old one is deleted, so both exist for a moment. A
        // reference from an earlier open() is dead after this line, which is why the tests take a
        // new one each time.
        dialog = std::make_unique<CCheckVerifyDlg>(nullptr, in, credit.host());
        dialog->show();
        dialog->activateWindow();
        // Keyboard focus belongs to the active window, so the form has to become active before a
        // test types into it or checks where the focus went. If that doesn't happen, the failure
        // is recorded and the test runs on.
        EXPECT_TRUE(testing::process_until([&] { return dialog->isActiveWindow(); }));
        QApplication::processEvents();
        return *dialog;
    }

    testsupport::TempSiteRoot site;
    check_test::CreditProgram credit;
    // Gathers the box texts over the whole test, so a loop that compares them has to empty the
    // list between its cases.
    testing::AnsweredMessageBoxes boxes;
    // Declared last and so destroyed first: the form's callbacks point into `credit`, which must
    // still exist while the form goes away.
    std::unique_ptr<CCheckVerifyDlg> dialog;
};

TEST_F(CheckVerifyDlgTest, TheFormShowsTheAmountsAndWaitsForARead) {
    // Filled before the form opens, since the opening itself clears the start of the buffer.
    credit.bridge.fill('X');
    CCheckVerifyDlg& d = open(check_test::input("CkV", "   50.00", "   30.00"));
    EXPECT_EQ(d.form_id(), 460);
    EXPECT_EQ(d.windowTitle().toStdString(), "Dialog                Check Verification Process");
    const struct {
        int id;
        const char* caption;
    } buttons[] = {{1000, "7"},    {1001, "4"},     {1002, "1"},    {1003, "8"},      {1004, "5"},
                   {1005, "2"},    {1006, "9"},     {1007, "6"},    {1008, "3"},      {1013, "0"},
                   {1157, "Back"}, {1158, "Enter"}, {1618, "Post"}, {1163, "Manual"}, {1629, "Clear"},
                   {1156, "Exit"}, {1406, "Help"}};
    for (const auto& b : buttons) {
        // ASSERT ends the test here, because the next line would use a null button.
        ASSERT_NE(d.button(b.id), nullptr) << b.id;
        EXPECT_EQ(d.button(b.id)->GetCaption(), b.caption);
    }
    const struct {
        int id;
        const char* label;
    } labels[] = {{1625, "Check Amount"}, {1626, "Sale Amount"}, {1643, "Fed Routing#"}, {1644, "Account#"}};
    for (const auto& l : labels) {
        // A field's label has the field's id plus 1000: the label of 1625 is 2625.
        ASSERT_NE(d.label(l.id + 1000), nullptr) << l.id;
        EXPECT_EQ(d.label(l.id + 1000)->text().toStdString(), l.label);
    }
    // The reader's entry, the message line, the magnetic line and the progress bar by their ids.
    EXPECT_EQ(find_control<QLineEdit>(&d, 1623), d.edit(1623));
    ASSERT_NE(find_control<CBtnEnh>(&d, 1624), nullptr);
    // The message line is a button control, and its caption and message() have to give the same
    // text.
    EXPECT_EQ(find_control<CBtnEnh>(&d, 1624)->GetCaption(), d.message());
    EXPECT_NE(find_control<QLineEdit>(&d, 1601), nullptr);
    EXPECT_EQ(find_control<QProgressBar>(&d, 1642), d.progress());
    EXPECT_EQ(check_test::shown(d, 1625), "   50.00");
    EXPECT_EQ(check_test::shown(d, 1626), "   30.00");
    EXPECT_FALSE(d.edit(1625)->isEnabled());
    EXPECT_FALSE(d.edit(1626)->isEnabled());
    // alignment() carries the vertical flags too, so the mask leaves just the horizontal part to
    // compare.
    EXPECT_EQ(d.edit(1625)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(d.message(), "Read or Enter Check Nbrs");
    EXPECT_TRUE(d.edit(1623)->isVisible());
    EXPECT_EQ(d.focusWidget(), d.edit(1623));
    // Password echo hides the read on the screen alone; text() still returns the characters as
    // typed.
    EXPECT_EQ(d.edit(1623)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d.progress()->isHidden());
    EXPECT_TRUE(d.button(1618)->isHidden());
    EXPECT_TRUE(d.edit(1643)->isHidden());
    EXPECT_TRUE(d.edit(1644)->isHidden());
    EXPECT_TRUE(d.label(2643)->isHidden());
    EXPECT_TRUE(d.label(2644)->isHidden());
    // The first 100 bytes of the buffer are cleared: a form closed now leaves no tender.
    EXPECT_EQ(Bytes(credit.bridge.begin(), credit.bridge.begin() + 100), Bytes(100, 0));
    // Byte 100 keeps its X, so the clearing ends at byte 99.
    EXPECT_EQ(credit.bridge[100], 'X');
    testing::save_screenshot(d, "check_verify_opened");
}

// With nothing due, given as 0.00 or as blanks, the field shows 0.00 at first, and posting raises
// it to 0.01 in the field and in the request alike. With 20.00 on 30.00 the check is the smaller,
// so 20.00 is both shown and posted.
TEST_F(CheckVerifyDlgTest, TheSaleAmountIsTheSmallerOfTheCheckAndTheTotalDue) {
    const struct {
        const char* check;
        const char* due;
        const char* shown;
        const char* posted;
    } cases[] = {
        {"   50.00", "   30.00", "   30.00", "   30.00"},
        {"   20.00", "   30.00", "   20.00", "   20.00"},
        {"   50.00", "    0.00", "    0.00", "    0.01"},
        {"   50.00", "", "    0.00", "    0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.check) + " on " + c.due);
        // Without a fresh credit program the writes of earlier cases would still be in the list.
        // It has no answer set either, so a post makes one write, with no clearing after it.
        credit = {};
        CCheckVerifyDlg& d = open(check_test::input("CkV", c.check, c.due));
        EXPECT_EQ(check_test::shown(d, 1626), c.shown);
        check_test::read(d, check_test::kRead);
        ASSERT_EQ(credit.writes.size(), 1u);
        const Bytes data = credit.written_data();
        EXPECT_EQ(std::string(data.begin() + 104, data.begin() + 112), c.posted);
        EXPECT_EQ(check_test::shown(d, 1626), c.posted);
    }
}

// A read check approved: the request record as written, the answer cleared, and the tender
// record handed back, byte for byte.
TEST_F(CheckVerifyDlgTest, AReadCheckIsVerifiedOnLineAndHandedBack) {
    // CbV asks for service C1 in the request, and the item text itself comes back unchanged at 36.
    const std::string in = check_test::input("CbV", "   50.00", "   30.00");
    credit.approve("654321", check_test::kApprovedText);
    CCheckVerifyDlg& d = open(in);
    check_test::read(d, check_test::kRead);

    EXPECT_EQ(check_test::shown(d, 1601), "T021000021T 123456789U0101");
    EXPECT_EQ(check_test::shown(d, 1623), "");
    ASSERT_EQ(credit.writes.size(), 2u);  // the request, then the answer cleared
    // The request: this terminal's key, status 1, kind 3, the data, the record number kept.
    const auto& w = credit.writes[0];
    EXPECT_EQ(std::string(w.begin(), w.begin() + 22), "21004                 ");
    EXPECT_EQ(Bytes(w.begin() + 22, w.begin() + 25), (Bytes{1, 0, 3}));
    Bytes data = check_test::request_data({{2, "10"},
                                           {26, "1249"},
                                           {31, "C1"},
                                           {33, "T021000021T 123456789U0101"},
                                           {72, "   50.00"},
                                           {90, "004711"},
                                           {97, "T004"},
                                           {104, "   30.00"}});
    // A byte of value 1 and not the digit '1'. A keyed check leaves it at zero.
    data[0] = 1;  // read by the reader
    EXPECT_EQ(credit.written_data(), data);
    EXPECT_EQ(Bytes(w.begin() + 205, w.begin() + 256), Bytes(51, 0));
    EXPECT_EQ(Bytes(w.begin() + 256, w.end()), (Bytes{7, 0}));
    // The form lets two seconds go by before its first poll, although here the answer is in the
    // record as soon as the write returns.
    EXPECT_EQ(credit.waits.front(), 2000);
    // The answer taken is cleared: status 0, blank from 25.
    const auto& cleared = credit.writes[1];
    // Byte 24, the kind, is passed over: the comparison takes the status at 22-23 and goes on from
    // 25.
    EXPECT_EQ(Bytes(cleared.begin() + 22, cleared.begin() + 24), (Bytes{0, 0}));
    EXPECT_EQ(Bytes(cleared.begin() + 25, cleared.begin() + 256), Bytes(231, ' '));

    // Byte 61 goes from 50.00 to 0.00 while the check amount stays at 69. The approval code goes
    // to 82, the number found after CK to 152, and characters 4-11 of the answer text to 164.
    // Whatever isn't listed must be the input's own byte up to 127 and zero after that.
    EXPECT_EQ(credit.bridge_record(), check_test::record(in, {{44, "C"},
                                                              {45, "123456789"},
                                                              {61, "    0.00"},
                                                              {69, "   50.00"},
                                                              {81, "1"},
                                                              {82, "654321"},
                                                              {88, "35"},
                                                              {102, "1249"},
                                                              {107, "2"},
                                                              {152, "00004711"},
                                                              {164, "2345 CK "}}));
    EXPECT_FALSE(d.isVisible());
    // The form ends with kIdCancel even though the check was approved, so a caller can't take this
    // code for a refusal. The outcome is in the tender record in the bridge buffer.
    EXPECT_EQ(d.result(), kIdCancel);
}

// CbV gets C1 and CpV gets C2; the other texts tried here, a blank item among them, fall back to
// C0.
TEST_F(CheckVerifyDlgTest, TheLinesItemTextChoosesTheVerificationService) {
    const struct {
        const char* item;
        const char* service;
    } cases[] = {{"CbV", "C1"}, {"CpV", "C2"}, {"CkV", "C0"}, {"Chk", "C0"}, {"   ", "C0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        credit = {};
        CCheckVerifyDlg& d = open(check_test::input(c.item, "   50.00", "   30.00"));
        check_test::read(d, check_test::kRead);
        ASSERT_EQ(credit.writes.size(), 1u);
        const Bytes data = credit.written_data();
        EXPECT_EQ(std::string(data.begin() + 31, data.begin() + 33), c.service);
    }
}

// Counted from 0, CK stands at character 9 in the first text and the eight characters from 12 on
// are taken as the number. In the second it stands at 5, which is too early, so the field gets
// "00" and six NULs, just as when there is no CK.
TEST_F(CheckVerifyDlgTest, TheCheckNumberComesAfterCkPastTheAnswersSixthCharacter) {
    // The expected numbers with NULs are built with an explicit length of 8; a plain literal would
    // end after "00".
    const struct {
        const char* text;
        std::string number;
        const char* part;  // answer text characters 4-11
    } cases[] = {
        {"REF12345 CK 00004711 GOOD", std::string("00004711"), "2345 CK "},
        {"REF1 CK 00004711 GOOD", std::string("00\0\0\0\0\0\0", 8), " CK 0000"},
        {"APPROVED NO NUMBER", std::string("00\0\0\0\0\0\0", 8), "OVED NO "},
        {"REF", std::string("00\0\0\0\0\0\0", 8), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        credit = {};
        credit.approve("A1B2C3", c.text);
        open(check_test::input("CkV", "   50.00", "   30.00"));
        check_test::read(*dialog, check_test::kRead);
        const Bytes r = credit.bridge_record();
        EXPECT_EQ(std::string(r.begin() + 152, r.begin() + 160), c.number);
        // The expected part is filled up to eight with NULs, because the answer record is zero
        // behind a short text. For REF that makes all eight NUL.
        EXPECT_EQ(std::string(r.begin() + 164, r.begin() + 172),
                  std::string(c.part).append(8 - std::strlen(c.part), '\0'));
        EXPECT_EQ(std::string(r.begin() + 82, r.begin() + 88), "A1B2C3");
        // Bytes 144-151 are left zero.
        EXPECT_EQ(Bytes(r.begin() + 144, r.begin() + 152), Bytes(8, 0));
    }
}

// What the reader typed: the magnetic line after a ';' without the last character, its date,
// and the account between the routing number's closing 'T' and the 'U'.
TEST_F(CheckVerifyDlgTest, TheReadGivesTheMagneticLineItsDateAndTheAccount) {
    // A date after '=' is taken with its pairs swapped, so 2512 gives 1225; without an '=' it is
    // 1249. The request has room for 39 characters of the line, but the date comes from the whole
    // of it: in the third case '=2512' lies past the cut and still gives 1225. The account is cut
    // to 16 characters, and without a U it is blank.
    const struct {
        const char* what;
        const char* typed;
        const char* shown;         // field 1601
        std::string request_line;  // data 33-71
        std::string request_date;  // data 26-29
        std::string account;       // record 45-60
        std::string date;          // record 102-105
    } cases[] = {
        {"after its ';'", ";T021000021T 123456789U0101?", "T021000021T 123456789U0101",
         std::string("T021000021T 123456789U0101").append(13, '\0'), "1249", "123456789       ", "1249"},
        {"no ';', a date after '='", "T021000021T 5555U0101=2512?", "T021000021T 5555U0101=2512",
         std::string("T021000021T 5555U0101=2512").append(13, '\0'), "1225", "5555            ", "1225"},
        {"longer than the request takes", ";T021000021T 1234567890123456789012U0101=2512?",
         "T021000021T 1234567890123456789012U0101=2512", "T021000021T 1234567890123456789012U0101", "1225",
         "1234567890123456", "1225"},
        {"no account after the routing number", ";T021000021T 123456789?", "T021000021T 123456789",
         std::string("T021000021T 123456789").append(18, '\0'), "1249", "                ", "1249"},
        // Nothing read: the request's date is NUL-filled, the tender line's blank.
        {"a line of 10 characters or fewer", "0123456789;ABC?", "", std::string(39, '\0'),
         std::string(4, '\0'), "                ", "    "},
    };
    // The last case types 15 characters, enough to post, but once the part up to the ';' and the
    // final character are gone just ABC is left. That is too short for a magnetic line, so the
    // request goes out with an empty one, and the credit program can still approve it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        credit = {};
        credit.approve("123456", "REF");
        CCheckVerifyDlg& d = open(check_test::input("CkV", "   50.00", "   30.00"));
        check_test::read(d, c.typed);
        EXPECT_EQ(check_test::shown(d, 1601), c.shown);
        ASSERT_EQ(credit.writes.size(), 2u);  // every read of 10 characters or more posts
        const Bytes data = credit.written_data();
        EXPECT_EQ(std::string(data.begin() + 33, data.begin() + 72), c.request_line);
        // The amount starts right behind the 39 characters of the line, so a line that wasn't cut
        // would show here as a damaged amount.
        EXPECT_EQ(std::string(data.begin() + 72, data.begin() + 80), "   50.00");
        EXPECT_EQ(std::string(data.begin() + 26, data.begin() + 30), c.request_date);
        const Bytes r = credit.bridge_record();
        EXPECT_EQ(std::string(r.begin() + 45, r.begin() + 61), c.account);
        // In the same way, an account longer than 16 characters would run into this field.
        EXPECT_EQ(std::string(r.begin() + 61, r.begin() + 69), "    0.00");
        EXPECT_EQ(std::string(r.begin() + 102, r.begin() + 106), c.date);
    }
}

// Manual swaps the reader's entry for the two number fields, Enter moves between them, and Post
// joins both into a magnetic line before it sends the same kind of request as a read does.
TEST_F(CheckVerifyDlgTest, KeyedNumbersMakeTheMagneticLine) {
    const std::string in = check_test::input("CkV", "   50.00", "   30.00");
    credit.approve("777777", "REF");
    CCheckVerifyDlg& d = open(in);
    check_test::press(d, 1163);  // Manual
    EXPECT_TRUE(d.manual());
    EXPECT_TRUE(d.edit(1623)->isHidden());
    EXPECT_TRUE(d.button(1618)->isVisible());
    EXPECT_TRUE(d.edit(1643)->isVisible());
    EXPECT_TRUE(d.label(2643)->isVisible());
    EXPECT_TRUE(d.edit(1644)->isVisible());
    EXPECT_EQ(d.message(), "Enter Fed Routing#");
    EXPECT_EQ(d.focusWidget(), d.edit(1643));
    // Eight digits are the fewest the form takes for a routing number, and the four keyed below
    // are the fewest for an account.
    check_test::key_in(d, "12345678");
    check_test::press(d, 1158);  // Enter
    EXPECT_EQ(d.message(), "Enter Account#");
    EXPECT_EQ(d.focusWidget(), d.edit(1644));
    check_test::key_in(d, "1234");
    EXPECT_EQ(check_test::shown(d, 1643), "12345678");
    EXPECT_EQ(check_test::shown(d, 1644), "1234");
    testing::save_screenshot(d, "check_verify_keyed");
    check_test::press(d, 1618);  // Post

    // The line is T, the routing number, T, a blank, the account and U.
    EXPECT_EQ(check_test::shown(d, 1601), "T12345678T 1234U");
    ASSERT_EQ(credit.writes.size(), 2u);
    // Keyed: card input 0, and no date (nothing was read).
    EXPECT_EQ(credit.written_data(), check_test::request_data({{2, "10"},
                                                               {31, "C0"},
                                                               {33, "T12345678T 1234U"},
                                                               {72, "   50.00"},
                                                               {90, "004711"},
                                                               {97, "T004"},
                                                               {104, "   30.00"}}));
    // The check mark at 44, beside the account; blanks where a read check keeps its date.
    Bytes expected = check_test::record(in, {{44, "C"},
                                             {45, "1234"},
                                             {61, "    0.00"},
                                             {69, "   50.00"},
                                             {81, "1"},
                                             {82, "777777"},
                                             {88, "35"},
                                             {107, "1"},
                                             {152, "00"}});
    // record() has copied the input's 5555 into these four bytes. The missing date is NULs in the
    // request but blanks in the tender record, so the two can't share one expected value.
    std::fill_n(expected.begin() + 102, 4, ' ');  // no date read
    EXPECT_EQ(credit.bridge_record(), expected);
}

TEST_F(CheckVerifyDlgTest, TheKeypadKeepsEachNumbersLengthAndBackDropsTheLastDigit) {
    CCheckVerifyDlg& d = open(check_test::input("CkV", "   50.00", "   30.00"));
    // The digits must be lost and not kept for later: the routing field is checked to be empty
    // once Manual has shown it.
    check_test::key_in(d, "123");  // the reader layout: the keypad keys nothing
    // A read cut short by Manual is no read: the entry hides, nothing is asked again or posted.
    QLineEdit* reader = d.edit(1623);
    // Typed key by key and not through read(), which would add Enter and make it a finished read.
    for (char c : std::string("T02"))
        testing::key(reader, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    check_test::press(d, 1163);
    // Runs what leaving the entry may have queued, so that a late message or a moved focus would
    // show in the checks that follow.
    QApplication::processEvents();
    EXPECT_EQ(d.message(), "Enter Fed Routing#");
    EXPECT_EQ(d.focusWidget(), d.edit(1643));
    EXPECT_EQ(check_test::shown(d, 1643), "");
    check_test::key_in(d, "1234567890");
    EXPECT_EQ(check_test::shown(d, 1643), "123456789");  // the tenth digit is dropped
    check_test::press(d, 1157);
    // After Back a digit is added at the end: 123456789 becomes 12345678 and then 123456785.
    check_test::key_in(d, "5");
    EXPECT_EQ(check_test::shown(d, 1643), "123456785");
    check_test::press(d, 1158);
    check_test::key_in(d, "12345678901234567890");
    EXPECT_EQ(check_test::shown(d, 1644), "1234567890123456789");  // the twentieth is dropped
    check_test::press(d, 1157);
    // Two presses take the 19 digits that were kept down to 17; the dropped twentieth doesn't
    // count.
    check_test::press(d, 1157);
    EXPECT_EQ(check_test::shown(d, 1644), "12345678901234567");
    // Enter goes back to the routing number, whose next digit starts it anew.
    check_test::press(d, 1158);
    EXPECT_EQ(d.message(), "Enter Fed Routing#");
    EXPECT_EQ(check_test::shown(d, 1643), "123456785");
    check_test::key_in(d, "9");
    EXPECT_EQ(check_test::shown(d, 1643), "9");
    EXPECT_TRUE(credit.writes.empty());
}

// The routing number must have 8 or 9 digits and the account 4 to 19. Seven digits and none at all
// fail the first rule, and three digits fail the second. The form then stays open with the focus
// on the field at fault, so that the next digits go there.
TEST_F(CheckVerifyDlgTest, ShortKeyedNumbersStopThePost) {
    const struct {
        const char* routing;
        const char* account;
        const char* box;
        int focused;
    } cases[] = {
        {"1234567", "1234", "Fed Routing 8,9 Digits", 1643},
        {"", "1234", "Fed Routing 8,9 Digits", 1643},
        {"12345678", "123", "AccountNbr 4-19 Digits", 1644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.routing) + "/" + c.account);
        credit = {};
        // A new credit program doesn't empty this list, and the comparison below wants exactly one
        // box for each case.
        boxes.texts.clear();
        CCheckVerifyDlg& d = open(check_test::input("CkV", "   50.00", "   30.00"));
        check_test::press(d, 1163);
        check_test::key_in(d, c.routing);
        check_test::press(d, 1158);
        check_test::key_in(d, c.account);
        check_test::press(d, 1618);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        EXPECT_EQ(d.focusWidget(), d.edit(c.focused));
        // The request record isn't even read, so the lengths are checked before the form turns to
        // the credit program. The line in 1601 isn't made up by then either.
        EXPECT_TRUE(credit.reads.empty());
        EXPECT_TRUE(credit.writes.empty());
        EXPECT_EQ(check_test::shown(d, 1601), "");
        EXPECT_TRUE(d.isVisible());
    }
}

TEST_F(CheckVerifyDlgTest, AReversalIsHandedBackWithoutAskingTheCreditProgram) {
    // The 9999 at byte 98 is what makes a reversal: described case 5a has the same mark with a
    // positive amount and is handed back in the same way.
    const std::string in = check_test::input("CbV", "  -50.00", "   30.00", "9999");
    {
        CCheckVerifyDlg& d = open(in);
        EXPECT_TRUE(d.reversal());
        check_test::read(d, check_test::kRead);
        // A read check keeps the line's entry byte.
        EXPECT_EQ(credit.bridge_record(), check_test::record(in, {{45, "123456789"},
                                                                  {61, "    0.00"},
                                                                  {69, "  -50.00"},
                                                                  {81, "1"},
                                                                  {82, "RRRRRR"},
                                                                  {88, "35"},
                                                                  {102, "1225"}}));
        EXPECT_FALSE(d.isVisible());
    }
    {
        // Opening the form clears just the start of the buffer, so without this the bytes from 100
        // on would still hold the first record and could pass for the second one's.
        credit.bridge.fill(0xEE);
        CCheckVerifyDlg& d = open(in);
        check_test::press(d, 1163);
        check_test::key_in(d, "021000021");
        check_test::press(d, 1158);
        check_test::key_in(d, "55501");
        check_test::press(d, 1618);
        // A keyed check sets the entry byte at 107 to 1 even in a reversal. Its date is 1225
        // again, where a keyed check that is verified gets blanks.
        EXPECT_EQ(credit.bridge_record(), check_test::record(in, {{45, "55501"},
                                                                  {61, "    0.00"},
                                                                  {69, "  -50.00"},
                                                                  {81, "1"},
                                                                  {82, "RRRRRR"},
                                                                  {88, "35"},
                                                                  {102, "1225"},
                                                                  {107, "1"}}));
    }
    // `credit` isn't reset between the two blocks, so these two lines cover the read and the keyed
    // reversal together.
    EXPECT_TRUE(credit.reads.empty());
    EXPECT_TRUE(credit.writes.empty());
}

TEST_F(CheckVerifyDlgTest, ARefusalKeepsTheFormAndEveryLongReadPostsAgain) {
    const std::string in = check_test::input("CkV", "   50.00", "   30.00");
    credit.answer = [](check_test::CreditProgram::Record& r) {
        // The verdict is 33 characters long and so reaches byte 57, the first of the approval
        // code's place. It stays whole because the approval code here is empty.
        check_test::CreditProgram::answered(r, "DECLINED - NSF CHECK ON FILE 0042", "", "");
    };
    CCheckVerifyDlg& d = open(in);
    check_test::read(d, check_test::kRead);
    // A refusal is cleared from the request record just as an approval is, so it takes two writes
    // as well.
    ASSERT_EQ(credit.writes.size(), 2u);
    EXPECT_EQ(d.message(), "DECLINED - NSF CHECK ON F");  // the answer's first 25 bytes
    EXPECT_TRUE(d.isVisible());
    // Opening clears bytes 0-99 and leaves byte 100 as it was, so zeros up to 199 mean that the
    // refused post has cleared the buffer further.
    EXPECT_EQ(credit.bridge_record(), Bytes(200, 0));
    // The next read goes into the reader's entry.
    EXPECT_EQ(d.focusWidget(), d.edit(1623));
    testing::save_screenshot(d, "check_verify_refused");

    // Short reads ask for another; an empty one does nothing.
    check_test::read(d, "T0210T");
    EXPECT_EQ(d.message(), "Re-Read Check");
    EXPECT_EQ(check_test::shown(d, 1623), "");
    EXPECT_EQ(d.focusWidget(), d.edit(1623));
    check_test::read(d, "");
    EXPECT_EQ(d.message(), "Re-Read Check");
    EXPECT_EQ(credit.writes.size(), 2u);

    // A read of 10 characters or more posts again, and this one is approved.
    credit.approve("112233", "REF");
    check_test::read(d, ";T011000015T 4455U?");
    ASSERT_EQ(credit.writes.size(), 4u);
    // Writes 0 and 1 belong to the refused post, so the new request is number 2.
    const Bytes again = credit.written_data(2);
    // Seventeen characters and a NUL: the byte behind this shorter line is zero, where the first
    // read's line of 26 still had a character.
    EXPECT_EQ(std::string(again.begin() + 33, again.begin() + 51),
              std::string("T011000015T 4455U").append(1, '\0'));
    const Bytes r = credit.bridge_record();
    EXPECT_EQ(std::string(r.begin() + 45, r.begin() + 49), "4455");
    EXPECT_EQ(std::string(r.begin() + 82, r.begin() + 88), "112233");
    EXPECT_FALSE(d.isVisible());
}

TEST_F(CheckVerifyDlgTest, ASilentCreditProgramLeavesTheFormOpenAndExitLeavesNoTender) {
    CCheckVerifyDlg& d = open(check_test::input("CkV", "   50.00", "   30.00"));
    check_test::read(d, check_test::kRead);
    EXPECT_EQ(d.message(), "No Respones to Request");
    EXPECT_TRUE(d.progress()->isHidden());
    testing::save_screenshot(d, "check_verify_no_answer");
    EXPECT_TRUE(d.isVisible());
    // With no answer there is nothing to clear, so the request remains the single write.
    EXPECT_EQ(credit.writes.size(), 1u);
    EXPECT_EQ(credit.reads.size(), 76u);  // the read before the write, then 75 polls
    // One wait after the write and one after each of the 75 polls make 76. Together they are 2000
    // + 75 x 1000 = 77000 ms, which the host notes without sleeping.
    std::vector<int> waits(76, 1000);
    waits[0] = 2000;  // after the write, then after each poll
    EXPECT_EQ(credit.waits, waits);
    check_test::press(d, 1156);  // Exit
    EXPECT_FALSE(d.isVisible());
    // A record handed back would have the C of CHECK in this byte.
    EXPECT_EQ(credit.bridge[0], 0);
}

TEST_F(CheckVerifyDlgTest, ClearReturnsToTheReaderLayoutAndHelpShowsTheCheckPage) {
    CCheckVerifyDlg& d = open(check_test::input("CkV", "   50.00", "   30.00"));
    check_test::press(d, 1163);
    check_test::key_in(d, "12345678");
    check_test::press(d, 1629);  // Clear
    // Not the text shown on opening, which ends in "Check Nbrs"; the two have to be kept apart
    // when either is changed.
    EXPECT_EQ(d.message(), "Read or Enter Check#s");
    EXPECT_TRUE(d.edit(1623)->isVisible());
    EXPECT_EQ(d.focusWidget(), d.edit(1623));
    EXPECT_TRUE(d.edit(1643)->isHidden());
    EXPECT_TRUE(d.button(1618)->isHidden());
    EXPECT_EQ(check_test::shown(d, 1643), "12345678");  // the keyed text stays
    // Clear changes the layout and not this flag: manual() stays true although the reader's entry
    // is back, so it doesn't tell which layout is on the screen.
    EXPECT_TRUE(d.manual());
    check_test::key_in(d, "9");  // no keypad field now
    EXPECT_EQ(check_test::shown(d, 1643), "12345678");

    testing::DialogDriver driver;
    std::string page;
    // Set up before Help is pressed, so that it is in place when the help form opens. It notes the
    // name of the page's file, which is checked once the press has returned.
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& h) { page = h.file_name(); });
    check_test::press(d, 1406);
    EXPECT_EQ(page, "C:\\POSHelp\\CheckVerify.rtf");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(credit.writes.empty());
}

namespace check_cases {

// The cases' tender record: blanks but for the fields the form reads or overwrites.
std::string input(const std::string& item, const std::string& amount, const std::string& due,
                  const std::string& mark) {
    // Laid out like check_test::input but with other values, such as 26 at 13, 000123 at 20 and
    // 0042 at 90, so the two sets of tests can't both pass on a value fixed in the form.
    std::string s(145, ' ');
    auto at = [&s](std::size_t pos, const std::string& text) { s.replace(pos, text.size(), text); };
    at(0, "1 1");
    at(9, "12");
    at(13, "26");
    at(20, "000123");
    at(36, item);
    at(61, "    2.00");
    at(69, amount);
    // This 0 is expected back as 1, and the 11 at 88 as 35, so a form that left either alone would
    // be caught.
    at(81, "0");
    at(88, "11");
    at(90, "0042");
    at(98, mark);
    at(102, "0000");
    at(107, "0");
    at(128, "000000000");
    at(137, due);
    return s;
}

// Where an expected text stands: the request record as written, the record handed back, a field
// or the message line.
enum class In { kRequest, kRecord, kMessage, kField1601, kField1625, kField1626, kField1643, kField1644 };

// The length of `bytes` is also how much of the request or record is compared, starting at `at`.
// For a field or the message the whole text has to match, and `at` plays no part in the lookup.
struct Expect {
    In in;
    std::size_t at;
    std::string bytes;
};

// Gives a run of NULs that can be joined into an expected string with +; inside a plain literal
// the first NUL would end the text.
std::string z(std::size_t n) {
    return std::string(n, '\0');
}

// With `post` false the numbers stay in their fields, so a case can check what the keypad accepted
// without sending a request.
void keyed(CCheckVerifyDlg& d, const std::string& routing, const std::string& account, bool post = true) {
    check_test::press(d, 1163);
    check_test::key_in(d, routing);
    check_test::press(d, 1158);
    check_test::key_in(d, account);
    if (post) check_test::press(d, 1618);
}

// There is no ';' in front, so the magnetic line is the whole text less its last character. That
// is kL1, 26 characters, which z(13) fills up to the request's 39.
constexpr char kM1[] = "T021000021T 123456789U1001?";
constexpr char kL1[] = "T021000021T 123456789U1001";

}  // namespace check_cases

// The cases written from the form's description alone, each with the bytes it expects.
TEST_F(CheckVerifyDlgTest, TheDescribedCasesGiveTheirBytes) {
    using check_cases::Expect;
    using check_cases::In;
    using check_cases::z;
    // CK stands at character 9, and the number 10012345 at 12-19. The blanks bring the text to 100
    // characters, which at record byte 90 ends at 189, inside the record.
    const std::string at_ck9 = std::string("XYZW12345CK 10012345") + std::string(80, ' ');
    // An amount without a decimal point is in cents: "    5000" shows as 50.00 and goes into the
    // tender record that way, while the request carries the characters as they were given.
    struct Case {
        const char* what;
        std::string item;
        std::string amount;
        std::string due;
        std::string mark;
        std::function<void(CCheckVerifyDlg&)> operate;
        std::string answer_text;  // the credit program approves with this text ("": silent)
        std::vector<Expect> expected;
        int writes;  // the request and the answer cleared, or nothing
    };
    const auto read_m1 = [](CCheckVerifyDlg& d) { check_test::read(d, check_cases::kM1); };
    // Request offsets count from the start of the record, so the service at data byte 31 is looked
    // for at 56. Strings with "\x00" before "10" are split in two, because a hex escape would take
    // the digits in as well, and they carry a length because of the NULs. A check number shorter
    // than eight, such as 1001, is followed by NULs and not padded in front.
    const Case cases[] = {
        {"1: a read check verified",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         read_m1,
         at_ck9,
         {{In::kRequest, 0, "21004                 "},
          {In::kRequest, 22,
           std::string("\x01\x00\x03\x01\x00"
                       "10",
                       7) +
               z(22)},
          {In::kRequest, 51,
           "1249" + z(1) + "C0" + check_cases::kL1 + z(13) + "   50.00" + z(10) + "000123" + z(1) + "0042" +
               z(3) + "   30.00" + z(119) + "\x07" + z(1)},
          {In::kRecord, 0, check_cases::input("CkV", "   50.00", "   30.00", "0000").substr(0, 35)},
          {In::kRecord, 35, " CkV     C"},
          {In::kRecord, 45,
           "123456789       "
           "    0.00"
           "   50.00"},
          {In::kRecord, 81,
           "1654321"
           "35"
           "0042    0000"},
          {In::kRecord, 102, "1249 2"},
          {In::kRecord, 128, z(24) + "10012345" + z(4) + "12345CK " + z(28)},
          {In::kField1626, 0, "   30.00"},
          {In::kMessage, 0, "Enter Money BACK"}},
         2},
        {"2: CbV", "CbV", "   50.00", "   30.00", "0000", read_m1, at_ck9, {{In::kRequest, 56, "C1"}}, 2},
        {"2: CpV", "CpV", "   50.00", "   30.00", "0000", read_m1, at_ck9, {{In::kRequest, 56, "C2"}}, 2},
        {"2: XYZ", "XYZ", "   50.00", "   30.00", "0000", read_m1, at_ck9, {{In::kRequest, 56, "C0"}}, 2},
        {"2: CK at 4",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         read_m1,
         "XYZWCK 1001234567" + std::string(83, ' '),
         {{In::kRecord, 152, "00" + z(6)}, {In::kRecord, 164, "CK 10012"}},
         2},
        {"2: CK at 5",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         read_m1,
         "XYZW1CK 1001234567" + std::string(82, ' '),
         {{In::kRecord, 152, "00" + z(6)}, {In::kRecord, 164, "1CK 1001"}},
         2},
        {"2: no CK",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         read_m1,
         std::string(100, ' '),
         {{In::kRecord, 152, "00" + z(6)}, {In::kRecord, 164, std::string(8, ' ')}},
         2},
        {"2: a shorter check number",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         read_m1,
         "XYZW12345CK 1001",
         {{In::kRecord, 152, "1001" + z(4)}},
         2},
        {"3: keyed",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_cases::keyed(d, "12345678", "1234"); },
         at_ck9,
         {{In::kField1601, 0, "T12345678T 1234U"},
          {In::kRequest, 25,
           std::string("\x00\x00"
                       "10",
                       4) +
               z(22) + z(4) + z(1) + "C0" + "T12345678T 1234U" + z(23) + "   50.00"},
          {In::kRequest, 129, "   30.00"},
          {In::kRecord, 35, " "},
          {In::kRecord, 44, "C1234" + std::string(12, ' ') + "    0.00"},
          {In::kRecord, 81,
           "1654321"
           "35"},
          {In::kRecord, 102, "     1"}},
         2},
        {"3: a tenth routing digit",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_cases::keyed(d, "1234567890", "12345678901234567890", false); },
         at_ck9,
         {{In::kField1643, 0, "123456789"}, {In::kField1644, 0, "1234567890123456789"}},
         0},
        {"3: Back",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) {
             check_test::press(d, 1163);
             // Back takes the 3 off again and leaves 12. Nothing is posted, so the case expects no
             // writes.
             check_test::key_in(d, "123");
             check_test::press(d, 1157);
         },
         at_ck9,
         {{In::kField1643, 0, "12"}},
         0},
        {"3: the longest numbers",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_cases::keyed(d, "123456789", "1234567890123456789"); },
         at_ck9,
         {{In::kField1601, 0, "T123456789T 1234567890123456789U"},
          {In::kRecord, 45,
           "1234567890123456"
           "    0.00"
           "   50.00"}},
         2},
        {"4: 20.00 on 30.00",
         "CkV",
         "   20.00",
         "   30.00",
         "0000",
         read_m1,
         at_ck9,
         {{In::kField1625, 0, "   20.00"},
          {In::kField1626, 0, "   20.00"},
          {In::kRequest, 97, "   20.00"},
          {In::kRequest, 129, "   20.00"},
          {In::kRecord, 69, "   20.00"}},
         2},
        {"4: nothing due",
         "CkV",
         "   50.00",
         "    0.00",
         "0000",
         read_m1,
         at_ck9,
         {{In::kField1626, 0, "    0.01"}, {In::kRequest, 129, "    0.01"}, {In::kRecord, 69, "   50.00"}},
         2},
        {"4: 5000 in cents",
         "CkV",
         "    5000",
         "   30.00",
         "0000",
         read_m1,
         at_ck9,
         {{In::kField1625, 0, "   50.00"},
          {In::kField1626, 0, "   30.00"},
          {In::kRequest, 97, "    5000"},
          {In::kRecord, 69, "   50.00"}},
         2},
        {"5a: a read reversal",
         "CkV",
         "   50.00",
         "   30.00",
         "9999",
         read_m1,
         "",
         {{In::kRecord, 0, check_cases::input("CkV", "   50.00", "   30.00", "9999").substr(0, 45)},
          {In::kRecord, 45,
           "123456789       "
           "    0.00"
           "   50.00"},
          {In::kRecord, 81, "1RRRRRR35"},
          {In::kRecord, 102, "1226 0"},
          {In::kRecord, 128, z(72)}},
         0},
        {"5b: a keyed reversal",
         "CkV",
         "   50.00",
         "   30.00",
         "9999",
         [](CCheckVerifyDlg& d) { check_cases::keyed(d, "12345678", "1234"); },
         "",
         {{In::kRecord, 35, " "},
          {In::kRecord, 45, "1234"},
          {In::kRecord, 82, "RRRRRR35"},
          {In::kRecord, 102, "1226 1"}},
         0},
        {"6: 9 characters",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_test::read(d, "T1234567T"); },
         at_ck9,
         {{In::kMessage, 0, "Re-Read Check"}},
         0},
        {"6: a line of 9 characters",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_test::read(d, "T12345678X"); },
         at_ck9,
         {{In::kField1601, 0, ""}, {In::kRequest, 58, z(39)}, {In::kRecord, 45, std::string(16, ' ')}},
         2},
        {"6: a date after '='",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_test::read(d, "T021000021T 123456789U=2512X"); },
         at_ck9,
         {{In::kRequest, 51, "1225"}, {In::kRecord, 102, "1225"}},
         2},
        {"6: after ';'",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_test::read(d, ";T021000021T 123456789U1001?"); },
         at_ck9,
         {{In::kRequest, 58, std::string(check_cases::kL1) + z(13)}},
         2},
        {"6: a line of 50 characters",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) {
             // The line is 50 characters without the '?'. Its first 39 end at the M, and the
             // amount follows at record byte 97 without a gap.
             check_test::read(d, "T021000021T 123456789U1001ABCDEFGHIJKLMNOPQRSTUVWX?");
         },
         at_ck9,
         {{In::kRequest, 58, "T021000021T 123456789U1001ABCDEFGHIJKLM   50.00"}},
         2},
        {"6: no U",
         "CkV",
         "   50.00",
         "   30.00",
         "0000",
         [](CCheckVerifyDlg& d) { check_test::read(d, "T021000021T 123456789?"); },
         at_ck9,
         {{In::kRecord, 45, std::string(16, ' ')}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        credit = {};
        // An empty text leaves the credit program silent. The cases that use it are the two
        // reversals, which don't ask it.
        if (!c.answer_text.empty()) credit.approve("654321", c.answer_text);
        CCheckVerifyDlg& d = open(check_cases::input(c.item, c.amount, c.due, c.mark));
        c.operate(d);
        // Has to stop the test on a mismatch: writes[0] below isn't checked for range. A case that
        // expects no writes must not look into the request.
        ASSERT_EQ(credit.writes.size(), static_cast<std::size_t>(c.writes));
        for (const Expect& e : c.expected) {
            std::string got;
            switch (e.in) {
                case In::kRequest:
                    got.assign(credit.writes[0].begin() + e.at,
                               credit.writes[0].begin() + e.at + e.bytes.size());
                    break;
                case In::kRecord:
                    // Taken from the whole 300-byte buffer, so offset and length together have to
                    // stay within 300.
                    got.assign(credit.bridge.begin() + e.at, credit.bridge.begin() + e.at + e.bytes.size());
                    break;
                case In::kMessage:
                    // After an approval the form is closed but not deleted, since the fixture
                    // still owns it, so its message and fields can still be read.
                    got = d.message();
                    break;
                case In::kField1601:
                    got = check_test::shown(d, 1601);
                    break;
                case In::kField1625:
                    got = check_test::shown(d, 1625);
                    break;
                case In::kField1626:
                    got = check_test::shown(d, 1626);
                    break;
                case In::kField1643:
                    got = check_test::shown(d, 1643);
                    break;
                case In::kField1644:
                    got = check_test::shown(d, 1644);
                    break;
            }
            // `In` has no way to print itself, so a failure shows it as a number in the order of
            // the enum: 0 for the request, 1 for the record, 2 for the message.
            EXPECT_EQ(got, e.bytes) << static_cast<int>(e.in) << " at " << e.at;
        }
    }
}

}  // namespace
}  // namespace pos::shell
