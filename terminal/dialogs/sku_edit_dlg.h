// CSkuEditDlg: "EDIT   SKU / UPC Records" (form 326), one SKU/UPC record's descriptions, four
// prices with the quantities of prices 2-4, tax code, reference code, department, category, LINK
// and the Rental flag, that the engine opens for a product code it does not know. Enter moves on
// to the next field as Tab does: only the OK button ends the edit. The same form is the key
// screen's SKU panel, which shows it with empty fields.
#pragma once

#include <array>
#include <string>

#include "terminal/shell/window/modal_run.h"

class QCheckBox;
class QLineEdit;

namespace pos::shell {

class CSkuEditDlg : public FormDialog {
  public:
    static constexpr int kFormId = 326;
    static constexpr char kCaption[] = "EDIT   SKU / UPC Records";
    static constexpr int kFields = 14;
    static constexpr int kRentalId = 1252;
    // RGB 255,255,180.
    static constexpr unsigned kBackground = 0xB4FFFF;

    using Fields = std::array<std::string, kFields>;

    // The edits in the order of the engine's text.
    static const std::array<int, kFields>& edit_ids();

    explicit CSkuEditDlg(QWidget* parent = nullptr);
    ~CSkuEditDlg() override;

    // The engine's 14 texts in their edits and the Rental box set or clear.
    void OnInitDialog(const Fields& fields, bool rental);
    // The panel: placed over the key screen `view`, 300 pixels right of and 213 pixels above its
    // top left corner, with its fields empty; it shows when told to. 1.
    int CreatePanel(QWidget* view);
    void ShowPanelNormal();

    Fields fields() const;
    bool rental() const;
    QLineEdit* edit(int id) const;
    QCheckBox* rental_box() const { return rental_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::array<QLineEdit*, kFields> edits_{};
    QCheckBox* rental_ = nullptr;
};

}  // namespace pos::shell
