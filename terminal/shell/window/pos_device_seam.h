// The POS device window that the key screen starts at its start-up to bring the card reader on
// line. The window and its device library are built by later work; until then the key screen
// starts with "card reader offline": the device window cannot be initialised.
#pragma once

#include <string>
#include <vector>

namespace pos::shell {

class PosDeviceStart {
  public:
    virtual ~PosDeviceStart() = default;
    // Initialises the device library with the key screen as the owner of its events.
    virtual bool PosInitialize() = 0;
    virtual bool MSROnline() = 0;
};

// The device window is not built: initialising fails, the card reader is offline. It keeps the
// calls it was given.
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
