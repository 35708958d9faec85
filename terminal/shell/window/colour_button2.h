// CColorButton2: the terminal's touch key. A painted button in the colours the code or the
// site's data chooses, with a bevel, an optional picture (an icon of the program or a bitmap),
// a caption that a '~' splits into two lines, explicit or automatic placement of both, dragging
// with the mouse, spanning grid cells from its initial place, and its placement in an archive.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <string_view>

#include "common/records/archive.h"
#include "common/ui/button_painting.h"
#include "common/uimodel/colour_button_rules.h"
#include "common/uimodel/colour_ref.h"
#include "terminal/shell/window/model/window_placement.h"

namespace pos::shell {

class CColorButton2 : public QAbstractButton {
  public:
    explicit CColorButton2(QWidget* parent = nullptr);

    // Takes the colour button of the id among parent's controls: 0 when there is none (nothing
    // is set), else sets the colours and the depth, clears the movable flag and the font and
    // takes its placement as the initial one; 1.
    static CColorButton2* SubclassWithColors(int id, QWidget* parent, ColourRef face, ColourRef text,
                                             ColourRef third, int depth);
    // Makes a shown key of the id at the rectangle (parent's coordinates), without caption.
    static CColorButton2* CreateWithColors(int id, QWidget* parent, const PixelRect& rect, ColourRef face,
                                           ColourRef text, ColourRef third, int depth);

    void SetColors(ColourRef face, ColourRef text, ColourRef third);
    // Turns the automatic layout off; the previous caption position.
    Point SetTextFormat(int x, int y);
    // 0 when the program has no picture of that id (the icon is cleared), else 1.
    int SetIcon(int icon_id, int width, int height);
    // 0 when the picture cannot be scaled; the caller keeps its own.
    int SetImage(const QPixmap& bitmap, int width, int height);
    void FreeImages();
    // The caption, in the system's code page.
    void SetText(std::string_view text);
    void SetFont(const QFont* font) { caption_font_ = font; update(); }
    void SetMovable(bool movable) { movable_ = movable; }
    void SetVisible(bool visible);
    WindowPlacement StorePlacement();
    void SetSpan(int columns, int rows);
    void StretchTo(CColorButton2& other);
    void Serialize(shared::Archive& ar);

    ColourRef face_colour() const { return face_; }
    ColourRef text_colour() const { return text_; }
    ColourRef third_colour() const { return third_; }
    int edge_depth() const { return depth_; }
    bool has_picture() const { return !icon_.isNull() || !bitmap_.isNull(); }
    int icon_id() const { return icon_id_; }
    bool movable() const { return movable_; }
    const WindowPlacement& initial_placement() const { return initial_; }
    const ButtonLayout& layout() const { return layout_; }
    // The caption as it is drawn: its lines and the font fitted to the key.
    FittedFont fitted_caption() const;
    // Moves the key to the rectangle and takes that as its initial place, the one its span counts
    // from (the preset grid lays its cells out anew for each page).
    void Reposition(const PixelRect& r);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    void attach(ColourRef face, ColourRef text, ColourRef third, int depth);
    void paint_caption(QPainter& p, bool pressed);
    PixelRect current_rect() const;

    ColourRef face_ = 0;
    ColourRef text_ = 0;
    ColourRef third_ = 0;
    int depth_ = 0;
    const QFont* caption_font_ = nullptr;
    QPixmap icon_;
    int icon_id_ = 0;
    QPixmap bitmap_;
    QPixmap disabled_bitmap_;
    Size image_size_;
    ButtonLayout layout_;
    bool movable_ = false;
    QPoint drag_from_;
    WindowPlacement current_;
    WindowPlacement initial_;
};

}  // namespace pos::shell
