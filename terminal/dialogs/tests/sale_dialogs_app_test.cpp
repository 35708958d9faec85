// The sale's dialogs in the program's own window, asked for by an engine of the test's own over
// the bridge: the split checks dialog on the engine's record table, the delivery customer dialog
// and the guest entry form on the bridge buffer, each answer and each byte as the engine reads
// them back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <memory>

#include "terminal/dialogs/card_entry_dlg.h"
#include "terminal/dialogs/delivery_customer_dlg.h"
#include "terminal/dialogs/guest_entry_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/split_check_dlg.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace sale_app {

using Bytes = std::vector<std::uint8_t>;
using Record = std::array<char, 128>;

// A check line (columns from 1): 27 its check, 37-44 the item text, 72-77 the amount, 80 'm'
// for a modifier.
Record check_line(const char* text, const char* amount, char kind = ' ') {
    // An index is the column less one. Exactly 8 and 6 characters are copied, with no NUL, so
    // callers must pad their texts to those lengths, as in "FRIES   " and "  2.95".
    Record r;
    r.fill(' ');
    r[26] = '1';
    r[30] = '1';
    std::memcpy(&r[36], text, 8);
    std::memcpy(&r[71], amount, 6);
    r[79] = kind;
    return r;
}

// Writes a field without a NUL of its own, and the text must not be longer than the width. An
// empty text gives a field of blanks, which is not the same as the zero bytes the buffer starts
// with.
void put_text(Bytes& b, std::size_t at, const char* s, std::size_t width) {
    std::memset(b.data() + at, ' ', width);
    std::memcpy(b.data() + at, s, std::strlen(s));
}

// A customer on file: key, name and address lines, since 7 March 2019, the card fields made
// ready (99) with expiry 1228, ZIP 62701 and a card number.
Bytes delivery_customer() {
    Bytes b(512, 0);
    put_text(b, 0, "165551234567", 22);
    put_text(b, 22, "JOHN SMITH", 24);
    put_text(b, 46, "12 ELM STREET", 24);
    put_text(b, 70, "APT 4B", 24);
    put_text(b, 94, "SPRINGFIELD IL", 24);
    // Each row is an offset and a 16-bit number, low byte first. 0x0133 is 307, month times 100
    // plus day; 0x07E3 is 2019; 0x04CC is 1228. The ZIP, 0xF4ED, is 62701 and fits only when read
    // as unsigned.
    const std::uint8_t numbers[][3] = {
        {120, 0x33, 0x01}, {122, 0xE3, 0x07}, {230, 99, 0}, {232, 0xCC, 0x04}, {234, 0xED, 0xF4}};
    for (const auto& n : numbers) {
        b[n[0]] = n[1];
        b[n[0] + 1u] = n[2];
    }
    put_text(b, 240, "4111111111111111", 16);
    put_text(b, 256, "165551234567", 22);
    put_text(b, 278, "", 24);
    put_text(b, 302, "", 24);
    return b;
}

}  // namespace sale_app

class SaleDialogsAppTest : public testing::DialogsInTheProgram {
  protected:
    testing::DialogDriver driver;
};

TEST_F(SaleDialogsAppTest, SplitChecksMovesTheSecondItemWithItsModifierToCheckTwoAndEscapeUndoesTheCount) {
    std::atomic<bool> done{false};
    std::string first_checks, first_header, second_header;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable& t) {
        sale_app::Record lines[] = {
            sale_app::check_line("BURGER  ", "  8.50"), sale_app::check_line("FRIES   ", "  2.95"),
            sale_app::check_line("NO SALT ", "  0.00", 'm'), sale_app::check_line("COLA    ", "  1.75")};
        for (int n = 1; n <= 4; ++n) access_record_table(t, kTableWrite, n, 6, lines[n - 1].data());
        sale_app::Record header;
        header.fill(' ');
        std::memcpy(&header[20], "000042", 6);
        std::memcpy(&header[29], "000001", 6);
        access_record_table(t, kTableWrite, 796, 6, header.data());
        const std::string flags(18, ' ');
        // Picks columns 27 and 44 of the header record. It is called after each dialog, so the
        // marks left by the accepted split can be compared with those after the cancelled one.
        auto header_marks = [&t] {
            sale_app::Record h{};
            access_record_table(t, kTableRead, 796, 6, h.data());
            return std::string{h[26], h[43]};
        };
        b.put_bridge_text(flags.data(), flags.size());
        b.bios_request(REQ_SPLIT_CHECKS_DIALOG, 4, 0);
        for (int n = 1; n <= 4; ++n) {
            sale_app::Record l{};
            access_record_table(t, kTableRead, n, 6, l.data());
            // Column 82 was blank in the lines as written, so a '1' there can only have come from
            // the dialog.
            first_checks += std::string{l[26], l[81], ' '};
        }
        first_header = header_marks();
        // The bridge buffer is shared by all requests, so it is filled again for the second run to
        // start from the same blanks whatever the first one left there.
        b.put_bridge_text(flags.data(), flags.size());
        b.bios_request(REQ_SPLIT_CHECKS_DIALOG, 4, 0);
        second_header = header_marks();
        done = true;
    }));
    int runs = 0;
    std::string between;
    driver.when<CSplitCheckDlg>("CSplitCheckDlg", [&](CSplitCheckDlg& d) {
        testing::click(d.button(1437));  // Assign # Of Checks
        if (runs++ == 0) {
            // The same button has two uses: straight after Assign it sets the number of checks,
            // and with a line selected it moves that line to check 2.
            testing::click(d.check_button(2));
            CReportListCtrl* ck1 = d.list(1);
            // Item views take mouse events on their viewport, so the click goes there, at the
            // middle of the row. Index 1 is the second item, the fries; the modifier is not
            // clicked and has to follow by itself.
            testing::click(ck1->viewport(), ck1->visualItemRect(ck1->topLevelItem(1)).center());
            testing::click(d.check_button(2));
            testing::click(d.button(1398));  // Accept
        } else {
            testing::click(d.check_button(3));
            // Taken before Escape, this shows that the count of 3 had been set in the dialog, so
            // the unchanged header afterwards proves that it was undone.
            between = d.status();
            testing::key(&d, Qt::Key_Escape);
        }
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"CSplitCheckDlg", "CSplitCheckDlg"}));
    // Each line's check (column 27) and written mark (column 82): the fries and their modifier
    // on check 2.
    EXPECT_EQ(first_checks, "11 21 21 11 ");
    EXPECT_EQ(first_header, "21");
    EXPECT_EQ(between, "000042 000001 Cks 3");
    EXPECT_EQ(second_header, "21");
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

TEST_F(SaleDialogsAppTest, DeliveryCustomerAnswersHowTheOrderIsServedAndHandsBackTheEditedCustomer) {
    std::atomic<bool> done{false};
    std::vector<int> answers;
    sale_app::Bytes first;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        const sale_app::Bytes customer = sale_app::delivery_customer();
        // The three asks differ only in these two numbers, the customer being the same: 0 and 0
        // opens the full dialog, a value of 2 the house charge form, and a count of 1 an entry
        // whose name can be edited at once.
        const struct { std::uint16_t count, value; } asks[] = {{0, 0}, {0, 2}, {1, 0}};
        for (const auto& a : asks) {
            b.put_bridge_text(customer.data(), customer.size());
            answers.push_back(b.bios_request(REQ_DELIVERY_HISTORY_DIALOG, a.count, a.value));
            // The first answer has to be read now, since the next round puts the customer into the
            // same buffer again.
            if (answers.size() == 1) {
                first.resize(512);
                b.get_bridge_text(first.data(), first.size());
            }
        }
        done = true;
    }));
    int runs = 0;
    std::string found_name, found_card;
    bool charge_card_fields = true, charge_house_charge = false, new_editable = false, new_marker = false;
    driver.when<CDeliveryHistoryDlg>("CDeliveryHistoryDlg", [&](CDeliveryHistoryDlg& d) {
        switch (runs++) {
            case 0:
                found_name = d.text(1377);
                found_card = d.text(1394);
                // Accept does not end the dialog: the address can still be opened, changed and
                // closed with the same button. It is Pick Up that ends it, with the answer 5.
                testing::click(d.button(1398));  // Accept
                testing::click(d.button(1404));  // EDIT ADDRESS BLOCK
                d.edit(1377)->setText(QStringLiteral("JOHN Q SMITH"));
                testing::click(d.button(1404));
                testing::click(d.button(1398));
                testing::click(d.button(1400));  // Pick Up
                break;
            case 1:
                charge_card_fields =
                    d.edit(1394)->isVisible() || d.edit(1392)->isVisible() || d.edit(1353)->isVisible();
                charge_house_charge = d.button(1403)->isVisible() && !d.button(1398)->isVisible();
                testing::click(d.button(1403));  // House Charge
                break;
            default:
                new_editable = !d.edit(1377)->isReadOnly();
                new_marker = d.button(1422)->isVisible();
                testing::click(d.button(1385));  // EDIT Credit Card
                testing::click(d.button(1402));  // Cancel
                break;
        }
    });
    std::vector<std::string> refusals;
    // Runs while the customer dialog of the third ask is still open, started by its card button.
    // An expiry of three digits is refused with a message and the entry stays up, so it has to be
    // cancelled before the outer dialog can be.
    driver.when<CCardEntryDlg>("CCardEntryDlg", [&](CCardEntryDlg& e) {
        e.edit(1387)->setText(QStringLiteral("5500000000000004"));
        e.edit(1388)->setText(QStringLiteral("327"));
        testing::click(find_control<QPushButton>(&e, 1));
        refusals = boxes.texts;
        testing::click(find_control<QPushButton>(&e, 2));
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(found_name, "JOHN SMITH");
    EXPECT_EQ(found_card, "xxxxxxxxxxxx1111");
    EXPECT_EQ(answers, (std::vector<int>{5, 1, 0}));
    ASSERT_EQ(first.size(), 512u);
    EXPECT_EQ(std::string(first.begin() + 22, first.begin() + 46), "JOHN Q SMITH            ");
    // The card number is masked only on the screen; the engine gets all its digits back in the
    // buffer.
    EXPECT_EQ(std::string(first.begin() + 240, first.begin() + 256), "4111111111111111");
    EXPECT_FALSE(charge_card_fields);
    EXPECT_TRUE(charge_house_charge);
    EXPECT_TRUE(new_editable);
    EXPECT_TRUE(new_marker);
    EXPECT_EQ(refusals, std::vector<std::string>{"Expiration date must have 4 digits"});
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

TEST_F(SaleDialogsAppTest, GuestEntryShowsTheEnginesLinesAndHandsBackSixOnOkAndNothingOnCancel) {
    // sale_app::Bytes 0-1 = 1 and 6, the four 24-character lines at 2, 27, 52 and 77 each followed by a NUL.
    sale_app::Bytes sent(152, 0);
    sent[0] = 1;
    sent[1] = 6;
    sale_app::put_text(sent, 2, "ANN LEE", 24);
    sale_app::put_text(sent, 27, "12 OAK ST APT 3", 24);
    sale_app::put_text(sent, 52, "SPRINGFIELD IL 62701", 24);
    sale_app::put_text(sent, 77, "", 24);
    std::atomic<bool> done{false};
    std::vector<int> answers;
    std::vector<sale_app::Bytes> read_back;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        // The same block is sent in both rounds, so the cancelled one can be compared byte for
        // byte with what was put in.
        for (int i = 0; i < 2; ++i) {
            b.put_bridge_text(sent.data(), sent.size());
            answers.push_back(b.bios_request(REQ_RUN_DOCUMENT_DIALOG, 0, 0));
            sale_app::Bytes back(152);
            b.get_bridge_text(back.data(), back.size());
            read_back.push_back(back);
        }
        done = true;
    }));
    int runs = 0;
    std::vector<std::string> shown;
    driver.when<CGuestEntryDlg>("CGuestEntryDlg", [&](CGuestEntryDlg& d) {
        if (runs++ == 0) {
            for (int id = 1035; id <= 1038; ++id) shown.push_back(d.edit(id)->text().toStdString());
            // The engine sends four lines and gets six back: the fourth is changed here, and the
            // two edits after it have no line in the block sent.
            d.edit(1038)->setText(QStringLiteral("GATE 4412"));
            d.edit(1039)->setText(QStringLiteral("LEAVE AT DOOR"));
            d.edit(1040)->setText(QStringLiteral("NO NUTS"));
            testing::click(find_control<QPushButton>(&d, 1));
        } else {
            d.edit(1039)->setText(QStringLiteral("NOT KEPT"));
            testing::click(find_control<QPushButton>(&d, 2));
        }
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(shown, (std::vector<std::string>{"ANN LEE", "12 OAK ST APT 3", "SPRINGFIELD IL 62701", ""}));
    EXPECT_EQ(answers, (std::vector<int>{1, 0}));
    ASSERT_EQ(read_back.size(), 2u);
    // The pieces are separate literals so that no escape runs on into the text: \x06 would take in
    // the A of ANN, and \0 before 12 would be read as one octal character.
    static const char kSix[] =
        "\x01\x06"
        "ANN LEE\0"
        "12 OAK ST APT 3\0"
        "SPRINGFIELD IL 62701\0"
        "GATE 4412\0"
        "LEAVE AT DOOR\0"
        "NO NUTS\0";
    // The size must come from sizeof, as a string length would stop at the first NUL; the one
    // taken off is the NUL the compiler adds. The lines are packed, no longer in slots of 25, and
    // end at byte 79. From there to 152 zeros are expected, so no blanks of the block sent may
    // remain.
    sale_app::Bytes expected(kSix, kSix + sizeof kSix - 1);
    expected.resize(152, 0);
    EXPECT_EQ(read_back[0], expected);
    EXPECT_EQ(read_back[1], sent);
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
