/*
 * Runs the program's dialogs and the select-on-entry behaviour of their fields. Dialogs pass
 * through run_modal, where an installed driver can act on them from inside their own event loop.
 * The state of a field's selection is kept in dynamic properties on the field itself, so
 * select_on_entry works for any line edit whose events are passed to it.
 */
#include "terminal/shell/window/modal_run.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {

// The field's own marks: a selection still to be made; the focus gone with its window's.
constexpr char kSelectPending[] = "pos_select_pending";
constexpr char kFocusAway[] = "pos_focus_away";

bool with_window(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

void select_if_pending(QLineEdit& field) {
    if (!field.property(kSelectPending).toBool()) return;
    field.setProperty(kSelectPending, false);
    field.selectAll();
}

ModalDriver& driver() {
    static ModalDriver d;
    return d;
}

}  // namespace

void select_on_entry(QLineEdit& field, const QEvent& event) {
    switch (event.type()) {
    case QEvent::FocusIn: {
        const bool back = field.property(kFocusAway).toBool();
        field.setProperty(kFocusAway, false);
        // Both conditions are needed: the focus left with the window and now returns with it. A
        // touch on the field after such a loss still counts as an entry.
        if (back && with_window(static_cast<const QFocusEvent&>(event).reason())) return;
        field.setProperty(kSelectPending, true);
        // The queued call runs after the event that gave the focus. A key press may come first and
        // select at once; whichever is first clears the mark, so the other does nothing. The field
        // is also the call's context, so Qt drops the call if the field is destroyed.
        QMetaObject::invokeMethod(
            &field, [&field] { select_if_pending(field); }, Qt::QueuedConnection);
        return;
    }
    case QEvent::FocusOut:
        field.setProperty(kFocusAway, with_window(static_cast<const QFocusEvent&>(event).reason()));
        return;
    case QEvent::KeyPress:
        select_if_pending(field);
        return;
    default:
        return;
    }
}

FormDialog::FormDialog(QWidget* parent, int form_id, std::string_view name, std::string_view caption)
    : QDialog(parent), form_id_(form_id) {
    setObjectName(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    setWindowTitle(screen_text(caption));
}

FormDialog::OkCancel FormDialog::make_ok_cancel(std::function<void()> on_ok) {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, kIdOk);
    ok->setDefault(true);
    // A given on_ok replaces accept(), so the dialog stays open unless on_ok ends it; this lets a
    // form refuse its input.
    if (on_ok) {
        connect(ok, &QPushButton::clicked, this, std::move(on_ok));
    } else {
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    return {ok, cancel};
}

void set_modal_driver(ModalDriver d) {
    driver() = std::move(d);
}

int run_modal(QDialog& dialog) {
    if (driver()) {
        QPointer<QDialog> running(&dialog);
        // exec() below blocks, so the driver is queued first and runs once the dialog's event loop
        // turns.
        QTimer::singleShot(0, &dialog, [running] {
            if (!running) return;
            // A copy is called, so the driver may install or remove a driver while it runs.
            ModalDriver d = driver();
            if (d) d(*running);
            // The driver may have ended or even destroyed the dialog, so both are checked again;
            // one still open is rejected, or exec() would not return.
            if (running && running->isVisible()) running->reject();
        });
    }
    const int result = dialog.exec();
    // The window the dialog was opened over takes the keyboard back, as a person expects of it:
    // with no window of the desktop active once the dialog has gone, the keys typed next (a
    // keyboard's or a card reader's) reached no window of the program.
    if (QWidget* owner = dialog.parentWidget(); owner && owner->window()->isVisible()) {
        owner->window()->raise();
        owner->window()->activateWindow();
    }
    return result;
}

void end_modal_dialogs() {
    QWidget* last = nullptr;
    while (QWidget* w = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // Rejecting a dialog uncovers the next one beneath it. The loop stops at a modal widget
        // that is no dialog, and at one still active after its reject, which would otherwise keep
        // it turning forever.
        if (!dialog || w == last) break;
        last = w;
        dialog->reject();
    }
}

}  // namespace pos::shell
