// Devices on serial and parallel ports, the printer and the drawers, and the card reader.
#include <span>

#include "platform/byte_order.h"
#include "terminal/shell/document/request_dispatcher.h"

namespace pos::shell {

namespace {

constexpr std::size_t kClearedReplyBytes = 5;
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 7;
// Upper limit for the answering device in print; it is lower than kLastSlot, so slots 6 and 7 pass
// valid_slot but are refused there.
constexpr int kLastSerialSlot = 5;
// The engine's counts 3 and 4 stand for drawers 0 and 1.
constexpr int kFirstUsbDrawerCount = 3;
constexpr int kLastUsbDrawerCount = 4;

bool valid_slot(int index) { return index >= kFirstSlot && index <= kLastSlot; }

DispatchOutcome pinpad_display(DispatchContext& c, PostedRequest& r) {
    c.window.pinpad_display(buffer_text(r.text));
    return {};
}

DispatchOutcome pinpad_operation(DispatchContext& c, PostedRequest& r) {
    // Cleared before the slot test, so a count outside 1 to 7 leaves a cleared reply rather than
    // the text the request came with.
    clear_buffer(r.text, kClearedReplyBytes);
    // Only the low byte of the value is passed on: 0x0105 gives 5.
    if (valid_slot(r.count)) c.window.pinpad_operation(r.count, r.value & 0xFF, r.text);
    return {};
}

DispatchOutcome read_scale(DispatchContext& c, PostedRequest& r) {
    clear_buffer(r.text, kClearedReplyBytes);
    c.window.read_scale(r.count, r.text);
    return {};
}

// Acceptance of the input queue's scanner sequences goes with the device's lines.
DispatchOutcome set_com_device_enable(DispatchContext& c, PostedRequest& r) {
    // This switch is made for any count; the slot test below guards only the device's lines.
    c.doc.input().set_accept(r.value != 0);
    if (valid_slot(r.count)) c.window.set_com_lines(r.count, r.value != 0);
    return {};
}

DispatchOutcome read_com(DispatchContext& c, PostedRequest& r) {
    // Clearing first keeps old text from being taken for a reply when the call writes none.
    clear_buffer(r.text, kClearedReplyBytes);
    c.window.read_com_reply(r.count, r.text);
    return {};
}

// A text marked for an answering device goes to the device on the printer index's serial slot,
// with a status of its own: the printers' status (what request 27 clears and the next print's
// wait for CTS reads) is the printers'. Without such a slot it fails unsent.
DispatchOutcome print(DispatchContext& c, PostedRequest& r) {
    // The low byte of the value is the length, so one request prints at most 255 bytes. The span
    // only views the request's buffer and copies nothing.
    const std::size_t length = r.value & 0xFF;
    const std::span<const std::uint8_t> text(r.text.bytes().data(), length);
    if ((r.value & kPrintMarkMask) == kPrintToAnsweringDevice) {
        const int index = c.state.printer_index;
        PrintStatus status;
        // Starts as failed, so an index outside 1 to 5 answers 1 without any print call. A usable
        // index resets it to 0 first, leaving the outcome to the call.
        status.failed = 1;
        if (index >= kFirstSlot && index <= kLastSerialSlot) {
            status.failed = 0;
            // The slot is added to a base to form the device index, so printer index 2 is
            // addressed as the base plus 2.
            c.window.print(kAnsweringDeviceIndexBase + index, text, status);
        }
        r.result = static_cast<std::uint16_t>(status.failed);
        return {};
    }
    // This path hands over the document's shared status and does not zero it beforehand;
    // clear_print_status does that on request.
    c.window.print(c.state.print_printer(), text, c.doc.print_status());
    r.result = static_cast<std::uint16_t>(c.doc.print_status().failed);
    return {};
}

DispatchOutcome clear_print_status(DispatchContext& c, PostedRequest&) {
    c.doc.print_status().failed = 0;
    return {};
}

DispatchOutcome set_printer_index(DispatchContext& c, PostedRequest& r) {
    // The index comes from the first two bytes of the text buffer, not from count or value. It is
    // stored without a range test; print makes one when it addresses an answering device.
    c.state.printer_index = platform::get_u16(r.text.bytes().data());
    return {};
}

DispatchOutcome printer_drawer_status(DispatchContext& c, PostedRequest& r) {
    // Uses the same shared status as ordinary printing, so the two requests see each other's
    // failed value.
    c.window.printer_drawer_status(c.state.drawer_printer(), r.count, c.doc.print_status());
    r.result = static_cast<std::uint16_t>(c.doc.print_status().failed);
    return {};
}

DispatchOutcome usb_drawer(DispatchContext& c, PostedRequest& r) {
    // Any other count returns before r.result is written.
    if (r.count < kFirstUsbDrawerCount || r.count > kLastUsbDrawerCount) return {};
    const int drawer = r.count - kFirstUsbDrawerCount;
    // One handler serves both requests, so the code decides: the open request opens the drawer,
    // and anything else asks for its status.
    r.result = static_cast<std::uint16_t>(r.code == REQ_OPEN_USB_DRAWER ? c.window.usb_drawer_open(drawer)
                                                                        : c.window.usb_drawer_status(drawer));
    return {};
}

DispatchOutcome pole_display_text(DispatchContext& c, PostedRequest& r) {
    c.window.pole_display_text(r.count, buffer_text(r.text));
    return {};
}

DispatchOutcome msr_enable(DispatchContext& c, PostedRequest& r) {
    const int status = c.window.msr_enable();
    // Traced before the narrowing below, so the log keeps the sign: -1 is logged as -1 but
    // answered as 65535.
    trace_line(c, "[PmBios]Enable: status=%d \n", status);
    r.result = static_cast<std::uint16_t>(status);
    return {};
}

DispatchOutcome msr_disable(DispatchContext& c, PostedRequest& r) {
    const int online = c.window.msr_disable();
    trace_line(c, "[PmBios]Disable: status=%d \n", online);
    r.result = static_cast<std::uint16_t>(online);
    return {};
}

// The trace tells the track lengths only: track data never goes into a log.
DispatchOutcome msr_read(DispatchContext& c, PostedRequest& r) {
    const MsrRead read = c.window.msr_read(r.text);
    // A read with status 0 leaves no trace line.
    if (read.status != 0) {
        trace_line(c, "[PmBios]Read status=%d n1=%d n2=%d n3=%d \n", read.status, read.lengths[0], read.lengths[1],
                   read.lengths[2]);
    }
    r.result = static_cast<std::uint16_t>(read.status);
    return {};
}

}  // namespace

void add_device_handlers(HandlerTable& t) {
    t[REQ_PINPAD_DISPLAY] = pinpad_display;
    t[REQ_PINPAD_OPERATION] = pinpad_operation;
    t[REQ_READ_SCALE] = read_scale;
    t[REQ_SET_COM_DEVICE_ENABLE] = set_com_device_enable;
    t[REQ_READ_COM] = read_com;
    t[REQ_PRINT] = print;
    t[REQ_CLEAR_PRINT_STATUS] = clear_print_status;
    t[REQ_SET_PRINTER_INDEX] = set_printer_index;
    t[REQ_PRINTER_DRAWER_STATUS] = printer_drawer_status;
    t[REQ_OPEN_USB_DRAWER] = usb_drawer;
    // Shares its handler with the open request; usb_drawer tells them apart by r.code, so a
    // further code registered here would be treated as a status query.
    t[REQ_USB_DRAWER_STATUS] = usb_drawer;
    t[REQ_POLE_DISPLAY_TEXT] = pole_display_text;
    t[REQ_MSR_ENABLE] = msr_enable;
    t[REQ_MSR_DISABLE] = msr_disable;
    t[REQ_MSR_READ] = msr_read;
}

}  // namespace pos::shell
