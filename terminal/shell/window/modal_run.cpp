#include "terminal/shell/window/modal_run.h"

#include <QPointer>
#include <QTimer>

#include "terminal/shell/window/qt_text.h"

namespace pos::shell {

namespace {

ModalDriver& driver() {
    static ModalDriver d;
    return d;
}

}  // namespace

FormDialog::FormDialog(QWidget* parent, int form_id, std::string_view name, std::string_view caption)
    : QDialog(parent), form_id_(form_id) {
    setObjectName(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    setWindowTitle(screen_text(caption));
}

void set_modal_driver(ModalDriver d) {
    driver() = std::move(d);
}

int run_modal(QDialog& dialog) {
    if (driver()) {
        QPointer<QDialog> running(&dialog);
        QTimer::singleShot(0, &dialog, [running] {
            if (!running) return;
            ModalDriver d = driver();
            if (d) d(*running);
            if (running && running->isVisible()) running->reject();
        });
    }
    return dialog.exec();
}

}  // namespace pos::shell
