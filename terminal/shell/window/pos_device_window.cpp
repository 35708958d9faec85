#include "terminal/shell/window/pos_device_window.h"

#include <QMetaObject>
#include <chrono>

namespace pos::shell {

PosDeviceWindow::PosDeviceWindow(QWidget* owner, PosDeviceLibrary& library, DeviceLogListBox* list_box)
    : QWidget(owner), list_box_(list_box), devices_(library, [this] { wake(); }) {
    setObjectName(QStringLiteral("PosDeviceWindow"));
    setGeometry(0, 0, 0, 0);
    // Hidden for good: a child not hidden on purpose would show with its owner.
    hide();
}

PosDeviceWindow::~PosDeviceWindow() = default;

// Any thread: the call runs on this window's thread, unless the window is gone by then.
void PosDeviceWindow::wake() {
    QMetaObject::invokeMethod(
        this, [this] { devices_.HandleArrivedEvents(); }, Qt::QueuedConnection);
}

bool PosDeviceWindow::PosInitialize() {
    return devices_.PosInitialize(list_box_) != 0;
}

bool PosDeviceWindow::MSROnline() {
    return devices_.MSROnline() != 0;
}

void PosDeviceWindow::WaitForDeviceEvents(int ms) {
    devices_.library().events().wait(std::chrono::milliseconds(ms));
    devices_.HandleArrivedEvents();
}

}  // namespace pos::shell
