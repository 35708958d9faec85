// CBumpBarReader: the station's bump bar, a small keyboard on a serial port that sends a short
// word for each key. One reader for the program's life: opened once at start-up, read by the
// window's timer 3, closed when the program ends. A port that does not open (or opens but is no
// serial line) leaves the console on its screen buttons for good.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/serial/serial_port_by_number.h"

namespace pos::od {

class CBumpBarReader {
  public:
    // The bar's line: 9600 baud, 8 data bits, no parity, one stop bit.
    static constexpr std::uint32_t kBaud = 9600;
    // A read takes at most this many bytes; it ends 100 ms after the last byte of a burst, or
    // after 3 ms a byte plus 1000 ms when nothing comes.
    static constexpr std::uint32_t kReadBytes = 16;
    static constexpr std::uint32_t kReadIntervalMs = 100;
    static constexpr std::uint32_t kReadByteMs = 3;
    static constexpr std::uint32_t kReadConstantMs = 1000;
    static constexpr std::size_t kBufferBytes = 255;

    // `show_error` shows a port's failure to the person at the console (its message box).
    using ErrorBox = std::function<void(std::string_view text)>;
    explicit CBumpBarReader(ErrorBox show_error = {});
    ~CBumpBarReader() { Close(); }
    CBumpBarReader(const CBumpBarReader&) = delete;
    CBumpBarReader& operator=(const CBumpBarReader&) = delete;

    // Opens the bar on COM`port` and sets its read time-outs; true when it is open. A port that
    // did not open is not tried again. A port whose line cannot be set shows the port's error
    // through the error box and counts as one that did not open.
    bool Open(int port);
    // Raises DTR and RTS and reads one burst into the buffer; whether bytes came. False at once
    // while closed. A failing port throws serial::CSerialException.
    bool Read();
    // Fills the buffer with NULs.
    void Clear() { buffer_.fill('\0'); }
    bool IsOpen() const { return open_; }
    void Close();
    // The buffer as text, up to its first NUL.
    std::string_view Text() const;

  private:
    serial::CSerialPort port_{serial::FailureMode::kThrow};
    std::array<char, kBufferBytes> buffer_{};
    bool open_ = false;
    bool tried_ = false;
    ErrorBox show_error_;
};

}  // namespace pos::od
