// CUsbDrawer: the cash drawers on USB, through the USB drawer library that the site names. Loaded
// when the engine bridge is made (the bridge owns one): the four entries looked up in order, the
// handles of drawers 0 and 1 taken once (a drawer plugged in later is not seen). Without the
// library, or with an entry missing, every drawer answers 0.
#pragma once

#include <filesystem>

#include "platform/dynlib.h"
#include "terminal/shell/devices/pos_device_library.h"

namespace pos::shell {

class CUsbDrawer {
  public:
    // The library the site names ("Libraries").
    CUsbDrawer();
    // The library in `file`; an empty file: none.
    explicit CUsbDrawer(const std::filesystem::path& file);
    // Gives back the drawers' handles, then unloads the library.
    ~CUsbDrawer();
    CUsbDrawer(const CUsbDrawer&) = delete;
    CUsbDrawer& operator=(const CUsbDrawer&) = delete;

    // Drawer 0 or 1: 1 when the library reported the drawer opened.
    int Open(int drawer);
    // Drawer 0 or 1: 1 when the library reports the drawer open.
    int IsOpen(int drawer);

    bool loaded() const { return loaded_; }

  private:
    int handle(int drawer) const;

    platform::DynamicLibrary library_;
    bool loaded_ = false;
    int handles_[2] = {0, 0};
    UsbOpenDrawerFn open_drawer_ = nullptr;
    UsbGetDrawerStatusFn drawer_status_ = nullptr;
    UsbReleaseDrawerHandleFn release_handle_ = nullptr;
    UsbGetDrawerHandleFn drawer_handle_ = nullptr;
};

}  // namespace pos::shell
