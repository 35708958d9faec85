// The demo site as the run command starts it, on an X server of the test's own: the site laid
// out under a temporary root, TKV_TS (which starts TKV_FS) on a free loopback port printing its
// console status lines, and Pelmora as terminal 4 on the display, keeping its touch map. Readiness
// is polled for (the servers' status lines, the touch map), never slept for; everything started
// is stopped by its process id.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/touch_driver.h"
#include "tools/xtest/tests_e2e/x_display.h"

namespace pos::xtest {

class PelmoraOnDemoSite : public ::testing::Test {
  protected:
    // Skips only when Xvfb is not installed; then lays out the site, starts the X server (of
    // `screen_size`) and the servers, and waits for both servers' "site up".
    void SetUp() override;
    // Pelmora as terminal 4 on the display, against this site's TKV_TS.
    void start_pelmora();

    // test-artifacts/screenshots/NAME.png under the build folder: the X server's whole screen.
    // The picture is checked to be of the screen's size and to show more than a blank screen.
    QImage keep_screenshot(const std::string& name);

    // What TKV_TS and TKV_FS printed; what Pelmora printed.
    std::string console() const;
    std::string pelmora_output() const;
    std::string diagnostics() const;

    // The X server's screen; a test fixture sets another before SetUp runs.
    QSize screen_size{XDisplay::kWidth, XDisplay::kHeight};

    testsupport::TempSiteRoot site;
    std::filesystem::path pos_dir;
    std::filesystem::path touch_map;
    std::uint16_t port = 0;
    XDisplay x;
    std::unique_ptr<TouchDriver> driver;
    // Closed as an operator closes it, which stops TKV_FS too; killed only when it does not end.
    testsupport::SpawnedProgram ts{25000};
    testsupport::SpawnedProgram pelmora{5000};
};

}  // namespace pos::xtest
