// The count sheet panel and the record editors in the program's own window, asked for by an
// engine of the test's own over the bridge: the panel opened twice, filled and closed; the
// inventory item dialog refused a wrong text and answering OK; the SKU/UPC editor opened for an
// unknown code and for a rental category, each answer as the engine reads it back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "terminal/dialogs/inventory_item_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/sku_edit_dlg.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "terminal/dialogs/totals_dlg.h"
#include "common/ui/control_ids.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace records_app {

using Bytes = std::vector<std::uint8_t>;

// Texts one after another from byte 2, each blank padded to its width and NUL-ended.
Bytes fields_text(std::uint8_t first, std::uint8_t second,
                  const std::vector<std::pair<std::string, std::size_t>>& f, std::size_t size) {
    // The zero fill is what ends the texts: the loop writes blanks and characters only, so the one
    // byte it skips after each slot stays NUL, as does everything past the last slot.
    Bytes b(size, 0);
    b[0] = first;
    b[1] = second;
    std::size_t at = 2;
    // Each text must be no longer than its width, and the slots with their NULs must fit in size,
    // as neither copy is bounded. A first field of width 24 fills bytes 2 to 25, leaves byte 26 as
    // its NUL and puts the next field at 27.
    for (const auto& [text, width] : f) {
        std::memset(b.data() + at, ' ', width);
        std::memcpy(b.data() + at, text.data(), text.size());
        at += width + 1;
    }
    return b;
}

// Reads an answer back as one line to compare. Unlike the padded slots that fields_text lays down,
// the fields here are packed: each step goes by the length found plus its NUL, so "6" takes two
// bytes and an empty field would show as a bare "|". The caller gives the number of fields, since
// nothing in the block is read as an end mark.
std::string answer_text(const Bytes& b, std::size_t fields) {
    std::string out;
    std::size_t at = 2;
    for (std::size_t i = 0; i < fields; ++i) {
        const std::string f(reinterpret_cast<const char*>(b.data() + at));
        out += f + "|";
        at += f.size() + 1;
    }
    return out;
}

// Hidden windows are counted too, as Qt lists every top-level widget whether shown or not, so a
// count of 0 means that the panel is gone and not just out of sight.
int totals_windows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += dynamic_cast<CTotalsDlg*>(w) != nullptr;
    return n;
}

}  // namespace records_app

// The engine's lambda and the test body run side by side and take turns through atomic flags: the
// engine sets one when its requests are through, the test looks at the windows and sets another to
// let it go on. Results in plain variables are read only after the flag that the engine stores
// behind its last write to them.
class RecordsAppTest : public testing::DialogsInTheProgram {
  protected:
    // The engine waits here until the window side has looked.
    static void wait_for(const std::atomic<bool>& flag) {
        while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    testing::DialogDriver driver;
};

TEST_F(RecordsAppTest, TheCountSheetPanelIsOneWhateverTheOpensAndTakesTheSheetsMessages) {
    std::atomic<bool> filled{false}, looked{false}, closed{false}, done{false};
    std::vector<int> answers;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        // The header is blanks throughout with no NULs, so its texts are found by place: cells of
        // 25 from byte 2. The second text goes into cell 3, at byte 77, and is expected in edit
        // 1222.
        records_app::Bytes header(350, ' ');
        header[0] = 1;
        header[1] = 14;
        std::memcpy(header.data() + 2, "ENTER Starting Cash ", 20);
        std::memcpy(header.data() + 2 + 3 * 25, "   20.00 $   (80213)", 20);
        const std::string values = std::string("\x01\x03", 2) + "       3   60.00   60.00";
        const std::string item = std::string("\x01\x0d", 2) + "   99.99";
        const std::string mark = std::string("\x01\x03", 2);
        b.bios_request(REQ_ORDER_PANEL_OPEN, 0, 0);
        // The second open must leave the first panel in use: the test later counts exactly one
        // such window.
        b.bios_request(REQ_ORDER_PANEL_OPEN, 0, 0);
        b.put_bridge_text(header.data(), header.size());
        answers.push_back(b.bios_request(REQ_ORDER_PANEL_HEADER, 1, 14));
        b.put_bridge_text(mark.data(), mark.size());
        answers.push_back(b.bios_request(REQ_ORDER_PANEL_FLAGS, 1, 3));
        b.put_bridge_text(values.data(), values.size());
        answers.push_back(b.bios_request(REQ_ORDER_PANEL_VALUES, 1, 3));
        b.put_bridge_text(item.data(), item.size());
        answers.push_back(b.bios_request(REQ_ORDER_PANEL_ITEM, 1, 13));
        filled = true;
        wait_for(looked);
        b.bios_request(REQ_ORDER_PANEL_CLOSE, 0, 0);
        // The same values that were taken a moment ago are sent again with the panel closed, and
        // now the request has to answer 0.
        b.put_bridge_text(values.data(), values.size());
        answers.push_back(b.bios_request(REQ_ORDER_PANEL_VALUES, 1, 3));
        closed = true;
        wait_for(done);
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return filled.load(); }));
    EXPECT_EQ(records_app::totals_windows(), 1);
    CTotalsDlg* panel = dialogs->count_sheet();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->edit(1199)->text().toStdString(), "ENTER Starting Cash");
    EXPECT_EQ(panel->edit(1222)->text().toStdString(), "   20.00 $   (80213)");
    EXPECT_EQ(panel->edit(1239)->text().toStdString(), "       3");
    EXPECT_EQ(panel->edit(1250)->text().toStdString(), "   60.00");
    EXPECT_EQ(panel->edit(1241)->text().toStdString(), "   60.00");
    EXPECT_TRUE(panel->mark(1254)->isVisible());
    // The panel stands against the key view.
    QWidget& keys = app.window().frame().key_view();
    // The panel is a window of its own and has its place in screen coordinates, so the key view's
    // corner is mapped to the screen first. The panel's right edge lies 372 left of the view's
    // right edge and its bottom edge 170 below the view's top: a view at (0, 400) and 1024 wide
    // would give a right edge of 652 and a bottom of 570.
    const QPoint view = keys.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(panel->x() + panel->width(), view.x() + keys.width() - 372);
    EXPECT_EQ(panel->y() + panel->height(), view.y() + 170);
    // Holds the close back until here; set any earlier, the panel could vanish during the checks
    // above.
    looked = true;
    ASSERT_TRUE(process_until([&] { return closed.load(); }));
    EXPECT_EQ(dialogs->count_sheet(), nullptr);
    EXPECT_EQ(records_app::totals_windows(), 0);
    done = true;
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 0}));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

// The panels the engine's load makes: the SKU panel, made hidden and shown on request with its
// fields empty, and the inventory item object, which has no window.
TEST_F(RecordsAppTest, TheSkuPanelAndTheInventoryObjectAreMadeOnceAndTheSkuPanelShowsAndHides) {
    std::atomic<bool> made{false}, looked{false}, shown{false}, done{false};
    std::vector<int> answers;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        answers.push_back(b.bios_request(REQ_INVENTORY_PANEL_CREATE, 0, 0));
        answers.push_back(b.bios_request(REQ_INVENTORY_PANEL_CREATE, 0, 0));
        // Made, hidden and asked for again: the second create may neither show the panel nor
        // replace it. The test finds it hidden first, and after the show request expects the same
        // pointer as before.
        b.bios_request(REQ_SKU_PANEL_CREATE, 0, 0);
        b.bios_request(REQ_SKU_PANEL_HIDE, 0, 0);
        b.bios_request(REQ_SKU_PANEL_CREATE, 0, 0);
        made = true;
        wait_for(looked);
        b.bios_request(REQ_SKU_PANEL_SHOW, 0, 0);
        shown = true;
        wait_for(done);
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return made.load(); }));
    EXPECT_EQ(answers, (std::vector<int>{1, 1}));
    CInventoryItemDlg* inventory = dialogs->inventory_object();
    ASSERT_NE(inventory, nullptr);
    EXPECT_FALSE(inventory->isVisible());
    CSkuEditDlg* panel = dialogs->sku_form();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    looked = true;
    ASSERT_TRUE(process_until([&] { return shown.load(); }));
    EXPECT_EQ(dialogs->sku_form(), panel);
    EXPECT_EQ(dialogs->inventory_object(), inventory);
    EXPECT_TRUE(panel->isVisible());
    // A panel that was given no record shows truly empty edits, whereas a blank field sent in a
    // record comes up as a single space in the editors.
    for (int id : CSkuEditDlg::edit_ids()) EXPECT_EQ(panel->edit(id)->text().toStdString(), "") << id;
    EXPECT_EQ(panel->windowTitle().toStdString(), "EDIT   SKU / UPC Records");
    done = true;
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

// The engine's inventory text: 1, 14, the 14 fields in slots of 25 (the last one as long as the
// block leaves it).
TEST_F(RecordsAppTest, TheInventoryItemDialogRefusesAWrongCountAndAnswersItsFourteenFieldsOnOk) {
    // Thirteen slots of 25 from byte 2 end at 327, which leaves 23 bytes of the 350: 22 for the
    // last field and one for its NUL.
    const std::vector<std::pair<std::string, std::size_t>> item = {
        {"CLASSIC BURGER", 24}, {"11001", 24},    {"CLASSIC", 24},  {"11001", 24},    {"      40", 24},
        {"      38", 24},       {"       2", 24}, {"      12", 24}, {"      10", 24}, {"      24", 24},
        {"       8", 24},       {"0001", 24},     {"", 24},         {"", 22}};
    std::atomic<bool> done{false};
    std::vector<int> answers;
    records_app::Bytes back(350);
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        // Only the count byte is wrong, 13 for 14; the fields are the very ones accepted next. The
        // refusal therefore comes from that byte alone, and the list of dialogs seen proves that
        // no window opened for it.
        const records_app::Bytes wrong = records_app::fields_text(1, 13, item, 350);
        b.put_bridge_text(wrong.data(), wrong.size());
        answers.push_back(b.bios_request(REQ_INVENTORY_ITEM_DIALOG, 0, 0));
        const records_app::Bytes right = records_app::fields_text(1, 14, item, 350);
        b.put_bridge_text(right.data(), right.size());
        answers.push_back(b.bios_request(REQ_INVENTORY_ITEM_DIALOG, 0, 0));
        b.get_bridge_text(back.data(), back.size());
        done = true;
    }));
    std::vector<std::string> shown;
    driver.when<CInventoryItemDlg>("CInventoryItemDlg", [&](CInventoryItemDlg& d) {
        for (int id : CInventoryItemDlg::edit_ids()) shown.push_back(d.edit(id)->text().toStdString());
        d.edit(1052)->setText(QStringLiteral("6"));
        d.edit(1039)->setFocus();
        testing::key(d.edit(1039), Qt::Key_Return);
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CInventoryItemDlg"});
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    // Padding after a text is dropped and blanks before it are kept, so the quantities stay
    // right-aligned. A field of blanks only is shown as one space.
    EXPECT_EQ(shown, (std::vector<std::string>{"CLASSIC BURGER", "11001", "CLASSIC", "11001", "      40",
                                               "      38", "       2", "      12", "      10", "      24",
                                               "       8", "0001", " ", " "}));
    EXPECT_EQ(records_app::answer_text(back, 14),
              "CLASSIC BURGER|11001|CLASSIC|11001|      40|      38|       2|      12|      10|      24|     "
              "  8|0001|6| |");
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

// The SKU editor's text as the engine sends it (1, 6, then the fields, each blank before its NUL):
// an unknown code's all blank, then a rental record's with category 81.
TEST_F(RecordsAppTest, TheSkuEditorOpensForAnUnknownCodeAndARentalAndAnswersFifteenFields) {
    // These widths match the fourteen edits sent, with no slot for the Rental box; the answer has
    // a fifteenth field for it. Together with their NULs and the two leading bytes they take 101
    // of the 152 bytes, the rest staying zero.
    const std::vector<std::size_t> widths = {24, 12, 6, 6, 6, 6, 1, 5, 4, 2, 1, 4, 4, 4};
    std::vector<std::pair<std::string, std::size_t>> unknown, rental;
    const std::vector<std::string> rental_texts = {"VIDEO NIGHT", "VIDEO", "  3.99", "",  "",  "",  "1",
                                                   "72005",       "0007",  "81",     "0", "0", "0", "0"};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        unknown.emplace_back("", widths[i]);
        rental.emplace_back(rental_texts[i], widths[i]);
    }
    std::atomic<bool> done{false};
    std::vector<int> answers;
    records_app::Bytes back(300);
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        const records_app::Bytes first = records_app::fields_text(1, 6, unknown, 152);
        b.put_bridge_text(first.data(), first.size());
        answers.push_back(b.bios_request(REQ_SKU_EDIT_DIALOG, 0, 0));
        const records_app::Bytes second = records_app::fields_text(1, 6, rental, 152);
        b.put_bridge_text(second.data(), second.size());
        answers.push_back(b.bios_request(REQ_SKU_EDIT_DIALOG, 0, 0));
        b.get_bridge_text(back.data(), back.size());
        done = true;
    }));
    int runs = 0;
    std::string unknown_long, unknown_category, price2, after_enter;
    // Each flag starts at the opposite of what is expected, so a handler that never ran could not
    // pass for a good result.
    bool unknown_rental = true, rental_set = false, open_after_enter = false;
    driver.when<CSkuEditDlg>("CSkuEditDlg", [&](CSkuEditDlg& d) {
        // One handler serves both requests and tells them apart by the run count: the first is
        // cancelled and answers 0, the second is edited and accepted.
        if (runs++ == 0) {
            unknown_long = d.edit(1256)->text().toStdString();
            unknown_category = d.edit(1274)->text().toStdString();
            unknown_rental = d.rental_box()->isChecked();
            testing::click(find_control<QPushButton>(&d, kIdCancel));
            return;
        }
        rental_set = d.rental_box()->isChecked();
        testing::click(d.rental_box());
        QLineEdit* p2 = d.edit(1261);
        p2->setFocus();
        // The blank price comes up as one space, which would use up one of the six places. With it
        // selected, the first digit replaces it, 123456 fits and the 7 is refused.
        p2->selectAll();
        for (char c : std::string("1234567"))
            testing::key(p2, 0, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        price2 = p2->text().toStdString();
        testing::key(p2, Qt::Key_Return);
        after_enter = d.focusWidget() ? std::to_string(control_id(d.focusWidget())) : "none";
        open_after_enter = d.isVisible();
        testing::click(find_control<QPushButton>(&d, kIdOk));
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"CSkuEditDlg", "CSkuEditDlg"}));
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    EXPECT_EQ(unknown_long, " ");
    EXPECT_EQ(unknown_category, " ");
    EXPECT_FALSE(unknown_rental);
    EXPECT_TRUE(rental_set);
    EXPECT_EQ(price2, "123456");
    EXPECT_EQ(after_enter, "1262");
    EXPECT_TRUE(open_after_enter);
    // The Rental box's value stands ninth, between 72005 and 0007, and is 0 because the handler
    // unticked it. Prices left blank come back as one space each.
    EXPECT_EQ(records_app::answer_text(back, 15),
              "VIDEO NIGHT|VIDEO|  3.99|123456| | |1|72005|0|0007|81|0|0|0|0|");
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
