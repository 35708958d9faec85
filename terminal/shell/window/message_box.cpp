#include "terminal/shell/window/message_box.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include "common/ui/qt_text.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kYes = 6;
constexpr int kNo = 7;

MessageBoxAnswerer& answerer() {
    static MessageBoxAnswerer a;
    return a;
}

// A box takes the keyboard while it waits, and no button of it answers a digit: a number typed
// meanwhile (an operator's, while the program load asks to acknowledge its printer) goes on to
// the key screen behind it instead of being lost. The filter sits on the application, so that it
// sees the keys before the box's focused button does.
class DigitsTypedAhead : public QObject {
  public:
    DigitsTypedAhead(QWidget* box, QWidget* receiver) : box_(box), receiver_(receiver) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !box_ || !receiver_ || (w != box_ && !box_->isAncestorOf(w))) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool digit = k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9;
        if (!digit || (k->modifiers() & ~Qt::KeypadModifier)) return false;
        if (e->type() == QEvent::KeyPress) {
            QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
            QCoreApplication::sendEvent(receiver_, &copy);
        }
        return true;
    }

  private:
    QPointer<QWidget> box_;
    QPointer<QWidget> receiver_;
};

}  // namespace

void set_message_box_answerer(MessageBoxAnswerer a) { answerer() = std::move(a); }

int show_message_box(QWidget* owner, std::string_view text, MessageBoxStyle style, QWidget* type_ahead) {
    if (answerer()) {
        if (std::optional<int> answer = answerer()(text, style)) return *answer;
    }
    QMessageBox box(owner);
    DigitsTypedAhead digits(&box, type_ahead);
    if (type_ahead) QCoreApplication::instance()->installEventFilter(&digits);
    box.setWindowTitle(QString::fromLatin1(kMessageBoxTitle));
    box.setText(screen_text(text));
    box.setFont(program_message_font());
    switch (style) {
        case MessageBoxStyle::kOk:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case MessageBoxStyle::kOkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case MessageBoxStyle::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    switch (box.exec()) {
        case QMessageBox::Cancel: return kCancel;
        case QMessageBox::Yes: return kYes;
        case QMessageBox::No: return kNo;
        default: return kOk;
    }
}

}  // namespace pos::shell
