// The gift card form against a request record of the test's own, answered by a credit program of
// the test's own: the engine's redemptions posted at once on a swipe, the swipe rules of each
// function, CLEAR, the keypad, the check digit of a keyed card, the request's bytes and the answer
// line the engine gets for a new issue, a void and a balance inquiry (which keeps the form open).
#include "terminal/dialogs/gift_card_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/temp_site.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace gift_test {

using Record = RequestRecord;

// The keypad's digits as the form places them.
int digit_id(char d) {
    // The control ids do not rise with the digits, so they are looked up: '0' gives 1617 and '5'
    // gives 1614. The argument must be a character from '0' to '9'.
    static const int ids[] = {1617, 1616, 1611, 1609, 1610, 1614, 1615, 1608, 1612, 1613};
    return ids[d - '0'];
}

// The length is given because the records hold zero bytes inside and between their fields; a
// string made from the pointer alone would end at the first of them.
std::string bytes(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Offsets count from 0 here, and no terminating zero is written, so what follows the text keeps
// its old bytes. The text must fit inside the record.
void put(Record& r, std::size_t at, const std::string& text) {
    std::memcpy(r.data() + at, text.data(), text.size());
}

// A text of `size` zero bytes with the given texts at their offsets.
std::string laid_out(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    // Each text replaces as many bytes as it has, so the size never changes and the gaps stay
    // zero. Comparing with the result therefore also checks that nothing was written between the
    // listed fields.
    std::string out(size, '\0');
    for (const auto& [at, text] : fields) out.replace(at, text.size(), text);
    return out;
}

// The request as the engine puts it: line count, order number, operator, amount, kind digit.
std::string engine_request(char kind, const std::string& amount = "        ") {
    // The amount must be exactly 8 characters: it fills bytes 15 to 22, and the kind digit then
    // lands at byte 24 after one blank. A shorter amount would move the kind to another place.
    std::string r = "02 000123 0007 " + amount + " ";
    r += kind;
    r.resize(50, ' ');
    return r;
}

// The terminal's request record on its file server, and the credit program that answers the
// request written into it (nothing answers without one).
struct CreditOnRecord {
    // The key takes bytes 0 to 21, padded with blanks. The status at 22 stays 0, meaning no
    // request is waiting, and the record number 31 stands at 256, behind the 256 bytes of data.
    CreditOnRecord() {
        std::memset(record.data(), ' ', 22);
        std::memcpy(record.data(), "21004", 5);
        platform::put_u16(record.data() + 256, 31);
    }

    // The callbacks hold a pointer to this object, so it must stay in place while a form uses it.
    // The tests start afresh by assigning a new value to the fixture's member, which keeps the
    // address the same.
    CardHost host() {
        CardHost h;
        h.terminal = 4;
        h.request = [this](std::uint16_t function, const void* data, std::uint16_t, void* reply, int) -> int {
            // Function 2 reads the record. The credit program gets its turn here, on the first
            // read after a request was written, so the form meets its answer the first time it
            // looks.
            if (function == 2) {
                // With no credit function set the request stays pending and the record keeps its
                // status 1, which is how a silent host is played.
                if (pending && credit) {
                    credit(record);
                    // Status 2 and kind 13 mark the record as answered. They are set here for
                    // approvals and refusals alike, so the credit functions fill in just the bytes
                    // from 25 on.
                    platform::put_u16(record.data() + 22, 2);
                    record[24] = 13;
                    pending = false;
                }
                std::memcpy(reply, record.data(), record.size());
                return static_cast<int>(record.size());
            }
            // Function 9 writes the whole record. Every image is kept in order, including the ones
            // that clear the record.
            if (function == 9) {
                Record w;
                std::memcpy(w.data(), data, w.size());
                writes.push_back(w);
                record = w;
                // A write with status 1 is a request; a clearing write has another status and
                // takes back a request still waiting.
                pending = platform::get_u16(w.data() + 22) == 1;
                return 2;
            }
            return -1;
        };
        // Returns at once, so a form waiting for a host that never answers gets through its waits
        // without delay.
        h.wait = [](int) {};
        h.put_bridge_text = [this](const void* b, std::size_t n) {
            // A put shorter than the buffer leaves the rest as it was, so the bytes that still
            // hold 'x' show how far the form wrote.
            std::memcpy(bridge.data(), b, std::min(n, bridge.size()));
        };
        return h;
    }

    // The request data (record bytes 25-144) of each request written.
    std::vector<std::string> requests() const {
        // Leaves out the clearing writes. Offsets in the returned texts count from record byte 25:
        // the amount at 72 is record byte 97, and the track at 31 is record byte 56.
        std::vector<std::string> out;
        for (const Record& w : writes)
            if (platform::get_u16(w.data() + 22) == 1) out.push_back(bytes(w.data() + 25, 120));
        return out;
    }

    Record record{};
    std::vector<Record> writes;
    bool pending = false;
    // Called with the pending request still in the record, which it overwrites with the answer.
    // Left empty, the host stays silent.
    std::function<void(Record&)> credit;
    // Filled with 'x' because the form writes zeros, blanks and digits, so bytes it did not touch
    // can be told apart.
    std::string bridge = std::string(200, 'x');
};

// The credit program's approval: 'A' and its message at 25, the approval code at 57 and the
// answer text at 90-189.
std::function<void(Record&)> approves(const std::string& answer_text) {
    // Clears bytes 25 to 255 and so leaves the key, the status and the record number alone. The
    // answer text is held by value, since the function runs long after this call has returned, and
    // it may have at most 100 characters.
    return [answer_text](Record& r) {
        std::memset(r.data() + 25, 0, 231);
        put(r, 25, "AP GIFT APPROVED");
        put(r, 57, "654321");
        std::memset(r.data() + 90, ' ', 100);
        put(r, 90, answer_text);
    };
}

std::function<void(Record&)> declines(const std::string& text) {
    // The text begins at 25, where an approval has its 'A'. Another first letter, such as the 'E'
    // of "ER", makes it a refusal.
    return [text](Record& r) {
        std::memset(r.data() + 25, 0, 231);
        put(r, 25, text);
    };
}

// The number 6035710000000000 passes the Luhn check: 6, 3 and 7 doubled give 3, 6 and 5, the other
// digits add 6, and the total is 20. The form drops the ';' and the '?' and keeps what is between
// them.
constexpr char kSwipe[] = ";6035710000000000=4912101?";

}  // namespace gift_test

using namespace gift_test;

// The base classes are built before the members, so the Qt application exists before the message
// box fake and before any form. The forms are locals of the tests and are gone before credit,
// which their callbacks use.
class GiftCardDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // The form is shown without a modal loop, so a test can take its steps one by one and read
    // result() afterwards. A fresh credit must be in place before this call, because opening
    // already writes to the bridge text.
    std::unique_ptr<CGiftCardDlg> open(const std::string& request) {
        auto d = std::make_unique<CGiftCardDlg>(request, credit.host());
        d->show();
        d->activateWindow();
        QApplication::setActiveWindow(d.get());
        // Focus is reported just for widgets of the active window, so the focus checks need this
        // wait. EXPECT is used because a function that returns a value cannot hold an ASSERT.
        EXPECT_TRUE(testing::process_until([&] { return d->isActiveWindow(); }));
        settle();
        return d;
    }
    // Handling one event may queue another, as when a focus change is followed by a notification,
    // so several passes are made before a test looks at the form.
    static void settle() {
        for (int i = 0; i < 6; ++i) QApplication::processEvents();
    }
    // Types the text into the focused field as a keyboard (or a keyboard reader) does, and its
    // Enter when `enter`.
    static void type(const std::string& text, bool enter) {
        // The widget is taken once at the start, so the whole text and its Enter go to the same
        // field even when the form moves the focus meanwhile.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        for (char c : text) {
            // Qt's key codes for letters are those of the capitals, so 'b' is sent with the code
            // of 'B' while the text argument carries the real character. Digits and the signs of a
            // track have their ASCII codes.
            const int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
            testing::key(focused, key, Qt::NoModifier, QString(QChar(c)));
        }
        if (enter) testing::key(focused, Qt::Key_Return);
        settle();
    }
    // The reader's entry 1599 must already have the focus, as the text goes to whatever field has
    // it. A failed ASSERT leaves this helper and not the test, so the later checks still run.
    static void swipe(CGiftCardDlg& d, const std::string& text) {
        ASSERT_TRUE(d.edit(1599)->hasFocus());
        type(text, true);
    }
    // The digits go to the field the form is working on, so the step before must have led to the
    // amount or the card number. Events are settled once, after the last digit.
    static void keypad(CGiftCardDlg& d, const std::string& keys) {
        for (char k : keys) testing::click(d.button(digit_id(k)));
        settle();
    }
    static void press(CGiftCardDlg& d, int id) {
        testing::click(d.button(id));
        settle();
    }
    // Reads what the field holds for display. For the track field 1601 that is the masked number;
    // track_field() gives the whole track.
    static std::string shown(CGiftCardDlg& d, int id) { return d.edit(id)->text().toStdString(); }

    CreditOnRecord credit;
    testing::AnsweredMessageBoxes boxes;
};

// The engine's redemptions open ready for the swipe with the tender's amount; the swipe posts at
// once, cash out marked 'Y', and the approved redemption goes back as the card's line with the
// redeemed value the credit program gave.
TEST_F(GiftCardDlgTest, TheEnginesRedemptionsPostOnTheSwipeAndAnswerWithTheRedeemedValue) {
    const struct {
        char kind;
        const char* caption;
        char cash_out;
    } cases[] = {{'1', "Partial Redemption", 'N'}, {'2', "Cash OUT", 'Y'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Starts each case with no writes and a bridge text of 'x', so the single request counted
        // below belongs to this case.
        credit = CreditOnRecord();
        credit.credit = approves("0000REDM0001 B1     30.00 B4     12.50 SV 00098765");
        auto d = open(engine_request(c.kind, "   12.50"));
        EXPECT_EQ(d->function_code(), "73");
        EXPECT_EQ(d->function_caption(), c.caption);
        EXPECT_EQ(shown(*d, 1344), "   12.50");
        EXPECT_EQ(d->message(), "Swipe Gift Card");
        // Post Amount is hidden because the swipe itself posts: amount and function are already
        // known from the engine's request.
        EXPECT_TRUE(d->button(1618)->isHidden());

        swipe(*d, kSwipe);
        const auto requests = credit.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], laid_out(120, {{0, std::string("\x01\x00", 2)},
                                              {2, "73"},
                                              {26, "4912"},
                                              {31, "6035710000000000=4912101"},
                                              {72, "   12.50"},
                                              {90, "000123"},
                                              {97, "0007"},
                                              {102, std::string("G") + c.cash_out}}));
        // The card takes the 19 bytes from 18, so the track is cut to "6035710000000000=49".
        // Approval 654321 follows at 37, the amount at 43 and the SV number at 56. The eight
        // characters at 88 are characters 4 to 11 of the answer text: "0000REDM0001" gives
        // "REDM0001".
        EXPECT_EQ(credit.bridge,
                  laid_out(200, {{0, std::string("1 1397191gGiftCard6035710000000000=49654321   12.5000001") +
                                         "00098765"},
                                 {64, "   30.00"},
                                 {72, "   12.50"},
                                 {80, "   12.50"},
                                 {88, "REDM0001"},
                                 {98, "73654321"},
                                 {112, "1249"}}));
        // A finished transaction closes the form with 2, the same value Cancel gives, so the
        // result does not tell them apart; the bridge text does.
        EXPECT_EQ(d->result(), 2);
        EXPECT_TRUE(d->isHidden());
    }
}

// Which swipes each function takes: 1 to 4 characters never; 10 not for a new issue or a prior
// one; 5 to 9 only for a prior issue or redemption (the number the reader typed is the card's).
TEST_F(GiftCardDlgTest, TheSwipesEachFunctionTakes) {
    const struct {
        int function;
        const char* swipe;
        const char* message;
        bool asks_amount;
    } cases[] = {
        {1164, "1", "Re-Swipe Card", false},          {1164, "1234", "Re-Swipe Card", false},
        {1167, "1234", "Re-Swipe Card", false},       {1164, "1234567890", "Re-Swipe Card", false},
        {1167, "1234567890", "Re-Swipe Card", false}, {1168, "1234567890", "Re-Swipe Card", false},
        {1164, "1234567", "Re-Swipe Card", false},    {1167, "12345", "Enter Amount", true},
        {1167, "123456789", "Enter Amount", true},    {1168, "1234567", "Enter Amount", true},
        {1164, kSwipe, "Enter Amount", true},         {1167, kSwipe, "Enter Amount", true},
        {1168, kSwipe, "Enter Amount", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.function) + " " + c.swipe);
        credit = CreditOnRecord();
        auto d = open(engine_request('0'));
        // With kind '0' the form opens with no function chosen, which "~" stands for, and waits
        // for one of the function buttons.
        EXPECT_EQ(d->function_caption(), "~");
        EXPECT_EQ(d->message(), "Select Process ");
        press(*d, c.function);
        swipe(*d, c.swipe);
        EXPECT_EQ(d->message(), c.message);
        if (c.asks_amount) {
            EXPECT_TRUE(d->edit(1344)->hasFocus());
        } else {
            EXPECT_TRUE(d->edit(1599)->hasFocus());
            // An entry of fewer than 5 characters is emptied, while a longer one that is refused
            // stays: "1234" leaves nothing, and "1234567" for function 1164 leaves its 7
            // characters.
            EXPECT_EQ(d->edit(1599)->text().size(),
                      std::string(c.swipe).size() < 5 ? 0 : std::string(c.swipe).size());
        }
        // These functions still need an amount, so even an accepted swipe writes no request yet.
        EXPECT_TRUE(credit.writes.empty());
        EXPECT_TRUE(d->isVisible());
    }
}

// A whole swipe's track 2 goes to the track field, which shows only the card's last four digits;
// the reader's entry is emptied and closed.
TEST_F(GiftCardDlgTest, ASwipedTrackIsKeptAndShownByItsLastFourDigits) {
    auto d = open(engine_request('0'));
    press(*d, 1164);
    swipe(*d, kSwipe);
    // The form keeps the whole track without its start and end signs, since the request needs it,
    // although the field shows 12 asterisks and 0000.
    EXPECT_EQ(d->track_field(), "6035710000000000=4912101");
    EXPECT_EQ(d->track2(), "6035710000000000=4912101");
    EXPECT_EQ(shown(*d, 1601), "************0000");
    EXPECT_EQ(shown(*d, 1599), "");
    EXPECT_FALSE(d->edit(1599)->isEnabled());
    EXPECT_EQ(d->edit(1599)->echoMode(), QLineEdit::Password);
}

// After CLEAR the form is back at the choice and a swipe does nothing until a function is chosen.
TEST_F(GiftCardDlgTest, AfterClearASwipeDoesNothingUntilAFunctionIsChosen) {
    auto d = open(engine_request('0'));
    press(*d, 1164);
    // Choosing a function hides its button and brings up Post Amount; the CLEAR below turns both
    // round again.
    EXPECT_TRUE(d->button(1164)->isHidden());
    EXPECT_TRUE(d->button(1618)->isVisible());
    press(*d, 1162);
    EXPECT_EQ(d->function_caption(), "Clear");
    // The text after CLEAR has no blank at its end, unlike the "Select Process " of the opening,
    // so the two cannot share one expected value.
    EXPECT_EQ(d->message(), "Select Process");
    EXPECT_EQ(d->function_code(), "");
    for (int id : {1165, 1164, 1166, 1167, 1168}) EXPECT_TRUE(d->button(id)->isVisible()) << id;
    EXPECT_TRUE(d->button(1618)->isHidden());
    swipe(*d, kSwipe);
    EXPECT_EQ(d->message(), "Select Process");
    EXPECT_EQ(d->track_field(), "");
    EXPECT_TRUE(credit.writes.empty());

    // The ignored swipe was typed into this entry, so it is emptied before the next one. The focus
    // is put back because the second swipe needs it there.
    d->edit(1599)->setFocus();
    d->edit(1599)->clear();
    settle();
    press(*d, 1164);
    swipe(*d, kSwipe);
    EXPECT_EQ(d->message(), "Enter Amount");
    EXPECT_EQ(d->track_field(), "6035710000000000=4912101");
}

// The keypad: the amount with its last two digits as the cents (at most 7 digits), Back taking
// off the last digit and the amount made again from the digits; a card number of at most 16
// digits.
TEST_F(GiftCardDlgTest, TheKeypadBuildsTheAmountAndTheCardNumber) {
    // The digits are kept as typed and shown with two decimals: "12345678" drops its eighth digit
    // and gives 12345.67. "1250B9" goes from 12.50 to 1.25 and then 12.59. Taking the last digit
    // off leaves an empty field, not 0.00.
    const struct {
        const char* keys;  // 'B' is Back
        const char* amount;
    } amounts[] = {
        {"5", "0.05"},
        {"12", "0.12"},
        {"125", "1.25"},
        {"12345", "123.45"},
        {"12345678", "12345.67"},
        {"1250B", "1.25"},
        {"1250B9", "12.59"},
        {"5B", ""},
        {"5B7", "0.07"},
    };
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.keys);
        // A new form for each row, because the digits keyed so far belong to the form.
        auto d = open(engine_request('0'));
        press(*d, 1164);
        press(*d, 1163);  // Manual Entry: the amount first
        ASSERT_TRUE(d->edit(1344)->hasFocus());
        EXPECT_EQ(d->message(), "Enter Amount");
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'B')
                press(*d, 1157);
            else
                keypad(*d, std::string(1, *k));
        }
        EXPECT_EQ(shown(*d, 1344), c.amount);
    }

    auto d = open(engine_request('0'));
    press(*d, 1164);
    press(*d, 1163);
    press(*d, 1158);  // Enter: from the amount to the card number
    ASSERT_TRUE(d->edit(1548)->hasFocus());
    EXPECT_EQ(d->message(), "Enter Card#");
    // Seventeen digits are keyed and the last is ignored, which leaves 6035710000000000. Back then
    // takes off its final 0 and 15 digits remain.
    keypad(*d, "60357100000000001");
    EXPECT_EQ(d->edit(1548)->text().toStdString(), "6035710000000000");
    press(*d, 1157);
    EXPECT_EQ(d->edit(1548)->text().toStdString(), "603571000000000");
}

// A keyed card number whose check digit is wrong is not posted; a right one is, keyed (input 0)
// with the number at 31.
TEST_F(GiftCardDlgTest, AKeyedCardNumberIsPostedOnlyWithItsRightCheckDigit) {
    credit.credit = approves("0000ISSU0002 B1      0.00 B3     50.00");
    auto d = open(engine_request('0'));
    press(*d, 1164);
    press(*d, 1163);
    keypad(*d, "5000");
    press(*d, 1158);
    // Ending in 1, the number has a Luhn total of 21, which is no multiple of 10, so the form
    // refuses it before anything is written.
    keypad(*d, "6035710000000001");
    press(*d, 1618);
    EXPECT_EQ(d->message(), " Card CheckDigit Incorrect");
    EXPECT_TRUE(credit.writes.empty());
    EXPECT_TRUE(d->isVisible());

    // The refused number stays in its field with the focus, so Back and one digit are enough to
    // correct it: the 1 goes, a 0 comes, and the total is 20.
    press(*d, 1157);
    keypad(*d, "0");
    press(*d, 1618);
    const auto requests = credit.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Bytes 0 and 1 are left out of the list and so must be zero, which marks a keyed card. The
    // "4912" at 26 is sent although no track was read.
    EXPECT_EQ(requests[0], laid_out(120, {{2, "70"},
                                          {26, "4912"},
                                          {31, "6035710000000000"},
                                          {72, "   50.00"},
                                          {90, "000123"},
                                          {97, "0007"},
                                          {102, "GN"}}));
    // Keyed: '1' at 110; the card as keyed.
    EXPECT_EQ(credit.bridge.substr(0, 64),
              "1 1097191gGiftCard6035710000000000   654321   50.0000001      00");
    EXPECT_EQ(credit.bridge[110], '1');
    EXPECT_EQ(d->result(), 2);
}

// A new issue puts what the card gained: its balance after (B3) less its balance before (B1).
TEST_F(GiftCardDlgTest, ANewIssueAnswersWithWhatTheCardGained) {
    // The answer must carry 35.00 less 10.00, which is 25.00. The posted amount is also 25.00; the
    // description case that posts without a swipe has the two differ.
    credit.credit = approves("0000AUTH0042 B1     10.00 B3     35.00");
    auto d = open(engine_request('0'));
    press(*d, 1164);
    EXPECT_EQ(d->function_caption(), "NewIssue-AddFunds");
    swipe(*d, kSwipe);
    keypad(*d, "2500");
    EXPECT_EQ(shown(*d, 1344), "25.00");
    press(*d, 1618);
    ASSERT_EQ(credit.requests().size(), 1u);
    EXPECT_EQ(credit.requests()[0].substr(0, 2), std::string("\x01\x00", 2));
    // Nine bytes are compared: the amount right-aligned in eight, and the zero that ends it.
    EXPECT_EQ(credit.requests()[0].substr(72, 9), std::string("   25.00\0", 9));
    EXPECT_EQ(credit.bridge,
              laid_out(200, {{0, "1 1097191gGiftCard6035710000000000=49654321   25.0000001      00"},
                             {64, "   10.00"},
                             {72, "   35.00"},
                             {80, "   25.00"},
                             {88, "AUTH0042"},
                             {98, "70654321"},
                             {110, "2"},
                             {112, "1249"}}));
    EXPECT_EQ(d->result(), 2);
    EXPECT_TRUE(d->isHidden());
}

// A void of 20.00 with its reference number: sent as keyed (the card number field's), the
// reference at 51; the engine gets the amount with its sign turned.
TEST_F(GiftCardDlgTest, AVoidAnswersWithTheAmountTakenBack) {
    // The balances fall from 55.00 to 35.00, which agrees with the -20.00 expected. That value is
    // the posted amount with its sign turned: the void among the description cases has balances
    // that rise and still answers -20.00.
    credit.credit = approves("0000VOID0009 B1     55.00 B3     35.00");
    auto d = open(engine_request('0'));
    press(*d, 1166);
    EXPECT_EQ(d->message(), "Swipe Card");
    EXPECT_TRUE(d->edit(1620)->isVisible());
    EXPECT_EQ(d->label(1621)->text().toStdString(), "Ref# Number");
    swipe(*d, kSwipe);
    EXPECT_EQ(d->function_caption(), "Trans Void");
    EXPECT_EQ(d->message(), "Enter Amount");
    keypad(*d, "2000");
    press(*d, 1158);  // Enter: from the amount to the reference
    ASSERT_TRUE(d->edit(1620)->hasFocus());
    EXPECT_EQ(d->message(), "Enter Ref#");
    type("98765", false);
    press(*d, 1618);
    const auto requests = credit.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Although the card was swiped, its track is not sent: bytes 0 and 1 are zero and nothing
    // stands at 31. The void is sent with its reference number at 51.
    EXPECT_EQ(requests[0], laid_out(120, {{2, "78"},
                                          {26, "4912"},
                                          {51, "98765"},
                                          {72, "   20.00"},
                                          {90, "000123"},
                                          {97, "0007"},
                                          {102, "GN"}}));
    EXPECT_EQ(credit.bridge.substr(0, 64),
              "1 1897191gGiftCard                   654321  -20.0000001      00");
    EXPECT_EQ(credit.bridge.substr(72, 16), "   35.00  -20.00");
    // The engine is told '2', swiped, while the request went out marked as keyed. The card's own
    // place in the line is blank, because no number was keyed.
    EXPECT_EQ(credit.bridge[110], '2');
    EXPECT_EQ(d->result(), 2);
}

// A balance inquiry posts on the swipe, shows the balance as the answer has it, leaves a 'b'
// record for the engine and stays open; without a balance in the answer nothing is put.
TEST_F(GiftCardDlgTest, ABalanceInquiryShowsTheFundsAndStaysOpen) {
    credit.credit = approves("0000BALN0003 B1     25.00");
    auto d = open(engine_request('0'));
    press(*d, 1165);
    EXPECT_EQ(d->function_caption(), "Balance Inquiry");
    EXPECT_EQ(d->message(), "Swipe Gift Card");
    swipe(*d, kSwipe);
    ASSERT_EQ(credit.requests().size(), 1u);
    // The literal is split because a hex escape takes in all hex digits that follow it, so
    // "\x0079" would be read as one character. The length 5 keeps the zeros inside.
    EXPECT_EQ(credit.requests()[0].substr(0, 5), std::string("\x01\x00"
                                                             "79\0",
                                                             5));
    EXPECT_EQ(credit.requests()[0].substr(72, 9), std::string("    0.00\0", 9));
    // The funds are shown as they stand behind "B1" in the answer, leading blanks included.
    EXPECT_EQ(d->message(), "     25.00 Funds Available");
    testing::save_screenshot(*d, "gift_card_balance");
    // A balance record has 'b' at byte 9 where the other functions have 'g'. Its amount at 80 is a
    // left-aligned "0.00" and nothing stands at 72.
    EXPECT_EQ(credit.bridge,
              laid_out(200, {{0, "1 1997191bGiftCard6035710000000000=49654321    0.0000001      00"},
                             {64, "   25.00"},
                             {80, "0.00"},
                             {88, "BALN0003"},
                             {98, "79654321"},
                             {112, "1249"}}));
    EXPECT_TRUE(d->isVisible());
    // The result is still 0 because the form has not closed. The reader's entry is open again with
    // the focus, ready for another card.
    EXPECT_EQ(d->result(), 0);
    EXPECT_TRUE(d->edit(1599)->isEnabled());
    EXPECT_TRUE(d->edit(1599)->hasFocus());

    // The first form still exists and shares this object through its callbacks. Starting afresh
    // before the second one opens gives that form a bridge text of 'x' again.
    credit = CreditOnRecord();
    credit.credit = approves("0000BALN0003 NO FUNDS TEXT");
    auto e = open(engine_request('0'));
    press(*e, 1165);
    swipe(*e, kSwipe);
    EXPECT_EQ(e->message(), "Waiting Authorization");
    // Opening clears just the first 64 bytes, so 200 zeros show that posting clears the whole text
    // before the answer is looked at. An answer without "B1" then leaves it that way.
    EXPECT_EQ(credit.bridge, std::string(200, '\0'));
    EXPECT_TRUE(e->isVisible());
}

// A refusal shows the host's text and keeps the form; a silent host gives "No Respones to
// Request"; a card function without a card asks for one; none of them puts anything.
TEST_F(GiftCardDlgTest, RefusalsAndMissingAnswersKeepTheForm) {
    credit.credit = declines("ER CARD NOT ACTIVE");
    auto d = open(engine_request('0'));
    press(*d, 1164);
    swipe(*d, kSwipe);
    keypad(*d, "1000");
    press(*d, 1618);
    EXPECT_EQ(d->message(), "ER CARD NOT ACTIVE");
    EXPECT_TRUE(d->isVisible());
    // Posting had already cleared the text, so after a refusal the engine finds zeros and not the
    // line of an earlier transaction.
    EXPECT_EQ(credit.bridge, std::string(200, '\0'));

    // No credit function is set, so the record keeps its status 1 however often the form reads it.
    credit = CreditOnRecord();
    auto e = open(engine_request('0'));
    press(*e, 1164);
    swipe(*e, kSwipe);
    keypad(*e, "1000");
    press(*e, 1618);
    EXPECT_EQ(e->message(), "No Respones to Request");
    EXPECT_TRUE(e->progress()->isHidden());
    EXPECT_TRUE(e->isVisible());

    credit = CreditOnRecord();
    // Function 1168 needs a card and asks for one in a box, without writing a request. New issue
    // 1164 differs: among the description cases it posts even when no card was swiped.
    auto f = open(engine_request('0'));
    press(*f, 1168);
    press(*f, 1618);
    // The list covers the whole test, so it also shows that the refusal and the silent host were
    // reported on the form and not in a box.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{" Enter a Card # to continue"});
    EXPECT_TRUE(credit.writes.empty());
    EXPECT_TRUE(f->edit(1599)->hasFocus());
}

// The opening clears the line the engine would read; Cancel after a balance inquiry leaves its
// 'b' record for the engine.
TEST_F(GiftCardDlgTest, CancelHandsBackWhatTheBufferHolds) {
    auto d = open(engine_request('0'));
    // The 64 zeros are the cleared line, and the 136 'x' behind them show that opening touches
    // nothing more.
    EXPECT_EQ(credit.bridge, std::string(64, '\0') + std::string(136, 'x'));
    press(*d, 1156);
    EXPECT_EQ(d->result(), 2);
    EXPECT_TRUE(credit.writes.empty());

    credit = CreditOnRecord();
    credit.credit = approves("0000BALN0003 B1     25.00");
    auto e = open(engine_request('0'));
    press(*e, 1165);
    swipe(*e, kSwipe);
    // An ASSERT, since the check after Cancel means something just when the balance record was
    // there before it.
    ASSERT_EQ(credit.bridge.substr(0, 10), "1 1997191b");
    press(*e, 1156);
    EXPECT_EQ(e->result(), 2);
    EXPECT_EQ(credit.bridge.substr(0, 10), "1 1997191b");
}

// In a balance inquiry the reader's Enter on an empty entry turns to the keyed card number, which
// is then posted with the keypad's digits.
TEST_F(GiftCardDlgTest, ABalanceInquiryWithoutASwipeTakesTheKeyedCardNumber) {
    credit.credit = approves("0000BALN0003 B1     25.00");
    auto d = open(engine_request('0'));
    press(*d, 1165);
    // An empty text sends the Enter alone, as when the cashier presses it with no card read.
    swipe(*d, "");
    EXPECT_TRUE(d->edit(1548)->isVisible());
    EXPECT_TRUE(d->edit(1548)->hasFocus());
    EXPECT_FALSE(d->edit(1599)->isEnabled());
    EXPECT_EQ(d->message(), "Enter Card#");
    EXPECT_TRUE(credit.writes.empty());
    keypad(*d, "6035710000000000");
    press(*d, 1618);
    ASSERT_EQ(credit.requests().size(), 1u);
    // Both leading bytes are zero, so the request counts as keyed although the form was waiting
    // for a swipe. The literal is split to keep the hex escape apart from the digits 79.
    EXPECT_EQ(credit.requests()[0].substr(0, 5), std::string("\x00\x00"
                                                             "79\0",
                                                             5));
    // Seventeen bytes are compared so that the zero behind the number is included: no '=' and no
    // expiry follow a keyed number.
    EXPECT_EQ(credit.requests()[0].substr(31, 17), std::string("6035710000000000\0", 17));
    EXPECT_EQ(d->message(), "     25.00 Funds Available");
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(boxes.texts.empty());
}

// Help shows the form's page in the help viewer; a page that is not there is said in a box.
TEST_F(GiftCardDlgTest, HelpShowsTheFormsPage) {
    testsupport::TempSiteRoot site;
    site.write("C/POSHelp/GiftCardPMT.rtf", "{\\rtf1\\ansi Swipe the gift card, then key the amount.\\par}");
    std::string shown;
    {
        // The driver lives in its own block so that it is gone before the second one is made. That
        // one must see no dialog at all.
        testing::DialogDriver driver;
        driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& h) { shown = h.shown_text(); });
        auto d = open(engine_request('0'));
        press(*d, 1406);
        EXPECT_EQ(driver.seen, std::vector<std::string>{"CHelpFileDlg"});
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_EQ(shown.find("Swipe the gift card, then key the amount."), 0u) << shown;

    // With the page removed, the same button must lead to the message box and leave the help
    // viewer closed.
    std::filesystem::remove(site.path() / "C" / "POSHelp" / "GiftCardPMT.rtf");
    testing::DialogDriver driver;
    auto d = open(engine_request('0'));
    press(*d, 1406);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Information file not available"});
    EXPECT_TRUE(driver.seen.empty());
}

// Manual Entry before a function is chosen asks for one; after it, the card number is keyed.
TEST_F(GiftCardDlgTest, ManualEntryAsksForAFunctionFirst) {
    auto d = open(engine_request('0'));
    testing::save_screenshot(*d, "gift_card_opening");
    press(*d, 1163);
    EXPECT_EQ(d->message(), " First SELECT Function  ");
    EXPECT_TRUE(d->edit(1599)->isVisible());
    // A balance inquiry has no amount, so Manual Entry goes straight to the card number and the
    // amount field is disabled. For a new issue the same button leads to the amount first.
    press(*d, 1165);
    press(*d, 1163);
    EXPECT_TRUE(d->keyed());
    EXPECT_TRUE(d->edit(1599)->isHidden());
    EXPECT_TRUE(d->edit(1548)->isVisible());
    EXPECT_TRUE(d->edit(1548)->hasFocus());
    EXPECT_EQ(d->message(), "Enter Card#");
    EXPECT_FALSE(d->edit(1344)->isEnabled());
}

}  // namespace
}  // namespace pos::shell

namespace pos::shell {
namespace {
namespace gift_cases {

using gift_test::Record;

// The engine's request of the cases: order 000123, operator 0042, 12.50 for a redemption.
std::string request_of(char kind) {
    // Lays the request out by offset: order at 3, operator at 10, amount at 15 and kind at 24,
    // with the line count left blank.
    std::string r(50, ' ');
    r.replace(3, 6, "000123");
    r.replace(10, 4, "0042");
    // The amount is there for each kind, but with '0' the form does not take it up: a new issue
    // posted with nothing keyed sends 0.00.
    r.replace(15, 8, "   12.50");
    r[24] = kind;
    return r;
}

// This number ends in 1 and fails the check digit, which is refused when keyed. The swipe cases
// pass with it, so a swiped number is not held to that check.
const std::string kSG = ";6035710000000001=4912000000000?";
const std::string kTG = "6035710000000001=4912000000000";
// Each balance has a two-character tag and a ten-character amount, with no blank before the next
// tag: B1 at 10, B3 at 22, B4 at 34 and SV at 46. B4 is 12.00 while the engine asks for 12.50, so
// the cases can tell the redeemed value from the requested one.
const std::string kATX = "0000ABCD  B1     10.00B3     35.00B4     12.00SV 55554444";
const std::string kATB = "0000ABCD  B1     25.00SV 55554444";

// The credit program of the cases: approval 246810, "AP" at 25, the answer text at 90 (blank
// padded to 100), or a refusal "ER" with its 30-character message at 27.
std::function<void(Record&)> answering(const std::string& text, char first = 'A') {
    // The first letter can be changed because one case answers with a small 'a', which the form
    // takes as an approval as well.
    return [text, first](Record& r) {
        std::memset(r.data() + 25, 0, 231);
        r[25] = static_cast<std::uint8_t>(first);
        r[26] = 'P';
        std::memcpy(r.data() + 57, "246810", 6);
        std::memset(r.data() + 90, ' ', 100);
        std::memcpy(r.data() + 90, text.data(), text.size());
    };
}
std::function<void(Record&)> refusing(const std::string& message) {
    return [message](Record& r) {
        std::memset(r.data() + 25, 0, 231);
        std::memcpy(r.data() + 25, "ER", 2);
        std::string padded = message;
        // Cuts or pads the message to 30 characters. With the "ER" before it that makes 32, of
        // which the form shows the first 25.
        padded.resize(30, ' ');
        std::memcpy(r.data() + 27, padded.data(), padded.size());
    };
}

using Fields = std::vector<std::pair<std::size_t, std::string>>;

// The record image written for the request: the key, status 1, kind 3, the fields at their
// record offsets, zero elsewhere, record number 7.
std::string request_image(const Fields& fields) {
    // The 258 bytes are the whole record. Status and record number are two-byte values with the
    // low byte first, so setting bytes 22 and 256 is enough for 1 and 7.
    std::string image(258, '\0');
    image.replace(0, 22, "21004                 ");
    image[22] = 1;
    image[24] = 3;
    for (const auto& [at, text] : fields) image.replace(at, text.size(), text);
    image[256] = 7;
    return image;
}

// Bytes not listed must be zero in the buffer, so a stray character anywhere in the 200 fails the
// case.
std::string answer_of(const Fields& fields) {
    std::string out(200, '\0');
    for (const auto& [at, text] : fields) out.replace(at, text.size(), text);
    return out;
}

// The length 2 is needed because a string made from the bare literal would stop at the zero: one
// byte would be left of this one, and none of kKeyed.
const std::string kSwiped("\x01\x00", 2);
const std::string kKeyed("\x00\x00", 2);

}  // namespace gift_cases

// The cases written from the form's description alone (without the code): each a run of the
// operator's steps, the request record written and the record the engine gets.
//   Steps: "F1164" a function button, "S" the swipe SG (or "S:text"), "M" Manual Entry, "K2500"
//   keypad digits, "B" Back, "E" Enter, "T:text" typed on the keyboard, "P" Post Amount.
TEST_F(GiftCardDlgTest, TheCasesOfTheFormsDescription) {
    using namespace gift_cases;
    // The offsets in these cases count from the start of the record, 25 more than in the tests
    // above: the function code is at 27, the track at 56 and the amount at 97.
    const struct Case {
        const char* name;
        char kind;
        // A redemption needs just the swipe. For a new issue "M" leads to the amount, "E" to the
        // card number and "P" posts. A void has the reference between them, so its keyed case
        // presses "E" twice.
        std::vector<std::string> steps;
        std::function<void(Record&)> host;
        std::optional<std::string> request;  // the image written; nullopt: nothing written
        // A keyed 16-digit card starts its 19-byte place in a new issue, but ends it in a void.
        // The 11-digit number has one blank before it and seven behind. A track without '=' is
        // sent whole in the request, yet leaves the card's place in the answer blank.
        std::string answer;                  // the 200 bytes of the buffer
        std::string message;                 // empty: not checked
        // True where the form must still be showing: after balance inquiries, a refusal and a
        // wrong check digit.
        bool open;
    } cases[] = {
        {"1 partial redemption",
         '1',
         {"S"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "73"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "   12.50"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1397191gGiftCard6035710000000001=49246810   12.000000155554444"},
                    {64, "   10.00   12.00   12.00ABCD  B1"},
                    {98, "73246810"},
                    {112, "1249"}}),
         "",
         false},
        {"1b cash out",
         '2',
         {"S"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "73"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "   12.50"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GY"}}),
         answer_of({{0, "1 1397191gGiftCard6035710000000001=49246810   12.000000155554444"},
                    {64, "   10.00   12.00   12.00ABCD  B1"},
                    {98, "73246810"},
                    {112, "1249"}}),
         "",
         false},
        {"2 new issue swiped",
         '0',
         {"F1164", "S", "K2500", "P"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "70"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard6035710000000001=49246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
        {"3 new issue keyed",
         '0',
         {"F1164", "M", "K2500", "E", "K6035710000000000", "P"},
         answering(kATX),
         request_image({{25, kKeyed},
                        {27, "70"},
                        {51, "4912"},
                        {56, "6035710000000000"},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard6035710000000000   246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "1"},
                    {112, "1249"}}),
         "",
         false},
        {"3b short keyed card",
         '0',
         {"F1164", "M", "K2500", "E", "K79927398713", "P"},
         answering(kATX),
         request_image({{25, kKeyed},
                        {27, "70"},
                        {51, "4912"},
                        {56, "79927398713"},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard 79927398713       246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "1"},
                    {112, "1249"}}),
         "",
         false},
        {"3c keyed card failing its check digit",
         '0',
         {"F1164", "M", "K2500", "E", "K6035710000000001", "P"},
         answering(kATX),
         std::nullopt,
         std::string(200, '\0'),
         " Card CheckDigit Incorrect",
         true},
        {"4 balance inquiry swiped",
         '0',
         {"F1165", "S"},
         answering(kATB),
         request_image({{25, kSwiped},
                        {27, "79"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "    0.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1997191bGiftCard6035710000000001=49246810    0.000000155554444"},
                    {64, "   25.00"},
                    {80, "0.00"},
                    {88, "ABCD  B1"},
                    {98, "79246810"},
                    {112, "1249"}}),
         "     25.00 Funds Available",
         true},
        {"4b balance without B1",
         '0',
         {"F1165", "S"},
         answering("0000ABCD  SV 55554444"),
         request_image({{25, kSwiped},
                        {27, "79"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "    0.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         std::string(200, '\0'),
         "Waiting Authorization",
         true},
        {"4c SV at position 3",
         '0',
         {"F1165", "S"},
         answering("000SV 12345678 B1     25.00"),
         request_image({{25, kSwiped},
                        {27, "79"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "    0.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1997191bGiftCard6035710000000001=49246810    0.0000001      00"},
                    {64, "   25.00"},
                    {80, "0.00"},
                    {88, "V 123456"},
                    {98, "79246810"},
                    {112, "1249"}}),
         "     25.00 Funds Available",
         true},
        {"4d balance inquiry keyed",
         '0',
         {"F1165", "M", "K6035710000000000", "P"},
         answering(kATB),
         request_image({{25, kKeyed},
                        {27, "79"},
                        {51, "4912"},
                        {56, "6035710000000000"},
                        {97, "    0.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1997191bGiftCard6035710000000000   246810    0.000000155554444"},
                    {64, "   25.00"},
                    {80, "0.00"},
                    {88, "ABCD  B1"},
                    {98, "79246810"},
                    {112, "1249"}}),
         "     25.00 Funds Available",
         true},
        {"5 void swiped",
         '0',
         {"F1166", "S", "K2000", "E", "T:123456", "P"},
         answering(kATX),
         request_image({{25, kKeyed},
                        {27, "78"},
                        {51, "4912"},
                        {76, "123456"},
                        {97, "   20.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1897191gGiftCard                   246810  -20.000000155554444"},
                    {64, "   10.00   35.00  -20.00ABCD  B1"},
                    {98, "78246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
        {"5b void keyed",
         '0',
         {"F1166", "M", "K2000", "E", "E", "K6035710000000000", "P"},
         answering(kATX),
         request_image({{25, kKeyed},
                        {27, "78"},
                        {51, "4912"},
                        {56, "6035710000000000"},
                        {97, "   20.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1897191gGiftCard   6035710000000000246810  -20.000000155554444"},
                    {64, "   10.00   35.00  -20.00ABCD  B1"},
                    {98, "78246810"},
                    {110, "1"},
                    {112, "1249"}}),
         "",
         false},
        {"6 prior issue swiped",
         '0',
         {"F1167", "S", "K2500", "E", "T:654321", "P"},
         answering("0000ABCD  B1     10.00B3     35.00B4     12.00"),
         request_image({{25, kSwiped},
                        {27, "74"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"},
                        {130, "654321"}}),
         answer_of({{0, "1 1497191gGiftCard6035710000000001=49246810   25.0000001      00"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "74246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
        {"6b prior redemption swiped",
         '0',
         {"F1168", "S", "K750", "E", "T:654321", "P"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "77"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "    7.50"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"},
                        {130, "654321"}}),
         answer_of({{0, "1 1797191gGiftCard6035710000000001=49246810    7.500000155554444"},
                    {64, "   10.00   12.00    7.50ABCD  B1"},
                    {98, "77246810"},
                    {112, "1249"}}),
         "",
         false},
        {"8 new issue posted without a swipe",
         '0',
         {"F1164", "P"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "70"},
                        {51, "4912"},
                        {97, "    0.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard                   246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
        {"8 a track without '='",
         '0',
         {"F1164", "S:;60357100000000014912000?", "K2500", "P"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "70"},
                        {51, "4912"},
                        {56, "60357100000000014912000"},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard                   246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
        {"8 a track of 48 characters",
         '0',
         {"F1164", "S:;6035710000000001=4912000000000000000000000000000?", "K2500", "P"},
         answering(kATX),
         request_image({{25, kSwiped},
                        {27, "70"},
                        {51, "4912"},
                        {56, "6035710000000001=49120000000000000000000"},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard6035710000000001=49246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
        {"8 a refusal",
         '0',
         {"F1164", "S", "K2500", "P"},
         refusing("CARD INACTIVE"),
         request_image({{25, kSwiped},
                        {27, "70"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         std::string(200, '\0'),
         "ERCARD INACTIVE          ",
         true},
        {"8 an answer of 'a'",
         '0',
         {"F1164", "S", "K2500", "P"},
         answering(kATX, 'a'),
         request_image({{25, kSwiped},
                        {27, "70"},
                        {51, "4912"},
                        {56, kTG},
                        {97, "   25.00"},
                        {115, "000123"},
                        {122, "0042"},
                        {127, "GN"}}),
         answer_of({{0, "1 1097191gGiftCard6035710000000001=49246810   25.000000155554444"},
                    {64, "   10.00   35.00   25.00ABCD  B1"},
                    {98, "70246810"},
                    {110, "2"},
                    {112, "1249"}}),
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        credit = CreditOnRecord();
        // A number other than the usual 31 shows that the form writes back the record number it
        // read. It is set before the form opens.
        platform::put_u16(credit.record.data() + 256, 7);
        credit.credit = c.host;
        auto d = open(request_of(c.kind));
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            // The bare "S" is matched whole and the texts with a colon by their prefix, before the
            // single letters are looked at.
            if (step == "S") {
                swipe(*d, kSG);
            } else if (step.rfind("S:", 0) == 0) {
                swipe(*d, step.substr(2));
            } else if (step.rfind("T:", 0) == 0) {
                type(step.substr(2), false);
            } else if (step[0] == 'F') {
                press(*d, std::stoi(step.substr(1)));
            } else if (step[0] == 'K') {
                keypad(*d, step.substr(1));
            } else {
                // "P" has no test of its own: what is not "M", "B" or "E" presses Post Amount, so
                // a mistyped step would post.
                press(*d, step == "M" ? 1163 : step == "B" ? 1157 : step == "E" ? 1158 : 1618);
            }
        }
        const auto requests = credit.writes;
        if (c.request) {
            // Stops the test before the first element of an empty list is read. The first write is
            // the request; the clearing write that may follow it is not compared.
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(bytes(requests[0].data(), 258), *c.request);
        } else {
            EXPECT_TRUE(requests.empty());
        }
        EXPECT_EQ(credit.bridge, c.answer);
        if (!c.message.empty()) {
            // Compared just for the cases that name a message, which are the ones whose form stays
            // open.
            EXPECT_EQ(d->message(), c.message);
        }
        EXPECT_EQ(d->isVisible(), c.open);
    }
}

}  // namespace
}  // namespace pos::shell
