#include "terminal/shell/window/banner_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

namespace {

constexpr ColourRef kBackground = 0xC0C0C0;
constexpr int kTextFontPixels = 24;

}  // namespace

CBannerDlg::CBannerDlg(QWidget* parent) : EnginePanel(parent, kBackground) {
    text_ = CBtnEnh::Create("", panel_place(banner_form::kTextPlace), this, banner_form::kText);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    f.setPixelSize(kTextFontPixels);
    text_->setFont(f);
    const PixelRect r = banner_form::kRect;
    resize(r.width(), r.height());
}

void CBannerDlg::CreatePanel() {
    Place(banner_form::kRect);
    ShowPanel();
}

void CBannerDlg::SetText(std::string_view text) {
    text_->SetCaptionEx(text.substr(0, kTextWidth), colour::kWhite, colour::kBlue);
}

}  // namespace pos::shell
