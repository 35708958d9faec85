// CCardStatusDlg: the card status panel (form 390), the key view's small modeless window that
// shows the card transaction the engine is working on, one value per line: the amount, the
// authorization number, the card number, its expiry, and the zip code or the tips. The engine
// alone fills it: it shows the lines of a transaction type (emptying all but the amount) and sets
// or empties one line at a time. The card number never shows whole: every digit but its last four
// is shown as 'x', whatever the engine hands the panel.
//
// The key view keeps one panel for the whole program; the engine hides it between cards.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"
#include "common/uimodel/screen_geometry.h"

class QLabel;
class QLineEdit;

namespace pos::shell {

namespace card_status {

// The panel's lines, 1 to 6.
inline constexpr int kAmountLine = 1;
inline constexpr int kAuthorizationLine = 2;
inline constexpr int kCardLine = 3;
inline constexpr int kExpiryLine = 4;
inline constexpr int kZipLine = 5;
inline constexpr int kTipsLine = 6;
inline constexpr int kLines = 6;

// The card number as the panel shows it: each digit but the last four as 'x', the other
// characters as they are.
std::string shown_card_number(std::string_view number);

// Where the panel stands, in screen pixels, made at `created` under the top view at `top_view`:
// its left edge at 0 and its width kept, its top 50 below the top view's bottom, its bottom at
// the created bottom plus the top view's top plus 20.
PixelRect placement(const PixelRect& created, const PixelRect& top_view);

}  // namespace card_status

class CCardStatusDlg : public FormDialog {
  public:
    static constexpr int kFormId = 390;
    static constexpr char kCaption[] = "STATUS--Credit card Process";

    // The value field and label of each line (1-6).
    static int value_id(int line);
    static int label_id(int line);

    // The panel belongs to the key view (`owner`) but is a window of its own: the key view's
    // dialogs outlive its windows.
    explicit CCardStatusDlg(QWidget* owner);
    ~CCardStatusDlg() override;

    // Places the panel under the top view (its screen rectangle) and leaves it hidden; 1.
    int CreatePanel(const PixelRect& top_view);
    // Empties every line but the amount, shows the lines of the type (2, 3 or 4; another type
    // keeps what shows) and shows the panel.
    void ShowForType(int type);
    // Operation 1 puts the text on line 1-6; operations 2-9 empty line 1 or 2; anything else
    // changes nothing.
    void SetStatusText(int operation, int line, std::string_view text);

    QLineEdit* value(int line) const;
    QLabel* label(int line) const;
    // A line's text as it shows, in the system's code page.
    std::string text(int line) const;
    // Whether the line's value field (and, for the lines that can hide, its label) shows.
    bool line_shown(int line) const;

  protected:
    // The panel has no keys of its own: Escape and Enter do not close it.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void build_form();
    void show_line(int line, bool on);

    std::array<QLineEdit*, card_status::kLines> values_{};
    std::array<QLabel*, card_status::kLines> labels_{};
};

}  // namespace pos::shell
