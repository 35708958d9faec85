#include "terminal/shell/window/logo_dlg.h"

#include <QLineEdit>
#include <QPixmap>

#include "common/ui/control_ids.h"
#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

namespace {

constexpr int kPictureEdgeDepth = 2;
constexpr int kPictureMarginX = 1;
constexpr int kPictureMarginY = 5;
constexpr int kCaptionFontPixels = 30;
constexpr char kInitialCaption[] = "TIME";
constexpr char kHideCaption[] = "Hide";

CColorButton2* picture_button(int id, QWidget* parent, DluPlace place, const KeyPictures& pictures,
                              int slot) {
    CColorButton2* b = CColorButton2::CreateWithColors(id, parent, panel_place(place), CLogoDlg::kBlue,
                                                       CLogoDlg::kBlue, CLogoDlg::kBlue, kPictureEdgeDepth);
    b->setFocusPolicy(Qt::NoFocus);
    if (const QImage* image = pictures.Picture(slot)) {
        b->SetImage(QPixmap::fromImage(*image), b->width() - kPictureMarginX, b->height() - kPictureMarginY);
    }
    return b;
}

}  // namespace

CLogoDlg::CLogoDlg(QWidget* parent, const KeyPictures& pictures)
    : EnginePanel(parent, kBlue), pictures_(pictures) {
    left_ = picture_button(logo_form::kLeftPicture, this, logo_form::kLeftPicturePlace, pictures_,
                           kLeftPictureSlot);
    right_ = picture_button(logo_form::kRightPicture, this, logo_form::kRightPicturePlace, pictures_,
                            kRightPictureSlot);
    caption_ =
        CBtnEnh::Create(kInitialCaption, panel_place(logo_form::kCaptionPlace), this, logo_form::kCaption);
    QFont f = caption_->font();
    f.setPixelSize(kCaptionFontPixels);
    f.setBold(true);
    caption_->setFont(f);
    caption_->SetCaptionEx(kInitialCaption, colour::kWhite, kBlue);
    hide_ = CBtnEnh::Create(kHideCaption, panel_place(logo_form::kHidePlace), this, logo_form::kHide);
    hide_->on_click = [this] { EndDialog(kCancelled); };
    // The text the banner keeps; it shows nothing of its own.
    edit_ = new QLineEdit(this);
    set_control_id(edit_, logo_form::kEdit);
    edit_->hide();
}

void CLogoDlg::CreatePanel(ScreenSize screen) {
    result_ = 0;
    Place(logo_form::panel_rect(screen));
    ShowPanel();
}

void CLogoDlg::SetText(std::string_view text) {
    caption_->SetCaptionEx(text.substr(0, kTextWidth), colour::kWhite, kBlue);
}

void CLogoDlg::EndDialog(int result) {
    result_ = result;
    hide();
}

CColorButton2* CLogoDlg::picture(int id) const {
    if (id == logo_form::kLeftPicture) return left_;
    if (id == logo_form::kRightPicture) return right_;
    return nullptr;
}

}  // namespace pos::shell
