#include "terminal/shell/window/button_grid_dlg.h"

#include <QPixmap>

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

namespace {

// A picture fills its key less a pixel across and five down.
constexpr int kPictureMarginX = 1;
constexpr int kPictureMarginY = 5;

std::size_t cell(int row, int column) {
    return static_cast<std::size_t>(row * CButtonGridDlg::kColumns + column);
}

}  // namespace

CButtonGridDlg::CButtonGridDlg(ScreenSize screen, QWidget* parent, std::function<void(int, int)> queue_key,
                               const KeyPictures& pictures)
    : EnginePanel(parent, kBackground),
      queue_key_(std::move(queue_key)),
      pictures_(pictures) {
    const ScreenScale s = screen_scale(screen);
    caption_font_ = QFont(QStringLiteral("Arial"));
    caption_font_.setStyleHint(QFont::SansSerif);
    caption_font_.setBold(true);
    // The height is the font's cell; its characters take about four fifths of it.
    caption_font_.setPixelSize(std::max(8, scale_trunc(kCaptionFontHeight, s.sy) * 4 / 5));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            buttons_[cell(r, c)] = make_button(grid_form::control_id(r, c), r, c);
            if (const int extra = grid_form::extra_id(r, c)) extras_[cell(r, c)] = make_button(extra, r, c);
        }
    }
}

CColorButton2* CButtonGridDlg::make_button(int id, int row, int column) {
    CColorButton2* b =
        CColorButton2::CreateWithColors(id, this, {}, kInitialFace, kInitialText, kInitialFace, kEdgeDepth);
    b->SetFont(&caption_font_);
    b->setFocusPolicy(Qt::NoFocus);
    b->SetVisible(false);
    connect(b, &QAbstractButton::clicked, this, [this, row, column] { OnCellTouched(row, column); });
    return b;
}

CColorButton2* CButtonGridDlg::button(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
    return buttons_[cell(row, column)];
}

CColorButton2* CButtonGridDlg::extra_button(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
    return extras_[cell(row, column)];
}

void CButtonGridDlg::CreatePanel(const PixelRect& place) {
    editor_ = nullptr;
    layout_ = ButtonGridLayout();
    for (CColorButton2* b : buttons_) b->SetVisible(false);
    Place(place);
    EnginePanel::ShowPanel();
}

void CButtonGridDlg::LayOutKeys() {
    const Size panel{width(), height()};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const PixelRect place = grid_form::cell_rect(r, c, panel);
            buttons_[cell(r, c)]->Reposition(place);
            if (CColorButton2* extra = extras_[cell(r, c)]) extra->Reposition(place);
        }
    }
}

void CButtonGridDlg::show_picture(CColorButton2& b, int picture) {
    const QImage* image = picture > 0 ? pictures_.Picture(picture) : nullptr;
    if (!image) return;
    b.SetImage(QPixmap::fromImage(*image), b.width() - kPictureMarginX, b.height() - kPictureMarginY);
}

void CButtonGridDlg::LoadButtons(std::span<const std::uint8_t> record) {
    layout_.load(record);
    LayOutKeys();
    // Each key is shown or hidden once, and only when it changes: a key shown on a visible grid
    // costs the window system a round trip (the pointer is looked up for the enter and leave
    // events), and the engine loads the same page many times over (the program load alone
    // does so for every preset key it looks up).
    std::array<bool, kRows * kColumns> shown{};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) shown[cell(r, c)] = layout_.origin_at(r, c);
    }
    for (const ButtonGridLayout::Key& key : layout_.keys()) {
        if (key.face == ButtonGridLayout::Face::kHidden) shown[cell(key.row, key.column)] = false;
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->isHidden() == shown[i]) buttons_[i]->SetVisible(shown[i]);
    }
    // In the order of the layout, so that a key laid out later lies over an earlier one.
    for (const ButtonGridLayout::Key& key : layout_.keys()) {
        CColorButton2& b = *button(key.row, key.column);
        if (b.has_picture()) b.FreeImages();
        if (key.stretched()) b.StretchTo(*button(key.last_row, key.last_column));
        switch (key.face) {
            case ButtonGridLayout::Face::kPicture:
                b.SetText("");
                show_picture(b, key.picture);
                break;
            case ButtonGridLayout::Face::kCaption:
                b.SetText(key.caption);
                b.SetColors(key.face_colour, key.text, key.face_colour);
                b.update();
                break;
            case ButtonGridLayout::Face::kHidden: break;  // hidden above
        }
        b.raise();
    }
    update();
}

void CButtonGridDlg::ShowPanel() {
    EnginePanel::ShowPanel();
    for (CColorButton2* b : buttons_) b->update();
}

void CButtonGridDlg::SetButtonText(int row, int column, std::string_view text) {
    if (CColorButton2* b = button(row, column)) b->SetText(text);
}

void CButtonGridDlg::SetButtonColors(int row, int column, ColourRef face, ColourRef text) {
    if (CColorButton2* b = button(row, column)) {
        b->SetColors(face, text, face);
        b->update();
    }
}

void CButtonGridDlg::ShowButton(int row, int column, bool visible) {
    if (CColorButton2* b = button(row, column)) b->SetVisible(visible);
}

void CButtonGridDlg::RedrawButton(int row, int column) {
    if (CColorButton2* b = button(row, column)) b->update();
}

void CButtonGridDlg::OnCellTouched(int row, int column) {
    if (editor_) {
        editor_->EditPresetButton(row, column);
        return;
    }
    if (queue_key_) queue_key_(row, column);
}

}  // namespace pos::shell
