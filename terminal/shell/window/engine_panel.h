// What every panel that the engine opens on the key screen shares: a window floating over the
// frame's rows in its own background colour, shown, hidden and given the focus by the key view.
// Escape and Enter do nothing on it (a dialog's default handling would end it, and the engine
// creates most panels only once, at its start).
#pragma once

#include <QWidget>

#include "terminal/shell/window/model/colour_ref.h"
#include "terminal/shell/window/model/screen_geometry.h"

namespace pos::shell {

class EnginePanel : public QWidget {
  public:
    EnginePanel(QWidget* parent, ColourRef background);

    // Moves the panel to the rectangle and lays its keys out over it.
    void Place(const PixelRect& r);
    // Shown with the normal show command, over the frame's rows.
    void ShowPanel();
    void HidePanel() { hide(); }
    void ShowAndFocus();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The keys spread over the panel's size; a panel whose keys stand where its form put them
    // has nothing to do.
    virtual void LayOutKeys() {}
};

}  // namespace pos::shell
