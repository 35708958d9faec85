// CSignOnDlg: the sign-on dialog (form 301). Six rows, each a button beside an operator's code
// and name, a CLEAR button, and the field where a code is typed or a card swiped; that field
// never shows what it holds. Beside them the digit pad types the code by touch. Its logic is
// SignOnForm's.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"
#include "common/uimodel/colour_ref.h"
#include "terminal/shell/window/model/sign_on_form.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace pos::shell {

class CBtnEnh;

class CSignOnDlg : public FormDialog {
  public:
    static constexpr int kFormId = 301;
    static constexpr int kTitleId = 1264;
    static constexpr int kTypedCodeId = 1262;
    static constexpr int kClearId = 1162;
    static constexpr char kCaption[] = "Sign On";
    static constexpr char kTitle[] = "VUVO Riv Sign On";
    static constexpr char kClearCaption[] = "CLEAR";
    static constexpr char kRowCaption[] = "SIGN ON";
    static constexpr ColourRef kBackground = 0xFFDFAD;  // light blue
    static constexpr ColourRef kTitleFace = 0x64FFFF;   // yellow
    // Each row's button, code field and name field.
    static constexpr std::array<std::array<int, 3>, SignOnForm::kRows> kRowIds = {{
        {1160, 1161, 1169},
        {1163, 1164, 1170},
        {1165, 1166, 1017},
        {1171, 1168, 1018},
        {1173, 1174, 1020},
        {1167, 1172, 1019},
    }};

    // `typed`: the code typed before the dialog opened, which its code field starts with.
    CSignOnDlg(QWidget* parent, std::array<SignOnRow, SignOnForm::kRows> rows, std::string_view typed = {});

    // What the key view keeps after the dialog ended with `result`.
    std::string answer_for(int result) const { return form_.answer_for(result); }

    QLineEdit* code_field(int row) const { return codes_.at(static_cast<std::size_t>(row)); }
    QLineEdit* name_field(int row) const { return names_.at(static_cast<std::size_t>(row)); }
    CBtnEnh* row_button(int row) const { return row_buttons_.at(static_cast<std::size_t>(row)); }
    CBtnEnh* clear_button() const { return clear_; }
    QLineEdit* typed_code() const { return typed_; }
    QLabel* title() const { return title_; }
    // The digit pad's key of the control id (the entry keypad's ids); null when it has none.
    QAbstractButton* pad_key(int id) const;

    void accept() override;
    void setVisible(bool visible) override;

  private:
    void press_pad(int id);

    SignOnForm form_;
    std::map<int, QAbstractButton*> pad_;
    std::array<QLineEdit*, SignOnForm::kRows> codes_{};
    std::array<QLineEdit*, SignOnForm::kRows> names_{};
    std::array<CBtnEnh*, SignOnForm::kRows> row_buttons_{};
    CBtnEnh* clear_ = nullptr;
    QLineEdit* typed_ = nullptr;
    QLabel* title_ = nullptr;
};

}  // namespace pos::shell
