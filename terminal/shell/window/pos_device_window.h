// The POS device window: a hidden child of the key view, never shown, around the devices of the
// POS device library (CPosDeviceWnd). The library's events, posted from its own thread, wake this
// window's thread through Qt's queued call; the window then handles every event that has arrived.
// The key view's start-up asks it whether the card reader is on line; the engine's card reader
// requests reach it through the window side.
#pragma once

#include <QWidget>

#include "terminal/shell/devices/pos_device_wnd.h"
#include "terminal/shell/window/pos_device_seam.h"

namespace pos::shell {

class PosDeviceWindow : public QWidget, public PosDeviceStart {
  public:
    // `library` outlives the window. `list_box` null: no event log (the key view gives none).
    PosDeviceWindow(QWidget* owner, PosDeviceLibrary& library, DeviceLogListBox* list_box = nullptr);
    ~PosDeviceWindow() override;

    bool PosInitialize() override;
    bool MSROnline() override;
    void WaitForDeviceEvents(int ms) override;

    CPosDeviceWnd& devices() { return devices_; }

  private:
    void wake();

    DeviceLogListBox* list_box_;
    CPosDeviceWnd devices_;
};

}  // namespace pos::shell
