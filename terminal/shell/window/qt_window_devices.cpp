// The window side's device services: the document owns the devices and serves them. Before a
// document is attached (never in the program) they do what a missing device does.
#include "terminal/shell/window/qt_window_side.h"

namespace pos::shell {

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

}  // namespace pos::shell
