// One open serial device under a SerialPort: the byte transfer and the line controls, without
// any waiting (SerialPort does the waiting with poll() and its time-outs). Two kinds exist: a
// termios line with real modem lines, and a pseudo-terminal whose modem lines are kept in a
// SimulatedLines object that a test or a device simulator sets. Tests may bring their own.
//
// The line settings and time-outs live here, not in the SerialPort: as with a Windows handle,
// they travel with the device when a port hands its device to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial_settings.h"

namespace pos::platform {

class SimulatedLines;

class SerialBackend {
public:
    virtual ~SerialBackend() = default;

    // The descriptor poll() watches for input and for room to write.
    virtual int fd() const = 0;
    // Transfers what can be transferred now. The count (0 when nothing), or -errno.
    virtual long read_now(void* buf, std::size_t n) = 0;
    virtual long write_now(const void* buf, std::size_t n) = 0;

    // The functions below return 0 or an errno value.
    virtual int apply(const LineSettings& s) = 0;
    virtual int modem_status(std::uint32_t* bits) = 0;
    virtual int set_dtr(bool on) = 0;
    virtual int set_rts(bool on) = 0;
    virtual int set_break(bool on) = 0;
    // Suspends or resumes output as if XOFF or XON had come.
    virtual int flow_output(bool resume) = 0;
    virtual int purge(bool input, bool output) = 0;
    // Waits until the output has left.
    virtual int drain() = 0;
    virtual int queues(QueueStatus* q) = 0;
    // Line errors (kCe* bits) since the last call.
    virtual int take_line_errors(std::uint32_t* errors) = 0;
    // True when the device cannot hold output back on CTS by itself, so that the port must.
    virtual bool needs_software_cts_flow() const = 0;

    // Set by apply() on success; read at open from the device.
    LineSettings settings;
    Timeouts timeouts;
    // Overlapped was asked at open; kept for the classes above, transfers are synchronous.
    bool overlapped = false;
};

// Opens a device file for reading and writing, for this process alone (a second open, from here
// or from another process, is refused with EBUSY). The line is put in raw mode with its present
// speed and framing. A pseudo-terminal gets kept modem lines: those registered for its path with
// attach_simulated_lines, else its own with CTS and DSR on and the software carrier on. Null with
// `*err` (an errno value) set on failure.
std::unique_ptr<SerialBackend> open_serial_device(const std::string& path, int* err);

// The same with the given kept lines, whatever the device is.
std::unique_ptr<SerialBackend> open_simulated_device(const std::string& path,
                                                     std::shared_ptr<SimulatedLines> lines, int* err);

// Ports that later open the pseudo-terminal at `path` (by whatever name of it) use `lines`.
// Lets a test set the lines of a port that the code under test opens by its Windows name.
void attach_simulated_lines(const std::string& path, std::shared_ptr<SimulatedLines> lines);
void detach_simulated_lines(const std::string& path);
// The lines attached for `path`, or null.
std::shared_ptr<SimulatedLines> attached_simulated_lines(const std::string& path);

}  // namespace pos::platform
