// The drive-up orders dialog over a file server on the main link: the waiting orders of the lane
// selector from report 67 and their refresh, the table number answered, and the bump view with
// its order texts, the bump record sent to the order host and the list moving up.
#include "terminal/dialogs/drive_up_orders_dlg.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <cstring>

#include "terminal/dialogs/tests/order_files_fixture.h"
#include "terminal/dialogs/tests/order_lists_fixture.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {
namespace {
namespace drive_up_test {

using testing::order_file;

// In the order in which the waiting orders fill them; captions() relies on this order.
const int kOrderButtons[] = {1098, 1099, 1106, 1107, 1108, 1112};
const int kSlotEdits[] = {1287, 1288, 1289, 1290};
// Runs parallel to kSlotEdits: the same index gives the button and the text of one slot. The ids
// do not ascend, since slot 4 has 1001, so the order here must be kept.
const int kSlotButtons[] = {1002, 1005, 1008, 1001};

// Report lines: the table number in three characters, 40 characters each.
std::string report(const std::vector<std::string>& tables) {
    // Each line is 42 characters with its line end. The resize pads a short table number with
    // blanks and would cut off a text longer than 40.
    std::string text;
    for (const std::string& t : tables) {
        std::string line = t;
        line.resize(40, ' ');
        text += line + "\r\n";
    }
    return text;
}

// The slot's text is compared as a whole, so column widths, the leading empty line and the line
// ends all count. Change is what was paid less subtotal and tax: 25.00 - 21.45 - 1.50 = 2.05.
const std::string kSlot1 =
    "\r\n001234 12/15/26 19:42  000017 Tr# 40007\r\n\r\n"
    "   1 BURGER       8.95\r\n"
    "   2 FRIES        6.50\r\n"
    "     NO SALT          \r\n"
    "   1 COLA         1.75\r\n"
    "   1 SHAKE        6.00\r\n"
    "     CASH        25.00\r\n"
    "                 Subtotal    21.45\r\n"
    "                     Tax      1.50\r\n"
    "                    Paid     25.00\r\n\r\n"
    "                   Change     2.05\r\n";
const std::string kSlot2 =
    "\r\n001235 12/15/26 20:05  000018 Tr# 40008\r\n\r\n"
    "   1 PIZZA       12.00\r\n"
    "   2 SODA         3.00\r\n"
    "   1 VISA        16.05\r\n"
    "                 Subtotal    15.00\r\n"
    "                     Tax      1.05\r\n"
    "                    Paid     16.05\r\n\r\n"
    "                   Change     0.00\r\n";
const std::string kSlot3 =
    "\r\n001236 12/15/26 21:10  000019 Tr# 40009\r\n\r\n"
    "   1 SALAD        7.50\r\n"
    "     CASH        10.00\r\n"
    "                 Subtotal     7.50\r\n"
    "                     Tax      0.53\r\n"
    "                    Paid     10.00\r\n\r\n"
    "                   Change     1.97\r\n";

// Opens the dialog on a file server, a bump list and an order host that the fixture plays. The
// dialog is shown without a loop of its own, so a test calls its handlers and clicks its buttons
// in turn and then looks at the shared bump list, the answer buffer, the records sent and the
// closing result.
class DriveUpOrdersDlgTest : public testing::OrderListsTest {
  protected:
    DriveUpOrdersDlgTest() {
        // The date goes into the name of the local report copy: report 67 on 12/15 becomes
        // RP671215.
        set_time(2026, 12, 15, 22, 0);
        set_report(67, report({"  7", "105", "112", "250"}));
        site.write("C/POS/ORD40007.ord", order_file(testing::kOrder7));
        site.write("C/POS/ORD40008.ord", order_file(testing::kOrder8));
        site.write("C/POS/ORD40009.ord", order_file(testing::kOrder9));
        // A free entry is twenty blanks, not zeros, so the list is blanked before the three orders
        // are put in.
        bump.fill(' ');
        put_entry(1, "ORD40007.ord 001234 ");
        put_entry(2, "ORD40008.ord 001235 ");
        put_entry(3, "ORD40009.ord 001236 ");
    }

    // n counts from 1 to 10. The text must have twenty characters, because that many are copied
    // whatever its length: twelve for the file name, a blank, six for the order number and a
    // blank.
    void put_entry(int n, const std::string& text) {
        std::memcpy(bump.data() + (n - 1) * 20, text.data(), 20);
    }
    std::string entry(int n) const {
        return std::string(reinterpret_cast<const char*>(bump.data()) + (n - 1) * 20, 20);
    }

    // Gives the dialog the fixture's own link unless a test passes another, and no way to send
    // when with_host is false. When it returns, the first report has been asked for and the order
    // view is filled.
    std::unique_ptr<CDriveUpOrdersDlg> open(int selector, bool with_host = true,
                                            CTSock* with_link = nullptr) {
        DriveUpSite s;
        s.report = {with_link ? with_link : &link, true};
        // The dialog works on the fixture's list itself, so a bump shows up in entry(), and an
        // entry put in by a test is seen by the dialog.
        s.bump_list = &bump;
        if (with_host) s.send_to_host = [this](const std::string& record) { sent.push_back(record); };
        auto d = std::make_unique<CDriveUpOrdersDlg>(nullptr, buffer, std::move(s));
        // Connected before the dialog is shown, so that no closing goes unnoticed.
        QObject::connect(d.get(), &QDialog::finished, [this](int r) { result = r; });
        d->OnInitDialog(selector);
        d->show();
        return d;
    }
    static std::vector<std::string> captions(const CDriveUpOrdersDlg& d) {
        std::vector<std::string> c;
        for (int id : kOrderButtons) {
            // A disabled button is marked in the text, so one comparison covers both the caption
            // and whether the button can be touched.
            const CBtnEnh* b = d.button(id);
            c.push_back(b->GetCaption() + (b->isEnabled() ? "" : " (off)"));
        }
        return c;
    }
    std::string answer() const {
        const auto b = buffer.bytes();
        return std::string(reinterpret_cast<const char*>(b.data()), buffer.text_length());
    }

    COrderLog::RecentOrders bump{};
    BridgeText buffer;
    std::vector<std::string> sent;
    // Stays at -1 until a dialog finishes, which is how a test tells that one is still open.
    int result = -1;
};

TEST_F(DriveUpOrdersDlgTest, OpeningAsksForReportSixtySevenAndShowsTheOrderView) {
    // A file from an earlier request must be removed before the new one is made, or it could be
    // taken for the answer; server_file_there_at_request tells whether it was still there.
    site.write(server_file(67), "left over");
    auto d = open(1000);
    EXPECT_EQ(d->windowTitle().toStdString(), "Driveup Orders");
    // The request is four bytes, the first being the report number: 0x43 is 67.
    const std::vector<std::vector<std::uint8_t>> asked = {{0x43, 0x00, 0x00, 0x00}};
    EXPECT_EQ(service_requests(), asked);
    EXPECT_FALSE(server_file_there_at_request);
    // After the opening the server's file is gone and the copy under C/report remains.
    EXPECT_FALSE(std::filesystem::exists(site.path() / server_file(67)));
    EXPECT_TRUE(std::filesystem::exists(site.path() / "C/report/RP671215"));
    EXPECT_TRUE(d->timer_running());
    EXPECT_EQ(d->timer_interval(), 3000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(d->button(kSlotButtons[i])->isHidden());
        EXPECT_TRUE(find_control<QPlainTextEdit>(d.get(), kSlotEdits[i])->isHidden());
    }
    EXPECT_EQ(d->button(1300)->GetCaption(), "BUMP List");
    EXPECT_EQ(d->button(1110)->GetCaption(), "Clear");
    ASSERT_EQ(d->list()->columnCount(), 2);
    EXPECT_EQ(d->list()->headerItem()->text(0).toStdString(), "File Name");
    EXPECT_EQ(d->list()->headerItem()->text(1).toStdString(), "Order #");
    const std::vector<std::string> rows = {"ORD40007.ord 001234 ", "ORD40008.ord 001235 ",
                                           "ORD40009.ord 001236 "};
    // The list has a row for each of the ten entries, and free ones appear as twenty blanks.
    ASSERT_EQ(d->list()->count(), 10);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(d->list()->text(r, 0), r < 3 ? rows[static_cast<std::size_t>(r)] : std::string(20, ' '))
            << r;
    testing::save_screenshot(*d, "drive_up_orders");
}

// 1000 takes the table numbers that start with 1, and 2500 those with 2. Among the small
// selectors, 0 and 7 take those that start with a blank, 10 adds those with 1, and 12 adds those
// with 1 and 2.
TEST_F(DriveUpOrdersDlgTest, TheLaneSelectorPicksTheOrdersByTheirFirstCharacter) {
    const std::string off = "Waiting (off)";
    const struct {
        int selector;
        std::vector<std::string> report;
        std::vector<std::string> shown;
    } cases[] = {
        {1000, {"  7", "105", "112", "250"}, {"105", "112", off, off, off, off}},
        {12, {"  7", "105", "112", "250"}, {"  7", "105", "112", "250", off, off}},
        {0, {"  7", "105", "112", "250"}, {"  7", off, off, off, off, off}},
        {7, {"  7", "105", "112", "250"}, {"  7", off, off, off, off, off}},
        {2500, {"  7", "105", "112", "250"}, {"250", off, off, off, off, off}},
        {10, {"  7", "105", "112", "250"}, {"  7", "105", "112", off, off, off}},
        // Seven lines are read, six shown.
        {1000,
         {"101", "102", "103", "104", "105", "106", "107", "108", "109"},
         {"101", "102", "103", "104", "105", "106"}},
        {1000,
         {"  7", "  8", "101", "102", "103", "104", "105", "106"},
         {"101", "102", "103", "104", "105", off}},
    };
    // The limit of seven applies to the lines read, before the lane is chosen. In the last case 7,
    // 8 and 101 to 105 are read, two of them belong to another lane, and so 106 is missing
    // although a button is free.
    for (const auto& c : cases) {
        set_report(67, report(c.report));
        auto d = open(c.selector);
        EXPECT_EQ(captions(*d), c.shown) << c.selector;
    }
}

TEST_F(DriveUpOrdersDlgTest, EachRefreshShowsTheOrdersStillWaitingAndAFailedOneKeepsThem) {
    auto d = open(1000);
    ASSERT_EQ(captions(*d), (std::vector<std::string>{"105", "112", "Waiting (off)", "Waiting (off)",
                                                      "Waiting (off)", "Waiting (off)"}));
    set_report(67, report({"112"}));
    // Calls the timer's handler directly instead of waiting out the three seconds.
    d->OnTimer();
    EXPECT_EQ(captions(*d), (std::vector<std::string>{"112", "Waiting (off)", "Waiting (off)",
                                                      "Waiting (off)", "Waiting (off)", "Waiting (off)"}));
    EXPECT_TRUE(d->timer_running());
    drop_report(67);
    d->OnTimer();
    // The server no longer gives the report, and the dialog keeps the order it showed last instead
    // of emptying the buttons.
    EXPECT_EQ(captions(*d)[0], "112");
    // One request at the opening and one for each refresh, the failed one included.
    EXPECT_EQ(service_requests().size(), 3u);
    // Without a link nothing is asked and nothing waits.
    CTSock no_link;
    auto none = open(1000, true, &no_link);
    EXPECT_EQ(captions(*none), std::vector<std::string>(6, "Waiting (off)"));
}

TEST_F(DriveUpOrdersDlgTest, ATouchedOrderAnswersItsTableNumberAndClearAnswersNothing) {
    set_report(67, report({"  7", "105", "112", "250", "260", "270"}));
    auto d = open(12);
    testing::click(d->button(1099));
    EXPECT_EQ(answer(), "105");
    EXPECT_EQ(result, 1);

    // The buffer and the result outlast the dialog, so both are reset; otherwise the next check
    // could pass on the earlier answer.
    buffer.put("", 0);
    result = -1;
    d = open(12);
    testing::click(d->button(1098));
    EXPECT_EQ(answer(), "  7");
    EXPECT_EQ(result, 1);

    // The sixth order's button takes no touch; a button without an order neither.
    buffer.put("", 0);
    result = -1;
    d = open(12);
    testing::click(d->button(1112));
    // Leaves one order waiting, which moves to the first button. The second, which held 105
    // before, is now off and must not answer its old number.
    set_report(67, report({"112"}));
    d->OnTimer();
    testing::click(d->button(1099));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(d->isVisible());
    testing::click(d->button(1110));
    // Clear closes with the same result as a touched order, so the empty buffer is what tells the
    // two apart.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(answer(), "");
    EXPECT_FALSE(d->timer_running());
}

TEST_F(DriveUpOrdersDlgTest, TheBumpViewShowsTheOldestOrdersAndBumpTellsTheHost) {
    auto d = open(1000);
    testing::click(d->button(1300));
    EXPECT_TRUE(d->bump_view());
    EXPECT_EQ(d->button(1300)->GetCaption(), "Order List");
    for (int id : kOrderButtons) EXPECT_TRUE(d->button(id)->isHidden());
    EXPECT_TRUE(d->button(1110)->isHidden());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(d->button(kSlotButtons[i])->isHidden());
    // A taken slot adds its order number to the caption after two blanks; a free one keeps the
    // bare BUMP and its number.
    const std::vector<std::string> bump_captions = {"BUMP 1  001234", "BUMP 2  001235", "BUMP 3  001236",
                                                    "BUMP 4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d->button(kSlotButtons[i])->GetCaption(), bump_captions[static_cast<std::size_t>(i)]);
    EXPECT_EQ(d->slot_text(1), kSlot1);
    EXPECT_EQ(d->slot_text(2), kSlot2);
    EXPECT_EQ(d->slot_text(3), kSlot3);
    EXPECT_EQ(d->slot_text(4), "");
    testing::save_screenshot(*d, "drive_up_orders_bump_view");

    testing::click(d->button(1002));
    // The order number of the bumped entry, 001234, stands right after the first two characters;
    // the rest of the record is fixed filling up to the length of 66.
    const std::string record = "0X001234!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!1111111111111111<";
    ASSERT_EQ(record.size(), 66u);
    EXPECT_EQ(sent, std::vector<std::string>{record});
    // The entries after the bumped one move up by one place and the freed place at the end is
    // blanked, so entries 3 to 10 are free now. The list, the captions and the slot texts must
    // follow at once.
    EXPECT_EQ(entry(1), "ORD40008.ord 001235 ");
    EXPECT_EQ(entry(2), "ORD40009.ord 001236 ");
    for (int n = 3; n <= 10; ++n) EXPECT_EQ(entry(n), std::string(20, ' ')) << n;
    EXPECT_EQ(d->list()->text(0, 0), "ORD40008.ord 001235 ");
    EXPECT_EQ(d->list()->text(2, 0), std::string(20, ' '));
    const std::vector<std::string> moved_up = {"BUMP 1  001235", "BUMP 2  001236", "BUMP 3", "BUMP 4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d->button(kSlotButtons[i])->GetCaption(), moved_up[static_cast<std::size_t>(i)]);
    EXPECT_EQ(d->slot_text(1), kSlot2);
    EXPECT_EQ(d->slot_text(2), kSlot3);
    EXPECT_EQ(d->slot_text(3), "");

    // A free slot sends nothing; the list still moves up.
    put_entry(5, "ORD40009.ord 001239 ");
    testing::click(d->button(1001));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(entry(4), "ORD40009.ord 001239 ");
    EXPECT_EQ(entry(5), std::string(20, ' '));

    // Back to the order view.
    testing::click(d->button(1300));
    EXPECT_FALSE(d->bump_view());
    EXPECT_EQ(d->button(1300)->GetCaption(), "Bump List");
    for (int id : kOrderButtons) EXPECT_FALSE(d->button(id)->isHidden());
    EXPECT_FALSE(d->button(1110)->isHidden());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(d->button(kSlotButtons[i])->isHidden());
    EXPECT_FALSE(d->list()->isHidden());
}

TEST_F(DriveUpOrdersDlgTest, WithoutTheHostOrTheFileTheListStillMovesAndAllTenEntriesShift) {
    // Fills the list to its end with distinct order numbers: entries 4 to 9 get 001244 to 001249,
    // and entry 10 gets 001240.
    for (int n = 4; n <= 10; ++n) put_entry(n, "ORD40009.ord 00124" + std::to_string(n % 10) + " ");
    std::filesystem::remove(site.path() / "C/POS/ORD40008.ord");
    auto d = open(1000, false);
    testing::click(d->button(1300));
    // Entry 2's file is gone: its slot stays empty.
    EXPECT_EQ(d->button(1005)->GetCaption(), "BUMP 2");
    EXPECT_EQ(d->slot_text(2), "");
    testing::click(d->button(1002));
    EXPECT_TRUE(sent.empty());
    // The entry whose file is gone moves up like the others; neither the missing file nor the
    // missing host holds the list back.
    EXPECT_EQ(entry(1), "ORD40008.ord 001235 ");
    // 001240 was entry 10, so the move reaches the last place, which is then blanked.
    EXPECT_EQ(entry(9), "ORD40009.ord 001240 ");
    EXPECT_EQ(entry(10), std::string(20, ' '));
    EXPECT_EQ(d->list()->text(8, 0), "ORD40009.ord 001240 ");
    EXPECT_EQ(d->list()->text(9, 0), std::string(20, ' '));
}

}  // namespace drive_up_test
}  // namespace
}  // namespace pos::shell
