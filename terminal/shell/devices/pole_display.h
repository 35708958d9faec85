// CPoleDisplay: the customer-facing pole display on a serial port (9600 baud, 8 bits, no
// parity): each text clears it, sends the cursor home and writes up to 40 characters. A failure
// of the port itself comes out as the port's CSerialException; the document catches it.
#pragma once

#include <memory>
#include <string_view>

#include "common/serial/serial_port_by_number.h"

namespace pos::shell {

class CPoleDisplay {
  public:
    static constexpr std::size_t kMostShown = 40;
    static constexpr int kByteWrites = 1000;

    CPoleDisplay();
    virtual ~CPoleDisplay();
    CPoleDisplay(const CPoleDisplay&) = delete;
    CPoleDisplay& operator=(const CPoleDisplay&) = delete;

    // 1 when the port is open (an open display keeps its first port).
    int Open(int port_number);
    int IsOpen() const { return open_; }
    int Clear();
    int Home();
    int Initialize();
    // 1 when every character got out; an empty text leaves a cleared display and answers 0.
    int ShowText(std::string_view text);

  private:
    bool write_byte(std::uint8_t b);

    std::unique_ptr<serial::CSerialPort> port_;
    int open_ = 0;
};

}  // namespace pos::shell
