#include "terminal/shell/window/message_box.h"

#include <QMessageBox>

#include "terminal/shell/window/program_style.h"
#include "terminal/shell/window/qt_text.h"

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

}  // namespace

void set_message_box_answerer(MessageBoxAnswerer a) { answerer() = std::move(a); }

int show_message_box(QWidget* owner, std::string_view text, MessageBoxStyle style) {
    if (answerer()) {
        if (std::optional<int> answer = answerer()(text, style)) return *answer;
    }
    QMessageBox box(owner);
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
