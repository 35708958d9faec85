/*
 * Drives two cash drawers through four functions looked up by name in a dynamically loaded
 * library. The constructor stores one handle per drawer once all four are found; otherwise loaded_
 * stays false. Open and IsOpen go through handle(), where 0 means no usable drawer, so the
 * function pointers are called only after a complete load.
 */
#include "terminal/shell/devices/usb_drawer.h"

#include "terminal/shell/devices/device_libraries.h"

namespace pos::shell {

namespace {

constexpr int kOpenedAnswers[] = {2, 3};
constexpr int kStandsOpen = 2;

}  // namespace

CUsbDrawer::CUsbDrawer() : CUsbDrawer(device_library_file(kUsbDrawerLibraryName)) {}

CUsbDrawer::CUsbDrawer(const std::filesystem::path& file) {
    if (file.empty() || !library_.open(file)) return;
    // In this order, stopping at the first one missing.
    if (!(open_drawer_ = library_.function<UsbOpenDrawerFn>("OpenDrawer")) ||
        !(drawer_status_ = library_.function<UsbGetDrawerStatusFn>("GetDrawerStatus")) ||
        !(release_handle_ = library_.function<UsbReleaseDrawerHandleFn>("ReleaseDrawerHandle")) ||
        !(drawer_handle_ = library_.function<UsbGetDrawerHandleFn>("GetDrawerHandle"))) {
        library_.close();
        return;
    }
    handles_[0] = drawer_handle_(0);
    handles_[1] = drawer_handle_(1);
    loaded_ = true;
}

CUsbDrawer::~CUsbDrawer() {
    if (!loaded_) return;
    // Handles go back before close(), because release_handle_ points into the library being
    // unloaded.
    for (int h : handles_)
        if (h != 0) release_handle_(h);
    library_.close();
}

int CUsbDrawer::handle(int drawer) const {
    if (!loaded_ || drawer < 0 || drawer > 1) return 0;
    return handles_[drawer];
}

int CUsbDrawer::Open(int drawer) {
    const int h = handle(drawer);
    if (h == 0) return 0;
    const int r = open_drawer_(h);
    // Answers 2 and 3 both count as opened; 1 or 4, say, gives 0.
    for (int opened : kOpenedAnswers)
        if (r == opened) return 1;
    return 0;
}

int CUsbDrawer::IsOpen(int drawer) {
    const int h = handle(drawer);
    return h != 0 && drawer_status_(h) == kStandsOpen ? 1 : 0;
}

}  // namespace pos::shell
