// The modem under test on "COM6" of a throw-away site: the port maps to a pseudo-terminal whose
// far side is a scripted Hayes peer and whose modem lines the test holds; the credit program's
// trace log is installed with logging on; the owner is a fake that keeps the status lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/hostline/modem_if.h"
#include "common/hostline/modem_owner.h"
#include "common/hostline/tests/hayes_peer.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/services/trace_log.h"
#include "common/services/worker_event.h"
#include "platform/serial_simulated.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::cr::test {

class RecordingModemOwner : public ModemOwner {
  public:
    const CCreditAuthConfig& modem_config() const override { return config; }
    ModemUse modem_use() const override { return use; }
    void modem_status_line(const void* request, const std::string& text) override {
        requests.push_back(request);
        lines.push_back(text);
    }

    CCreditAuthConfig config;
    ModemUse use = ModemUse::kCreditAuthorization;
    std::vector<const void*> requests;
    std::vector<std::string> lines;
};

class ModemFixture : public ::testing::Test {
  protected:
    ModemFixture();
    ~ModemFixture() override;

    // Maps `port` to a device path in "Ports".
    static void MapPort(const std::string& port, const std::string& path);
    // Opens the main port, the peer answering "AT", and takes the rest of the answer off the line.
    void OpenMain();
    // A modem whose second lasts `ms`: for the cases that wait out a time-out.
    void ShortSeconds(std::int64_t ms = 20) { modem_.set_timing(ModemTiming{ms}); }
    std::string LogText() const;

    testsupport::TempSiteRoot site_;
    testsupport::PtyPair pty_;
    std::shared_ptr<platform::SimulatedLines> lines_ = std::make_shared<platform::SimulatedLines>();
    std::unique_ptr<HayesPeer> peer_;
    RecordingModemOwner owner_;
    shared::ManualResetEvent stop_;
    shared::TraceLog log_{shared::TraceProgram::kCredit};
    CModemIf modem_;
};

}  // namespace pos::cr::test
