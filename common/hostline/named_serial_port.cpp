/*
 * Opens a port by its device name, through a line socket when the site names one and directly
 * otherwise, and then lays the caller's speed, parity, data bits, stop bits and flow over the
 * settings the device already has. Both ways end in the same port object, so the later calls need
 * not know which was taken. Each of those calls checks first that the port is open and answers 0
 * when it is not.
 */
#include "common/hostline/named_serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/serial/serial_line_bridge.h"
#include "common/serial/serial_port_by_number.h"
#include "platform/serial_error.h"
#include "platform/serial_names.h"

namespace pos::cr {
namespace {

// `format` must take a string and then an int, in that order. The text is cut at 159 characters,
// so a long port name shortens the message instead of overrunning the buffer.
std::string format_error(const char* format, const std::string& name, std::uint32_t code) {
    char text[160];
    std::snprintf(text, sizeof text, format, name.c_str(), static_cast<int>(code));
    return text;
}

void apply_named_arguments(platform::LineSettings* s, std::uint32_t speed, int parity, int data_bits,
                           int stop_bits, int flow) {
    // The flow codes are those of the port by number; its parity and stop-bit codes are not, so
    // they are left out of its table (-1) and set here.
    serial::apply_open_arguments(s, speed, -1, data_bits, -1, flow);
    // The casts need the platform enums to number their values as the kNamed constants do. A code
    // outside the range, such as parity 7, leaves what `s` already held.
    if (parity >= kNamedParityNone && parity <= kNamedParitySpace)
        s->parity = static_cast<platform::Parity>(parity);
    if (stop_bits >= kNamedStopOne && stop_bits <= kNamedStopTwo)
        s->stop_bits = static_cast<platform::StopBits>(stop_bits);
}

}  // namespace

int CNamedSerialPort::OpenDevice(const std::string& port_name, bool overlapped) {
    if (auto socket = serial::line_bridge_socket(port_name)) {
        auto path = platform::serial_device_path(port_name);
        // Preset because a name with no device path skips the open, which then sets no errno.
        int err = ENOENT;
        auto device = path ? serial::open_bridged_device(*path, *socket, &err) : nullptr;
        // 0 means success to Open, so a failure that left no errno becomes EIO.
        if (!device) return err ? err : EIO;
        // Set before the move, after which `device` no longer owns anything.
        device->overlapped = overlapped;
        return port_.adopt(std::move(device)) ? 0 : EBADF;
    }
    if (port_.open(port_name, overlapped)) return 0;
    return port_.last_errno() ? port_.last_errno() : ENOENT;
}

int CNamedSerialPort::Open(const std::string& port_name, std::uint32_t speed, int parity, int data_bits,
                           int stop_bits, int flow, bool overlapped, std::string& error) {
    error.clear();
    Close();
    if (int err = OpenDevice(port_name, overlapped)) {
        port_.close();
        // The exclusive open refuses a port another holds, as Windows hands out no second handle.
        if (err == EBUSY)
            error = "Port " + port_name + " In Use";
        else
            error = format_error("Could Not Create %s Er: %d", port_name,
                                 platform::win32_error_from_errno(err, platform::ErrnoContext::kOpen));
        return 0;
    }
    overlapped_ = overlapped ? 1 : 0;
    platform::LineSettings s;
    // Read first, so that fields the arguments don't cover keep the device's own values.
    if (port_.get_line_settings(&s)) {
        apply_named_arguments(&s, speed, parity, data_bits, stop_bits, flow);
        port_.set_line_settings(s);
    }
    return 1;
}

void CNamedSerialPort::Close() {
    port_.close();
    overlapped_ = 0;
}

// 0 covers a closed port, a failed read and a time-out with nothing received alike.
std::size_t CNamedSerialPort::Read(void* buffer, std::size_t n) {
    if (!IsOpen()) return 0;
    std::size_t got = 0;
    return port_.read(buffer, n, &got) ? got : 0;
}

std::size_t CNamedSerialPort::Write(const void* data, std::size_t n) {
    if (!IsOpen()) return 0;
    std::uint8_t buffer[kNamedPortWriteMax];
    // A longer request is cut, not refused: of 3000 bytes at most 1024 go out, and the caller must
    // send the rest by the count returned.
    const std::size_t count = std::min(n, sizeof buffer);
    std::memcpy(buffer, data, count);
    std::size_t put = 0;
    return port_.write(buffer, count, &put) ? put : 0;
}

int CNamedSerialPort::GetCommState(platform::LineSettings* s) {
    return IsOpen() && port_.get_line_settings(s);
}

int CNamedSerialPort::SetCommState(const platform::LineSettings& s) {
    return IsOpen() && port_.set_line_settings(s);
}

int CNamedSerialPort::GetTimeouts(platform::Timeouts* t) {
    return IsOpen() && port_.get_timeouts(t);
}

int CNamedSerialPort::SetTimeouts(const platform::Timeouts& t) {
    return IsOpen() && port_.set_timeouts(t);
}

int CNamedSerialPort::GetModemStatus(std::uint32_t* bits) {
    return IsOpen() && port_.modem_status(bits);
}

int CNamedSerialPort::EscapeFunction(platform::LineFunction f) {
    return IsOpen() && port_.line_function(f);
}

}  // namespace pos::cr
