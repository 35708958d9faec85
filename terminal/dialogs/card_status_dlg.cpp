/*
 * Shows the progress of a card transaction in six fixed lines, each a label and a read-only value.
 * One table gives the lines their ids and captions, and build_form() turns it into widgets kept in
 * two arrays indexed by line - 1. After CreatePanel() has placed the hidden window, ShowForType()
 * empties the old values, picks the visible lines and brings the panel up, and SetStatusText()
 * changes single values. Because ShowForType() empties every line but the amount, the other values
 * have to be set after it.
 */
#include "terminal/dialogs/card_status_dlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace status_panel {

using namespace card_status;

constexpr int kBelowTopView = 50;
constexpr int kBottomRoom = 20;
constexpr std::size_t kShownDigits = 4;

// The transaction types whose lines the panel knows.
constexpr int kKeyedType = 2;
constexpr int kApprovalType = 3;
constexpr int kTipsType = 4;

// Entries stand in line order, so line n is entry n - 1; the ids and captions must move together
// when a line changes.
struct Line {
    int value_id;
    int label_id;
    const char* label;
};

// Lines 1 to 6.
constexpr Line kLineForms[kLines] = {
    {1344, 1345, "AMOUNT"},          {1342, 1343, "Authorization #"}, {1346, 1347, "Card #"},
    {1349, 1348, "Expiration Date"}, {1353, 1350, "Zip Code"},        {1351, 1352, "Tips or Service"},
};

// The labels of the amount, card number and expiry always show.
bool label_always_shown(int line) {
    return line == kAmountLine || line == kCardLine || line == kExpiryLine;
}

// The form as made: its lines from the top, with the room below them that its placement under
// the top view takes back.
constexpr int kFormWidth = 380;
constexpr int kFormHeight = 320;
constexpr int kValueWidth = 220;

}  // namespace status_panel
}  // namespace

namespace card_status {

// Counts the digits first, then masks from the left until four remain: "1234 5678" has eight
// digits, so four are hidden and it shows as "xxxx 5678". Blanks and other characters keep their
// places and do not count.
std::string shown_card_number(std::string_view number) {
    std::size_t digits = 0;
    for (char c : number) digits += c >= '0' && c <= '9';
    std::string shown(number);
    // The comparison keeps the unsigned subtraction from wrapping when there are four digits or
    // fewer; nothing is then masked.
    std::size_t hidden = digits > status_panel::kShownDigits ? digits - status_panel::kShownDigits : 0;
    for (char& c : shown) {
        if (hidden == 0) break;
        if (c >= '0' && c <= '9') {
            c = 'x';
            --hidden;
        }
    }
    return shown;
}

// For a panel made 380 by 320 at 0,0 under a top view from 0 to 100, the top is 100 + 50 = 150 and
// the bottom 320 + 0 + 20 = 340.
PixelRect placement(const PixelRect& created, const PixelRect& top_view) {
    PixelRect place;
    place.left = 0;
    place.right = created.width();
    place.top = top_view.bottom + status_panel::kBelowTopView;
    place.bottom = created.bottom + top_view.top + status_panel::kBottomRoom;
    return place;
}

}  // namespace card_status

// Indexes the table unchecked, so the line must be 1 to 6; label_id() has the same rule.
int CCardStatusDlg::value_id(int line) {
    return status_panel::kLineForms[line - 1].value_id;
}

int CCardStatusDlg::label_id(int line) {
    return status_panel::kLineForms[line - 1].label_id;
}

CCardStatusDlg::CCardStatusDlg(QWidget* owner) : FormDialog(nullptr, kFormId, "CCardStatusDlg", kCaption) {
    // It only shows: the key view keeps the keyboard and the touches stay the operator's.
    setModal(false);
    // Together with the two focus settings below, this lets the engine show the panel without
    // taking the keyboard from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    if (owner) setFont(owner->font());
    build_form();
}

CCardStatusDlg::~CCardStatusDlg() = default;

// The widgets become children of the panel, which deletes them; the arrays only point to them.
void CCardStatusDlg::build_form() {
    using namespace status_panel;
    auto* grid = new QGridLayout(this);
    for (int line = 1; line <= kLines; ++line) {
        const Line& l = kLineForms[line - 1];
        auto* label = new QLabel(QString::fromLatin1(l.label), this);
        set_control_id(label, l.label_id);
        QLineEdit* value = form::line_edit(this, l.value_id, 0);
        // The engine's values: nothing the operator types here would reach it.
        value->setReadOnly(true);
        value->setFocusPolicy(Qt::NoFocus);
        value->setMinimumWidth(kValueWidth);
        grid->addWidget(label, line - 1, 0);
        grid->addWidget(value, line - 1, 1);
        labels_[static_cast<std::size_t>(line - 1)] = label;
        values_[static_cast<std::size_t>(line - 1)] = value;
    }
    // The empty row below the last line takes the spare height, so the lines stay together at the
    // top.
    grid->setRowStretch(kLines, 1);
    resize(kFormWidth, kFormHeight);
}

// Gives null for a line outside 1 to 6. text() and line_shown() test for that; show_line() does
// not and needs a valid line.
QLineEdit* CCardStatusDlg::value(int line) const {
    if (line < 1 || line > card_status::kLines) return nullptr;
    return values_[static_cast<std::size_t>(line - 1)];
}

QLabel* CCardStatusDlg::label(int line) const {
    if (line < 1 || line > card_status::kLines) return nullptr;
    return labels_[static_cast<std::size_t>(line - 1)];
}

std::string CCardStatusDlg::text(int line) const {
    QLineEdit* e = value(line);
    return e ? system_text(e->text()) : std::string();
}

// Asks whether the fields themselves are hidden, so a line can count as shown while the whole
// panel is hidden.
bool CCardStatusDlg::line_shown(int line) const {
    QLineEdit* e = value(line);
    return e && !e->isHidden() && !label(line)->isHidden();
}

// Starts from the panel's present size, which on the first call is the one build_form() set.
int CCardStatusDlg::CreatePanel(const PixelRect& top_view) {
    const PixelRect created{0, 0, width(), height()};
    const PixelRect place = card_status::placement(created, top_view);
    // The window's outer edges, as a window's placement gives them; never smaller than its
    // lines, which the layout keeps whole.
    resize(place.width(), place.height());
    move(place.left, place.top);
    hide();
    return 1;
}

void CCardStatusDlg::show_line(int line, bool on) {
    value(line)->setVisible(on);
    if (!status_panel::label_always_shown(line)) label(line)->setVisible(on);
}

void CCardStatusDlg::ShowForType(int type) {
    using namespace card_status;
    // The amount is left out, so an amount set before the type is chosen survives.
    for (int line : {kAuthorizationLine, kCardLine, kExpiryLine, kZipLine, kTipsLine}) value(line)->clear();
    switch (type) {
        case status_panel::kKeyedType:
            for (int line : {kAmountLine, kCardLine, kExpiryLine, kZipLine}) show_line(line, true);
            for (int line : {kAuthorizationLine, kTipsLine}) show_line(line, false);
            break;
        case status_panel::kApprovalType:
            for (int line : {kAmountLine, kAuthorizationLine, kCardLine, kExpiryLine, kZipLine})
                show_line(line, true);
            show_line(kTipsLine, false);
            break;
        case status_panel::kTipsType:
            for (int line : {kAmountLine, kAuthorizationLine, kCardLine, kExpiryLine, kTipsLine})
                show_line(line, true);
            show_line(kZipLine, false);
            break;
        // An unknown type keeps the earlier choice of lines, but its values have been emptied
        // above and the panel still comes up.
        default:
            break;
    }
    show();
    raise();
}

// The card number is masked here, before it reaches the widget, so text() too gives the masked
// form. Values can be set on a hidden line and appear once it is shown.
void CCardStatusDlg::SetStatusText(int operation, int line, std::string_view text) {
    using namespace card_status;
    constexpr int kSet = 1;
    constexpr int kLastClear = 9;
    if (operation == kSet && line >= 1 && line <= kLines) {
        const std::string shown = line == kCardLine ? shown_card_number(text) : std::string(text);
        value(line)->setText(screen_text(shown));
    } else if (operation > kSet && operation <= kLastClear &&
               (line == kAmountLine || line == kAuthorizationLine)) {
        value(line)->clear();
    }
}

// The base class is not called, so its own key handling does not run for the panel.
void CCardStatusDlg::keyPressEvent(QKeyEvent* e) {
    e->ignore();
}

}  // namespace pos::shell
