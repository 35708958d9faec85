/*
 * Builds the stage for the modem tests and takes it down again. The constructor ties the
 * pseudo-terminal, the simulated lines and the scripted peer to COM6 and then initialises the
 * modem, but opens no port; tests do that through OpenMain or OpenModemPort. Port mapping and
 * trace log are global, so tests must not share them at the same time.
 */
#include "common/hostline/tests/modem_fixture.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serial_names.h"

namespace pos::cr::test {

ModemFixture::ModemFixture() {
    EXPECT_TRUE(pty_.ok()) << pty_.error();
    platform::attach_simulated_lines(pty_.slave_path(), lines_);
    MapPort("COM6", pty_.slave_path());
    peer_ = std::make_unique<HayesPeer>(pty_, lines_);
    site_.mkdir("C/Pos");
    log_.set_logging(true);
    shared::set_program_trace_log(&log_);

    CCreditAuthConfig& c = owner_.config;
    c.main_device = "COM6";
    c.backup_device = "COM6";
    c.phone1 = "5551234567";
    c.phone2 = "5559876543";
    EXPECT_EQ(modem_.Initialize(&owner_, &stop_), 1);
}

ModemFixture::~ModemFixture() {
    // The port is closed while its lines are still attached. The global log pointer is cleared
    // here because log_ is destroyed once this body ends.
    modem_.ClosePort();
    shared::set_program_trace_log(nullptr);
    platform::detach_simulated_lines(pty_.slave_path());
}

void ModemFixture::MapPort(const std::string& port, const std::string& path) {
    EXPECT_TRUE(platform::Registry::machine().write_string(platform::kPortsKey, port, path));
}

// An ASSERT in here returns only from this helper; the calling test goes on.
void ModemFixture::OpenMain() {
    std::string text;
    ASSERT_EQ(modem_.OpenModemPort(false, text), 1) << text;
    // The "AT" ended at the CR of "\r\nOK\r\n"; its LF is still on the line.
    std::uint8_t lf = 0;
    // Left unread, this LF would be the first byte met by the test's next read.
    ASSERT_EQ(modem_.ReceiveChar(lf, 5, false), 1);
    ASSERT_EQ(lf, '\n');
}

std::string ModemFixture::LogText() const {
    return testsupport::read_file(platform::resolve_path("C:\\Pos\\TKV_CR.Log"));
}

}  // namespace pos::cr::test
