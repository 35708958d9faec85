// CCardEntryDlg: "Credit Card Entry" (form 399), a card number, its expiry (MMYY) and a ZIP code
// keyed with the dialogs' entry keypad beside the form. The keypad follows the focused field and
// Tab (the keypad's Enter too) moves on through the three fields in a ring. OK wants an expiry of
// exactly four characters. The delivery customer dialog runs it for a customer's card.
#pragma once

#include <array>
#include <string>

#include "terminal/shell/window/modal_run.h"

class QLineEdit;

namespace pos::shell {

class CKeypad2Dlg;

struct CardEntry {
    std::string number;  // at most 16 characters
    std::string expiry;  // MMYY
    std::string zip;     // at most 9 characters
};

class CCardEntryDlg : public FormDialog {
  public:
    static constexpr int kFormId = 399;
    static constexpr char kCaption[] = "Credit Card Entry";
    static constexpr int kNumberId = 1387;
    static constexpr int kExpiryId = 1388;
    static constexpr int kZipId = 1389;

    explicit CCardEntryDlg(QWidget* parent = nullptr);
    ~CCardEntryDlg() override;

    // The texts in their fields, the keypad at the card number.
    void OnInitDialog(const CardEntry& entry);
    void OnFieldFocus(int field);
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    // The texts as OK stored them.
    const CardEntry& entry() const { return entry_; }
    QLineEdit* edit(int id) const;
    CKeypad2Dlg* keypad() const { return keypad_; }
    int current_field() const { return current_; }

  protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    std::string& text_of(int field);
    void delete_keypad();

    CardEntry entry_;
    // What the keypad types into, one text per field.
    std::array<std::string, 3> typed_;
    std::array<QLineEdit*, 3> edits_{};
    int current_ = 0;
    bool tabbing_ = false;
    CKeypad2Dlg* keypad_ = nullptr;
};

}  // namespace pos::shell
