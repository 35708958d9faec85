/*
 * Turns a request for a box into an Answer. With a display, a Qt message box runs modally and the
 * button that ended it is mapped back; without one, the masked text goes to standard error and the
 * optional trace, and the default answer returns at once. Building the box is kept apart from
 * running it, so its buttons and text can be looked at without a press. Default and escape answers
 * are two separate choices: an OK/Cancel box defaults to OK but escapes to Cancel.
 */
#include "termserver/window/ts_message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <string>

#include "common/services/card_mask.h"

namespace pos::tswindow {

namespace {
namespace ts_box {

QMessageBox::StandardButton standard_button(Answer answer) {
    switch (answer) {
        case Answer::kOk:
            return QMessageBox::Ok;
        case Answer::kCancel:
            return QMessageBox::Cancel;
        case Answer::kYes:
            return QMessageBox::Yes;
        case Answer::kNo:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons standard_buttons(Buttons buttons) {
    switch (buttons) {
        case Buttons::kOk:
            return QMessageBox::Ok;
        case Buttons::kOkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::kYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::kYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Escape (and the close box) answers as the box's Cancel would; a box without Cancel has OK or No
// for it.
Answer escape_answer(Buttons buttons) {
    switch (buttons) {
        case Buttons::kOk:
            return Answer::kOk;
        case Buttons::kOkCancel:
        case Buttons::kYesNoCancel:
            return Answer::kCancel;
        case Buttons::kYesNo:
            return Answer::kNo;
    }
    return Answer::kOk;
}

Answer modal_box(QWidget* owner, std::string_view text, Buttons buttons) {
    std::unique_ptr<QMessageBox> box = make_message_box(owner, text, buttons);
    switch (box->exec()) {
        case QMessageBox::Ok:
            return Answer::kOk;
        case QMessageBox::Cancel:
            return Answer::kCancel;
        case QMessageBox::Yes:
            return Answer::kYes;
        case QMessageBox::No:
            return Answer::kNo;
        default:
            // exec() returns the standard button as an int. Any other result counts as Escape, so
            // a Yes/No/Cancel box gives Cancel here, not the No of default_answer().
            return escape_answer(buttons);
    }
}

}  // namespace ts_box
}  // namespace

Answer default_answer(Buttons buttons) {
    switch (buttons) {
        case Buttons::kOk:
        case Buttons::kOkCancel:
            return Answer::kOk;
        case Buttons::kYesNo:
        case Buttons::kYesNoCancel:
            return Answer::kNo;
    }
    return Answer::kOk;
}

std::unique_ptr<QMessageBox> make_message_box(QWidget* owner, std::string_view text, Buttons buttons) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(QString::fromLatin1(kBoxTitle));
    // The length is passed along because a string_view need not end in a null; each byte becomes
    // one Latin-1 character.
    box->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    box->setStandardButtons(ts_box::standard_buttons(buttons));
    // The default and escape buttons are looked up among those already in the box, so
    // setStandardButtons has to come first.
    box->setDefaultButton(ts_box::standard_button(default_answer(buttons)));
    box->setEscapeButton(ts_box::standard_button(ts_box::escape_answer(buttons)));
    return box;
}

bool TsMessageBoxes::has_display() {
    const QString platform = QGuiApplication::platformName();
    // The platform name is empty while no QGuiApplication exists, and that counts as no display.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal");
}

Answer TsMessageBoxes::box(QWidget* owner, std::string_view text, Buttons buttons) {
    if (has_display()) return ts_box::modal_box(owner, text, buttons);
    // Only this path masks the text; modal_box shows it as given.
    const std::string line = shared::masked(text);
    std::fprintf(stderr, "TKV_TS: %s\n", line.c_str());
    std::fflush(stderr);
    if (trace_ && trace_->tracing()) trace_->trace(line);
    return default_answer(buttons);
}

int run_modally(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace pos::tswindow
