/*
 * Shows a blue banner and gives way to the first left touch on it. Such a touch comes in either
 * through mousePressEvent (the bare banner) or through the event filter (the pictures and the
 * caption), and both lead to PassTouchUnder, which hides the banner and replays the touch on the
 * widget beneath. The Hide key only ends the banner. The result is 0 from CreatePanel until
 * EndDialog sets it.
 */
#include "terminal/shell/window/logo_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <initializer_list>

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
    // A touch on the picture must not take the keyboard focus from the widget that has it.
    b->setFocusPolicy(Qt::NoFocus);
    // With no picture for the slot the button keeps just its blue colours.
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
    // The Hide key is left out: filtered, its press would be passed to the screen beneath and
    // on_click would never run.
    for (QWidget* w : std::initializer_list<QWidget*>{left_, right_, caption_}) w->installEventFilter(this);
}

void CLogoDlg::CreatePanel(ScreenSize screen) {
    // Clears the result of an earlier showing, since the same banner can be put up again.
    result_ = 0;
    Place(logo_form::panel_rect(screen));
    ShowPanel();
}

void CLogoDlg::SetText(std::string_view text) {
    // The cut counts bytes; a shorter text is taken whole, and an empty one is no error.
    caption_->SetCaptionEx(text.substr(0, kTextWidth), colour::kWhite, kBlue);
}

void CLogoDlg::EndDialog(int result) {
    result_ = result;
    hide();
}

void CLogoDlg::PassTouchUnder(const QPoint& global) {
    // The banner has to be hidden before widgetAt looks, or the search would find the banner
    // itself or one of its children.
    EndDialog(kCancelled);
    QWidget* under = QApplication::widgetAt(global);
    // Null means that no widget of the program lies at the point. The banner and its children are
    // refused because a press sent to them would come straight back here.
    if (!under || under == this || isAncestorOf(under)) return;
    const QPointF local = under->mapFromGlobal(QPointF(global));
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(under, &press);
    // A release carries the buttons still held after it, hence NoButton here against LeftButton in
    // the press. Both events use the same point, so the widget sees a click and no drag.
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(under, &release);
}

void CLogoDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        EnginePanel::mousePressEvent(e);
        return;
    }
    e->accept();
    // A press the Hide key left to its parent is still the Hide key's.
    if (hide_->isVisible() && hide_->geometry().contains(e->position().toPoint())) return;
    PassTouchUnder(e->globalPosition().toPoint());
}

// The pictures and the caption are part of the banner's face: a touch on them goes under it too.
// Another button (the frame's menu) goes on as before.
bool CLogoDlg::eventFilter(QObject* watched, QEvent* e) {
    // Qt reports the second press of a quick pair as a double click, so both types count as a
    // touch.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            PassTouchUnder(m->globalPosition().toPoint());
            // True keeps the press from the picture or caption, which would otherwise handle it as
            // well.
            return true;
        }
    }
    return EnginePanel::eventFilter(watched, e);
}

// Each call starts from the form's own places, not from where the keys stand now, so repeated
// calls do not add up and an empty argument restores the form's layout.
void CLogoDlg::KeepHideClearOf(std::optional<PixelRect> over) {
    const PixelRect hide = panel_place(logo_form::kHidePlace);
    const PixelRect caption = panel_place(logo_form::kCaptionPlace);
    QRect hide_at(hide.left, hide.top, hide.width(), hide.height());
    QRect caption_at(caption.left, caption.top, caption.width(), caption.height());
    if (over) {
        // The panel comes in the parent's pixels; subtracting the banner's position gives the
        // banner's own, in which the keys are placed.
        const QRect covering = QRect(over->left, over->top, over->width(), over->height()).translated(-pos());
        // Only an overlap with the Hide key moves the row. The caption then takes the same top and
        // height, and both keep their left edge and width.
        if (covering.intersects(hide_at)) {
            // The caption's row goes under the panel where the banner has room for it, else over it.
            const int gap = hide.left - caption.right;
            // QRect::bottom() is the last row inside the rectangle, hence the 1. With a panel from
            // 100, 200 high, and a gap of 4, bottom is 299 and the row starts at 304.
            int top = covering.bottom() + 1 + gap;
            int row = hide_at.height();
            const int below = height() - 1 - top;
            if (below < row) {
                // A row may shrink to two thirds before it moves above. With a row of 60 in a
                // banner 400 high, a top of 350 leaves 49, at least 40, so the row becomes 49
                // high; a top of 370 leaves 29, and the row goes over the panel at its full 60.
                if (below >= row * 2 / 3) {
                    row = below;
                } else {
                    top = covering.top() - gap - row;
                }
            }
            hide_at = QRect(hide_at.left(), top, hide_at.width(), row);
            caption_at = QRect(caption_at.left(), top, caption_at.width(), row);
        }
    }
    hide_->setGeometry(hide_at);
    caption_->setGeometry(caption_at);
}

CColorButton2* CLogoDlg::picture(int id) const {
    if (id == logo_form::kLeftPicture) return left_;
    if (id == logo_form::kRightPicture) return right_;
    return nullptr;
}

}  // namespace pos::shell
