// CCardHelpDlg: the manual card entry choice (form 387), asked when a card cannot be swiped. The
// operator chooses a manual card number entry (answer 1) or a forced entry with the card number
// and an authorization number (answer 2), or cancels (0); four buttons show the help page of each
// kind of entry (manual, forced, reversal, authorization) from the terminal's help folder in the
// form's help area, which stays hidden until one is asked for.
#pragma once

#include <string>

#include "terminal/shell/window/modal_run.h"

class QGroupBox;
class QTextBrowser;

namespace pos::shell {

class CBtnEnh;

class CCardHelpDlg : public FormDialog {
  public:
    static constexpr int kFormId = 387;
    static constexpr char kCaption[] = "Manual Credit Card entry";

    static constexpr int kManualEntryId = 1341;
    static constexpr int kForcedEntryId = 1340;
    static constexpr int kManualHelpId = 1355;
    static constexpr int kForcedHelpId = 1354;
    static constexpr int kReversalHelpId = 1356;
    static constexpr int kAuthorizationHelpId = 1357;
    static constexpr int kHelpTextId = 1334;

    // The answers.
    static constexpr int kCancelled = 0;
    static constexpr int kManualEntry = 1;
    static constexpr int kForcedEntry = 2;

    // The help pages' kinds.
    static constexpr int kManualHelp = 1;
    static constexpr int kForcedHelp = 2;
    static constexpr int kReversalHelp = 3;
    static constexpr int kAuthorizationHelp = 4;

    explicit CCardHelpDlg(QWidget* parent = nullptr);

    // The help area hidden.
    void OnInitDialog();
    // Empties the help area and shows the page of that kind in it; a page that is not there is
    // said in a message box and leaves the area empty. The area then shows.
    void ShowHelpFile(int kind);
    // The operator's choice: 0 until an entry button ends the dialog.
    int answer() const { return answer_; }

    CBtnEnh* button(int id) const;
    QTextBrowser* help_text() const { return help_; }
    QGroupBox* help_area() const { return help_area_; }
    // The help area's text, in the system's code page.
    std::string shown_help() const;

  private:
    void choose(int answer);

    int answer_ = kCancelled;
    QGroupBox* help_area_ = nullptr;
    QTextBrowser* help_ = nullptr;
};

}  // namespace pos::shell
