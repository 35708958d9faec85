// Cases written from the panels' description alone, by someone who had not read this code: the
// count sheet panel's messages (header lines, values, items, marks) as the panel takes them, and
// the inventory item and SKU/UPC texts byte for byte through the program's editors.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/dialogs/inventory_item_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/sku_edit_dlg.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "terminal/dialogs/totals_dlg.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/keypad2_dlg.h"

namespace pos::shell {
namespace {

namespace counter_cases {

using Bytes = std::vector<std::uint8_t>;

// Builds a 400-byte message of two lead bytes, the text and zeros. For example, (1, 5, "1.00")
// gives 01 05, four characters and 394 zeros, so the text always ends in a NUL here.
Bytes message(std::uint8_t first, std::uint8_t second, const std::string& text) {
    Bytes b{first, second};
    b.insert(b.end(), text.begin(), text.end());
    b.resize(400, 0);
    return b;
}

// The header of the cases: each slot the 20-character line and 5 NULs.
Bytes header(std::vector<std::string> lines) {
    // Slot i starts at 2 + 25 * i: the title at 2, row 1 at 27 and row 12 at 302, which ends at
    // byte 327. The copy has no bounds check, so pass at most 13 lines of at most 25 bytes. It
    // goes by size, so a NUL inside a line is copied along with what follows it.
    Bytes b(2 + 13 * 25, 0);
    b[0] = 0x01;
    b[1] = 0x0E;
    for (std::size_t i = 0; i < lines.size(); ++i)
        std::memcpy(b.data() + 2 + 25 * i, lines[i].data(), lines[i].size());
    b.resize(400, 0);
    return b;
}

// Thirteen lines: the title, three rows, the seven made in the loop and the last two. The index of
// a line is thus its row number, with the title at 0.
std::vector<std::string> h1() {
    std::vector<std::string> s = {"ENTER Starting Cash ", "  100.00 $   (80211)", "   50.00 $   (80212)",
                                  "   20.00 $   (80213)"};
    // Pads one-digit and two-digit rows to the same width: 11 characters + 11 blanks, or 12 + 10.
    for (int n = 4; n <= 10; ++n)
        s.push_back("ROW " + std::to_string(n) + " LABEL" + std::string(n < 10 ? 11 : 10, ' '));
    s.push_back("     .01 $   (80221)");
    s.push_back("OtherCash Bank  222)");
    return s;
}

// Works on its own copy of b, so the caller's message is unchanged. The bytes are written over the
// old ones without a terminator, and must fit inside b.
Bytes with(Bytes b, std::size_t at, const std::string& bytes) {
    std::memcpy(b.data() + at, bytes.data(), bytes.size());
    return b;
}

}  // namespace counter_cases

// C1: the header's lines.
TEST(CounterCases, HeaderSlots) {
    using counter_cases::h1;
    // A label ends at the first NUL or after 25 bytes, and then loses its trailing blanks; leading
    // blanks stay, as in "  100.00 $". The literals with a NUL inside are given a length, since
    // otherwise the string would stop at that NUL.
    struct Case {
        const char* name;
        std::string slot1;  // row 1's 25 bytes
        std::string shown;
    } cases[] = {
        {"H1", "  100.00 $   (80211)", "  100.00 $   (80211)"},
        {"blanks to the slot's end", "Label A" + std::string(18, ' '), "Label A"},
        {"a NUL, then garbage", std::string("Label A\0GARBAGEGARBAGEGAR", 25), "Label A"},
        {"25 characters", std::string(25, 'X'), std::string(25, 'X')},
        {"blanks only", std::string(25, ' '), ""},
        {"blanks, then a NUL", std::string("    \0", 5), ""},
        {"a NUL first", std::string(1, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountSheetTexts t;
        // A value and a total are set beforehand, so that the empty strings checked below prove
        // that a new header clears them.
        t.value_a[2] = "       3";
        t.total = "   60.00";
        auto lines = h1();
        lines[1] = c.slot1;
        ASSERT_EQ(t.Apply(REQ_ORDER_PANEL_HEADER, counter_cases::header(lines)), 1);
        EXPECT_EQ(t.title, "ENTER Starting Cash");
        EXPECT_EQ(t.labels[0], c.shown);
        EXPECT_EQ(t.labels[1], "   50.00 $   (80212)");
        // Row n is at index n - 1, as the title is kept apart from the labels.
        EXPECT_EQ(t.labels[3], "ROW 4 LABEL");
        EXPECT_EQ(t.labels[10], "     .01 $   (80221)");
        EXPECT_EQ(t.labels[11], "OtherCash Bank  222)");
        EXPECT_EQ(t.value_a[2], "");
        EXPECT_EQ(t.total, "");
    }
    // One header has its second byte changed and the other its first. Either change must make
    // Apply answer 0 and leave the texts untouched.
    for (const auto& wrong : {counter_cases::with(counter_cases::header(h1()), 1, "\x0d"),
                              counter_cases::with(counter_cases::header(h1()), 0, "\x02")}) {
        CountSheetTexts t;
        t.labels[0] = "KEPT";
        EXPECT_EQ(t.Apply(REQ_ORDER_PANEL_HEADER, wrong), 0);
        EXPECT_EQ(t.labels[0], "KEPT");
        EXPECT_EQ(t.title, "");
    }
}

// C2-C4: values, items and marks after one another, each with its answer and what then shows.
TEST(CounterCases, ValuesItemsAndMarks) {
    // The same object goes through every step, so the checks after the loop see the sum of the
    // accepted messages, and a refused one that changed something would show there.
    CountSheetTexts t;
    ASSERT_EQ(t.Apply(REQ_ORDER_PANEL_HEADER, counter_cases::header(counter_cases::h1())), 1);
    // A values message holds three fields of eight characters: in "       3   60.00   60.00" these
    // are value A, value B and the total. An item carries one text. For marks the first byte is 1
    // to show and 2 to hide, and other values are refused. Rows 1 to 14 are answered with 1,
    // although there are only twelve rows to fill; 0 and 15 are refused.
    struct Step {
        const char* name;
        RequestCode code;
        std::uint8_t first, second;
        std::string text;
        int answer;
    } steps[] = {
        {"C2 row 3", REQ_ORDER_PANEL_VALUES, 1, 3, "       3   60.00   60.00", 1},
        {"C2 row 1", REQ_ORDER_PANEL_VALUES, 1, 1, "       2  200.00  260.00", 1},
        {"C2 row 12", REQ_ORDER_PANEL_VALUES, 1, 12, "     250    2.50  262.50", 1},
        {"C2 row 13", REQ_ORDER_PANEL_VALUES, 1, 13, "       9   99.99   99.99", 1},
        {"C2 row 14", REQ_ORDER_PANEL_VALUES, 1, 14, "       9   99.99   99.99", 1},
        {"C2 row 15", REQ_ORDER_PANEL_VALUES, 1, 15, "       9   99.99   99.99", 0},
        {"C2 row 0", REQ_ORDER_PANEL_VALUES, 1, 0, "       9   99.99   99.99", 0},
        {"C2 marker 2", REQ_ORDER_PANEL_VALUES, 2, 3, "       9   99.99   99.99", 0},
        {"C3 item 5", REQ_ORDER_PANEL_ITEM, 1, 5, "   12.50", 1},
        {"C3 item 11", REQ_ORDER_PANEL_ITEM, 1, 11, "  999.99", 1},
        {"C3 item 13", REQ_ORDER_PANEL_ITEM, 1, 13, "  262.50", 1},
        {"C3 item 14", REQ_ORDER_PANEL_ITEM, 1, 14, "x", 1},
        {"C3 item 0", REQ_ORDER_PANEL_ITEM, 1, 0, "1.00", 0},
        {"C3 item 15", REQ_ORDER_PANEL_ITEM, 1, 15, "1.00", 0},
        {"C3 marker 2", REQ_ORDER_PANEL_ITEM, 2, 5, "1.00", 0},
        {"C4 show 3", REQ_ORDER_PANEL_FLAGS, 1, 3, "", 1},
        {"C4 show 12", REQ_ORDER_PANEL_FLAGS, 1, 12, "", 1},
        {"C4 show 13", REQ_ORDER_PANEL_FLAGS, 1, 13, "", 1},
        {"C4 hide 14", REQ_ORDER_PANEL_FLAGS, 2, 14, "", 1},
        {"C4 first byte 3", REQ_ORDER_PANEL_FLAGS, 3, 3, "", 0},
        {"C4 first byte 0", REQ_ORDER_PANEL_FLAGS, 0, 3, "", 0},
        {"C4 row 0", REQ_ORDER_PANEL_FLAGS, 1, 0, "", 0},
        {"C4 row 15", REQ_ORDER_PANEL_FLAGS, 1, 15, "", 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(t.Apply(s.code, counter_cases::message(s.first, s.second, s.text)), s.answer) << s.name;
    }
    // Still 3 and 60.00, although "C2 marker 2" sent 9 and 99.99 for the same row: the refused
    // message has left no trace. The values keep their leading blanks.
    EXPECT_EQ(t.value_a[2], "       3");
    EXPECT_EQ(t.value_b[2], "   60.00");
    EXPECT_EQ(t.value_a[0], "       2");
    EXPECT_EQ(t.value_b[0], "  200.00");
    EXPECT_EQ(t.value_a[11], "     250");
    EXPECT_EQ(t.value_b[11], "    2.50");
    // Item 5 fills value B of row 5, at index 4.
    EXPECT_EQ(t.value_b[4], "   12.50");
    EXPECT_EQ(t.value_b[10], "  999.99");
    // Row 12's third field and item 13 both carry 262.50. The 99.99 sent for rows 13 and 14 must
    // not remain here.
    EXPECT_EQ(t.total, "  262.50");
    // Rows 3 and 12 are marked. Showing 13 was answered with 1 but has no place among the twelve
    // marks.
    EXPECT_EQ(t.marks, (std::array<bool, 12>{false, false, true, false, false, false, false, false, false,
                                             false, false, true}));

    // In the first text XYZ lies past the eighth character and must not show, nor may the blanks
    // before it. A lone NUL empties the value that the text before it left.
    struct Item {
        std::string text;
        std::string shown;  // row 5's value B
    } items[] = {{std::string("12.50   XYZ\0", 12), "12.50"},
                 {std::string("7.5\0", 4), "7.5"},
                 {std::string(1, '\0'), ""}};
    for (const Item& i : items) {
        ASSERT_EQ(t.Apply(REQ_ORDER_PANEL_ITEM, counter_cases::message(1, 5, i.text)), 1);
        EXPECT_EQ(t.value_b[4], i.shown);
    }
    // Item 12 is the total; row 12's value B stays.
    ASSERT_EQ(t.Apply(REQ_ORDER_PANEL_ITEM, counter_cases::message(1, 12, std::string("  262.50\0", 9))), 1);
    EXPECT_EQ(t.total, "  262.50");
    EXPECT_EQ(t.value_b[11], "    2.50");
    // The engine's cursor: row 1 shown and 12 hidden, then 2 shown and 1 hidden.
    for (const auto& m : {std::pair<int, int>{1, 1}, {2, 12}, {1, 2}, {2, 1}})
        ASSERT_EQ(t.Apply(REQ_ORDER_PANEL_FLAGS, counter_cases::message(m.first, m.second, "")), 1);
    // Row 1 was shown and later hidden. Row 12 had been marked by "C4 show 12", so its false comes
    // from the hide message in this loop.
    EXPECT_FALSE(t.marks[0]);
    EXPECT_TRUE(t.marks[1]);
    EXPECT_FALSE(t.marks[11]);
}

// Runs the whole program with a scripted engine, where the cases above call Apply directly. The
// texts thus pass through the bridge buffer and the real dialogs, in both directions.
class CounterCasesApp : public testing::DialogsInTheProgram {
  protected:
    // The engine sends `text` with the request and reads `back` bytes of the buffer after it.
    std::pair<int, counter_cases::Bytes> run(RequestCode code, const counter_cases::Bytes& text,
                                             std::size_t back) {
        // These locals are captured by reference and declared before app, so they outlive it. done
        // is set last, after answer and read, so once the wait below sees it true both results are
        // complete.
        std::atomic<bool> done{false};
        int answer = -1;
        counter_cases::Bytes read(back);
        CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
            // The text has to be in the buffer before the request. The answer comes back in the
            // same buffer, so it is read after bios_request returns.
            b.put_bridge_text(text.data(), text.size());
            answer = b.bios_request(code, 0, 0);
            b.get_bridge_text(read.data(), read.size());
            done = true;
        }));
        EXPECT_TRUE(app.InitInstance("127.0.0.1 4"));
        EXPECT_TRUE(testing::process_until([&] { return done.load(); }));
        // Waits for the program to close before returning, since app is destroyed at the end of
        // this function.
        EXPECT_TRUE(testing::process_until([&] { return app.closed(); }));
        return {answer, read};
    }

    // Register the handler with when() before calling run(), which waits for the engine's request
    // to be answered and so needs the dialog to be dealt with meanwhile.
    testing::DialogDriver driver;
};

// D1: I1 shown, "36" on the keypad's New Purchase, OK: the answer's bytes.
TEST_F(CounterCasesApp, InventoryTextI1) {
    // Two lead bytes and fourteen NUL-ended fields, padded with blanks to fixed widths. The
    // lengths are spelled out to keep the NULs. The lead bytes need a literal of their own:
    // written directly before CHICKEN, "\x0e" would take the C as another hex digit.
    const std::string i1 =
        std::string("\x01\x0e", 2) + std::string("CHICKEN WINGS TEN PIECES\0", 25) +
        std::string("WINGS-IDX-0001      \0", 21) + std::string("WINGS 10    \0", 13) +
        std::string("10001\0", 6) + std::string("     120\0", 9) + std::string("118     \0", 9) +
        std::string("      -2\0", 9) + std::string("      24\0", 9) + std::string("      12\0", 9) +
        std::string("      48\0", 9) + std::string("      10\0", 9) + std::string("0004\0", 5) +
        std::string("        \0", 9) + std::string("        \0", 9);
    std::vector<std::string> shown;
    // The fields are read before anything is typed, so shown holds what the engine's text put
    // there. The digit buttons are found by their captions.
    driver.when<CInventoryItemDlg>("CInventoryItemDlg", [&](CInventoryItemDlg& d) {
        for (int id : CInventoryItemDlg::edit_ids()) shown.push_back(d.edit(id)->text().toStdString());
        testing::click(d.button(1102));
        for (const char* digit : {"3", "6"}) {
            for (auto* b : d.keypad()->findChildren<QAbstractButton*>())
                if (b->text() == QString::fromLatin1(digit)) testing::click(b);
        }
        testing::click(find_control<QPushButton>(&d, kIdOk));
    });
    counter_cases::Bytes text(i1.begin(), i1.end());
    text.resize(350, 0);
    const auto [answer, back] = run(REQ_INVENTORY_ITEM_DIALOG, text, 350);
    EXPECT_EQ(answer, 1);
    // Trailing blanks are gone and leading ones kept: "118     " shows as "118", but "     120" is
    // unchanged. A field of nothing but blanks shows as one blank.
    EXPECT_EQ(shown, (std::vector<std::string>{"CHICKEN WINGS TEN PIECES", "WINGS-IDX-0001", "WINGS 10",
                                               "10001", "     120", "118", "      -2", "      24", "      12",
                                               "      48", "      10", "0004", " ", " "}));
    // The case writer has "36" for field 13: the entry keeps the one blank of a blank field, and
    // the keypad types after it.
    const std::string expected = std::string("\x01\x0e", 2) + std::string("CHICKEN WINGS TEN PIECES\0", 25) +
                                 std::string("WINGS-IDX-0001\0", 15) + std::string("WINGS 10\0", 9) +
                                 std::string("10001\0", 6) + std::string("     120\0", 9) +
                                 std::string("118\0", 4) + std::string("      -2\0", 9) +
                                 std::string("      24\0", 9) + std::string("      12\0", 9) +
                                 std::string("      48\0", 9) + std::string("      10\0", 9) +
                                 std::string("0004\0", 5) + std::string(" 36\0", 4) + std::string(" \0", 2);
    // The answer's fields are not padded to the widths they came in with: the second takes 15
    // bytes where 21 were sent, so later fields move forward and must be found by counting NULs.
    // The comparison covers 126 of the 350 bytes read; the rest is not checked.
    EXPECT_EQ(std::string(back.begin(), back.begin() + static_cast<long>(expected.size())), expected);
}

// D2: S1 shown with Rental set; Rental cleared and OK: the 15 answer texts.
TEST_F(CounterCasesApp, SkuTextS1) {
    // Fourteen fields after the two lead bytes, one for each edit of the dialog, in the edits'
    // order.
    const std::string s1 = std::string("\x01\x06", 2) + std::string("GARDEN HOSE 50 FT       \0", 25) +
                           std::string("HOSE 50     \0", 13) + std::string("  1299\0", 7) +
                           std::string("  2400\0", 7) + std::string(" 3300\0", 6) +
                           std::string(" 4200\0", 6) + std::string("1\0", 2) + std::string("50001\0", 6) +
                           std::string("0012\0", 5) + std::string("81\0", 3) + std::string("0\0", 2) +
                           std::string("   2\0", 5) + std::string("3   \0", 5) + std::string("    \0", 5);
    std::vector<std::string> shown;
    bool rental = false;
    driver.when<CSkuEditDlg>("CSkuEditDlg", [&](CSkuEditDlg& d) {
        for (int id : CSkuEditDlg::edit_ids()) shown.push_back(d.edit(id)->text().toStdString());
        // Read before the click below, which turns the box off. The later check that rental was
        // true also proves that the click cleared the box and did not set it.
        rental = d.rental_box()->isChecked();
        testing::click(d.rental_box());
        testing::click(find_control<QPushButton>(&d, kIdOk));
    });
    counter_cases::Bytes text(s1.begin(), s1.end());
    // Sends 152 bytes but reads 300 back, so the read is not tied to the size of the text sent.
    text.resize(152, 0);
    const auto [answer, back] = run(REQ_SKU_EDIT_DIALOG, text, 300);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(rental);
    EXPECT_EQ(shown, (std::vector<std::string>{"GARDEN HOSE 50 FT", "HOSE 50", "  1299", "  2400", " 3300",
                                               " 4200", "1", "50001", "0012", "81", "0", "   2", "3", " "}));
    // One text more than was sent: the "0" between "50001" and "0012" has no edit of its own and
    // stands for the cleared Rental box. The other fourteen are the edits' texts, again without
    // trailing blanks.
    const std::string expected =
        std::string("\x01\x06", 2) + std::string("GARDEN HOSE 50 FT\0", 18) + std::string("HOSE 50\0", 8) +
        std::string("  1299\0", 7) + std::string("  2400\0", 7) + std::string(" 3300\0", 6) +
        std::string(" 4200\0", 6) + std::string("1\0", 2) + std::string("50001\0", 6) +
        std::string("0\0", 2) + std::string("0012\0", 5) + std::string("81\0", 3) + std::string("0\0", 2) +
        std::string("   2\0", 5) + std::string("3\0", 2) + std::string(" \0", 2);
    EXPECT_EQ(std::string(back.begin(), back.begin() + static_cast<long>(expected.size())), expected);
}

}  // namespace
}  // namespace pos::shell
