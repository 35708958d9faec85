// CInventoryItemDlg: an item's stock figures (form 235, no caption) that the engine's inventory
// view opens for the item's stock record: names, index, PLU reference, the quantities on hand,
// in stock, over or short, of the current purchase, minimum order, reorder and reorder point,
// the department, and two entries, "New Purchase" and "New Physical Count", which a button beside
// each fills from the dialogs' entry keypad. OK hands back the 14 texts as they stand; Enter is
// OK. The engine reads and writes the record itself.
#pragma once

#include <array>
#include <string>

#include "terminal/shell/window/modal_run.h"

class QLineEdit;
class QPushButton;

namespace pos::shell {

class CKeypad2Dlg;

class CInventoryItemDlg : public FormDialog {
  public:
    static constexpr int kFormId = 235;
    static constexpr int kFields = 14;
    static constexpr int kNewPurchaseId = 1052;
    static constexpr int kNewCountId = 1053;
    static constexpr int kPurchaseKeypadId = 1102;
    static constexpr int kCountKeypadId = 1104;

    using Fields = std::array<std::string, kFields>;

    // The edits in the order of the engine's text.
    static const std::array<int, kFields>& edit_ids();

    explicit CInventoryItemDlg(QWidget* parent = nullptr);
    ~CInventoryItemDlg() override;

    // The engine's 14 texts in their edits (each edit takes no more than its limit).
    void OnInitDialog(const Fields& fields);
    void OnNewPurchaseKeypad();
    void OnNewCountKeypad();

    // The 14 texts as the edits hold them, in the system's code page.
    Fields fields() const;
    QLineEdit* edit(int id) const;
    QPushButton* button(int id) const;
    CKeypad2Dlg* keypad() const { return keypad_; }

  protected:
    // Tab puts the keypad away, its target forgotten, before the focus moves on.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

  private:
    void aim_keypad(int field);
    void keep_keypad_clear();

    Fields texts_;
    std::array<QLineEdit*, kFields> edits_{};
    CKeypad2Dlg* keypad_ = nullptr;
    bool placed_ = false;
};

}  // namespace pos::shell
