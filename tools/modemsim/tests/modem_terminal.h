// The terminal's side of the simulated modem in these tests: a real platform serial port opened
// by the site's name of the modem's port, its lines kept in this process or through the line
// socket as the credit program under the terminal server keeps them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "common/serial/serial_line_bridge.h"
#include "platform/clock.h"
#include "platform/serial_names.h"
#include "platform/serial_port.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::modemsim::test {

enum class Lines { kInProcess, kSocket };

inline const char* lines_name(Lines l) {
    return l == Lines::kInProcess ? "InProcess" : "LineSocket";
}

class ModemTerminal {
  public:
    // Opens "COM6" through the site's "Ports" mapping; the simulator must run.
    bool open(Lines lines) {
        bool ok = false;
        if (lines == Lines::kSocket) {
            auto socket = serial::line_bridge_socket("COM6");
            auto device = platform::serial_device_path("COM6");
            int err = 0;
            ok = socket && device && port.adopt(serial::open_bridged_device(*device, *socket, &err));
        } else {
            ok = port.open("COM6");
        }
        platform::Timeouts t;
        // Each read waits up to 20 ms for a first byte and takes what has come.
        t.read_interval = platform::kMaxDword;
        t.read_total_multiplier = platform::kMaxDword;
        t.read_total_constant = 20;
        t.write_total_constant = 1000;
        return ok && port.set_line_settings(platform::LineSettings{}) && port.set_timeouts(t) &&
               port.set_dtr(true);
    }

    bool send(const std::string& bytes) {
        std::size_t put = 0;
        return port.write(bytes.data(), bytes.size(), &put) && put == bytes.size();
    }

    // Reads until `n` bytes have come or `limit_ms` has passed; what came.
    std::string read(std::size_t n, int limit_ms = 60000) {
        std::string got;
        const std::int64_t deadline = platform::monotonic_ms() + limit_ms;
        while (got.size() < n && platform::monotonic_ms() < deadline) {
            char buf[256];
            std::size_t k = 0;
            if (!port.read(buf, std::min(sizeof buf, n - got.size()), &k)) break;
            got.append(buf, k);
        }
        return got;
    }

    // Everything that comes within `ms` (for what must not come).
    std::string read_for(int ms) {
        std::string got;
        const std::int64_t deadline = platform::monotonic_ms() + ms;
        while (platform::monotonic_ms() < deadline) {
            char buf[256];
            std::size_t k = 0;
            if (!port.read(buf, sizeof buf, &k)) break;
            got.append(buf, k);
        }
        return got;
    }

    // Sends `command` and reads as many bytes as `expected` has.
    std::string exchange(const std::string& command, const std::string& expected) {
        if (!send(command)) return "(write failed)";
        return read(expected.size());
    }

    bool carrier() {
        std::uint32_t bits = 0;
        return port.modem_status(&bits) && (bits & platform::kMsRlsd);
    }

    platform::SerialPort port;
};

// A site with the simulator on COM6 and the terminal's port on it.
class ModemFixture : public ::testing::TestWithParam<Lines> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GetParam() == Lines::kInProcess ? sim.start_in_process() : sim.start_for_site())
            << sim.error();
        ASSERT_TRUE(term.open(GetParam()));
    }
    void TearDown() override {
        term.port.close();
        sim.stop();
    }

    // Answers the modem into numeric results without echo and dials; true once connected.
    bool connect(const std::string& number = "5551234") {
        return term.exchange("ATE0V0\r", "ATE0V0\r0\r") == "ATE0V0\r0\r" &&
               term.exchange("ATDT" + number + "\r", "10\r") == "10\r";
    }

    testsupport::TempSiteRoot site;
    ModemSim sim{"COM6"};
    ModemTerminal term;
};

// The same for a table of cases, each run on both kinds of lines.
template <typename Case>
class ModemCaseFixture : public ::testing::TestWithParam<std::tuple<Lines, Case>> {
  protected:
    void SetUp() override {
        const Lines lines = std::get<0>(this->GetParam());
        ASSERT_TRUE(lines == Lines::kInProcess ? sim.start_in_process() : sim.start_for_site())
            << sim.error();
        ASSERT_TRUE(term.open(lines));
    }

    testsupport::TempSiteRoot site;
    ModemSim sim{"COM6"};
    ModemTerminal term;
};

inline std::string lines_param_name(const ::testing::TestParamInfo<Lines>& info) {
    return lines_name(info.param);
}

}  // namespace pos::modemsim::test
