#include "terminal/dialogs/sku_edit_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace sku {

struct Field {
    int id;
    const char* label;
    int limit;
    form::Typed typed = form::Typed::kText;
};

// In the order of the engine's text. The quantities of prices 2-4 take 4 characters, as the
// engine sends and stores them.
constexpr Field kFields[CSkuEditDlg::kFields] = {
    {1256, "Long Description", 24},
    {1257, "Short Description", 12},
    {1258, "Price  ( 100=1.00 )", 6, form::Typed::kAmount},
    {1261, "Price 2", 6, form::Typed::kAmount},
    {1262, "Price 3", 5, form::Typed::kAmount},
    {1263, "Price 4", 5, form::Typed::kAmount},
    {1259, "Tax Code", 1, form::Typed::kCount},
    {1260, "Reference code", 5},
    {1272, "Department #", 4, form::Typed::kCount},
    {1274, "Category", 2, form::Typed::kCount},
    {1271, "LINK", 1, form::Typed::kCount},
    {1531, "Qty 2", 4, form::Typed::kCount},
    {1532, "Qty 3", 4, form::Typed::kCount},
    {1533, "Qty 4", 4, form::Typed::kCount},
};

// The form's rows, left to right, by field (from 0); -1 is the Rental box. The edits are made in
// this order, which Tab (and Enter) follows.
constexpr int kNone = -2;
constexpr int kNarrowChars = 12;  // room enough for the price label and the fields after it
constexpr int kRental = -1;
constexpr int kRows[4][5] = {
    {0, kNone, 1, kNone, kNone},
    {2, 3, 4, 5, kNone},
    {6, 11, 12, 13, kNone},
    {7, 8, kRental, 9, 10},
};

// The panel stands this far right of and above the key screen's top left corner.
constexpr int kPanelRight = 300;
constexpr int kPanelUp = 213;

bool is_enter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

constexpr std::array<int, CSkuEditDlg::kFields> edit_ids() {
    std::array<int, CSkuEditDlg::kFields> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = kFields[i].id;
    return ids;
}

}  // namespace sku
}  // namespace

const std::array<int, CSkuEditDlg::kFields>& CSkuEditDlg::edit_ids() {
    static constexpr std::array<int, kFields> ids = sku::edit_ids();
    return ids;
}

CSkuEditDlg::CSkuEditDlg(QWidget* parent) : FormDialog(parent, kFormId, "CSkuEditDlg", kCaption) {
    // The form's face only: its edits keep their own colours.
    QPalette p = palette();
    p.setColor(QPalette::Window, qcolour(kBackground));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            const int field = sku::kRows[row][column];
            if (field == sku::kNone) continue;
            if (field == sku::kRental) {
                rental_ = new QCheckBox(QStringLiteral("Rental"), this);
                set_control_id(rental_, kRentalId);
                grid->addWidget(rental_, 2 * row + 1, column);
                continue;
            }
            const auto& f = sku::kFields[field];
            auto* edit = form::line_edit(this, f.id, f.limit);
            form::accept_typed(edit, f.typed);
            // The descriptions take the room of two fields, so that they show whole.
            const int span = field <= 1 ? 2 : 1;
            if (span == 1) edit->setMaximumWidth(fontMetrics().averageCharWidth() * (sku::kNarrowChars + 3));
            auto* label = new QLabel(QString::fromLatin1(f.label), this);
            label->setBuddy(edit);
            grid->addWidget(label, 2 * row, column, 1, span);
            grid->addWidget(edit, 2 * row + 1, column, 1, span);
            edits_[static_cast<std::size_t>(field)] = edit;
        }
    }
    const auto [ok, cancel] = make_ok_cancel();
    auto* ends = new QHBoxLayout;
    ends->addWidget(cancel);
    ends->addStretch();
    ends->addWidget(ok);
    setTabOrder(cancel, ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ends);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

CSkuEditDlg::~CSkuEditDlg() = default;

void CSkuEditDlg::OnInitDialog(const Fields& fields, bool rental) {
    for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText(screen_text(fields[i]));
    rental_->setChecked(rental);
    edits_[0]->setFocus(Qt::OtherFocusReason);
}

int CSkuEditDlg::CreatePanel(QWidget* view) {
    const QPoint corner = view ? view->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    adjustSize();
    move(corner + QPoint(sku::kPanelRight, -sku::kPanelUp));
    setModal(false);
    return 1;
}

void CSkuEditDlg::ShowPanelNormal() {
    show();
    raise();
}

// Enter, wherever the focus is in the form, moves on as Tab does.
bool CSkuEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (sku::is_enter(event)) {
        focusNextChild();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

void CSkuEditDlg::keyPressEvent(QKeyEvent* event) {
    if (sku::is_enter(event)) {
        focusNextChild();
        return;
    }
    FormDialog::keyPressEvent(event);
}

CSkuEditDlg::Fields CSkuEditDlg::fields() const {
    Fields f;
    for (std::size_t i = 0; i < edits_.size(); ++i) f[i] = system_text(edits_[i]->text());
    return f;
}

bool CSkuEditDlg::rental() const {
    return rental_->isChecked();
}

QLineEdit* CSkuEditDlg::edit(int id) const {
    for (QLineEdit* e : edits_) {
        if (control_id(e) == id) return e;
    }
    return nullptr;
}

}  // namespace pos::shell
