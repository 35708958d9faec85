// The touch map of Qt's standard widgets: a main window's menu bar, the items of the open popup
// menus (a submenu over its parent), a dialog's controls with the ids their object names give,
// a modal box's text and buttons, and what a program adds through its own widget kinds.
#include "platform/touchmap/touch_targets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "platform/touchmap/touch_map_writer.h"

namespace pos::touchmap {
namespace {

QApplication& application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "touch_map_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Bases a fixture so that the application exists before the fixture's widgets.
struct ApplicationFirst {
    ApplicationFirst() { application(); }
};

bool process_until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool exposed(QWidget& w) {
    return w.windowHandle() && w.windowHandle()->isExposed();
}

QRect on_screen(QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

template <class Menu>
QRect on_screen(Menu* menu, QAction* a) {
    const QRect g = menu->actionGeometry(a);
    return QRect(menu->mapToGlobal(g.topLeft()), g.size());
}

// A target's map line, from what the test expects of it.
std::string line(const std::string& window, const std::string& kind, int id, const QRect& r, bool enabled,
                 const std::string& caption) {
    return window + '\t' + kind + '\t' + std::to_string(id) + '\t' + std::to_string(r.x()) + '\t' +
           std::to_string(r.y()) + '\t' + std::to_string(r.width()) + '\t' + std::to_string(r.height()) +
           '\t' + (enabled ? "1" : "0") + '\t' + caption + '\n';
}

std::string map_lines() {
    const std::string map = format_touch_map(1, visible_touch_targets());
    EXPECT_EQ(map.substr(0, map.find('\n') + 1), "# touch targets 1\n");
    return map.substr(map.find('\n') + 1);
}

void close_popups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// A borderless main window at (30, 40) of the screen with a menu bar: File (Exit), Reports (by
// Terminal, a submenu Sales with Daily and Year to Date, a separator, a disabled Copy) and Help.
class MenuTest : public ::testing::Test, protected ApplicationFirst {
  protected:
    MenuTest() {
        frame.setWindowFlags(Qt::FramelessWindowHint);
        frame.setWindowTitle("TKV_TS");
        frame.setGeometry(30, 40, 500, 300);
        file = frame.menuBar()->addMenu("&File");
        file->addAction("E&xit");
        reports = frame.menuBar()->addMenu("&Reports");
        reports->addAction("by &Terminal...\tCtrl+T");
        sales = reports->addMenu("&Sales");
        sales->addAction("&Daily");
        sales->addAction("Year to &Date");
        reports->addSeparator();
        reports->addAction("Copy POS-R to POS-&B")->setEnabled(false);
        frame.menuBar()->addMenu("&Help")->addAction("&About TKV_TS...");
        auto* central = new QWidget;
        frame.setCentralWidget(central);
        start = new QPushButton("&Start", central);
        start->setGeometry(10, 10, 100, 30);
        frame.show();
        EXPECT_TRUE(process_until([&] { return exposed(frame); }));
    }
    ~MenuTest() override { close_popups(); }

    QAction* bar_item(QMenu* menu) { return menu->menuAction(); }
    QAction* item(QMenu* menu, int i) { return menu->actions()[i]; }

    QMainWindow frame;
    QMenu* file = nullptr;
    QMenu* reports = nullptr;
    QMenu* sales = nullptr;
    QPushButton* start = nullptr;
};

TEST_F(MenuTest, TheMenuBarsItemsAreMenuTargetsBesideTheWindowsButtons) {
    QMenuBar* bar = frame.menuBar();
    const QList<QAction*> tops = bar->actions();
    ASSERT_EQ(tops.size(), 3);
    // The bar lies along the window's top, at (30, 40) of the screen, above the button.
    EXPECT_EQ(on_screen(bar, tops[0]).top(), 40);
    EXPECT_TRUE(frame.geometry().contains(on_screen(bar, tops[2])));
    EXPECT_LT(on_screen(bar, tops[0]).bottom(), on_screen(start).top());
    EXPECT_EQ(map_lines(), line("TKV_TS", "menu", 0, on_screen(bar, tops[0]), true, "File") +
                               line("TKV_TS", "menu", 0, on_screen(bar, tops[1]), true, "Reports") +
                               line("TKV_TS", "menu", 0, on_screen(bar, tops[2]), true, "Help") +
                               line("TKV_TS", "button", 0, on_screen(start), true, "Start"));
}

// While a menu is popped up a touch elsewhere only closes it: its items (and a submenu's) are
// the targets, separators left out, the item that opens the submenu and a disabled item in.
TEST_F(MenuTest, AnOpenMenuAndItsSubmenuListOnlyTheirItems) {
    reports->popup(QPoint(60, 60));
    ASSERT_TRUE(
        process_until([&] { return exposed(*reports) && QApplication::activePopupWidget() == reports; }));
    const std::string menu_only =
        line("TKV_TS", "menu", 0, on_screen(reports, item(reports, 0)), true, "by Terminal...") +
        line("TKV_TS", "menu", 0, on_screen(reports, item(reports, 1)), true, "Sales") +
        line("TKV_TS", "menu", 0, on_screen(reports, item(reports, 3)), false, "Copy POS-R to POS-B");
    EXPECT_EQ(map_lines(), menu_only);

    // The submenu opens right of its item, over nothing of its parent menu.
    const QRect sales_item = on_screen(reports, item(reports, 1));
    sales->popup(QPoint(sales_item.right() + 1, sales_item.top()));
    ASSERT_TRUE(process_until([&] { return exposed(*sales) && QApplication::activePopupWidget() == sales; }));
    EXPECT_TRUE(reports->isVisible());
    ASSERT_FALSE(sales->geometry().intersects(reports->geometry()));
    const QRect daily = on_screen(sales, item(sales, 0));
    EXPECT_EQ(
        map_lines(),
        line("TKV_TS", "menu", 0, on_screen(reports, item(reports, 0)), true, "by Terminal...") +
            line("TKV_TS", "menu", 0, sales_item, true, "Sales") +
            line("TKV_TS", "menu", 0, daily, true, "Daily") +
            line("TKV_TS", "menu", 0, on_screen(sales, item(sales, 1)), true, "Year to Date") +
            line("TKV_TS", "menu", 0, on_screen(reports, item(reports, 3)), false, "Copy POS-R to POS-B"));

    sales->close();
    ASSERT_TRUE(process_until([&] { return QApplication::activePopupWidget() == reports; }));
    EXPECT_EQ(map_lines(), menu_only);
    reports->close();
    ASSERT_TRUE(process_until([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(visible_touch_targets().size(), 4u);
}

// A submenu that lies over its parent menu hides the parent's items it covers.
TEST_F(MenuTest, ASubmenuOverItsParentCoversItsItems) {
    reports->popup(QPoint(60, 60));
    ASSERT_TRUE(process_until([&] { return exposed(*reports); }));
    const QRect first = on_screen(reports, item(reports, 0));
    sales->popup(first.topLeft());
    ASSERT_TRUE(process_until([&] { return exposed(*sales) && QApplication::activePopupWidget() == sales; }));
    std::vector<std::string> captions;
    for (const TouchTarget& t : visible_touch_targets()) captions.push_back(t.caption);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "by Terminal..."), 0);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Daily"), 1);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Year to Date"), 1);
}

// Where two shown windows overlap, the one on top takes the touches there, whichever it is at
// the time of each map: the other's buttons under it are left out and the rest stay, until it
// goes.
TEST_F(MenuTest, AWindowOverAnotherCoversItsButtonsThereUntilItIsHidden) {
    auto* under_left = new QPushButton("Under Left", frame.centralWidget());
    under_left->setGeometry(10, 100, 100, 30);
    auto* under_right = new QPushButton("Under Right", frame.centralWidget());
    under_right->setGeometry(200, 100, 100, 30);
    under_left->show();
    under_right->show();
    QWidget panel;
    panel.setWindowFlags(Qt::FramelessWindowHint);
    panel.setWindowTitle("Panel");
    auto* over = new QPushButton("Over", &panel);
    over->setGeometry(0, 0, 80, 30);
    // Over both lower buttons of the frame (frame at (30, 40), its central area below the menu
    // bar), not over Start.
    const QPoint left_centre = on_screen(under_left).center();
    panel.setGeometry(left_centre.x() - 20, left_centre.y() - 40, 400, 120);
    panel.show();
    panel.raise();
    ASSERT_TRUE(process_until([&] { return exposed(panel); }));
    auto captions = [] {
        std::vector<std::string> shown;
        for (const TouchTarget& t : visible_touch_targets())
            if (t.kind == "button") shown.push_back(t.caption);
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"Over", "Start"}));
    panel.hide();
    ASSERT_TRUE(process_until([&] { return QApplication::topLevelAt(left_centre) == &frame; }));
    EXPECT_EQ(captions(), (std::vector<std::string>{"Start", "Under Left", "Under Right"}));
}

// A dialog shown over the window takes no touch until the window system shows it: until then a
// touch where its buttons will be lands on the window beneath, which the modal dialog blocks, and
// is lost. Its buttons come into the map once it is exposed, and never before.
TEST_F(MenuTest, ADialogOverTheWindowIsListedOnlyOnceItIsExposed) {
    ASSERT_TRUE(process_until([&] { return exposed(frame); }));
    QDialog dialog(&frame);
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setWindowTitle("Sign On");
    dialog.setGeometry(60, 100, 200, 100);
    auto* sign_on = new QPushButton("SIGN ON", &dialog);
    sign_on->setGeometry(10, 10, 120, 40);
    dialog.setModal(true);
    auto listed = [] {
        for (const TouchTarget& t : visible_touch_targets())
            if (t.caption == "SIGN ON") return true;
        return false;
    };
    dialog.show();
    ASSERT_FALSE(exposed(dialog)) << "the window system showed the dialog at once";
    EXPECT_FALSE(listed());
    ASSERT_TRUE(process_until([&] { return exposed(dialog) && QApplication::activeModalWidget() == &dialog; }));
    EXPECT_TRUE(listed());
}

// A modal box over the window takes the input: its text and buttons only, no menu bar items.
TEST_F(MenuTest, AModalBoxListsItsTextAndButtonsOnly) {
    QMessageBox box(QMessageBox::NoIcon, "TKV_TS", "STOP SYSTEM?", QMessageBox::Ok | QMessageBox::Cancel,
                    &frame);
    box.setWindowTitle("Stop");
    box.setModal(true);
    box.show();
    ASSERT_TRUE(process_until([&] { return exposed(box) && QApplication::activeModalWidget() == &box; }));
    std::vector<std::string> kinds, captions;
    for (const TouchTarget& t : visible_touch_targets()) {
        EXPECT_EQ(t.window, "Stop");
        kinds.push_back(t.kind);
        captions.push_back(t.caption);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"field", "button", "button"}));
    EXPECT_EQ(captions[0], "STOP SYSTEM?");
    std::sort(captions.begin() + 1, captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"STOP SYSTEM?", "Cancel", "OK"}));
    const QRect ok = on_screen(box.button(QMessageBox::Ok));
    EXPECT_NE(
        map_lines().find("\tbutton\t0\t" + std::to_string(ok.x()) + '\t' + std::to_string(ok.y()) + '\t' +
                         std::to_string(ok.width()) + '\t' + std::to_string(ok.height()) + "\t1\tOK\n"),
        std::string::npos);
}

// A dialog's controls carry their ids as object names: a line edit is an edit with what it shows,
// a check box and a radio button are buttons, a combo box a list with its current text.
TEST_F(MenuTest, ADialogsControlsWithTheIdsOfTheirObjectNames) {
    QDialog dialog(&frame);
    dialog.setWindowTitle("Reports by Terminal");
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setGeometry(100, 100, 300, 200);
    auto add = [&](QWidget* w, const char* id, QRect r) {
        w->setObjectName(id);
        w->setGeometry(r);
    };
    auto* date = new QLineEdit("031505", &dialog);
    add(date, "1050", {10, 10, 120, 25});
    auto* presets = new QCheckBox("Use &Presets", &dialog);
    add(presets, "1051", {10, 45, 120, 25});
    presets->setChecked(true);
    auto* queue = new QComboBox(&dialog);
    queue->addItems({"ORDER1.QUE", "ORDER3.QUE"});
    queue->setCurrentIndex(1);
    add(queue, "1052", {150, 10, 140, 25});
    auto* all = new QRadioButton("&All Terminals", &dialog);
    add(all, "1053", {150, 45, 140, 25});
    all->setEnabled(false);
    auto* ok = new QPushButton("OK", &dialog);
    add(ok, "1", {10, 160, 80, 30});
    auto* cancel = new QPushButton("Cancel", &dialog);
    add(cancel, "2", {110, 160, 80, 30});
    // A named control whose name is no number has no id.
    auto* help = new QPushButton("&Help", &dialog);
    add(help, "helpButton", {210, 160, 80, 30});
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(
        process_until([&] { return exposed(dialog) && QApplication::activeModalWidget() == &dialog; }));
    EXPECT_EQ(on_screen(date), QRect(110, 110, 120, 25));
    const std::string w = "Reports by Terminal";
    EXPECT_EQ(map_lines(), line(w, "edit", 1050, on_screen(date), true, "031505") +
                               line(w, "list", 1052, on_screen(queue), true, "ORDER3.QUE") +
                               line(w, "button", 1051, on_screen(presets), true, "Use Presets") +
                               line(w, "button", 1053, on_screen(all), false, "All Terminals") +
                               line(w, "button", 1, on_screen(ok), true, "OK") +
                               line(w, "button", 2, on_screen(cancel), true, "Cancel") +
                               line(w, "button", 0, on_screen(help), true, "Help"));
    queue->setCurrentIndex(0);
    EXPECT_NE(map_lines().find(line(w, "list", 1052, on_screen(queue), true, "ORDER1.QUE")),
              std::string::npos);
}

// A program's own kinds are tried first, its ids beat the object names, and its hook adds targets
// after a widget's.
TEST_F(MenuTest, AProgramsOwnKindsIdsAndExtraTargets) {
    start->setObjectName("7");
    WidgetKinds kinds;
    kinds.describe = [&](QWidget* w, TouchTarget* t) {
        if (w != start) return false;
        t->kind = "key";
        t->caption = start->text().toStdString();  // as it is, '&' and all
        return true;
    };
    kinds.control_id = [&](const QWidget* w) { return w == start ? 1160 : 0; };
    kinds.after = [](QWidget*, const TouchTarget& t, std::vector<TouchTarget>* out) {
        if (t.kind != "key") return;
        TouchTarget part = t;
        part.kind = "lit";
        part.rect = t.rect.adjusted(0, 0, 0, -15);
        out->push_back(part);
    };
    std::vector<TouchTarget> targets;
    for (const TouchTarget& t : visible_touch_targets(kinds))
        if (t.kind != "menu") targets.push_back(t);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], (TouchTarget{"TKV_TS", "key", 1160, on_screen(start), true, "&Start"}));
    EXPECT_EQ(targets[1], (TouchTarget{"TKV_TS", "lit", 1160,
                                       QRect(on_screen(start).topLeft(), QSize(100, 15)), true, "&Start"}));
    // Without the program's ids the object name is the id.
    EXPECT_NE(format_touch_map(1, visible_touch_targets()).find("\tbutton\t7\t"), std::string::npos);
}

// A text that its widget's own font cannot show whole in the widget's room, each kind of Qt's
// widgets in a room too small and in one of room enough.
TEST_F(MenuTest, TextsWiderThanTheirRoomAreCut) {
    const QString text = QStringLiteral("JONES MARY");
    auto* central = frame.centralWidget();
    struct Case {
        const char* what;
        QWidget* w;
    };
    auto* narrow_edit = new QLineEdit(text, central);
    auto* wide_edit = new QLineEdit(text, central);
    auto* narrow_label = new QLabel(text, central);
    auto* wide_label = new QLabel(text, central);
    auto* wrapped_label = new QLabel(text + " " + text, central);
    wrapped_label->setWordWrap(true);
    auto* narrow_button = new QPushButton(text, central);
    auto* wide_button = new QPushButton(text, central);
    auto* narrow_box = new QCheckBox(text, central);
    auto* narrow_combo = new QComboBox(central);
    narrow_combo->addItem(text);
    auto* empty_edit = new QLineEdit(central);
    const int width = QFontMetrics(narrow_edit->font()).horizontalAdvance(text);
    int y = 50;
    auto place = [&](QWidget* w, int w_px, int h_px) {
        w->setGeometry(10, y, w_px, h_px);
        y += 24;
        w->show();
    };
    place(narrow_edit, width / 2, 22);
    place(wide_edit, width + 40, 22);
    place(narrow_label, width / 2, 22);
    place(wide_label, width + 10, 22);
    // Wrapped onto two lines in the room of one.
    place(wrapped_label, width + 10, QFontMetrics(wrapped_label->font()).height() + 2);
    place(narrow_button, width / 2, 22);
    place(wide_button, width + 60, 22);
    place(narrow_box, width / 2, 22);
    place(narrow_combo, width / 2, 22);
    place(empty_edit, 10, 22);
    const Case cut[] = {{"edit", narrow_edit},     {"label", narrow_label}, {"wrapped label", wrapped_label},
                        {"button", narrow_button}, {"check box", narrow_box}, {"combo", narrow_combo}};
    const Case whole[] = {{"edit", wide_edit}, {"label", wide_label}, {"button", wide_button}, {"empty edit", empty_edit}};
    for (const Case& c : cut) EXPECT_FALSE(standard_cut_texts(c.w).empty()) << c.what;
    for (const Case& c : whole) EXPECT_TRUE(standard_cut_texts(c.w).empty()) << c.what;
    EXPECT_EQ(standard_cut_texts(narrow_edit), std::vector<std::string>{"JONES MARY"});

    // In the map: a target of kind "cut" over each, only when the program asks for them.
    auto cut_targets = [](const WidgetKinds& kinds) {
        std::vector<TouchTarget> found;
        for (const TouchTarget& t : visible_touch_targets(kinds))
            if (t.kind == "cut") found.push_back(t);
        return found;
    };
    EXPECT_TRUE(cut_targets({}).empty());
    WidgetKinds kinds;
    kinds.cut_texts = standard_cut_texts;
    const std::vector<TouchTarget> found = cut_targets(kinds);
    EXPECT_EQ(found.size(), std::size(cut));
    bool edit_listed = false;
    for (const TouchTarget& t : found)
        edit_listed |= t.rect == on_screen(narrow_edit) && t.caption == "JONES MARY" && t.window == "TKV_TS";
    EXPECT_TRUE(edit_listed) << format_touch_map(1, found);
}

// The rows of a plain tree or list that show: a row's text wider than its column less the tree's
// indentation of its level and the view's margins is cut (the view ends it with "..."), as is a
// wrapped row's text that needs more lines than its row has room for, or a row's text in a column
// scrolled partly out of the view. Rows hidden, under a closed item or scrolled out of sight are
// not shown, so not cut; a header is not a row.
TEST_F(MenuTest, ShownRowsOfTreesAndListsWiderThanTheirRoomAreCut) {
    const QString group = QStringLiteral("Closed ORDER");
    const QString review = QStringLiteral("Review  LOCAL Orders Closed on this terminal");
    const QString reopen = QStringLiteral("Re-Open LOCAL Orders Closed on this terminal");
    auto* central = frame.centralWidget();
    const QFontMetrics fm(central->font());
    const int text = fm.horizontalAdvance(reopen);
    // Far more than a view's margins either side of a text and its frame.
    constexpr int kSpare = 60;

    // A one-column tree like the manager's help tree: a bold group, its topics one level in.
    struct Tree {
        int column = 0;     // the column's width; the tree is as wide unless `wide` says
        int tree = 0;       // the tree's width, 0 for the column's and its frame
        bool wrap = false;  // rows wrap onto further lines
        int lines = 1;      // the lines a row has room for
        bool hide_reopen = false;
        bool collapsed = false;
        bool header = false;
    };
    auto make_tree = [&](const Tree& c) {
        auto* tree = new QTreeWidget(central);
        tree->setHeaderHidden(!c.header);
        tree->setHeaderLabel(c.header ? review + review : QString());
        tree->header()->setStretchLastSection(false);
        tree->setWordWrap(c.wrap);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* top = new QTreeWidgetItem(tree, QStringList{group});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        for (const QString& topic : {review, reopen}) {
            auto* item = new QTreeWidgetItem(top, QStringList{topic});
            item->setSizeHint(0, QSize(1, c.lines * fm.lineSpacing() + 6));
        }
        top->setSizeHint(0, QSize(1, c.lines * fm.lineSpacing() + 6));
        if (!c.collapsed) tree->expandAll();
        if (c.hide_reopen) top->child(1)->setHidden(true);
        tree->setColumnWidth(0, c.column);
        const int frame = 2 * tree->frameWidth();
        tree->setGeometry(10, 10, (c.tree ? c.tree : c.column) + frame, 6 * (c.lines * fm.lineSpacing() + 6) + frame);
        tree->show();
        return tree;
    };
    const int indent = QTreeWidget().indentation();
    const struct {
        const char* what;
        Tree tree;
        std::vector<std::string> cut;
    } trees[] = {
        {"room for the topics", {indent + text + kSpare}, {}},
        {"the topics fit at the top level but not one level in",
         {text + indent / 2},
         {review.toStdString(), reopen.toStdString()}},
        {"a hidden topic is not shown", {text + indent / 2, 0, false, 1, true}, {review.toStdString()}},
        {"the topics of a closed group are not shown", {text / 2, 0, false, 1, false, true}, {}},
        {"a header is not a row", {indent + text + kSpare, 0, false, 1, false, false, true}, {}},
        {"wrapped onto two lines in rows of two", {indent + text * 2 / 3 + kSpare, 0, true, 2}, {}},
        {"wrapped onto two lines in rows of one",
         {indent + text * 2 / 3 + kSpare, 0, true, 1},
         {review.toStdString(), reopen.toStdString()}},
        {"a column wider than the tree, scrolled sideways",
         {indent + text + kSpare, indent + text / 2},
         {review.toStdString(), reopen.toStdString()}},
    };
    for (const auto& c : trees) {
        QTreeWidget* tree = make_tree(c.tree);
        ASSERT_TRUE(process_until([&] { return tree->isVisible(); }));
        EXPECT_EQ(standard_cut_texts(tree), c.cut) << c.what;
        delete tree;
    }

    // A plain list: a row wider than the list is cut; rows scrolled out of sight are not shown.
    auto* list = new QListWidget(central);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->addItem(QStringLiteral(" 1"));
    list->addItem(reopen);
    for (int n = 0; n < 50; ++n) list->addItem(review);
    list->setGeometry(10, 10, text / 2, 4 * fm.lineSpacing());
    list->show();
    ASSERT_TRUE(process_until([&] { return list->isVisible(); }));
    const std::vector<std::string> cut = standard_cut_texts(list);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.front(), reopen.toStdString());
    EXPECT_LT(cut.size(), 10u);
    list->setGeometry(10, 10, text + kSpare, 4 * fm.lineSpacing());
    EXPECT_TRUE(standard_cut_texts(list).empty());
}

// The writer sees a menu pop up and rewrites the map with its items.
TEST_F(MenuTest, TheMapFileFollowsAMenuThatOpens) {
    testsupport::TempSiteRoot dir;
    const std::filesystem::path map = dir.path() / "touch.map";
    TouchMapWriter writer(map);
    ASSERT_TRUE(process_until([&] { return writer.generation() == 1; }));
    EXPECT_NE(testsupport::read_file(map).find("\tmenu\t0\t"), std::string::npos);
    file->popup(QPoint(40, 70));
    ASSERT_TRUE(process_until([&] { return writer.generation() == 2; }));
    EXPECT_EQ(
        testsupport::read_file(map),
        "# touch targets 2\n" + line("TKV_TS", "menu", 0, on_screen(file, item(file, 0)), true, "Exit"));
}

}  // namespace
}  // namespace pos::touchmap
