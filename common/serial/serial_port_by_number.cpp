/*
 * Opens serial ports by number or name and passes their calls on to platform::SerialPort.
 * open_device chooses between a plain port and one whose modem lines a simulator keeps, and Open
 * then lays the caller's line arguments over the settings the device already has. checked() is
 * where a failed call becomes an exception in kThrow mode or a plain false in kResults mode.
 * Opening the device and the overlapped calls do not pass through it. A transfer with completion
 * owns a heap block, which OnIoComplete frees.
 */
#include "common/serial/serial_port_by_number.h"

#include <cstdio>

#include "common/serial/serial_line_bridge.h"
#include "platform/serial_names.h"

namespace pos::serial {

// Windows needs the "\\.\" prefix for COM10 and above. The longest result is 7 characters plus 11
// for the lowest int, so 24 bytes are enough.
std::string port_device_name(int port_number) {
    char name[24];
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", port_number);
    return name;
}

void apply_open_arguments(platform::LineSettings* s, std::uint32_t baud, int parity, int data_bits,
                          int stop_bits, int flow) {
    using platform::Parity;
    s->baud = baud;
    s->data_bits = static_cast<std::uint8_t>(data_bits);
    switch (parity) {
        case kParityEven:
            s->parity = Parity::kEven;
            break;
        case kParityMark:
            s->parity = Parity::kMark;
            break;
        case kParityNone:
            s->parity = Parity::kNone;
            break;
        case kParityOdd:
            s->parity = Parity::kOdd;
            break;
        case kParitySpace:
            s->parity = Parity::kSpace;
            break;
        default:
            break;
    }
    switch (stop_bits) {
        case kStopOne:
            s->stop_bits = platform::StopBits::kOne;
            break;
        case kStopOneAndHalf:
            s->stop_bits = platform::StopBits::kOneAndHalf;
            break;
        case kStopTwo:
            s->stop_bits = platform::StopBits::kTwo;
            break;
        default:
            break;
    }
    // These two are cleared ahead of the range check on flow, so an unknown flow value turns them
    // off as well.
    s->dsr_sensitivity = false;
    s->abort_on_error = false;
    const bool cts = flow == kFlowCtsRts || flow == kFlowCtsDtr;
    const bool dsr = flow == kFlowDsrRts || flow == kFlowDsrDtr;
    if (flow < kFlowNone || flow > kFlowXonXoff) return;
    // kFlowNone gets this far and turns off CTS, DSR and XON/XOFF flow. The RTS and DTR controls
    // change only in the modes that use them for handshake: kFlowCtsDtr watches CTS and drives
    // DTR.
    s->out_cts_flow = cts;
    s->out_dsr_flow = dsr;
    s->out_xon = s->in_xon = flow == kFlowXonXoff;
    if (flow == kFlowCtsRts || flow == kFlowDsrRts) s->rts_control = platform::RtsControl::kHandshake;
    if (flow == kFlowCtsDtr || flow == kFlowDsrDtr) s->dtr_control = platform::DtrControl::kHandshake;
    if (flow == kFlowXonXoff) {
        s->xon_char = 17;
        s->xoff_char = 19;
        s->xon_limit = 100;
        s->xoff_limit = 100;
    }
}

bool CSerialPort::open_device(const std::string& name, bool overlapped) {
    if (auto socket = line_bridge_socket(name)) {
        auto path = platform::serial_device_path(name);
        int err = 0;
        auto device = path ? open_bridged_device(*path, *socket, &err) : nullptr;
        if (!device || !port_.adopt(std::move(device))) {
            // Without this, a port already open on another device would stay open when the bridged
            // device is null, since adopt is then not called.
            port_.close();
            return false;
        }
        return true;
    }
    return port_.open(name, overlapped);
}

int CSerialPort::OpenByName(std::string_view name, bool overlapped) {
    return open_device(std::string(name), overlapped) ? 1 : 0;
}

// Reads last_error() at the moment of the throw, so it must follow the port call directly, with no
// other call on the port in between.
bool CSerialPort::checked(bool ok) const {
    if (!ok && mode_ == FailureMode::kThrow) throw CSerialException(port_.last_error());
    return ok;
}

int CSerialPort::Open(int port_number, std::uint32_t baud, int parity, int data_bits, int stop_bits, int flow,
                      bool overlapped) {
    if (!open_device(port_device_name(port_number), overlapped)) return 0;
    // The file server does not look at these results; the throwing programs do.
    platform::LineSettings s;
    // Starts from the device's own settings, so fields that Open has no argument for are kept. In
    // kResults mode a failure here still returns 1; in kThrow mode the exception leaves the port
    // open.
    if (checked(port_.get_line_settings(&s))) {
        apply_open_arguments(&s, baud, parity, data_bits, stop_bits, flow);
        checked(port_.set_line_settings(s));
    }
    return 1;
}

std::uint32_t CSerialPort::Read(void* buffer, std::uint32_t count) {
    std::size_t got = 0;
    // In kResults mode a return of 0 can mean a failure or a read that ended without bytes.
    if (!checked(port_.read(buffer, count, &got))) return 0;
    return static_cast<std::uint32_t>(got);
}

std::uint32_t CSerialPort::Write(const void* buffer, std::uint32_t count) {
    std::size_t put = 0;
    if (!checked(port_.write(buffer, count, &put))) return 0;
    return static_cast<std::uint32_t>(put);
}

bool CSerialPort::GetLineSettings(platform::LineSettings* s) {
    return checked(port_.get_line_settings(s));
}
bool CSerialPort::SetLineSettings(const platform::LineSettings& s) {
    return checked(port_.set_line_settings(s));
}
bool CSerialPort::SetTimeouts(const platform::Timeouts& t) {
    return checked(port_.set_timeouts(t));
}
bool CSerialPort::GetTimeouts(platform::Timeouts* t) {
    return checked(port_.get_timeouts(t));
}

bool CSerialPort::SetNoWaitTimeouts() {
    platform::Timeouts t;
    // In Win32 terms, the maximum interval with zero read totals makes a read return at once. The
    // totals are not set here and keep what a new Timeouts starts with.
    t.read_interval = platform::kMaxDword;
    return SetTimeouts(t);
}

bool CSerialPort::ClearWriteTimeouts() {
    platform::Timeouts t;
    // The port's values are read first so that the read time-outs go back unchanged.
    if (!GetTimeouts(&t)) return false;
    t.write_total_multiplier = 0;
    t.write_total_constant = 0;
    return SetTimeouts(t);
}

bool CSerialPort::SetNoWaitReads() {
    platform::Timeouts t;
    if (!GetTimeouts(&t)) return false;
    t.read_interval = platform::kMaxDword;
    // Both totals must be 0 too: a constant left over from earlier settings would bring back a
    // wait.
    t.read_total_multiplier = 0;
    t.read_total_constant = 0;
    return SetTimeouts(t);
}

bool CSerialPort::GetDefaultPortConfig(int port_number) {
    return platform::serial_port_present(port_device_name(port_number));
}

bool CSerialPort::GetDefaultPortConfig(int port_number, platform::PortConfig* config) {
    // A static call has no port whose last_error() could keep the code, so the caller learns only
    // true or false.
    std::uint32_t error = 0;
    return platform::SerialPort::get_default_config("COM" + std::to_string(port_number), config, &error);
}

bool CSerialPort::SetDefaultPortConfig(int port_number, const platform::PortConfig& config) {
    std::uint32_t error = 0;
    return platform::SerialPort::set_default_config("COM" + std::to_string(port_number), config, &error);
}

std::uint32_t CSerialPort::GetTransferResult(platform::SerialTransfer* block, std::uint32_t* bytes, bool wait) {
    std::size_t got = 0;
    // Not passed through checked(): a transfer that is still going on also gives false here, and
    // kThrow mode would turn that into an exception.
    const bool done = port_.transfer_result(block, &got, wait);
    *bytes = static_cast<std::uint32_t>(got);
    return done ? platform::kErrorSuccess : port_.last_error();
}

// Once the transfer has started, the block belongs to OnIoComplete; if it cannot start, the block
// is freed here. The block holds a bare pointer to this port, so the port must outlive the
// transfer.
bool CSerialPort::ReadWithCompletion(void* buffer, std::uint32_t count) {
    auto* block = new platform::SerialTransfer;
    block->context = this;
    auto done = [](std::uint32_t error, std::size_t bytes, platform::SerialTransfer& t) {
        // The lambda captures nothing and finds the port through the context. The call is virtual,
        // so a derived class's OnIoComplete runs.
        static_cast<CSerialPort*>(t.context)->OnIoComplete(error, static_cast<std::uint32_t>(bytes), &t);
    };
    if (port_.read_with_completion(buffer, count, block, done)) return true;
    delete block;
    return false;
}

// The block is owned as in ReadWithCompletion. A start that fails returns false in both failure
// modes.
bool CSerialPort::WriteWithCompletion(const void* buffer, std::uint32_t count) {
    auto* block = new platform::SerialTransfer;
    block->context = this;
    auto done = [](std::uint32_t error, std::size_t bytes, platform::SerialTransfer& t) {
        static_cast<CSerialPort*>(t.context)->OnIoComplete(error, static_cast<std::uint32_t>(bytes), &t);
    };
    if (port_.write_with_completion(buffer, count, block, done)) return true;
    delete block;
    return false;
}

// An override that does not call this one must delete the block itself, or each transfer leaks
// one.
void CSerialPort::OnIoComplete(std::uint32_t, std::uint32_t, platform::SerialTransfer* block) { delete block; }

std::uint32_t CSerialPort::WaitForEvent(platform::SerialTransfer* block) {
    // Returns the code without checked(), because kErrorIoPending only means that the wait goes on
    // and must not throw.
    return port_.wait_event_overlapped(block) ? platform::kErrorSuccess : port_.last_error();
}

}  // namespace pos::serial
