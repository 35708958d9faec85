/*
 * Builds fourteen line edits from one table, whose row number is also the index into edits_,
 * texts_ and the Fields array, so the table's order must not change on its own. The two entries at
 * the bottom share one keypad, made at its first use and aimed at either entry after that. The
 * keypad is given a string in texts_ together with the edit, but fields() reads the edits alone,
 * so they decide what the caller gets.
 */
#include "terminal/dialogs/inventory_item_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/keypad2_dlg.h"
#include "terminal/shell/widgets/touch_keys.h"

namespace pos::shell {

namespace {
namespace inventory {

// The limit goes to the edit and also sets its width; a row that names no kind of typing takes
// plain text.
struct Field {
    int id;
    const char* label;
    int limit;
    form::Typed typed = form::Typed::kText;
};

// In the order of the engine's text.
constexpr Field kFields[CInventoryItemDlg::kFields] = {
    {1039, "Item Long Name", 24},
    {1051, "Item Index", 20},
    {1040, "Item Short Name", 12},
    {1041, "PLU Reference Number", 5},
    {1043, "QOH Quantity On Hand", 8, form::Typed::kSignedCount},
    {1044, "PQI Physical Quantity In Stock", 8, form::Typed::kSignedCount},
    {1045, "QOS Quantity Over/Short", 8, form::Typed::kSignedCount},
    {1049, "CPQ Current Purchase Quantity", 8, form::Typed::kSignedCount},
    {1046, "MOQ Minimum Order Quantity", 8, form::Typed::kSignedCount},
    {1047, "ROQ Reorder Quantity", 8, form::Typed::kSignedCount},
    {1048, "ROP Reorder Point", 8, form::Typed::kSignedCount},
    {1050, "Department #", 4, form::Typed::kCount},
    {CInventoryItemDlg::kNewPurchaseId, "New Purchase", 8, form::Typed::kSignedCount},
    {CInventoryItemDlg::kNewCountId, "New Physical Count", 8, form::Typed::kSignedCount},
};

// The two columns of the form, top down, by field (from 0).
constexpr int kLeftColumn[] = {0, 2, 4, 6, 8, 10};
// Both columns need six numbers, because the constructor walks them together, row by row. Fields
// 12 and 13 are in neither, as they are laid out beside their keypad buttons.
constexpr int kRightColumn[] = {1, 3, 5, 7, 9, 11};
constexpr int kNewPurchase = 12;
constexpr int kNewCount = 13;

// The dialog stands this far right of and above where it opens.
constexpr int kShiftRight = 80;
constexpr int kShiftUp = 10;
constexpr int kKeypadButtonWidth = 36;

constexpr std::array<int, CInventoryItemDlg::kFields> edit_ids() {
    std::array<int, CInventoryItemDlg::kFields> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = kFields[i].id;
    return ids;
}

}  // namespace inventory
}  // namespace

const std::array<int, CInventoryItemDlg::kFields>& CInventoryItemDlg::edit_ids() {
    // Static, so that the reference handed out stays valid after the call.
    static constexpr std::array<int, kFields> ids = inventory::edit_ids();
    return ids;
}

CInventoryItemDlg::CInventoryItemDlg(QWidget* parent) : FormDialog(parent, kFormId, "CInventoryItemDlg", "") {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = form::line_edit(this, inventory::kFields[i].id, inventory::kFields[i].limit);
        form::accept_typed(edits_[i], inventory::kFields[i].typed);
    }
    // Each field with its label over it, the edit wide enough for its longest text.
    const int char_width = fontMetrics().averageCharWidth();
    auto labelled = [this, char_width](int field) {
        auto* cell = new QVBoxLayout;
        const auto& f = inventory::kFields[field];
        QLineEdit* e = edits_[static_cast<std::size_t>(field)];
        // Three characters more than the limit leave room for the frame and for wide letters: a
        // limit of 24 gives 27 average widths.
        e->setMinimumWidth(char_width * (f.limit + 3));
        auto* l = new QLabel(QString::fromLatin1(f.label), this);
        l->setBuddy(e);
        cell->setSpacing(1);
        cell->addWidget(l);
        cell->addWidget(e);
        return cell;
    };
    auto label = [this](int field) {
        auto* l = new QLabel(QString::fromLatin1(inventory::kFields[field].label), this);
        l->setBuddy(edits_[static_cast<std::size_t>(field)]);
        return l;
    };
    auto* columns = new QGridLayout;
    for (int row = 0; row < 6; ++row) {
        columns->addLayout(labelled(inventory::kLeftColumn[row]), row, 0);
        columns->addLayout(labelled(inventory::kRightColumn[row]), row, 1);
    }
    // The two entries, each with its keypad button between label and edit.
    auto* entries = new QGridLayout;
    const struct {
        int field;
        int button;
        void (CInventoryItemDlg::*open)();
    } pads[] = {{inventory::kNewPurchase, kPurchaseKeypadId, &CInventoryItemDlg::OnNewPurchaseKeypad},
                {inventory::kNewCount, kCountKeypadId, &CInventoryItemDlg::OnNewCountKeypad}};
    int row = 0;
    for (const auto& p : pads) {
        auto* b = new QPushButton(QStringLiteral("#"), this);
        set_control_id(b, p.button);
        // Qt makes a dialog's push buttons auto-default, so without this Enter could press "#"
        // instead of OK.
        b->setAutoDefault(false);
        b->setFixedWidth(inventory::kKeypadButtonWidth);
        // The member pointer is captured by value, since the table it comes from is gone when the
        // constructor returns.
        connect(b, &QPushButton::clicked, this, [this, open = p.open] { (this->*open)(); });
        entries->addWidget(label(p.field), row, 0);
        entries->addWidget(b, row, 1);
        entries->addWidget(edits_[static_cast<std::size_t>(p.field)], row, 2);
        // These two are typed on their own keypad; the other fields get the dialogs' keys.
        keeps_own_pad(edits_[static_cast<std::size_t>(p.field)]);
        ++row;
    }
    // The empty fourth column takes the spare width, which keeps label, button and edit together
    // at the left.
    entries->setColumnStretch(3, 1);
    const auto [ok, cancel] = make_ok_cancel();
    auto* ends = new QHBoxLayout;
    ends->addStretch();
    ends->addWidget(ok);
    ends->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(entries);
    layout->addLayout(ends);
}

CInventoryItemDlg::~CInventoryItemDlg() = default;

void CInventoryItemDlg::OnInitDialog(const Fields& fields) {
    // This copy keeps the texts as they came, while an edit may hold a shortened one; aim_keypad
    // refreshes a single entry of it when the keypad is called for.
    texts_ = fields;
    for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText(screen_text(fields[i]));
    edits_[0]->setFocus(Qt::OtherFocusReason);
}

void CInventoryItemDlg::showEvent(QShowEvent* event) {
    FormDialog::showEvent(event);
    // The shift is made at the first showing alone. Without the flag, each hide and show would
    // move the form another 80 to the right and 10 up.
    if (placed_) return;
    placed_ = true;
    move(pos() + QPoint(inventory::kShiftRight, -inventory::kShiftUp));
}

void CInventoryItemDlg::OnNewPurchaseKeypad() {
    aim_keypad(inventory::kNewPurchase);
}

void CInventoryItemDlg::OnNewCountKeypad() {
    aim_keypad(inventory::kNewCount);
}

// The keypad goes on from what the entry shows, also when it was typed at the keyboard.
void CInventoryItemDlg::aim_keypad(int field) {
    const auto at = static_cast<std::size_t>(field);
    // The edit's text is fetched before the keypad is aimed, so that the keypad starts from it.
    // The string is a member because the keypad keeps working after this method has returned.
    texts_[at] = system_text(edits_[at]->text());
    if (keypad_) {
        // A Tab may have hidden the keypad and cleared its target, so both are restored here.
        keypad_->show();
        keypad_->SetTarget(&texts_[at], edits_[at]);
    } else {
        keypad_ = new CKeypad2Dlg(this);
        keypad_->CreateFor(&texts_[at], edits_[at]);
    }
    keypad_->SetPrompt(inventory::kFields[at].label);
    // Comes last, when the keypad has a frame that can be compared with the form's.
    keep_keypad_clear();
}

// The keypad opens over the form's right half; it goes beside the form, or under it, instead
// when the screen has the room, so that no field is hidden behind it.
void CInventoryItemDlg::keep_keypad_clear() {
    const QRect form = frameGeometry();
    const QRect pad = keypad_->frameGeometry();
    // A keypad that already stands clear is left where it is.
    if (!pad.intersects(form)) return;
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    // right() and bottom() name the last pixel inside, hence the + 1: a form 600 wide at x 100 has
    // right() 699, and the keypad goes to 700. Beside the form is tried first, then under it.
    const QPoint places[] = {QPoint(form.right() + 1, pad.top()), QPoint(pad.left(), form.bottom() + 1)};
    for (const QPoint& at : places) {
        // Without a known screen the first place is taken unchecked. If neither place fits on the
        // screen, the keypad stays over the form.
        if (room.isValid() && !room.contains(QRect(at, pad.size()))) continue;
        keypad_->move(at);
        return;
    }
}

bool CInventoryItemDlg::focusNextPrevChild(bool next) {
    // The keypad is hidden but not deleted, and the pointer is kept, so the next "#" button brings
    // the same one back through aim_keypad.
    if (keypad_) {
        keypad_->hide();
        keypad_->SetTarget(nullptr, nullptr);
    }
    return FormDialog::focusNextPrevChild(next);
}

CInventoryItemDlg::Fields CInventoryItemDlg::fields() const {
    Fields f;
    for (std::size_t i = 0; i < edits_.size(); ++i) f[i] = system_text(edits_[i]->text());
    return f;
}

QLineEdit* CInventoryItemDlg::edit(int id) const {
    for (QLineEdit* e : edits_) {
        if (control_id(e) == id) return e;
    }
    return nullptr;
}

QPushButton* CInventoryItemDlg::button(int id) const {
    return find_control<QPushButton>(const_cast<CInventoryItemDlg*>(this), id);
}

}  // namespace pos::shell
