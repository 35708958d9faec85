// The touch map: which targets a touch can reach (shown, uncovered, of the modal window when one
// is up), where they are on the screen, and the map file that is rewritten whole when they change.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindow>
#include <filesystem>
#include <string>

#include "platform/testsupport/temp_site.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"
#include "terminal/shell/window/touch_map_writer.h"
#include "terminal/shell/window/touch_targets.h"
#include "terminal/shell/window/vlist_view.h"

namespace pos::shell {
namespace {

using testing::process_until;

bool exposed(QWidget& w) { return w.windowHandle() && w.windowHandle()->isExposed(); }

// A borderless window at (30, 40) of the screen, as the terminal's frame is borderless.
class TouchMapTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // Shows `box` modally, as the dialogs run, and waits until it is up and the active modal one.
    bool shown_modal(QDialog& box) {
        box.setModal(true);
        box.show();
        return process_until([&] { return exposed(box) && QApplication::activeModalWidget() == &box; });
    }
    TouchMapTest() {
        frame.setWindowFlags(Qt::FramelessWindowHint);
        frame.setWindowTitle("PELMORA");
        frame.setGeometry(30, 40, 400, 300);
        cola = CColorButton2::CreateWithColors(1101, &frame, {10, 200, 90, 250}, 0xFFFFFF, 0, 0, 2);
        cola->SetText("LARGE~COLA");
        auto* hidden = CColorButton2::CreateWithColors(1102, &frame, {100, 200, 180, 250}, 0xFFFFFF, 0, 0, 2);
        hidden->SetText("HIDDEN");
        hidden->hide();
        auto* void_key = CColorButton2::CreateWithColors(1103, &frame, {190, 200, 270, 250}, 0xFFFFFF, 0, 0, 2);
        void_key->SetText("VOID");
        void_key->setEnabled(false);
        // A key whose centre a panel covers cannot be touched.
        auto* covered = CColorButton2::CreateWithColors(1104, &frame, {280, 200, 360, 250}, 0xFFFFFF, 0, 0, 2);
        covered->SetText("COVERED");
        auto* panel = new QWidget(&frame);
        panel->setGeometry(300, 190, 100, 100);
        panel->setAutoFillBackground(true);
        panel->show();
        // The field's caption is in the system's code page, the list's lines in the OEM one; the
        // map is UTF-8.
        CBtnEnh::Create("Caf\xe9\tau lait", {0, 0, 400, 30}, &frame, 7);
        // An enhanced button that answers touches is a button.
        CBtnEnh::Create("SIGN ON", {0, 260, 100, 290}, &frame, 1160)->on_click = [] {};
        auto* list = new CVListView(&frame);
        list->setGeometry(0, 40, 400, 150);
        list->AddLine(" 1 CLASSIC BURGER      8.95      ");
        list->AddLine(" 2 COLA \x9c" "3.00");
        list->show();
        frame.show();
        EXPECT_TRUE(process_until([&] { return exposed(frame); }));
    }

    QWidget frame;
    CColorButton2* cola = nullptr;
};

TEST_F(TouchMapTest, ShownUncoveredTargetsWithTheirScreenRectanglesInReadingOrder) {
    EXPECT_EQ(format_touch_map(3, visible_touch_targets()),
              "# touch targets 3\n"
              "PELMORA\tfield\t7\t30\t40\t400\t30\t1\tCaf\xc3\xa9 au lait\n"
              "PELMORA\tlist\t0\t30\t80\t400\t150\t1\t 1 CLASSIC BURGER      8.95 |  2 COLA \xc2\xa3" "3.00\n"
              "PELMORA\tbutton\t1101\t40\t240\t80\t50\t1\tLARGE~COLA\n"
              "PELMORA\tbutton\t1103\t220\t240\t80\t50\t0\tVOID\n"
              "PELMORA\tbutton\t1160\t30\t300\t100\t30\t1\tSIGN ON\n");
}

// A lit row of the order line list (the line the terminal works on) is a target of its own, with
// the row's text and the row's place on the screen; with no row lit there is none.
TEST_F(TouchMapTest, TheListsLitRowIsATargetWithItsText) {
    auto* list = frame.findChild<CVListView*>();
    ASSERT_NE(list, nullptr);
    list->HighlightLine(1);
    std::vector<TouchTarget> lit;
    for (const TouchTarget& t : visible_touch_targets())
        if (t.kind == "lit") lit.push_back(t);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].window, "PELMORA");
    EXPECT_EQ(lit[0].caption, " 2 COLA \xc2\xa3" "3.00");
    // The second row of 29 pixels of the list that begins at y 80 of the screen (inside its
    // border).
    EXPECT_EQ(lit[0].rect.height(), 29);
    EXPECT_GE(lit[0].rect.top(), 80 + 29);
    EXPECT_LE(lit[0].rect.top(), 80 + 29 + 4);
    list->ClearLineState(-1);
    for (const TouchTarget& t : visible_touch_targets()) EXPECT_NE(t.kind, "lit");
}

TEST_F(TouchMapTest, AModalDialogTakesTheInputAndOnlyItsButtonsAreListed) {
    QDialog box(&frame);
    box.setWindowTitle("Settings");
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setGeometry(100, 100, 200, 100);
    auto* ok = new QPushButton("OK", &box);
    ok->setGeometry(10, 60, 80, 30);
    auto* cancel = new QPushButton("&Cancel", &box);
    cancel->setGeometry(110, 60, 80, 30);
    ASSERT_TRUE(shown_modal(box));
    EXPECT_EQ(format_touch_map(1, visible_touch_targets()),
              "# touch targets 1\n"
              "Settings\tbutton\t0\t110\t160\t80\t30\t1\tOK\n"
              "Settings\tbutton\t0\t210\t160\t80\t30\t1\tCancel\n");  // "&Cancel" as shown
    box.hide();
    ASSERT_TRUE(process_until([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(visible_touch_targets().size(), 5u);
}

// A message box's text is a field of the box, its lines joined by blanks; its buttons follow.
TEST_F(TouchMapTest, AMessageBoxTextIsAFieldOfTheBox) {
    QMessageBox box(QMessageBox::NoIcon, "Question", "Orders still open: 000012\nVerify CYCLE Request",
                    QMessageBox::Ok | QMessageBox::Cancel, &frame);
    ASSERT_TRUE(shown_modal(box));
    std::vector<std::string> fields, buttons;
    for (const TouchTarget& t : visible_touch_targets()) {
        EXPECT_EQ(t.window, "Question");
        (t.kind == "field" ? fields : buttons).push_back(t.caption);
    }
    EXPECT_EQ(fields, std::vector<std::string>{"Orders still open: 000012\nVerify CYCLE Request"});
    EXPECT_EQ(buttons.size(), 2u);
    EXPECT_NE(
        format_touch_map(1, visible_touch_targets()).find("Orders still open: 000012 Verify CYCLE Request"),
        std::string::npos);
    box.hide();
}

// A line edit is an edit whose caption is what it shows: a code field's masks, never its code.
TEST_F(TouchMapTest, ALineEditIsAnEditAndACodeFieldShowsOnlyItsMasks) {
    QDialog box(&frame);
    box.setWindowTitle("Sign On");
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setGeometry(100, 100, 200, 100);
    auto* name = new QLineEdit("SMITH", &box);
    name->setGeometry(10, 10, 180, 30);
    auto* code = new QLineEdit("1001", &box);
    code->setEchoMode(QLineEdit::Password);
    code->setGeometry(10, 50, 180, 30);
    ASSERT_TRUE(shown_modal(box));
    EXPECT_EQ(format_touch_map(1, visible_touch_targets()),
              "# touch targets 1\n"
              "Sign On\tedit\t0\t110\t110\t180\t30\t1\tSMITH\n"
              "Sign On\tedit\t0\t110\t150\t180\t30\t1\t" +
                  code->displayText().toStdString() + "\n");
    EXPECT_EQ(code->displayText().size(), 4);
    EXPECT_EQ(code->displayText().indexOf(QStringLiteral("1")), -1);
}

// A report list is a list captioned by its headers; each row that shows follows it as a row of
// its cells, where it is on the screen. A row scrolled out of sight is no target.
TEST_F(TouchMapTest, AReportListsShownRowsAreRowsOfTheirCells) {
    QDialog box(&frame);
    box.setWindowTitle("Employees");
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setGeometry(100, 100, 300, 160);
    auto* list = new CReportListCtrl(&box);
    list->setObjectName("1450");
    list->setGeometry(10, 10, 280, 140);
    list->AddColumn("Number", 0);
    list->AddColumn("Name", 1);
    for (int i = 0; i < 30; ++i) {
        list->SetItem(i, 0, std::to_string(1001 + i));
        list->SetItem(i, 1, i == 0 ? "ANNA" : "B\xe9LA");
    }
    ASSERT_TRUE(shown_modal(box));
    std::vector<TouchTarget> rows;
    for (const TouchTarget& t : visible_touch_targets()) {
        if (t.kind == "list") {
            EXPECT_EQ(t.caption, "Number | Name");
            EXPECT_EQ(t.id, 1450);
        }
        if (t.kind == "row") rows.push_back(t);
    }
    ASSERT_GE(rows.size(), 2u);
    ASSERT_LT(rows.size(), 30u);
    EXPECT_EQ(rows[0].caption, "1001 | ANNA");
    EXPECT_EQ(rows[1].caption, "1002 | B\xc3\xa9LA");
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    EXPECT_EQ(rows[0].rect.topLeft(), list->viewport()->mapToGlobal(first.topLeft()));
    EXPECT_EQ(rows[0].rect.height(), first.height());
    EXPECT_EQ(rows[0].id, 1450);
    // A touch at a row's centre reaches that row.
    const QPoint centre = list->viewport()->mapFromGlobal(rows[1].rect.center());
    EXPECT_EQ(list->itemAt(centre), list->topLevelItem(1));
}

// A plain list (the table map's table numbers) is a list whose shown rows are rows of their text.
TEST_F(TouchMapTest, APlainListsShownRowsAreRowsOfTheirText) {
    QDialog box(&frame);
    box.setWindowTitle("Tables");
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setGeometry(100, 100, 120, 160);
    auto* list = new QListWidget(&box);
    list->setObjectName("1218");
    list->setGeometry(10, 10, 100, 140);
    for (int n = 1; n <= 100; ++n) list->addItem(QString::asprintf("%2d", n));
    ASSERT_TRUE(shown_modal(box));
    std::vector<TouchTarget> rows;
    int lists = 0;
    for (const TouchTarget& t : visible_touch_targets()) {
        if (t.kind == "list") ++lists;
        if (t.kind == "row") rows.push_back(t);
    }
    EXPECT_EQ(lists, 1);
    ASSERT_GE(rows.size(), 2u);
    ASSERT_LT(rows.size(), 100u);
    EXPECT_EQ(rows[0].caption, " 1");
    EXPECT_EQ(rows[1].caption, " 2");
    EXPECT_EQ(rows[1].id, 1218);
    const QPoint centre = list->viewport()->mapFromGlobal(rows[1].rect.center());
    EXPECT_EQ(list->itemAt(centre), list->item(1));
}

// A plain tree (the manager menu's help topics) is a list whose shown rows, those its open items
// open among them, are rows of their text; a closed item's rows are not shown.
TEST_F(TouchMapTest, APlainTreesShownRowsAreRowsOfTheirText) {
    QDialog box(&frame);
    box.setWindowTitle("Function CONTROL Dialog");
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setGeometry(10, 10, 380, 280);
    auto* tree = new QTreeWidget(&box);
    tree->setObjectName("1420");
    tree->setHeaderHidden(true);
    tree->setGeometry(10, 10, 360, 260);
    auto* reversals = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Reversals")});
    new QTreeWidgetItem(reversals, QStringList{QStringLiteral("Reverse  A sales transaction")});
    auto* taxation = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Taxation")});
    new QTreeWidgetItem(taxation, QStringList{QStringLiteral("Tax Tables")});
    new QTreeWidgetItem(tree, QStringList{QStringLiteral("Next Process")});
    reversals->setExpanded(true);
    ASSERT_TRUE(shown_modal(box));
    std::vector<TouchTarget> rows;
    int lists = 0;
    for (const TouchTarget& t : visible_touch_targets()) {
        if (t.kind == "list" && t.id == 1420) ++lists;
        if (t.kind == "row") rows.push_back(t);
    }
    EXPECT_EQ(lists, 1);
    std::vector<std::string> captions;
    for (const TouchTarget& t : rows) captions.push_back(t.caption);
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Reversals", "Reverse  A sales transaction", "Taxation", "Next Process"}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].id, 1420);
    // A touch at a row's centre reaches that row.
    const QPoint centre = tree->viewport()->mapFromGlobal(rows[1].rect.center());
    EXPECT_EQ(tree->itemAt(centre), reversals->child(0));
}

// A text shown cut is a "cut" target over its widget, once: a plain tree's row too narrow for its
// topic (the manager's help tree), a report list's column header and cell too narrow for their
// texts.
TEST_F(TouchMapTest, ARowOfAPlainTreeAndACellOfAReportListShownCutAreCutOnce) {
    QDialog box(&frame);
    box.setWindowTitle("Function CONTROL Dialog");
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setGeometry(10, 10, 380, 280);
    const QString topic = QStringLiteral("Review  LOCAL Orders Closed on this terminal");
    const int text = QFontMetrics(box.font()).horizontalAdvance(topic);
    auto* tree = new QTreeWidget(&box);
    tree->setObjectName("1420");
    tree->setHeaderHidden(true);
    auto* group = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Closed ORDER")});
    new QTreeWidgetItem(group, QStringList{topic});
    tree->expandAll();
    tree->setGeometry(10, 10, text * 3 / 4, 120);
    auto* report = new CReportListCtrl(&box);
    report->setObjectName("1450");
    report->setGeometry(10, 140, 360, 120);
    report->AddColumn("Number", 0);
    report->AddColumn("Name", 1);
    report->SetItem(0, 0, "1001");
    report->SetItem(0, 1, "JONES MARY");
    const int name = QFontMetrics(report->font()).horizontalAdvance(QStringLiteral("JONES MARY"));
    report->setColumnWidth(0, 80);
    report->setColumnWidth(1, name / 2);
    ASSERT_TRUE(shown_modal(box));
    std::vector<std::string> cut;
    for (const TouchTarget& t : visible_touch_targets())
        if (t.kind == "cut") cut.push_back(std::to_string(t.id) + " " + t.caption);
    EXPECT_EQ(cut, (std::vector<std::string>{"1420 " + topic.toStdString(), "1450 Name", "1450 JONES MARY"}));
    // Room enough: none.
    tree->setGeometry(10, 10, text + 2 * tree->indentation() + 40, 120);
    report->setColumnWidth(1, name + 30);
    std::string still_cut;
    EXPECT_TRUE(process_until([&] {
        still_cut.clear();
        for (const TouchTarget& t : visible_touch_targets())
            if (t.kind == "cut") still_cut += t.caption + "\n";
        return still_cut.empty();
    })) << still_cut;
}

TEST_F(TouchMapTest, TheMapFileIsRewrittenWholeWhenACaptionChangesAndOnlyThen) {
    testsupport::TempSiteRoot dir;
    const std::filesystem::path file = dir.path() / "touch.map";
    TouchMapWriter writer(file);
    ASSERT_TRUE(process_until([&] { return writer.generation() == 1; }));
    std::string first = testsupport::read_file(file);
    EXPECT_EQ(first.substr(0, first.find('\n') + 1), "# touch targets 1\n");
    EXPECT_NE(first.find("\tLARGE~COLA\n"), std::string::npos) << first;
    EXPECT_FALSE(writer.refresh());  // nothing changed: not written again

    cola->SetText("SMALL~COLA");
    ASSERT_TRUE(process_until([&] { return writer.generation() == 2; }));
    std::string second = testsupport::read_file(file);
    EXPECT_EQ(second.substr(0, second.find('\n') + 1), "# touch targets 2\n");
    EXPECT_NE(second.find("\t1101\t40\t240\t80\t50\t1\tSMALL~COLA\n"), std::string::npos) << second;
    // Written under a temporary name and renamed: nothing else is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(TouchMapWriterEnvironment, NoVariableNoWriter) {
    testing::test_application();
    ::unsetenv(kTouchMapVariable);
    EXPECT_EQ(TouchMapWriter::from_environment(), nullptr);
    ::setenv(kTouchMapVariable, "", 1);
    EXPECT_EQ(TouchMapWriter::from_environment(), nullptr);
    testsupport::TempSiteRoot dir;
    const std::string file = (dir.path() / "touch.map").string();
    ::setenv(kTouchMapVariable, file.c_str(), 1);
    auto writer = TouchMapWriter::from_environment();
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->file(), file);
    ::unsetenv(kTouchMapVariable);
}

}  // namespace
}  // namespace pos::shell
