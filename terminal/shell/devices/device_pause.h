// The waits of the device operations (10 ms after a scale's command byte, 50 ms and 100 ms for a
// printer's CTS). They block the window thread, as the engine waits for its request meanwhile;
// tests put a recording pause in their place.
#pragma once

namespace pos::shell {

class DevicePause {
  public:
    virtual ~DevicePause() = default;
    virtual void pause_ms(int ms) = 0;
};

class SleepingDevicePause : public DevicePause {
  public:
    void pause_ms(int ms) override;
};

}  // namespace pos::shell
