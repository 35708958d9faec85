// CBtnEnh: the enhanced-button control, a painted widget of our own. It shows a caption in the
// colours it is given, reacts to touches while enabled, and keeps the few properties that the
// dialogs set. The top view's fields are four of them.
#pragma once

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/uimodel/colour_ref.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

class CBtnEnh : public QWidget {
  public:
    explicit CBtnEnh(QWidget* parent = nullptr);

    // A control of the id at the rectangle (parent's coordinates) showing the caption.
    static CBtnEnh* Create(std::string_view caption, const PixelRect& rect, QWidget* parent, int id);

    // The caption in the system's code page.
    std::string GetCaption() const { return caption_; }
    void SetCaption(std::string_view caption);
    void SetEnabled(bool enabled);
    // Property 45, once set, is the face the control paints (a colour value).
    void SetProperty45(std::int32_t value);
    void SetFaceColor(ColourRef colour);
    // Shows the caption in the text colour on the face colour; the five options are kept as the
    // control's own and change nothing of what it shows.
    void SetCaptionEx(std::string_view caption, ColourRef text, ColourRef face, std::int16_t o1 = 0,
                      std::int16_t o2 = 0, std::int16_t o3 = 0, std::int16_t o4 = 0, std::int16_t o5 = 0);

    std::int32_t property45() const { return property45_; }
    ColourRef face_colour() const { return face_; }
    ColourRef text_colour() const { return text_; }
    // Where the caption sits across the control.
    void set_alignment(Qt::Alignment alignment) {
        alignment_ = alignment;
        update();
    }
    // A caption too long for one line goes on at the next, broken at its blanks.
    void set_word_wrap(bool wrap) {
        word_wrap_ = wrap;
        update();
    }
    // Whether its font cannot show the caption whole in the room it draws it in: a line wider than
    // the room (or, wrapped, lines taller than it) loses the letters beyond its edges. Blanks
    // that pad a caption are not letters.
    bool caption_cut() const;
    // A touch on the control while it is enabled.
    std::function<void()> on_click;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QRect text_area() const;
    int text_flags() const;

    std::string caption_;
    ColourRef face_ = 0xC0C0C0;
    ColourRef text_ = 0x000000;
    std::int32_t property45_ = 0;
    bool property45_set_ = false;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool word_wrap_ = false;
};

}  // namespace pos::shell
