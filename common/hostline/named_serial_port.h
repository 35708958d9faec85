// The serial port under the modem, opened by its device name ("COM6", the "Auth Device" text)
// rather than by number. The site maps the name to a device in the registry key "Ports"; when it
// also names a line socket for the port ("COM6 Lines"), the modem lines come from the simulator
// behind that socket, so that a modem simulator in another process sees DTR and RTS and drives
// carrier detect. Failures are results (0) with an error text from Open; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial_port.h"
#include "platform/serial_settings.h"

namespace pos::cr {

// Open's parity argument.
inline constexpr int kNamedParityNone = 0;
inline constexpr int kNamedParityOdd = 1;
inline constexpr int kNamedParityEven = 2;
inline constexpr int kNamedParityMark = 3;
inline constexpr int kNamedParitySpace = 4;
// Open's stop-bits argument.
inline constexpr int kNamedStopOne = 0;
inline constexpr int kNamedStopOneAndHalf = 1;
inline constexpr int kNamedStopTwo = 2;
// Open's flow-control argument.
inline constexpr int kNamedFlowNone = 0;
inline constexpr int kNamedFlowCtsRts = 1;
inline constexpr int kNamedFlowCtsDtr = 2;
inline constexpr int kNamedFlowDsrRts = 3;
inline constexpr int kNamedFlowDsrDtr = 4;
inline constexpr int kNamedFlowXonXoff = 5;

// The most one Write sends.
inline constexpr std::size_t kNamedPortWriteMax = 1024;

class CNamedSerialPort {
  public:
    CNamedSerialPort() = default;
    ~CNamedSerialPort() { Close(); }
    CNamedSerialPort(const CNamedSerialPort&) = delete;
    CNamedSerialPort& operator=(const CNamedSerialPort&) = delete;

    // 1 when the port is open and its line set; 0 with `error` set ("Could Not Create %s Er: %d",
    // "Port %s In Use"), the port then closed.
    int Open(const std::string& port_name, std::uint32_t speed, int parity, int data_bits, int stop_bits,
             int flow, bool overlapped, std::string& error);
    void Close();
    bool IsOpen() const { return port_.is_open(); }
    int IsOverlapped() const { return overlapped_; }

    // Bytes read within the port's time-outs; 0 on a closed port or a failed read.
    std::size_t Read(void* buffer, std::size_t n);
    // Bytes written, at most kNamedPortWriteMax; 0 on a closed port or a failed write.
    std::size_t Write(const void* data, std::size_t n);

    // Each 0 on a closed port, else whether the call worked.
    int GetCommState(platform::LineSettings* s);
    int SetCommState(const platform::LineSettings& s);
    int GetTimeouts(platform::Timeouts* t);
    int SetTimeouts(const platform::Timeouts& t);
    // kMsCts | kMsDsr | kMsRing | kMsRlsd (carrier).
    int GetModemStatus(std::uint32_t* bits);
    int ClearDtr() { return EscapeFunction(platform::LineFunction::kClrDtr); }
    int SetDtr() { return EscapeFunction(platform::LineFunction::kSetDtr); }
    int SetRts() { return EscapeFunction(platform::LineFunction::kSetRts); }
    int EscapeFunction(platform::LineFunction f);

    // The system code of the last failed call (0 after one that worked).
    std::uint32_t last_error() const { return port_.last_error(); }

  private:
    // Opens the device the site maps the name to, through its line socket when it names one.
    // 0 or the errno of the failure.
    int OpenDevice(const std::string& port_name, bool overlapped);

    platform::SerialPort port_;
    int overlapped_ = 0;
};

}  // namespace pos::cr
