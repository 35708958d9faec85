/*
 * Turns the engine's count sheet messages into texts and marks, and shows them in a small
 * read-only window placed against the key view. Message() hands the bytes to
 * CountSheetTexts::Apply, which checks them, updates its stored texts and answers 1 or 0; on 1
 * show_texts() copies the whole stored state into the widgets. The stored texts are therefore the
 * master copy, and text set directly on a field lasts until the next accepted message. Messages
 * may come before CreatePanel(), which places the window, fills it from the same state and shows
 * it.
 */
#include "terminal/dialogs/totals_dlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace totals {

constexpr std::uint8_t kMarker = 1;
constexpr std::uint8_t kHeaderTexts = 14;  // the header's second byte
constexpr std::uint8_t kShowMark = 1;
constexpr std::uint8_t kHideMark = 2;
constexpr int kTotalSelector = 12;
constexpr int kLastIgnoredRow = 14;  // rows 13 and 14 are taken without effect
constexpr std::size_t kTexts = 2;    // where a message's texts begin

// Row r's controls: label, value A, value B, check mark.
constexpr int kRowIds[count_sheet::kRows][4] = {
    {1213, 1212, 1221, 1252}, {1214, 1238, 1249, 1253}, {1222, 1239, 1250, 1254}, {1223, 1240, 1242, 1255},
    {1224, 1231, 1243, 1256}, {1225, 1232, 1244, 1257}, {1226, 1233, 1245, 1258}, {1227, 1234, 1246, 1259},
    {1228, 1235, 1247, 1260}, {1229, 1236, 1248, 1261}, {1230, 1237, 1275, 1262}, {1276, 1277, 1278, 1263},
};

// The low byte is red and the high byte blue: 0xAD is 173, 0xDF is 223, 0xFF is 255.
constexpr ColourRef kFieldColour = 0xFFDFAD;  // RGB 173,223,255

// The panel's geometry: a title over twelve rows and the total.
constexpr int kMargin = 6;
constexpr int kLineHeight = 22;
constexpr int kLineStep = 24;
constexpr int kLabelWidth = 176;
constexpr int kValueAWidth = 84;
constexpr int kValueBWidth = 96;
constexpr int kMarkWidth = 20;
constexpr int kColumnGap = 4;
// The columns add up from the left: value A at 6 + 176 + 4 = 186, value B at 274, the mark at 374,
// which makes the panel 400 wide.
constexpr int kValueALeft = kMargin + kLabelWidth + kColumnGap;
constexpr int kValueBLeft = kValueALeft + kValueAWidth + kColumnGap;
constexpr int kMarkLeft = kValueBLeft + kValueBWidth + kColumnGap;
constexpr int kWidth = kMarkLeft + kMarkWidth + kMargin;
constexpr int kFirstRowTop = kMargin + kLineStep;
// With 12 rows the total stands at 30 + 12 * 24 = 318 and the panel is 318 + 22 + 6 = 346 high.
constexpr int kTotalTop = kFirstRowTop + count_sheet::kRows * kLineStep;
constexpr int kHeight = kTotalTop + kLineHeight + kMargin;

// Where the panel stands against the key view.
constexpr int kRightOfViewRight = 372;
constexpr int kBottomBelowViewTop = 170;

// The text from `at` up to a NUL or `most` characters, whichever comes first.
std::string text_at(std::span<const std::uint8_t> message, std::size_t at, std::size_t most) {
    // A message that ends early gives empty or shortened text, not a read past its end; this test
    // also keeps the subtraction below from wrapping round.
    if (at >= message.size()) return {};
    const std::size_t room = std::min(most, message.size() - at);
    const char* text = reinterpret_cast<const char*>(message.data() + at);
    std::size_t n = 0;
    while (n < room && text[n] != '\0') ++n;
    return std::string(text, n);
}

std::string trimmed(std::string text) {
    // For a text that is empty or all blanks the search gives npos, and npos + 1 wraps to 0, so
    // everything is erased. Leading blanks stay, as they line up the figures in the fixed-width
    // font.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The row or selector of a message: 0 for one outside 1 to 14.
int row_of(std::span<const std::uint8_t> message) {
    // Reads the second byte unchecked, so the caller must already know that the message has at
    // least two bytes; Apply tests this first.
    const int row = message[1];
    return row >= 1 && row <= kLastIgnoredRow ? row : 0;
}

QLineEdit* field(QWidget* parent, int id, int left, int top, int width) {
    QLineEdit* e = form::line_edit(parent, id, 0);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setGeometry(left, top, width, kLineHeight);
    form::paint(e, kFieldColour);
    return e;
}

QCheckBox* check_mark(QWidget* parent, int id, int top) {
    auto* mark = new QCheckBox(parent);
    set_control_id(mark, id);
    mark->setChecked(true);
    mark->setFocusPolicy(Qt::NoFocus);
    // The parent must be the panel, whose eventFilter() swallows the mouse events that would
    // otherwise toggle the box.
    mark->installEventFilter(parent);
    mark->setGeometry(kMarkLeft, top, kMarkWidth, kLineHeight);
    // Hidden explicitly, since a child left alone would appear together with its parent.
    mark->hide();
    return mark;
}

}  // namespace totals
}  // namespace

// Answers 1 for a message taken and 0 for one refused. Each refusal comes before the first write,
// so a refused message leaves the stored state as it was.
int CountSheetTexts::Apply(RequestCode code, std::span<const std::uint8_t> message) {
    using namespace totals;
    if (message.size() < kTexts) return 0;
    switch (code) {
        case REQ_ORDER_PANEL_HEADER: {
            if (message[0] != kMarker || message[1] != kHeaderTexts) return 0;
            title = trimmed(text_at(message, kTexts, count_sheet::kLabelSlot));
            for (std::size_t r = 0; r < labels.size(); ++r) {
                // Slots have a fixed size, so a text cut short by a NUL does not move the next
                // one. With slots of 25 the title is at 2, row 1's label at 27 and row 12's at
                // 302. The marks are left as they are.
                labels[r] = trimmed(
                    text_at(message, kTexts + (r + 1) * count_sheet::kLabelSlot, count_sheet::kLabelSlot));
                value_a[r].clear();
                value_b[r].clear();
            }
            total.clear();
            return 1;
        }
        case REQ_ORDER_PANEL_VALUES: {
            const int row = row_of(message);
            if (message[0] != kMarker || row == 0) return 0;
            // Rows 13 and 14 count as taken but have no place in the arrays, so this must come
            // before the index is formed.
            if (row > count_sheet::kRows) return 1;
            const auto r = static_cast<std::size_t>(row - 1);
            // Three columns of 8 characters at 2, 10 and 18, stored untrimmed: "       3   60.00
            // 60.00" gives 3 pieces, "   60.00" 3 twenties' value and the same as total.
            value_a[r] = text_at(message, kTexts, count_sheet::kValueChars);
            value_b[r] = text_at(message, kTexts + count_sheet::kValueChars, count_sheet::kValueChars);
            total = text_at(message, kTexts + 2 * count_sheet::kValueChars, count_sheet::kValueChars);
            return 1;
        }
        case REQ_ORDER_PANEL_ITEM: {
            const int item = row_of(message);
            if (message[0] != kMarker || item == 0) return 0;
            if (item > count_sheet::kRows) return 1;
            std::string text = trimmed(text_at(message, kTexts, count_sheet::kValueChars));
            // Selector 12 means the total here, not row 12, so row 12's value B is set by a values
            // message and never by this one.
            if (item == kTotalSelector) {
                total = std::move(text);
            } else {
                value_b[static_cast<std::size_t>(item - 1)] = std::move(text);
            }
            return 1;
        }
        case REQ_ORDER_PANEL_FLAGS: {
            const int row = row_of(message);
            // The first byte is the action here, 1 to show and 2 to hide, in place of the fixed
            // marker.
            if ((message[0] != kShowMark && message[0] != kHideMark) || row == 0) return 0;
            if (row <= count_sheet::kRows) marks[static_cast<std::size_t>(row - 1)] = message[0] == kShowMark;
            return 1;
        }
        default:
            return 0;
    }
}

// For this and the three lookups below, row runs from 1 to 12 and is not checked.
int CTotalsDlg::label_id(int row) {
    return totals::kRowIds[row - 1][0];
}
int CTotalsDlg::value_a_id(int row) {
    return totals::kRowIds[row - 1][1];
}
int CTotalsDlg::value_b_id(int row) {
    return totals::kRowIds[row - 1][2];
}
int CTotalsDlg::mark_id(int row) {
    return totals::kRowIds[row - 1][3];
}

// A top-level window without a parent, so whoever creates it owns it; view serves for placing it.
// The window flags and the no-focus settings keep the keyboard with the window that has it. The
// fields and marks are children, which Qt deletes with the panel.
CTotalsDlg::CTotalsDlg(QWidget* view)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), view_(view) {
    using namespace totals;
    setObjectName(QStringLiteral("CTotalsDlg"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    title_ = field(this, kTitleId, kMargin, kMargin, kWidth - 2 * kMargin);
    for (int row = 1; row <= count_sheet::kRows; ++row) {
        const auto r = static_cast<std::size_t>(row - 1);
        const int top = kFirstRowTop + (row - 1) * kLineStep;
        labels_[r] = field(this, label_id(row), kMargin, top, kLabelWidth);
        values_a_[r] = field(this, value_a_id(row), kValueALeft, top, kValueAWidth);
        values_b_[r] = field(this, value_b_id(row), kValueBLeft, top, kValueBWidth);
        marks_[r] = check_mark(this, mark_id(row), top);
    }
    auto* caption = new QLabel(QStringLiteral("Total"), this);
    caption->setGeometry(kValueALeft, kTotalTop, kValueAWidth, kLineHeight);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_ = field(this, kTotalId, kValueBLeft, kTotalTop, kValueBWidth);
    total_mark_ = check_mark(this, kTotalMarkId, kTotalTop);
    resize(kWidth, kHeight);
}

CTotalsDlg::~CTotalsDlg() = default;

// A touch on a check mark leaves it as the engine set it: the panel takes no input.
bool CTotalsDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

int CTotalsDlg::CreatePanel() {
    using namespace totals;
    QPoint at(0, 0);
    if (view_) {
        // The panel is a top-level window, so it needs screen coordinates. For a view 800 wide at
        // (0, 398), the 400 by 346 panel goes to x = 800 - 372 - 400 = 28 and y = 398 + 170 - 346
        // = 222. Without a view it stands at the origin. The place is worked out on each call and
        // does not follow a view that moves later.
        const QPoint view = view_->mapToGlobal(QPoint(0, 0));
        at = QPoint(view.x() + view_->width() - kRightOfViewRight - width(),
                    view.y() + kBottomBelowViewTop - height());
    }
    move(at);
    show_texts();
    show();
    return 1;
}

int CTotalsDlg::Message(RequestCode code, std::span<const std::uint8_t> message) {
    const int answer = texts_.Apply(code, message);
    // Rows 13 and 14 also answer 1; the refresh then writes the same texts again.
    if (answer == 1) show_texts();
    return answer;
}

// Rewrites all texts and row marks whatever the message changed, so Apply need not report which
// fields it touched.
void CTotalsDlg::show_texts() {
    title_->setText(screen_text(texts_.title));
    for (std::size_t r = 0; r < labels_.size(); ++r) {
        labels_[r]->setText(screen_text(texts_.labels[r]));
        values_a_[r]->setText(screen_text(texts_.value_a[r]));
        values_b_[r]->setText(screen_text(texts_.value_b[r]));
        marks_[r]->setVisible(texts_.marks[r]);
    }
    total_->setText(screen_text(texts_.total));
}

QLineEdit* CTotalsDlg::edit(int id) const {
    // The lookup takes a non-const parent, hence the cast; the panel itself is not changed by it.
    return find_control<QLineEdit>(const_cast<CTotalsDlg*>(this), id);
}

QCheckBox* CTotalsDlg::mark(int id) const {
    return find_control<QCheckBox>(const_cast<CTotalsDlg*>(this), id);
}

}  // namespace pos::shell
