/*
 * Builds the manager's menu from the kFunctionButtons table and the help topics, and ties its
 * controls to one of two outcomes. A function button stores its number in chosen_ and ends the
 * dialog; a help button, or a double click on a topic with a page, opens that page and leaves the
 * menu running. The dialog ends with kIdCancel for a chosen function too, so the caller must read
 * chosen_function() after the run and not rely on the result.
 */
#include "terminal/shell/window/function_control_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/model/help_topics.h"

namespace pos::shell {

namespace {

constexpr ColourRef kBackground = colour::kWhite;
constexpr ColourRef kButtonFace = 0xBCBCBC;  // the dialog's grey brush
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 44;
constexpr int kTreeWidth = 330;
// The item data role that carries a topic's page; roles from Qt::UserRole up are left to the
// program, so it does not clash with Qt's own.
constexpr int kPageRole = Qt::UserRole + 1;

CBtnEnh* make_button(QWidget* parent, const FunctionButton& b) {
    auto* button = new CBtnEnh(parent);
    set_control_id(button, b.id);
    button->SetCaptionEx(b.caption, colour::kBlack, kButtonFace);
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    return button;
}

// Adds the nodes depth first, in their given order: a null parent puts them at the top level, and
// each new item becomes the parent for its own children. The tree owns the items.
void add_nodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<HelpTreeNode>& nodes) {
    for (const auto& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, screen_text(n.label));
        // A node without a page gets no data, and that is how OnDblClickTree knows there is
        // nothing to open.
        if (n.page) item->setData(0, kPageRole, QString::fromLatin1(n.page));
        if (n.bold) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
        add_nodes(item, tree, n.children);
    }
}

}  // namespace

CFunctionControlDlg::CFunctionControlDlg(QWidget* parent)
    : FormDialog(parent, kFormId, "CFunctionControlDlg", kCaption) {
    QPalette p = palette();
    p.setColor(QPalette::Window, qcolour(kBackground));
    setPalette(p);
    setAutoFillBackground(true);

    auto* functions = new QVBoxLayout;
    auto* help = new QGroupBox(QString::fromLatin1(kHelpGroupCaption), this);
    auto* help_layout = new QVBoxLayout(help);
    for (const FunctionButton& b : kFunctionButtons) {
        CBtnEnh* button = make_button(this, b);
        // Function 0 marks a help button. A row with function 3 would end the dialog with chosen_
        // at 3; a row with 0 opens its page and goes into the help group.
        if (b.function != 0) {
            const int function = b.function;
            button->on_click = [this, function] {
                chosen_ = function;
                done(kIdCancel);
            };
            functions->addWidget(button);
        } else {
            // The handler keeps this pointer and not a copy of the text, so the table's page
            // strings must outlive the button.
            const char* page = b.page;
            button->on_click = [page] { ShowHelpFile(page); };
            help_layout->addWidget(button);
        }
    }
    functions->addStretch();

    tree_ = new QTreeWidget(this);
    set_control_id(tree_, kTreeId);
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(kTreeWidth);
    // A topic longer than the tree is wide goes on onto a second line of its row (a row is as tall
    // as a key, room for two), so that every topic reads whole with the dialog on the smallest
    // screen: never shortened with "...", never scrolled sideways.
    tree_->setWordWrap(true);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDblClickTree(item); });
    fill_tree();

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* columns = new QHBoxLayout;
    columns->addLayout(functions);
    columns->addWidget(tree_, 1);
    columns->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

void CFunctionControlDlg::fill_tree() {
    add_nodes(nullptr, tree_, build_help_tree(kHelpTopics));
    // Comes after the nodes are added, because it opens only items that already exist.
    tree_->expandAll();
}

CBtnEnh* CFunctionControlDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CFunctionControlDlg*>(this), id);
}

// Searches all levels for the whole label, not a part of it; when several items share a label, the
// first one found is returned.
QTreeWidgetItem* CFunctionControlDlg::item(std::string_view label) const {
    const auto found = tree_->findItems(screen_text(label), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void CFunctionControlDlg::OnDblClickTree(QTreeWidgetItem* item) {
    if (!item) return;
    const QVariant page = item->data(0, kPageRole);
    if (page.isValid()) ShowHelpFile(page.toString().toStdString());
}

}  // namespace pos::shell
