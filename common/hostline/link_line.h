// The line a processor link talks on: the worker's modem, behind which the processor's host
// answers. Every read and write is refused once the worker is asked to stop. Time is whole
// seconds, so that a test's line can let seconds pass without waiting for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::cr {

class LinkLine {
  public:
    virtual ~LinkLine() = default;
    // One byte within `seconds`; a carrier loss ends the wait when asked. False when none came.
    virtual bool ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) = 0;
    // The whole block in one write; false when it failed.
    virtual bool WriteBuffer(const std::uint8_t* data, std::size_t n) = 0;
    virtual bool IsCarrierDetected() = 0;
    virtual bool StopRequested() = 0;
    // Seconds of a clock that only goes forward.
    virtual std::int64_t NowSeconds() = 0;
    // Whether the call runs on the first authorization number (false when the dial fell back to
    // the second): a host that wants to know which number reached it is told.
    virtual bool DialledFirstNumber() { return true; }
};

}  // namespace pos::cr
