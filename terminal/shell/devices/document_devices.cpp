/*
 * Carries out the engine's pad and display requests on devices that live as long as this object.
 * Each request calls its device inside a try block, and a port exception ends in trace_failure
 * instead of reaching the caller. Results that are merely 0 are not traced. Opening the pad also
 * marks its port in the slots.
 */
#include "terminal/shell/devices/document_devices.h"

namespace pos::shell {

namespace {

constexpr int kFirstPadPort = 1;
constexpr int kLastPadPort = 7;

}  // namespace

// hooks_ is declared before slots_ and so is ready first. The lambda looks the hook up at each
// call, and an empty hook drops the message.
DocumentDevices::DocumentDevices(DevicePause& pause, DeviceHooks hooks)
    : hooks_(std::move(hooks)), slots_(pause, [this](std::string_view text) {
          if (hooks_.message_box) hooks_.message_box(text);
      }) {}

void DocumentDevices::trace_failure(const char* where, const serial::CSerialException& e) {
    if (hooks_.trace) hooks_.trace(std::string(where) + " port failed: " + e.GetErrorMessage() + "\n");
}

void DocumentDevices::PinPadShow(std::string_view text) {
    try {
        pin_pad_.Display(text);
    } catch (const serial::CSerialException& e) {
        trace_failure("[CPelmoraDoc::PinPadShow]", e);
    }
}

void DocumentDevices::PinPadRequest(int port_number, int operation, BridgeText& buffer) {
    if (port_number < kFirstPadPort || port_number > kLastPadPort) return;
    try {
        switch (operation) {
            case kPadGoOnline:
                if (pin_pad_.Open(port_number)) {
                    // Slots 6 and 7 are the parallel ports, which a serial pad never holds.
                    if (port_number <= PortSlots::kLastSerialSlot) slots_.MarkTaken(port_number);
                    // The slot is marked before this call because the port is already held, even
                    // if going on line then throws.
                    pin_pad_.GoOnline();
                }
                break;
            case kPadStartPinEntry:
                pin_pad_.StartPinEntry();
                break;
            case kPadReadPin: {
                const std::string reply = pin_pad_.ReadPinReply();
                // An off-line pad's "ERROR PORT" goes into the buffer like any other reply.
                buffer.put(reply.data(), reply.size());
                break;
            }
            case kPadReset:
                pin_pad_.Reset();
                break;
            default:
                break;
        }
    } catch (const serial::CSerialException& e) {
        trace_failure("[CPelmoraDoc::PinPadRequest]", e);
        // Keeps the text of an earlier request from being read as this reply.
        if (operation == kPadReadPin) buffer.put("", 0);
    }
}

void DocumentDevices::ShowPoleText(std::string_view text, int port_number) {
    try {
        // Set up only once, on opening; a failed open is tried again with the next text.
        if (!pole_.IsOpen() && pole_.Open(port_number)) {
            pole_.Initialize();
            pole_.Clear();
        }
        if (pole_.IsOpen()) pole_.ShowText(text);
    } catch (const serial::CSerialException& e) {
        trace_failure("[CPelmoraDoc::ShowPoleText]", e);
    }
}

}  // namespace pos::shell
