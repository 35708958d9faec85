#include "terminal/shell/widgets/touch_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/model/pad_keys.h"

namespace pos::shell {

namespace {

constexpr char kOwnPad[] = "keepsOwnPad";
constexpr char kDigitPad[] = "wantsDigitPad";
constexpr char kRubOut = '\x15';
constexpr char kEnter = '\r';
constexpr char kCloseCaption[] = "X";
// The keyboard has a letter X of its own.
constexpr char kKeyboardCloseCaption[] = "Close";

// A key of either layout: its caption, the bytes it types (none: X), its place in cells (the
// digit pad) or dialog units (the keyboard) and its control id (0: none of a form's).
struct Key {
    QString caption;
    std::string codes;
    QRect place;
    int id = 0;
};

// The digit pad: form 270's keys in four columns, a point and a minus for amounts and signed
// counts, Enter two rows high.
std::vector<Key> digit_keys() {
    std::vector<Key> keys;
    auto pad2_id = [](std::string_view caption) {
        for (const PadKey& k : keypad2_keys())
            if (k.caption == caption) return k.id;
        return 0;
    };
    auto add = [&](const char* caption, std::string codes, int row, int column, int rows = 1) {
        keys.push_back(
            {QString::fromLatin1(caption), std::move(codes), QRect(column, row, 1, rows), pad2_id(caption)});
    };
    add("7", "7", 0, 0), add("8", "8", 0, 1), add("9", "9", 0, 2), add("<<--", std::string(1, kRubOut), 0, 3);
    add("4", "4", 1, 0), add("5", "5", 1, 1), add("6", "6", 1, 2), add("-", "-", 1, 3);
    add("1", "1", 2, 0), add("2", "2", 2, 1), add("3", "3", 2, 2),
        add("Enter", std::string(1, kEnter), 2, 3, 2);
    add("0", "0", 3, 0), add(".", ".", 3, 1), add(kCloseCaption, "", 3, 2);
    return keys;
}

// The keyboard: form 225's keys where the form has them, X where the form has its CLEAR (an
// engine key, nothing a dialog's field takes: the dialog has its own way out).
std::vector<Key> keyboard_keys_of_form() {
    std::vector<Key> keys;
    QRect close(4, 108, 30, 24);
    for (const PadKey& k : keyboard_keys()) {
        const QRect place(k.place.x, k.place.y, k.place.width, k.place.height);
        if (k.id == pad_id::kKeyboardClear) {
            close = place;
            continue;
        }
        keys.push_back(
            {QString::fromLatin1(k.caption.data(), static_cast<int>(k.caption.size())), std::string(k.codes), place,
             k.id});
    }
    keys.push_back({QString::fromLatin1(kKeyboardCloseCaption), "", close, 0});
    return keys;
}

// The keys' sizes against the screen: a key as high as a fifteenth of it (40 pixels at 800 x
// 600), the keyboard nine tenths as wide.
constexpr int kRowsOnScreen = 15;
constexpr int kDigitColumnsOnScreen = 12;
constexpr int kGap = 4;
constexpr int kKeyboardPercent = 90;
constexpr int kFontPercent = 40;

bool takes_text(const QLineEdit* e) {
    return e && e->isEnabled() && !e->isReadOnly() && e->focusPolicy() != Qt::NoFocus;
}

bool in_dialog(const QLineEdit* e) {
    QWidget* w = e->window();
    return qobject_cast<QDialog*>(w) != nullptr && !w->property(kOwnPad).toBool() &&
           !e->property(kOwnPad).toBool();
}

bool accepts(const QLineEdit* field, const QString& text) {
    const QValidator* v = field->validator();
    if (!v) return true;
    QString copy = text;
    int at = 0;
    return v->validate(copy, at) != QValidator::Invalid;
}

class TouchKeysWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::FocusIn && t != QEvent::MouseButtonPress) return false;
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || !takes_text(field) || !in_dialog(field)) return false;
        // The keys come up for a touch on a field; a focus moved on (Enter, a form's own step)
        // takes them along while they show. A dialog that opens with a field in the focus keeps
        // its lists and rows uncovered until a field is touched.
        TouchKeys* shown = TouchKeys::find(field->window());
        if (t == QEvent::FocusIn) {
            if (shown && shown->isVisible() && shown->target() != field) shown->aim(field);
            return false;
        }
        TouchKeys* keys = shown ? shown : TouchKeys::of(field->window());
        if (keys->target() == field && keys->isVisible()) return false;
        keys->aim(field);
        return false;
    }
};

}  // namespace

TouchKeys::TouchKeys(QWidget* dialog)
    : QWidget(dialog, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), dialog_(dialog) {
    setObjectName(QStringLiteral("TouchKeys"));
    // A touch map names the window its keys are on.
    setWindowTitle(QStringLiteral("Keys"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

TouchKeys* TouchKeys::of(QWidget* dialog) {
    if (TouchKeys* keys = find(dialog)) return keys;
    return new TouchKeys(dialog);
}

TouchKeys* TouchKeys::find(const QWidget* dialog) {
    // Found by name: the class has no meta-object of its own to be told from other widgets by.
    return static_cast<TouchKeys*>(
        dialog->findChild<QWidget*>(QStringLiteral("TouchKeys"), Qt::FindDirectChildrenOnly));
}

TouchKeys::Layout TouchKeys::layout_for(const QLineEdit* field) {
    if (field->property(kDigitPad).toBool()) return Layout::kDigits;
    return accepts(field, QStringLiteral("A")) ? Layout::kKeyboard : Layout::kDigits;
}

void TouchKeys::build(Layout layout) {
    if (built_ && layout == layout_) return;
    for (auto& [caption, button] : keys_) delete button;
    keys_.clear();
    layout_ = layout;
    built_ = true;
    const QRect screen = dialog_->screen() ? dialog_->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    const int key_h = std::max(30, screen.height() / kRowsOnScreen);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(10, key_h * kFontPercent / 100));
    const std::vector<Key> keys = layout == Layout::kDigits ? digit_keys() : keyboard_keys_of_form();
    QRect all;
    for (const Key& k : keys) {
        QRect r;
        if (layout == Layout::kDigits) {
            const int key_w = std::max(40, screen.width() / kDigitColumnsOnScreen);
            r = QRect(kGap + k.place.x() * (key_w + kGap), kGap + k.place.y() * (key_h + kGap),
                      k.place.width() * key_w, k.place.height() * key_h + (k.place.height() - 1) * kGap);
        } else {
            // Form 225's units: its 330 across fill the keyboard's width, its 24-unit keys are
            // a key high.
            const double sx = screen.width() * kKeyboardPercent / 100.0 / kKeyboardForm.width;
            const double sy = static_cast<double>(key_h) / 24.0;
            r = QRect(static_cast<int>(k.place.x() * sx), static_cast<int>(k.place.y() * sy),
                      static_cast<int>(k.place.width() * sx), static_cast<int>(k.place.height() * sy));
        }
        auto* b = new QPushButton(k.caption, this);
        if (k.id != 0) set_control_id(b, k.id);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(f);
        b->setGeometry(r);
        b->show();  // a layout built again while the keys show
        const std::string codes = k.codes;
        connect(b, &QAbstractButton::clicked, this, [this, codes] {
            if (codes.empty()) {
                hide();
                return;
            }
            for (char c : codes) type(c);
        });
        keys_[k.caption] = b;
        all |= r;
    }
    resize(all.right() + 1 + kGap, all.bottom() + 1 + kGap);
}

void TouchKeys::aim(QLineEdit* field) {
    target_ = field;
    build(layout_for(field));
    if (QAbstractButton* minus = key(QStringLiteral("-")); minus && layout_ == Layout::kDigits)
        minus->setVisible(accepts(field, QStringLiteral("-")));
    const bool dialog_active = dialog_->isActiveWindow();
    place();
    show();
    raise();
    // The keys never take the dialog's activation (a platform may give it to a window shown).
    if (dialog_active && !dialog_->isActiveWindow()) dialog_->activateWindow();
}

QPoint keys_place(const QRect& screen, const QRect& dialog, const QSize& keys, const QRect& field,
                  const std::vector<QRect>& buttons) {
    auto clamp_x = [&](int x) {
        return std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - keys.width()));
    };
    auto clamp_y = [&](int y) {
        return std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - keys.height()));
    };
    const std::array<QPoint, 4> beside = {
        QPoint(clamp_x(dialog.left()), dialog.bottom() + 1),
        QPoint(clamp_x(dialog.left()), dialog.top() - keys.height()),
        QPoint(dialog.right() + 1, clamp_y(dialog.top())),
        QPoint(dialog.left() - keys.width(), clamp_y(dialog.top())),
    };
    for (const QPoint& at : beside) {
        if (screen.contains(QRect(at, keys))) return at;
    }

    // Else on the half of the screen the field is not on, clear of the field, where they hide
    // none of the dialog's buttons.
    const bool field_above_middle = field.center().y() < screen.center().y();
    const int away_y = field_above_middle ? screen.bottom() + 1 - keys.height() : screen.top();
    int away_x = field.center().x() - keys.width() / 2;
    if (QRect(QPoint(clamp_x(away_x), away_y), keys).intersects(field)) {
        away_x = field.right() + 1 + keys.width() <= screen.right() + 1 ? field.right() + 1
                                                                        : field.left() - keys.width();
    }
    const QPoint away(clamp_x(away_x), away_y);
    auto hides_a_button = [&](const QRect& at) {
        return std::any_of(buttons.begin(), buttons.end(), [&](const QRect& b) { return b.intersects(at); });
    };
    if (!hides_a_button(QRect(away, keys))) return away;

    // Else the place nearest that one that hides no button and not the field, over as little of
    // the dialog as can be: of the places where the keys' edges meet the screen's, a button's or
    // the field's edges.
    std::vector<int> xs = {away.x(), screen.left(), screen.right() + 1 - keys.width()};
    std::vector<int> ys = {away.y(), screen.top(), screen.bottom() + 1 - keys.height()};
    std::vector<QRect> edges = buttons;
    edges.push_back(field);
    for (const QRect& r : edges) {
        xs.push_back(clamp_x(r.right() + 1));
        xs.push_back(clamp_x(r.left() - keys.width()));
        ys.push_back(clamp_y(r.bottom() + 1));
        ys.push_back(clamp_y(r.top() - keys.height()));
    }
    bool found = false;
    long long best_cover = 0;
    int best_distance = 0;
    QPoint best = away;
    for (int y : ys) {
        for (int x : xs) {
            const QRect at(QPoint(x, y), keys);
            if (!screen.contains(at) || at.intersects(field) || hides_a_button(at)) continue;
            const QRect over = at.intersected(dialog);
            const long long cover = static_cast<long long>(over.width()) * over.height();
            const int distance = std::abs(x - away.x()) + std::abs(y - away.y());
            if (!found || cover < best_cover || (cover == best_cover && distance < best_distance)) {
                found = true;
                best_cover = cover;
                best_distance = distance;
                best = at.topLeft();
            }
        }
    }
    // No such place: the buttons give way to the field.
    return best;
}

void TouchKeys::place() {
    const QRect screen = dialog_->screen() ? dialog_->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect dialog = dialog_->frameGeometry();
    const QRect field = target_ ? QRect(target_->mapToGlobal(QPoint(0, 0)), target_->size()) : dialog;
    // The dialog's buttons as a finger finds them: Qt's and the painted ones that take a touch.
    std::vector<QRect> buttons;
    for (QWidget* w : dialog_->findChildren<QWidget*>()) {
        if (!w->isVisible() || w == this || isAncestorOf(w) || w->window() != dialog_) continue;
        const auto* painted = dynamic_cast<const CBtnEnh*>(w);
        if (!qobject_cast<QAbstractButton*>(w) && !(painted && painted->on_click)) continue;
        buttons.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    move(keys_place(screen, dialog, size(), field, buttons));
}

void TouchKeys::type(char code) {
    QLineEdit* field = target_;
    if (!field) return;
    Qt::Key key = Qt::Key_unknown;
    QString text;
    if (code == kRubOut) {
        key = Qt::Key_Backspace;
    } else if (code == kEnter) {
        // The dialog's own Enter: most go on to their next field, a number field looks its
        // number up.
        key = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else {
        text = QString(QChar::fromLatin1(code));
        key = static_cast<Qt::Key>(text.toUpper().at(0).unicode());
    }
    const QPointer<TouchKeys> self(this);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &down);
    // Enter may have ended the dialog and its keys with it.
    if (!self || !target_) return;
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &up);
}

bool TouchKeys::event(QEvent* e) {
    // A platform that activates every window shown: the dialog keeps the focus its fields need.
    if (e->type() == QEvent::WindowActivate && dialog_->isVisible()) dialog_->activateWindow();
    return QWidget::event(e);
}

bool TouchKeys::press(const QString& caption) {
    QAbstractButton* b = key(caption);
    if (!b || !b->isVisible()) return false;
    b->click();
    return true;
}

QAbstractButton* TouchKeys::key(const QString& caption) const {
    auto it = keys_.find(caption);
    return it == keys_.end() ? nullptr : it->second;
}

void install_touch_keys() {
    auto* app = QCoreApplication::instance();
    constexpr char kWatchName[] = "TouchKeysWatch";
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kWatchName), Qt::FindDirectChildrenOnly)) return;
    auto* watch = new TouchKeysWatch(app);
    watch->setObjectName(QString::fromLatin1(kWatchName));
    app->installEventFilter(watch);
}

void wants_digit_pad(QLineEdit* field) {
    field->setProperty(kDigitPad, true);
}

void keeps_own_pad(QWidget* dialog) {
    dialog->setProperty(kOwnPad, true);
}

}  // namespace pos::shell
