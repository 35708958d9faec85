// The window side's device services: the document owns the devices on the ports and serves them;
// the POS device window serves the card reader, the bridge's USB drawer object the USB drawers.
// Before either is there they do what a missing device does.
#include <algorithm>

#include "platform/byte_order.h"
#include "terminal/shell/window/qt_window_side.h"

namespace pos::shell {

namespace {

// Request 25's record: three 32-bit track lengths, then tracks 1, 2 and 3 of 120 bytes each.
constexpr std::size_t kTrackLengthAt[3] = {0, 4, 8};
constexpr std::size_t kTrackTextAt[3] = {12, 132, 252};
constexpr int kTrackSize = 120;

}  // namespace

void QtWindowSide::pinpad_display(std::string_view text) {
    if (doc_) doc_->PinPadShow(text);
}

void QtWindowSide::pinpad_operation(int device_index, int operation, BridgeText& buffer) {
    if (doc_) doc_->PinPadRequest(device_index, operation, buffer);
}

void QtWindowSide::read_scale(int device_index, BridgeText& buffer) {
    if (doc_) doc_->ReadScale(device_index, buffer);
}

void QtWindowSide::set_com_lines(int device_index, bool raise) {
    if (doc_) doc_->SetComLines(device_index, raise);
}

void QtWindowSide::read_com_reply(int device_index, BridgeText& buffer) {
    if (doc_) doc_->ReadComReply(device_index, buffer);
}

void QtWindowSide::print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) {
    if (doc_)
        doc_->Print(printer_index, text, status);
    else
        status.failed = 1;
}

void QtWindowSide::printer_drawer_status(int printer_index, int drawer, PrintStatus& status) {
    if (doc_) doc_->PrinterDrawerStatus(printer_index, drawer, status);
}

void QtWindowSide::pole_display_text(int display_index, std::string_view text) {
    if (doc_) doc_->ShowPoleText(text, display_index);
}

int QtWindowSide::usb_drawer_open(int drawer) {
    CUsbDrawer* drawers = usb_drawers ? usb_drawers() : nullptr;
    return drawers ? drawers->Open(drawer) : 0;
}

int QtWindowSide::usb_drawer_status(int drawer) {
    CUsbDrawer* drawers = usb_drawers ? usb_drawers() : nullptr;
    return drawers ? drawers->IsOpen(drawer) : 0;
}

int QtWindowSide::msr_enable() {
    if (!pos_devices_ || !pos_devices_->devices().MSROnline()) return 0;
    return pos_devices_->devices().EnableMsr();
}

int QtWindowSide::msr_disable() {
    if (!pos_devices_) return 0;
    const int online = pos_devices_->devices().MSROnline();
    if (online) pos_devices_->devices().DisableMsr();
    return online;
}

// The tracks go straight into the record: no copy of the card data is left behind here. With
// nothing waiting the record stays as the engine left it.
MsrRead QtWindowSide::msr_read(BridgeText& buffer) {
    MsrRead read;
    if (!pos_devices_) return read;
    std::uint8_t* record = buffer.bytes().data();
    for (int i = 0; i < 3; ++i) read.lengths[i] = platform::get_i32(record + kTrackLengthAt[i]);
    if (pos_devices_->devices().card_data_count() > 0)
        std::fill(record + kTrackTextAt[0], record + kTrackTextAt[2] + kTrackSize, std::uint8_t{0});
    char* text[3];
    for (int i = 0; i < 3; ++i) text[i] = reinterpret_cast<char*>(record + kTrackTextAt[i]);
    read.status =
        pos_devices_->devices().CheckMSRForData(text[0], kTrackSize, &read.lengths[0], text[1], kTrackSize,
                                                &read.lengths[1], text[2], kTrackSize, &read.lengths[2]);
    for (int i = 0; i < 3; ++i) platform::put_i32(record + kTrackLengthAt[i], read.lengths[i]);
    return read;
}

}  // namespace pos::shell
