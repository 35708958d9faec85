// The serial port of a remote printer port, COM1 to COM4, with a channel multiplexer behind it:
// opened at 9600 baud, 8 data bits, no parity, one stop bit, no handshake. An RTS pulse steps the
// multiplexer one channel on; carrier detect shows its home channel, channel 1; the printer on the
// selected channel is ready while CTS is on, and then takes one byte.
//
// The pulse waits 50 microseconds between its edges, on the monotonic clock (which Linux always
// has, so no busy-loop calibration is needed).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "common/serial/serial_port_by_number.h"

namespace pos::routing {

inline constexpr int kHomeChannel = 1;
inline constexpr int kHomePulses = 20;
inline constexpr int kSelectPauseMs = 25;
inline constexpr std::uint32_t kPrinterQueueBytes = 10000;
inline constexpr std::chrono::microseconds kPulseDelay{50};
// A byte that the device has not taken within this time is not sent. (The port is opened without
// write time-outs; a printer that stopped taking bytes would hold the routing worker for ever.)
inline constexpr std::uint32_t kWriteLimitMs = 2000;

class CMuxPrinterPort : public serial::CSerialPort {
  public:
    CMuxPrinterPort() = default;
    explicit CMuxPrinterPort(int port_number) { Open(port_number); }
    ~CMuxPrinterPort() override { ClosePort(); }

    // 1 when open: the port must have a default configuration (its device is there) and open.
    int Open(int port_number);
    int ClosePort();
    // RTS low, a delay, RTS high, a delay; 1 when carrier detect is then on.
    int Pulse();
    // Pulses until carrier detect, at most 20 times; 1 when home was seen.
    int Home();
    // Channel n (1 to 15): at once when it is the one selected, else home and n - 1 pulses on.
    // 0 when the multiplexer never showed home; the channel is then unknown, so the next select
    // homes again.
    int SelectChannel(int n);
    // Back to the home channel, which is then the channel selected (unknown when it fails).
    int ReturnHome();
    // 1 while CTS is on.
    int IsReady();
    // 1 when the port's lines could not be read since it was opened: the device is gone (a
    // simulator that ended, an adapter unplugged), so nothing on this port is ready until it is
    // opened again.
    int LinesLost() const { return m_bLinesLost ? 1 : 0; }
    // Writes the byte when the printer is ready; 1 when it was written.
    int SendIfReady(std::uint8_t byte);
    // The pulse delay; 1 when there is one.
    int Calibrate();

    int port_number() const { return m_nPort; }
    int channel() const { return m_nChannel; }
    std::uint32_t modem_lines() const { return m_dwModemLines; }
    // The 25 ms pause before a channel change (tests may count it instead).
    void set_pause(std::function<void(int ms)> pause) { pause_ = std::move(pause); }

  private:
    void WaitOneDelay() const;
    void ReadModemLines();

    std::uint32_t m_dwModemLines = 0;
    std::chrono::steady_clock::duration m_delay{};
    int m_nPort = 0;
    int m_nChannel = 0;
    bool m_bLinesLost = false;
    std::function<void(int ms)> pause_;
};

}  // namespace pos::routing
