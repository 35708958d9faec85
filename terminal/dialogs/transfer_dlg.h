// CTransferDlg: the transfer selection (form 380). Its two choices end it with their answer, a
// new transfer (2) or a changed one (3); Cancel answers 1. Four buttons show the house rules and
// definitions for transfers from the help folder in the dialog's own text box. It opens just
// under the numeric keypad's prompt, which asks for the transfer's entry once it closes.
#pragma once

#include <string>

#include "terminal/shell/window/modal_run.h"

class QGroupBox;
class QTextBrowser;

namespace pos::shell {

class CBtnEnh;

class CTransferDlg : public FormDialog {
  public:
    static constexpr int kFormId = 380;
    static constexpr int kNewTransferId = 1316;
    static constexpr int kChangeTransferId = 1317;
    static constexpr int kNewRulesId = 1325;
    static constexpr int kChangeRulesId = 1326;
    static constexpr int kOrderDefinitionId = 1337;
    static constexpr int kAccountabilityId = 1338;
    static constexpr int kRichEditId = 1334;
    static constexpr int kSelectionGroupId = 1335;
    static constexpr int kInformationGroupId = 1339;

    static constexpr int kCancelled = 1;
    static constexpr int kNewTransfer = 2;
    static constexpr int kChangeTransfer = 3;

    explicit CTransferDlg(QWidget* parent = nullptr);

    // The text box emptied and hidden; the dialog placed with its top 4 pixels under the
    // keypad's prompt (none: where it stands), its width and left edge kept.
    void OnInitDialog(const QWidget* keypad_prompt);
    // Shows the help page of the rule button `kind` (1 to 4 in the buttons' order): the text box
    // emptied, the page streamed in when it is there, else "Information file not available" said
    // in a message box; then the text box shows.
    void ShowHelpFile(int kind);
    // Cancel, Escape and the window's close answer 1.
    void reject() override;

    int answer() const { return answer_; }
    const std::string& help_file() const { return help_file_; }
    CBtnEnh* button(int id) const;
    QTextBrowser* text_box() const { return text_; }
    // The text the text box shows, in the system's code page.
    std::string shown_text() const;

  private:
    void choose(int answer);

    int answer_ = kCancelled;
    std::string help_file_;
    QTextBrowser* text_;
};

}  // namespace pos::shell
