/*
 * Asks for a batch number in a modal form and hands the answer back as an optional. The dialog
 * works on a local copy of the offered number, so a cancelled run yields nothing rather than the
 * number offered.
 */
#include "termserver/window/batch_number_dlg.h"

namespace pos::tswindow {

CBatchNumberDlg::CBatchNumberDlg(QWidget* parent, MessageBoxes& boxes, int& batch_number)
    : OptionDialog(parent, kResource, "Reset Credit Card Batch Number Dialog", boxes, batch_number) {
    // Wraps the shared check so that its result converts to the optional<long> of IntegerCheck.
    IntegerCheck check = [](std::string_view s, std::string* message) -> std::optional<long> {
        return backoffice::check_batch_number(s, message);
    };
    add_row({text("Batch number:"), make_number(kBatchNumberId, edited(), check), text("(001 - 999)")});
    add_line("Normally assigned automatically.");
}

void QtBatchNumberUi::message_box(std::string_view text) {
    boxes_.box(owner_, text, Buttons::kOk);
}

std::optional<int> QtBatchNumberUi::ask_batch_number(int offered) {
    int number = offered;
    CBatchNumberDlg dialog(owner_, boxes_, number);
    if (run_(dialog) != QDialog::Accepted) return std::nullopt;
    return number;
}

}  // namespace pos::tswindow
