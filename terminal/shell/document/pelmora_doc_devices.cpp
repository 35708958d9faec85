// The document's device requests: the port slots, the PIN pad and the pole display it owns.
#include "terminal/shell/document/pelmora_doc.h"

namespace pos::shell {

// The devices are made at their first request: a terminal without them keeps no port objects.
DocumentDevices& CPelmoraDoc::devices() {
    if (!devices_) make_devices();
    return *devices_;
}

void CPelmoraDoc::make_devices() {
    DeviceHooks hooks;
    hooks.message_box = [this](std::string_view text) { services_.window.message_box(text, MessageBoxStyle::kOk); };
    hooks.trace = [this](const std::string& line) {
        if (services_.trace.tracing()) services_.trace.trace(line);
    };
    DevicePause& pause = services_.device_pause ? *services_.device_pause : sleeping_pause_;
    devices_ = std::make_unique<DocumentDevices>(pause, std::move(hooks));
}

void CPelmoraDoc::ReadScale(int index, BridgeText& buffer) { devices().port_slots().ReadScale(index, buffer); }

void CPelmoraDoc::SetComLines(int index, bool raise) { devices().port_slots().SetComLines(index, raise); }

void CPelmoraDoc::ReadComReply(int index, BridgeText& buffer) { devices().port_slots().ReadComReply(index, buffer); }

void CPelmoraDoc::Print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) {
    devices().port_slots().Print(printer_index, text, status);
}

void CPelmoraDoc::PrinterDrawerStatus(int printer_index, int drawer, PrintStatus& status) {
    devices().port_slots().PrinterDrawerStatus(printer_index, drawer, status);
}

void CPelmoraDoc::PinPadShow(std::string_view text) { devices().PinPadShow(text); }

void CPelmoraDoc::PinPadRequest(int port_number, int operation, BridgeText& buffer) {
    devices().PinPadRequest(port_number, operation, buffer);
}

void CPelmoraDoc::ShowPoleText(std::string_view text, int port_number) { devices().ShowPoleText(text, port_number); }

}  // namespace pos::shell
