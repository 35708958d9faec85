// The inventory item and SKU/UPC editors as the operator uses them: the engine's texts in their
// edits within each edit's limit, the entry keypad filling the two new entries of the item, Enter
// (OK in the item dialog, the next field in the SKU editor), the Rental box and what OK hands
// back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "terminal/dialogs/inventory_item_dlg.h"
#include "terminal/dialogs/sku_edit_dlg.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/keypad2_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace editors_test {

// The entry keypad's key of that caption.
void press(CKeypad2Dlg* pad, const std::string& captions) {
    for (char c : captions) {
        for (auto* b : pad->findChildren<QAbstractButton*>()) {
            if (b->text() == QString(QChar::fromLatin1(c))) {
                testing::click(b);
                break;
            }
        }
    }
}

// Typed at the keyboard into the focused widget, a key at a time.
void type(QWidget* w, const std::string& text) {
    for (char c : text) testing::key(w, 0, Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

// The dialog's field with the focus (its window need not be the active one).
int focused_id(QWidget& dialog) {
    return dialog.focusWidget() ? control_id(dialog.focusWidget()) : 0;
}

CInventoryItemDlg::Fields item_fields() {
    return {"CLASSIC BURGER", "11001",    "CLASSIC",  "11001",    "      40", "      38", "       2",
            "      12",       "      10", "      24", "       8", "0001",     " ",        " "};
}

}  // namespace editors_test

class RecordEditorsTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    DialogDriver driver;
};

// Each edit holds the engine's text up to its limit: a longer text is cut, a typed character past
// the limit refused.
TEST_F(RecordEditorsTest, EachEditKeepsToItsLimit) {
    const std::string long_text(30, '9');
    CInventoryItemDlg item;
    CInventoryItemDlg::Fields many;
    many.fill(long_text);
    item.OnInitDialog(many);
    const struct {
        int id;
        int limit;
    } item_limits[] = {{1039, 24}, {1051, 20}, {1040, 12}, {1041, 5}, {1043, 8}, {1044, 8}, {1045, 8},
                       {1049, 8},  {1046, 8},  {1047, 8},  {1048, 8}, {1050, 4}, {1052, 8}, {1053, 8}};
    for (const auto& l : item_limits) EXPECT_EQ(item.edit(l.id)->text().size(), l.limit) << l.id;

    CSkuEditDlg sku;
    CSkuEditDlg::Fields none;
    sku.OnInitDialog(none, false);
    const struct {
        int id;
        int limit;
    } sku_limits[] = {{1256, 24}, {1257, 12}, {1258, 6}, {1261, 6}, {1262, 5}, {1263, 5}, {1259, 1},
                      {1260, 5},  {1272, 4},  {1274, 2}, {1271, 1}, {1531, 4}, {1532, 4}, {1533, 4}};
    for (const auto& l : sku_limits) {
        QLineEdit* e = sku.edit(l.id);
        ASSERT_NE(e, nullptr) << l.id;
        e->setFocus();
        editors_test::type(e, long_text);
        EXPECT_EQ(e->text().size(), l.limit) << l.id;
    }
    EXPECT_EQ(sku.windowTitle().toStdString(), "EDIT   SKU / UPC Records");
}

// A number field refuses what is no number as it is typed: a letter, a comma, a second point (a
// quantity takes no point at all, a count no sign); the names and codes take any character.
TEST_F(RecordEditorsTest, NumberFieldsRefuseLettersCommasAndASecondPoint) {
    CInventoryItemDlg item;
    CInventoryItemDlg::Fields blank;
    blank.fill("");
    item.OnInitDialog(blank);
    CSkuEditDlg sku;
    CSkuEditDlg::Fields none;
    sku.OnInitDialog(none, false);
    const struct {
        QDialog* dialog;
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {&item, 1052, "1a2,3.4", "1234"},     // New Purchase
        {&item, 1053, "-7x", "-7"},           // New Physical Count
        {&item, 1043, "4.0", "40"},           // QOH
        {&item, 1050, "-12", "12"},           // Department #
        {&item, 1039, "AB, 1.2", "AB, 1.2"},  // Item Long Name
        {&sku, 1258, "1a2,3.4.5", "123.45"},  // Price
        {&sku, 1261, "9.9.", "9.9"},          // Price 2
        {&sku, 1531, "2.5", "25"},            // Qty 2
        {&sku, 1260, "A1-B", "A1-B"},         // Reference code
    };
    for (const auto& c : cases) {
        QLineEdit* e = c.dialog == &item ? item.edit(c.id) : sku.edit(c.id);
        ASSERT_NE(e, nullptr) << c.id;
        e->setFocus();
        editors_test::type(e, c.typed);
        EXPECT_EQ(e->text().toStdString(), c.shown) << c.id << " " << c.typed;
    }
}

TEST_F(RecordEditorsTest, TheKeypadFillsNewPurchaseAndNewCountAndEnterIsOk) {
    CInventoryItemDlg::Fields answer;
    bool keypad_hidden_by_tab = false;
    std::string purchase_shown;
    driver.when<CInventoryItemDlg>("CInventoryItemDlg", [&](CInventoryItemDlg& d) {
        testing::save_screenshot(d, "inventory_item_dialog");
        testing::click(d.button(1102));
        ASSERT_NE(d.keypad(), nullptr);
        EXPECT_FALSE(d.keypad()->frameGeometry().intersects(d.frameGeometry()));
        EXPECT_TRUE(d.keypad()->isVisible());
        editors_test::press(d.keypad(), "12");
        purchase_shown = d.edit(1052)->text().toStdString();
        testing::click(d.button(1104));
        editors_test::press(d.keypad(), "7");
        testing::key(d.edit(1053), Qt::Key_Tab);
        keypad_hidden_by_tab = !d.keypad()->isVisible();
        // A key after the Tab reaches no entry.
        editors_test::press(d.keypad(), "5");
        d.edit(1039)->setFocus();
        testing::key(d.edit(1039), Qt::Key_Return);
    });
    CInventoryItemDlg dialog;
    dialog.OnInitDialog(editors_test::item_fields());
    EXPECT_EQ(dialog.edit(1052)->text().toStdString(), " ");
    ASSERT_EQ(run_modal(dialog), kIdOk);
    answer = dialog.fields();
    EXPECT_EQ(purchase_shown, " 12");
    EXPECT_TRUE(keypad_hidden_by_tab);
    EXPECT_EQ(answer[12], " 12");
    EXPECT_EQ(answer[13], " 7");
    EXPECT_EQ(answer[0], "CLASSIC BURGER");
    EXPECT_EQ(answer[4], "      40");
    EXPECT_EQ(answer[11], "0001");
}

TEST_F(RecordEditorsTest, CancelEndsTheItemDialogWithCancel) {
    driver.when<CInventoryItemDlg>("CInventoryItemDlg", [&](CInventoryItemDlg& d) {
        d.edit(1043)->setText(QStringLiteral("99"));
        testing::click(find_control<QPushButton>(&d, kIdCancel));
    });
    CInventoryItemDlg dialog;
    dialog.OnInitDialog(editors_test::item_fields());
    EXPECT_EQ(run_modal(dialog), kIdCancel);
}

// Enter goes from field to field in the form's order, past the Rental box; only the OK button
// ends the edit.
TEST_F(RecordEditorsTest, EnterInTheSkuEditorMovesOnAndOkReturnsTheFieldsAndRental) {
    std::vector<int> visited;
    std::string price2;
    bool still_open = false;
    driver.when<CSkuEditDlg>("CSkuEditDlg", [&](CSkuEditDlg& d) {
        testing::save_screenshot(d, "sku_edit_dialog");
        d.edit(1256)->setFocus();
        for (int i = 0; i < 16; ++i) {
            visited.push_back(editors_test::focused_id(d));
            testing::key(d.focusWidget(), Qt::Key_Return);
        }
        still_open = d.isVisible();
        d.edit(1261)->setFocus();
        d.edit(1261)->selectAll();
        editors_test::type(d.edit(1261), "1234567");
        price2 = d.edit(1261)->text().toStdString();
        testing::click(d.rental_box());
        testing::click(find_control<QPushButton>(&d, kIdOk));
    });
    CSkuEditDlg dialog;
    CSkuEditDlg::Fields given = {"GROUND COFFEE 1LB",
                                 "COFFEE",
                                 "64.90",
                                 " ",
                                 " ",
                                 " ",
                                 "1",
                                 "72001",
                                 "0007",
                                 "81",
                                 "0",
                                 "0",
                                 "0",
                                 "0"};
    dialog.OnInitDialog(given, true);
    EXPECT_TRUE(dialog.rental());
    ASSERT_EQ(run_modal(dialog), kIdOk);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(visited, (std::vector<int>{1256, 1257, 1258, 1261, 1262, 1263, 1259, 1531, 1532, 1533, 1260,
                                         1272, 1252, 1274, 1271, 2}));
    EXPECT_EQ(price2, "123456");
    const CSkuEditDlg::Fields back = dialog.fields();
    EXPECT_EQ(back[3], "123456");
    EXPECT_EQ(back[9], "81");
    EXPECT_EQ(back[0], "GROUND COFFEE 1LB");
    EXPECT_FALSE(dialog.rental());
}

}  // namespace
}  // namespace pos::shell
