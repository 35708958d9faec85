#include "platform/touchmap/touch_targets.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace pos::touchmap {

namespace {
namespace reach {

// A widget's or an action's object name as its id when it is a number ("1050"); 0 otherwise.
int numeric_name(const QObject* o) {
    bool ok = false;
    const int id = o->objectName().toInt(&ok);
    return ok ? id : 0;
}

// The rectangles of the windows of other programs that the X display shows (on another display
// system, none are known). Asked once for a whole map: one round trip for the list of the root's
// windows, one for their states and one for the shown ones' rectangles.
std::vector<QRect> other_programs_windows() {
    std::vector<QRect> shown;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return shown;
    std::set<xcb_window_t> own;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle()) own.insert(static_cast<xcb_window_t>(w->winId()));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    std::vector<xcb_window_t> others;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (!own.count(children[i])) others.push_back(children[i]);
    std::free(tree);
    std::vector<xcb_get_window_attributes_cookie_t> states;
    for (xcb_window_t w : others) states.push_back(xcb_get_window_attributes(c, w));
    std::vector<xcb_get_geometry_cookie_t> places;
    for (std::size_t i = 0; i < others.size(); ++i) {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, states[i], nullptr);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class != XCB_WINDOW_CLASS_INPUT_ONLY)
            places.push_back(xcb_get_geometry(c, others[i]));
        std::free(a);
    }
    for (const xcb_get_geometry_cookie_t& cookie : places) {
        if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, cookie, nullptr)) {
            shown.emplace_back(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            std::free(g);
        }
    }
    return shown;
}

// Which window a touch at a point lands on, as the window system stacks them. Asking the window
// system costs a round trip to the display server for each point, and a map has hundreds of
// targets, made again whenever the screen repaints: it is asked only where another program's
// window is, or where two or more of this program's shown windows overlap, and then once for
// each such set of windows. A point lands on a window only once the window system shows it (a
// window not yet exposed takes no touch yet, whether alone there or over another).
class TopLevels {
  public:
    TopLevels() : others_(other_programs_windows()) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) shown_.push_back(top);
    }

    QWidget* widget_at(const QPoint& p) {
        for (const QRect& other : others_)
            if (other.contains(p)) return exposed(QApplication::widgetAt(p));
        std::vector<QWidget*> over;
        for (QWidget* top : shown_)
            if (top->geometry().contains(p)) over.push_back(top);
        QWidget* top = nullptr;
        if (over.size() == 1) {
            top = over.front();
        } else {
            auto [at, added] = topmost_.try_emplace(over, nullptr);
            if (added || over.empty()) at->second = QApplication::topLevelAt(p);
            top = at->second;
        }
        // A window shown over another but not yet exposed is on top only in the program's own
        // list: a touch there still lands on the window beneath (which a modal one blocks).
        if (!top || !top->windowHandle() || !top->windowHandle()->isExposed()) return nullptr;
        // A window that lets touches through is looked through by the window system's own rule.
        if (top->testAttribute(Qt::WA_TransparentForMouseEvents)) return QApplication::widgetAt(p);
        QWidget* child = top->childAt(top->mapFromGlobal(p));
        return child ? child : top;
    }

  private:
    // The widget, once the window system shows its window: a window not yet exposed takes no
    // touch, over another program's window as anywhere else.
    static QWidget* exposed(QWidget* w) {
        const QWindow* shown = w ? w->window()->windowHandle() : nullptr;
        return shown && shown->isExposed() ? w : nullptr;
    }

    std::vector<QRect> others_;
    std::vector<QWidget*> shown_;
    std::map<std::vector<QWidget*>, QWidget*> topmost_;
};

// Whether a touch at the target's centre lands on it (or on a part of it, such as a list's
// viewport).
bool reachable(TopLevels* tops, QWidget* w, const QRect& on_screen) {
    QWidget* hit = tops->widget_at(on_screen.center());
    return hit && (hit == w || w->isAncestorOf(hit));
}

// A menu item's caption: its text as shown, without the shortcut that a tab sets apart.
std::string item_caption(const QAction* a) {
    const QString text = a->text();
    return without_mnemonic(text.left(text.indexOf(u'\t'))).toStdString();
}

// The items of a menu bar or an open popup menu that a touch reaches, each of kind "menu".
template <class Menu>
void add_menu_items(TopLevels* tops, Menu* menu, const std::string& window, std::vector<TouchTarget>* out) {
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const QRect g = menu->actionGeometry(a);
        TouchTarget t;
        t.rect = QRect(menu->mapToGlobal(g.topLeft()), g.size());
        if (t.rect.isEmpty() || !reachable(tops, menu, t.rect)) continue;
        t.window = window;
        t.kind = "menu";
        t.id = numeric_name(a);
        t.enabled = a->isEnabled();
        t.caption = item_caption(a);
        out->push_back(std::move(t));
    }
}

// The title of the window a popup menu was opened from (through the menus it opens over); the
// menu's own title when it has no such window.
std::string popup_window(QMenu* menu) {
    for (QWidget* p = menu->parentWidget(); p; p = p->parentWidget()) {
        if (p->window()->windowType() != Qt::Popup) return p->window()->windowTitle().toStdString();
    }
    return menu->windowTitle().toStdString();
}

// The texts the widget shows cut, each a target of kind "cut" over it, when the program asks for
// them. A text under another window is not shown at all, so it is not cut either.
void add_cut_texts(TopLevels* tops, QWidget* w, const std::string& window, const WidgetKinds& kinds,
                   std::vector<TouchTarget>* out) {
    if (!kinds.cut_texts) return;
    const std::vector<std::string> texts = kinds.cut_texts(w);
    if (texts.empty()) return;
    const QRect rect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (rect.isEmpty() || !reachable(tops, w, rect)) return;
    for (const std::string& text : texts) {
        TouchTarget t;
        t.window = window;
        t.kind = "cut";
        t.id = kinds.control_id ? kinds.control_id(w) : 0;
        if (t.id == 0) t.id = numeric_name(w);
        t.rect = rect;
        t.enabled = w->isEnabled();
        t.caption = text;
        out->push_back(std::move(t));
    }
}

void collect(TopLevels* tops, QWidget* top, const WidgetKinds& kinds, std::vector<TouchTarget>* out) {
    const std::string window = top->windowTitle().toStdString();
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // A window of its own (a dialog that the frame owns) is walked as its own top-level.
        if (w->window() != top || !w->isVisible()) continue;
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            if (!bar->isNativeMenuBar()) add_menu_items(tops, bar, window, out);
            continue;
        }
        TouchTarget t;
        if ((kinds.describe && kinds.describe(w, &t)) || describe_standard_widget(w, &t)) {
            t.rect = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!t.rect.isEmpty() && reachable(tops, w, t.rect)) {
                t.window = window;
                t.id = kinds.control_id ? kinds.control_id(w) : 0;
                if (t.id == 0) t.id = numeric_name(w);
                t.enabled = w->isEnabled();
                out->push_back(t);
                if (kinds.after) kinds.after(w, t, out);
            }
        }
        // After the widget's own target: a reader that looks a control up by its id finds it.
        add_cut_texts(tops, w, window, kinds, out);
    }
}

// Whether the window `top` belongs to `owner` (its parent, or the parent's, ...).
bool owned_by(const QWidget* owner, const QWidget* top) {
    for (const QWidget* p = top->parentWidget(); p; p = p->parentWidget())
        if (p == owner) return true;
    return false;
}

std::string one_line(std::string s) {
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return s;
}

std::string last_four_digits(std::string s) {
    int kept = 0;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (*it < '0' || *it > '9') continue;
        if (kept < 4)
            ++kept;
        else
            *it = '*';
    }
    return s;
}

}  // namespace reach
}  // namespace

QString without_mnemonic(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

bool describe_standard_widget(QWidget* w, TouchTarget* t) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        t->kind = "button";
        t->caption = without_mnemonic(b->text()).toStdString();
        return true;
    }
    // A message box's text is a field: a reader sees what the box asks before touching its buttons.
    if (auto* label = qobject_cast<QLabel*>(w);
        label && qobject_cast<QMessageBox*>(label->window()) && !label->text().isEmpty()) {
        t->kind = "field";
        t->caption = label->text().toStdString();
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A combo box's own line edit is part of the combo box, listed as its list.
        if (qobject_cast<QComboBox*>(edit->parentWidget())) return false;
        // What the field shows: a code field's masks, never the code it holds.
        t->kind = "edit";
        t->caption = edit->displayText().toStdString();
        // A field that holds a card's number as it is keyed: only its last four digits.
        if (edit->property(kCardDataProperty).toBool()) t->caption = reach::last_four_digits(t->caption);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        t->kind = "list";
        t->caption = combo->currentText().toStdString();
        return true;
    }
    return false;
}

namespace {
namespace fit {

std::string shown(const QString& text) { return text.toStdString(); }

// A label's text against its contents less its margin and indent, wrapped or on its lines.
bool label_cut(const QLabel* label) {
    const QString text = label->buddy() ? without_mnemonic(label->text()) : label->text();
    if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return false;
    const QFontMetrics fm(label->font());
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (label->indent() > 0) room.adjust(label->indent(), 0, 0, 0);
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = fm.boundingRect(room, flags, text);
    return needed.width() > room.width() || needed.height() > room.height();
}

// A push button's, check box's or radio button's caption against the room its style gives it.
bool button_cut(QAbstractButton* b) {
    const QString text = without_mnemonic(b->text());
    if (text.trimmed().isEmpty()) return false;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QStyle::SubElement contents;
    if (qobject_cast<QPushButton*>(b))
        contents = QStyle::SE_PushButtonContents;
    else if (qobject_cast<QCheckBox*>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(b))
        contents = QStyle::SE_RadioButtonContents;
    else
        return false;
    const QRect room = b->style()->subElementRect(contents, &opt, b);
    int needed = QFontMetrics(b->font()).horizontalAdvance(text);
    if (!b->icon().isNull() && qobject_cast<QPushButton*>(b)) needed += b->iconSize().width() + 4;
    return needed > room.width();
}

// A line edit scrolls a text wider than its field to keep its cursor in sight: with the cursor
// at the start the letters from the first show and the blanks that pad them do not matter; with
// it further on, what lies before the cursor must fit too.
bool edit_cut(QLineEdit* edit) {
    const QString shown = edit->displayText();
    qsizetype letters = shown.size();
    while (letters > 0 && shown[letters - 1] == u' ') --letters;
    if (letters == 0) return false;
    const QString text = shown.left(std::max<qsizetype>(letters, edit->cursorPosition()));
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    room = room.marginsRemoved(edit->textMargins());
    constexpr int kEditSideMargin = 2;  // the edit's own space either side of its text
    return QFontMetrics(edit->font()).horizontalAdvance(text) > room.width() - 2 * kEditSideMargin;
}

// A combo box shortens a text wider than its field with an ellipsis.
bool combo_cut(QComboBox* combo) {
    const QString text = combo->currentText();
    if (text.isEmpty()) return false;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.currentText = text;
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    return QFontMetrics(combo->font()).horizontalAdvance(text) > room.width();
}

// The view's options for painting its cells, as the view gives them to its delegate.
QStyleOptionViewItem view_item_option(QAbstractItemView* view) {
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.state &= ~QStyle::State_MouseOver;
    opt.font = view->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = view->textElideMode();
    bool wrap = false;
    if (auto* tree = qobject_cast<QTreeView*>(view))
        wrap = tree->wordWrap();
    else if (auto* list = qobject_cast<QListView*>(view))
        wrap = list->wordWrap();
    else if (auto* table = qobject_cast<QTableView*>(view))
        wrap = table->wordWrap();
    if (wrap) opt.features |= QStyleOptionViewItem::WrapText;
    return opt;
}

// The size a cell's text needs with what its delegate puts beside it. A styled delegate's hint
// is the row height a program asked for when it gave one (a tall row for a finger): what the
// text needs is then measured by the style from the options the delegate paints by.
QSize text_size(QAbstractItemView* view, QStyleOptionViewItem opt, const QModelIndex& index) {
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    auto* styled = qobject_cast<QStyledItemDelegate*>(delegate);
    if (!styled) return delegate->sizeHint(opt, index);
    // The delegate's own options for the cell (its text, font, icon and check box); the delegate
    // offers them only to its own kind, so they are asked through a kind of it.
    struct Options : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    void (QStyledItemDelegate::*init)(QStyleOptionViewItem*, const QModelIndex&) const = &Options::initStyleOption;
    (styled->*init)(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : view->style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
}

// A cell's text against its cell: the room the view gives it (in a tree, its column less the
// indentation of its level), less the margins, check box and icon the view's delegate puts
// beside it, by the font the cell shows it in. A text that wraps must fit the cell's height too.
// Of a cell that the view shows only in part (scrolled sideways), its text must lie in the part
// that shows.
bool cell_cut(QAbstractItemView* view, QStyleOptionViewItem opt, const QModelIndex& index) {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.trimmed().isEmpty()) return false;
    const QRect cell = view->visualRect(index);
    const QRect showing = cell.intersected(view->viewport()->rect());
    if (showing.isEmpty()) return false;
    opt.rect = cell;
    const QSize needed = text_size(view, opt, index);
    if (needed.width() > cell.width() || needed.height() > cell.height()) return true;
    return cell.left() < showing.left() || cell.left() + needed.width() > showing.right() + 1;
}

// The cells of the view's rows under `parent` that show and are cut; in a tree also those of the
// rows its expanded items open.
void add_cut_cells(QAbstractItemView* view, const QStyleOptionViewItem& opt, const QModelIndex& parent,
                   std::vector<std::string>* cut) {
    const QAbstractItemModel* model = view->model();
    auto* tree = qobject_cast<QTreeView*>(view);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (cell_cut(view, opt, index)) cut->push_back(shown(index.data(Qt::DisplayRole).toString()));
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first) && !tree->isRowHidden(row, parent)) add_cut_cells(view, opt, first, cut);
    }
}

// The shown rows' cells of a list, tree or table view that it cannot show whole: the view
// shortens them with an ellipsis (or clips them). A header is the view's own, not a list.
std::vector<std::string> view_cut_texts(QAbstractItemView* view) {
    std::vector<std::string> cut;
    if (qobject_cast<QHeaderView*>(view) || !view->model()) return cut;
    add_cut_cells(view, view_item_option(view), view->rootIndex(), &cut);
    return cut;
}

}  // namespace fit
}  // namespace

std::vector<std::string> standard_cut_texts(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (fit::label_cut(label)) return {fit::shown(label->text())};
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (fit::button_cut(b)) return {fit::shown(without_mnemonic(b->text()))};
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A combo box's own line edit is the combo box's.
        if (!qobject_cast<QComboBox*>(edit->parentWidget()) && fit::edit_cut(edit)) {
            std::string text = fit::shown(edit->displayText());
            if (edit->property(kCardDataProperty).toBool()) text = reach::last_four_digits(text);
            return {text};
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (fit::combo_cut(combo)) return {fit::shown(combo->currentText())};
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        return fit::view_cut_texts(view);
    }
    return {};
}

std::vector<TouchTarget> visible_touch_targets(const WidgetKinds& kinds) {
    std::vector<TouchTarget> out;
    reach::TopLevels tops;
    if (QApplication::activePopupWidget()) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(top);
            if (menu && menu->isVisible())
                reach::add_menu_items(&tops, menu, reach::popup_window(menu), &out);
        }
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
        reach::collect(&tops, modal, kinds, &out);
        // Windows of the modal one's own (a panel it shows beside it) take touches too.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != modal && top->isVisible() && reach::owned_by(modal, top))
                reach::collect(&tops, top, kinds, &out);
        }
    } else {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible()) reach::collect(&tops, top, kinds, &out);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TouchTarget& a, const TouchTarget& b) {
        return std::tuple(a.window, a.rect.top(), a.rect.left()) <
               std::tuple(b.window, b.rect.top(), b.rect.left());
    });
    return out;
}

std::string format_touch_map(std::uint64_t generation, const std::vector<TouchTarget>& targets) {
    std::string text = "# touch targets " + std::to_string(generation) + "\n";
    for (const TouchTarget& t : targets) {
        const int numbers[] = {t.id,           t.rect.x(),      t.rect.y(),
                               t.rect.width(), t.rect.height(), t.enabled ? 1 : 0};
        text += reach::one_line(t.window) + '\t' + t.kind;
        for (int n : numbers) text += '\t' + std::to_string(n);
        text += '\t' + reach::one_line(t.caption) + '\n';
    }
    return text;
}

}  // namespace pos::touchmap
