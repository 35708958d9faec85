// What every panel that the engine opens on the key screen shares: a window floating over the
// frame's rows in its own background colour, shown, hidden and given the focus by the key view.
// Escape does nothing on it (a dialog's default handling would end it, and the engine creates
// most panels only once, at its start); every other key it has no use for, Return too, goes
// where the key screen's keys go.
#pragma once

#include <QKeyEvent>
#include <QWidget>
#include <functional>

#include "common/uimodel/colour_ref.h"
#include "common/uimodel/screen_geometry.h"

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

    // Shown or hidden, however it came about: the key view then makes room for the panel.
    void setVisible(bool visible) override;
    std::function<void()> on_shown_or_hidden;
    // Where the keys typed while the panel has the focus go (the key screen's view): a keyboard
    // card reader types into whatever has the focus, and a touch on a panel gives it the focus.
    // Escape does nothing on a panel either way.
    std::function<void(QKeyEvent*)> pass_on;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The keys spread over the panel's size; a panel whose keys stand where its form put them
    // has nothing to do.
    virtual void LayOutKeys() {}
};

}  // namespace pos::shell
