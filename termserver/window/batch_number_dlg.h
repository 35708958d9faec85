// The batch number dialog and what the set-new-batch-number command asks of the window: its OK
// boxes and the dialog, which offers the stored number and confirms a number from 1 to 999.
#pragma once

#include <optional>
#include <string_view>

#include "termserver/backoffice/batch_number.h"
#include "termserver/window/option_form.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

class CBatchNumberDlg : public OptionDialog<int> {
  public:
    static constexpr int kResource = 138;
    static constexpr int kBatchNumberId = 1050;
    CBatchNumberDlg(QWidget* parent, MessageBoxes& boxes, int& batch_number);
};

class QtBatchNumberUi : public backoffice::BatchNumberUi {
  public:
    QtBatchNumberUi(QWidget* owner, MessageBoxes& boxes, DialogRunner run = run_modally)
        : owner_(owner), boxes_(boxes), run_(std::move(run)) {}

    void message_box(std::string_view text) override;
    std::optional<int> ask_batch_number(int offered) override;

  private:
    QWidget* owner_;
    MessageBoxes& boxes_;
    DialogRunner run_;
};

}  // namespace pos::tswindow
