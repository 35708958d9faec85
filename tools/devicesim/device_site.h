// The device simulator as it runs for a site: each device's pseudo-terminal found under a name of
// the site that stays the same from run to run ($POS_ROOT/run/devicesim-COMn.tty), which the
// registry key "Ports" names while it runs (given back when it quits), and a thread that answers
// what the terminal's ports send. Console commands drive the devices.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/devicesim/library_host.h"
#include "tools/devicesim/sim_devices.h"
#include "tools/printersim/port_naming.h"

namespace pos::tools {

inline constexpr char kDeviceSimInstance[] = "OnlyOnedevicesim";

std::string devicesim_device_name(const std::string& port);  // "run/devicesim-COM4.tty"

struct DeviceWiring {
    std::string scale, pad, pole, reply, card;  // port names; empty: no such device
};

class DeviceSite {
  public:
    explicit DeviceSite(DeviceWiring wiring);
    ~DeviceSite();
    DeviceSite(const DeviceSite&) = delete;
    DeviceSite& operator=(const DeviceSite&) = delete;

    // Before start: serve the link of the simulated device libraries too, with `on_line` the POS
    // devices brought on line as a library connects.
    void serve_libraries(std::vector<PosDeviceSpec> on_line) { library_devices_ = std::move(on_line); }

    // Makes the devices and names them for the site (POS_ROOT); false with error().
    bool start(std::ostream& out);
    void stop();
    const std::string& error() const { return error_; }

    // "weight 1.25", "settle 1.20 1.22 1.22", "silence", "pin 1234", "eot", "badcheck", "line
    // TEXT", "card KIND reply|silent|long|offline|busy|decline|id|balance|shopperdecline|notpart ...",
    // with the library link "online 5 0 0 0 0", "offline 5", "swipe T1|T2|T3", "failopen",
    // "failcontrol", "usbopen 0", "usbclose 0"; "show", "quit" (false).
    bool command(const std::string& line, std::ostream& out);
    // The lines the devices have for a person since the last look.
    void look(std::ostream& out);

    SimScale* scale() { return scale_; }
    SimPinPad* pad() { return pad_; }
    SimPoleDisplay* pole() { return pole_; }
    SimReplyLine* reply() { return reply_; }
    SimCardTerminal* card() { return card_; }
    LibraryHost* libraries() { return libraries_.get(); }

  private:
    bool fail(const std::string& why);
    void card_command(std::istringstream& in, std::ostream& out);
    bool name_device(SimDevice& d);
    void run();

    DeviceWiring wiring_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    SimScale* scale_ = nullptr;
    SimPinPad* pad_ = nullptr;
    SimPoleDisplay* pole_ = nullptr;
    SimReplyLine* reply_ = nullptr;
    SimCardTerminal* card_ = nullptr;
    std::optional<std::vector<PosDeviceSpec>> library_devices_;
    std::unique_ptr<LibraryHost> libraries_;
    PortNaming naming_;  // the links and "Ports" values while it runs
    std::mutex notices_mu_;
    std::vector<std::string> notices_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool started_ = false;
    std::unique_ptr<class SingleInstanceHold> instance_;
    std::string error_;
};

}  // namespace pos::tools
