// The POS device window that the key screen starts at its start-up to bring the card reader on
// line: the key screen initialises it, then asks whether the card reader is on line a few times,
// waiting between the asks while the window handles the device events that arrive.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pos::shell {

class PosDeviceStart {
  public:
    virtual ~PosDeviceStart() = default;
    // Initialises the device library with the key screen as the owner of its events.
    virtual bool PosInitialize() = 0;
    virtual bool MSROnline() = 0;
    // The pause between two asks: the device events that arrive meanwhile are handled in it, so
    // that a card reader announced during the start-up is on line at the next ask.
    virtual void WaitForDeviceEvents(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// No device window: initialising fails, the card reader is offline. It keeps the calls it was
// given.
class PosDeviceNotBuilt : public PosDeviceStart {
  public:
    bool PosInitialize() override {
        calls.push_back("PosInitialize");
        return false;
    }
    bool MSROnline() override {
        calls.push_back("MSROnline");
        return false;
    }
    std::vector<std::string> calls;
};

}  // namespace pos::shell
