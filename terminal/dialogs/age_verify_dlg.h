// CAgeVerifyDlg: the licence age check (form 340). The operator swipes a driver licence or an
// identity card through a reader that types its stripe into the entry; "Swipe License" (or a
// touch on the result line) reads the birth date from the stripe and shows the holder's age
// against today's date, and the card's expiry and kind under it. It only informs the operator:
// the engine takes no answer. The reader's closing Enter moves on as Tab does, so it never ends
// the dialog; the entry shows its text masked.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"

class QLineEdit;

namespace pos::shell {

class CBtnEnh;

// What one check of a stripe shows: result line 1 (the age, or why there is none) and, when the
// stripe gives one, result line 2 (the expiry and the card kind).
struct LicenceCheck {
    enum class Outcome { kAge, kIncorrectEntry, kIncorrectFormat };
    Outcome outcome = Outcome::kAge;
    std::string age_line;
    std::optional<std::string> expiry_line;
};

// The check of a stripe against today's date (`today` in local time). Two layouts are told apart
// by a second '=' within the 20 characters after the first: beyond their sixth character for the
// Arizona layout, else the California one.
LicenceCheck check_licence(std::string_view swipe, const std::tm& today);

class CAgeVerifyDlg : public FormDialog {
  public:
    static constexpr int kFormId = 340;
    static constexpr int kSwipeEditId = 1287;
    static constexpr int kSwipeLicenseId = 1284;
    static constexpr int kAgeId = 1288;
    static constexpr int kExpirationId = 1402;
    static constexpr int kMaxSwipe = 80;

    explicit CAgeVerifyDlg(QWidget* parent = nullptr);

    // Checks the entry's stripe against the platform clock's date and shows the result; the entry
    // is emptied after a stripe it could read, kept and focused after one it could not.
    void CheckAge();

    QLineEdit* edit() const { return edit_; }
    CBtnEnh* field(int id) const;

  protected:
    // Enter moves on as Tab, so that the reader's closing Enter leaves the dialog open.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLineEdit* edit_;
    CBtnEnh* swipe_;
    CBtnEnh* age_;
    CBtnEnh* expiry_;
};

}  // namespace pos::shell
