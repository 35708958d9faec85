// CColorButton: the plain colour button of the button panels: face and caption colours, a bevel,
// a focus frame, and its caption in the third colour while disabled.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <string_view>

#include "common/ui/button_painting.h"
#include "common/uimodel/colour_ref.h"

namespace pos::shell {

class CColorButton : public QAbstractButton {
  public:
    explicit CColorButton(QWidget* parent = nullptr);

    // The colour button of the id among parent's controls with these colours; null when there
    // is none.
    static CColorButton* SubclassWithColors(int id, QWidget* parent, ColourRef face, ColourRef text, ColourRef third,
                                            int depth);
    void SetColors(ColourRef face, ColourRef text, ColourRef third);
    void SetText(std::string_view text);
    void SetFont(const QFont* font) { caption_font_ = font; update(); }

    ColourRef face_colour() const { return face_; }
    ColourRef text_colour() const { return text_; }
    ColourRef third_colour() const { return third_; }
    int edge_depth() const { return depth_; }
    // The caption as it is drawn: its lines and the font fitted to the key.
    FittedFont fitted_caption() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void draw_caption(QPainter& p, ColourRef colour);

    const QFont* caption_font_ = nullptr;
    ColourRef text_ = 0;
    ColourRef face_ = 0;
    ColourRef third_ = 0;
    int depth_ = 0;
};

}  // namespace pos::shell
