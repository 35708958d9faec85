// CTotalsDlg: the count sheet panel (form 325) that the engine's cash count sheets fill while the
// operator keys the counts row by row: a title, twelve rows of a label, two values and a check
// mark, and the total under them. The engine writes every field through its messages (header,
// values, item and mark); the panel takes no input and never the keyboard, which stays with the
// key view where the counts are typed.
//
// The messages, in the request's buffer:
//   header  1, 14, then the title and the twelve row labels, each in a slot of 25 bytes, read up
//           to a NUL or the slot's end, trailing blanks cut; every value and the total emptied
//   values  1, the row (1-12), value A, value B and the total, 8 characters each, shown as they
//           come; rows 13 and 14 change nothing
//   item    1, a selector (1-11 a row's value B, 12 the total), a text up to its NUL or 8th
//           character, trailing blanks cut; selectors 13 and 14 change nothing
//   mark    1 (show) or 2 (hide), the row (1-12); rows 13 and 14 change nothing
// A message taken answers 1, one with a wrong first byte or an unknown row 0 (nothing changed).
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "terminal/shell/core/request_codes.h"

class QCheckBox;
class QLineEdit;

namespace pos::shell {

namespace count_sheet {
inline constexpr int kRows = 12;
inline constexpr std::size_t kLabelSlot = 25;
inline constexpr std::size_t kValueChars = 8;
}  // namespace count_sheet

// What the panel shows, as its messages left it.
struct CountSheetTexts {
    std::string title;
    std::array<std::string, count_sheet::kRows> labels;
    std::array<std::string, count_sheet::kRows> value_a;
    std::array<std::string, count_sheet::kRows> value_b;
    std::string total;
    std::array<bool, count_sheet::kRows> marks{};

    // One engine message (requests 513, 514, 518, 519): its answer.
    int Apply(RequestCode code, std::span<const std::uint8_t> message);
};

class CTotalsDlg : public QWidget {
  public:
    static constexpr int kFormId = 325;
    static constexpr int kTitleId = 1199;
    static constexpr int kTotalId = 1241;
    static constexpr int kTotalMarkId = 1264;
    // Row r's controls (r from 1).
    static int label_id(int row);
    static int value_a_id(int row);
    static int value_b_id(int row);
    static int mark_id(int row);

    // A window of its own, owned by whoever made it (the terminal's dialogs keep one), placed
    // against the key view `view`.
    explicit CTotalsDlg(QWidget* view);
    ~CTotalsDlg() override;

    // Shown, its size kept, with its right edge 372 pixels left of the key view's right edge and
    // its bottom edge 170 pixels below the key view's top edge. 1.
    int CreatePanel();
    // Applies an engine message to the fields: its answer.
    int Message(RequestCode code, std::span<const std::uint8_t> message);

    const CountSheetTexts& texts() const { return texts_; }
    QLineEdit* edit(int id) const;
    QCheckBox* mark(int id) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_texts();

    QPointer<QWidget> view_;
    CountSheetTexts texts_;
    QLineEdit* title_ = nullptr;
    QLineEdit* total_ = nullptr;
    std::array<QLineEdit*, count_sheet::kRows> labels_{};
    std::array<QLineEdit*, count_sheet::kRows> values_a_{};
    std::array<QLineEdit*, count_sheet::kRows> values_b_{};
    std::array<QCheckBox*, count_sheet::kRows> marks_{};
    QCheckBox* total_mark_ = nullptr;
};

}  // namespace pos::shell
