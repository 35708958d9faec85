// CSwipeCardDlg: the card swipe form (form 356). A card reader that types like a keyboard puts
// the card's track text into its one entry, and the reader's closing Enter ends the entry with OK;
// "Manual Entry" tells the engine that the card will be keyed instead. The entry shows its text
// masked, as it carries a card's number. Run modally for the engine's swipe request, or kept as
// a panel over the key view that the engine activates and reads.
#pragma once

#include <string>

#include "terminal/shell/window/modal_run.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pos::shell {

class CSwipeCardDlg : public FormDialog {
  public:
    static constexpr int kFormId = 356;
    static constexpr int kSwipeEditId = 1292;
    static constexpr int kManualEntryId = 1293;
    static constexpr int kMaxText = 300;
    // RGB 173,223,255.
    static constexpr unsigned kBackground = 0xFFDFAD;
    // The panel's place: its right edge this far left of the view's right edge, its bottom edge
    // this far below the view's top edge.
    static constexpr int kPanelRightInset = 50;
    static constexpr int kPanelBottom = 155;

    explicit CSwipeCardDlg(QWidget* parent = nullptr);

    // The manual-entry mark cleared and the entry emptied, ready for a swipe.
    void OnInitDialog();
    // The panel over `view`, placed there and hidden until shown; its mark is cleared only here.
    void CreatePanel(QWidget* view);
    // Shows the panel with its entry focused and its text selected.
    void Activate();
    // The entry's text kept (at most 300 characters); ends with OK (the panel hides).
    void OnOK();
    // The mark set and the text kept; ends with OK.
    void OnManualEntry();
    // Enter is the form's OK: the entry kept as OnOK keeps it.
    void accept() override { OnOK(); }

    const std::string& text() const { return text_; }
    bool manual_entry() const { return manual_; }
    QLineEdit* edit() const { return edit_; }
    QPushButton* button(int id) const;

  private:
    void keep_text();

    std::string text_;
    bool manual_ = false;
    QLineEdit* edit_;
    QLabel* prompt_;
};

}  // namespace pos::shell
