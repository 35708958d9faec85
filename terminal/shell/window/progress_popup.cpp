/*
 * Shows a small progress window with a text, a bar and a Cancel button while the caller's own work
 * runs. The caller moves the bar with SetPos or StepIt, and state_ holds the position, range,
 * caption and cancelled flag from which the widgets are updated. As no event loop need be running
 * meanwhile, the caller has to call PumpMessages now and then for clicks and Escape to arrive.
 * Both end in Cancel, which marks the state, hides the window and tells the owner.
 */
#include "terminal/shell/window/progress_popup.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/registry.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

namespace {

constexpr int kMargin = 10;
constexpr int kEdge = 2;
constexpr int kSideMargin = 20;
constexpr int kBottomMargin = 30;

}  // namespace

// Writes to the machine-wide part of the registry, with the coordinates as decimal text.
void RegistryPositionStore::save(int x, int y) {
    platform::Registry& r = platform::Registry::machine();
    r.write_string(kKey, "X", std::to_string(x));
    r.write_string(kKey, "Y", std::to_string(y));
}

// The window is on screen when the constructor returns. Without a parent it belongs to the window
// active at that moment.
CProgressPopup::CProgressPopup(QWidget* parent, std::string_view title, bool smooth, PopupPositionStore* positions)
    : QWidget(parent ? parent : QApplication::activeWindow(),
              Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(std::string(title)),
      positions_(positions) {
    // Showing the popup must not take the keyboard focus from the window in use; the button's
    // NoFocus serves the same end.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(screen_text(state_.caption()));
    setCursor(Qt::BusyCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(program_message_font());
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(false);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setRange(state_.lower(), state_.upper());
    bar_->setValue(0);
    // The style sheet cuts the bar into blocks 10 pixels wide with a gap around each.
    if (!smooth) bar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { width: 10px; margin: 1px; }"));
    cancel_ = new QPushButton(QString::fromLatin1(kCancelCaption), this);
    cancel_->setFocusPolicy(Qt::NoFocus);
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
    // The layout comes before the placing, because centring needs the final size.
    lay_out();
    place();
    ShowPopup();
}

// The place is saved only here, so it is the last one the user dragged the window to. Removing a
// filter that is not installed does nothing.
CProgressPopup::~CProgressPopup() {
    if (positions_) positions_->save(x(), y());
    QApplication::instance()->removeEventFilter(this);
}

void CProgressPopup::lay_out() {
    const QFontMetrics fm(font());
    const int text_height = fm.height() * kTextLines;
    text_->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, text_height);
    // The two spaces widen the button beyond its caption; they are only measured, not shown.
    const QString caption = QString::fromLatin1(kCancelCaption) + QStringLiteral("  ");
    const int bw = fm.horizontalAdvance(caption) + 4 * kEdge;
    const int bh = fm.height() + 3 * kEdge;
    const int by = kMargin + text_height + kMargin;
    const int bx = kWidth - kMargin - bw;
    cancel_->setGeometry(bx, by, bw, bh);
    // The bar takes the width left of the button, less a margin on either side, and is inset by
    // kEdge above and below.
    bar_->setGeometry(kMargin, by + kEdge, bx - kMargin - kMargin, bh - 2 * kEdge);
    // With these margins the width comes out as kWidth again (- 20 + 20), and 20 pixels stay free
    // below the button.
    resize(kWidth - 2 * kMargin + kSideMargin, by + bh + kBottomMargin - kMargin);
}

// A window that remembers its place always ends at the same rectangle; one that does not is
// centred on the screen.
void CProgressPopup::place() {
    if (positions_) {
        move(kPlacedLeft, kPlacedTop);
        // Only the outer window changes size here; the text, bar and button keep the places
        // lay_out gave them.
        resize(kPlacedRight - kPlacedLeft, kPlacedBottom - kPlacedTop);
        return;
    }
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        // rect() starts at 0, 0, so its centre is the offset from the window's corner to its
        // middle.
        move(r.center() - rect().center());
    }
}

void CProgressPopup::SetText(std::string_view text) {
    message_.assign(text);
    text_->setText(screen_text(text));
}

void CProgressPopup::SetRange(int lower, int upper, int step) {
    state_.set_range(lower, upper, step);
    bar_->setRange(lower, upper);
}

int CProgressPopup::SetStep(int step) { return state_.set_step(step); }

void CProgressPopup::show_position() {
    // QProgressBar ignores a value outside its range, so the position is clamped: with 0 to 100, a
    // position of 120 shows a full bar instead of leaving the old value.
    bar_->setValue(std::clamp(state_.pos(), bar_->minimum(), bar_->maximum()));
    setWindowTitle(screen_text(state_.caption()));
}

void CProgressPopup::SetPos(int pos) {
    ShowPopup();
    state_.set_pos(pos);
    show_position();
}

int CProgressPopup::StepIt() {
    ShowPopup();
    const int pos = state_.step_it();
    show_position();
    return pos;
}

// SetPos also shows the popup if it was hidden. The position is shown again after state_.reset()
// so that bar and caption match the reset state, and repaint() draws at once without waiting for
// the event loop.
void CProgressPopup::Reset() {
    SetText("");
    SetPos(0);
    state_.reset();
    show_position();
    repaint();
}

void CProgressPopup::ShowPopup() {
    if (!isVisible()) QWidget::show();
}

void CProgressPopup::HidePopup() {
    if (isVisible()) QWidget::hide();
}

// Does nothing once cancelled. The filter sits on the whole application only while events are
// handled, so with escape_cancels an Escape pressed in any of the program's windows cancels, and
// outside this call the key keeps its usual meaning.
void CProgressPopup::PumpMessages(bool escape_cancels) {
    if (state_.cancelled()) return;
    escape_cancels_ = escape_cancels;
    QApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QApplication::instance()->removeEventFilter(this);
    escape_cancels_ = false;
}

bool CProgressPopup::eventFilter(QObject* watched, QEvent* e) {
    if (escape_cancels_ && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        Cancel();
        // Returning true swallows the key, so the focused widget does not act on it as well.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// The state is marked and the window hidden before the callback runs, so the owner already finds
// the popup cancelled.
void CProgressPopup::Cancel() {
    state_.cancel();
    HidePopup();
    if (on_cancel) on_cancel();
}

}  // namespace pos::shell
