// CBannerDlg: the message banner (form 423), a fixed window over the middle of the screen showing
// one 40-character line, white on blue: the customer display's text mirrored for the operator.
#pragma once

#include <string_view>

#include "common/ui/btn_enh.h"
#include "terminal/shell/window/engine_panel.h"

namespace pos::shell {

class CBannerDlg : public EnginePanel {
  public:
    static constexpr std::size_t kTextWidth = 40;

    explicit CBannerDlg(QWidget* parent);

    // At (50, 250) - (750, 520), shown.
    void CreatePanel();
    // The first 40 characters, white on blue.
    void SetText(std::string_view text);

    CBtnEnh* text_control() const { return text_; }

  private:
    CBtnEnh* text_;
};

}  // namespace pos::shell
