// The devices the terminal's document owns and serves the engine's requests with: the port slots
// (requests 8, 9, 10, 11, 27's flag, 87), the PIN pad (6, 7) and the pole display (55).
//
// A failure of the pad's or the display's port inside a request is caught here and traced: the
// engine's request is answered all the same (an empty reply for a PIN read; the pad stays on
// line), and the window thread goes on.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/devices/device_pause.h"
#include "terminal/shell/devices/pin_pad.h"
#include "terminal/shell/devices/pole_display.h"
#include "terminal/shell/devices/port_slots.h"
#include "terminal/shell/devices/print_status.h"

namespace pos::shell {

struct DeviceHooks {
    std::function<void(std::string_view text)> message_box;
    std::function<void(const std::string& line)> trace;
};

class DocumentDevices {
  public:
    // Request 7's operations.
    static constexpr int kPadGoOnline = 1;
    static constexpr int kPadStartPinEntry = 2;
    static constexpr int kPadReadPin = 3;
    static constexpr int kPadReset = 4;

    DocumentDevices(DevicePause& pause, DeviceHooks hooks);

    PortSlots& port_slots() { return slots_; }
    CPinPad& pin_pad() { return pin_pad_; }
    CPoleDisplay& pole_display() { return pole_; }

    // Request 6.
    void PinPadShow(std::string_view text);
    // Request 7 on port 1-7; a PIN read's reply goes into the buffer.
    void PinPadRequest(int port_number, int operation, BridgeText& buffer);
    // Request 55: the first request opens the display on its port; later ones keep that port.
    void ShowPoleText(std::string_view text, int port_number);

  private:
    void trace_failure(const char* where, const serial::CSerialException& e);

    DeviceHooks hooks_;
    PortSlots slots_;
    CPinPad pin_pad_;
    CPoleDisplay pole_;
};

}  // namespace pos::shell
