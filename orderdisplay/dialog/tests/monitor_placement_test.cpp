// The window's place: over the screen its monitor number names when the machine has several,
// else centred on the primary screen. The screens of a whole run come from Qt's offscreen
// platform and its screen configuration file, so each arrangement is tried in a probe: this test
// program started again on that platform, which starts the window and writes where it stands.
#include "orderdisplay/dialog/monitor_placement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "orderdisplay/dialog/lumacor_dlg.h"
#include "orderdisplay/dialog/tests/dialog_test_support.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::od {
namespace {

struct RectCase {
    const char* what;
    QList<QRect> screens;
    int monitor;
    std::optional<QRect> covered;
};

TEST(MonitorRect, TheMonitorsScreenWhenThereAreSeveralElseNone) {
    const QRect first(0, 0, 1024, 768);
    const QRect second(1024, 0, 1280, 1024);
    const QRect third(-800, 0, 800, 600);
    const std::vector<RectCase> cases = {
        {"one screen, monitor 0", {first}, 0, std::nullopt},
        {"one screen, monitor 1", {first}, 1, std::nullopt},
        {"two screens, monitor 0", {first, second}, 0, first},
        {"two screens, monitor 1", {first, second}, 1, second},
        {"two screens, monitor 2: beyond the count", {first, second}, 2, std::nullopt},
        {"three screens, monitor 2", {first, second, third}, 2, third},
    };
    for (const RectCase& c : cases) EXPECT_EQ(monitor_rect(c.screens, c.monitor), c.covered) << c.what;
}

constexpr char kProbeCommandLine[] = "OD_SCREEN_PROBE_COMMAND_LINE";

// The probe: the window started with the command line it is given, shown, and its title, frame
// rectangle and screen count written out. Only started by the tests below.
TEST(ScreenProbe, WritesWhereTheWindowStands) {
    if (!testing::is_screen_probe()) GTEST_SKIP() << "started by the two-screen tests only";
    testing::application();
    ConsoleState state;
    CBumpBarReader bump_bar;
    LumacorSettings settings;
    const char* command_line = std::getenv(kProbeCommandLine);
    settings.options = read_console_options(command_line ? command_line : "", "HOST");
    settings.build_date = "Dec 16 2026";
    settings.build_time = "04:00:00";
    settings.bump_bar = &bump_bar;
    CLumacorDlg dlg(state, settings);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    ASSERT_TRUE(
        testing::process_until([&] { return dlg.windowHandle() && dlg.windowHandle()->isExposed(); }));
    const QRect frame = dlg.frameGeometry();
    std::ofstream out(std::getenv(testing::kScreenProbeVariable));
    out << dlg.windowTitle().toStdString() << "\n"
        << frame.x() << " " << frame.y() << " " << frame.width() << " " << frame.height() << "\n"
        << QGuiApplication::screens().size() << "\n";
}

struct Probe {
    std::string title;
    QRect frame;
    int screens = 0;
};

class TwoScreensTest : public ::testing::Test {
  protected:
    // Starts the probe on the screens with the command line; nullopt when it failed.
    std::optional<Probe> probe(const std::vector<QRect>& screens, const std::string& command_line) {
        const std::filesystem::path config =
            testing::write_screen_config(site.path() / "screens.json", screens);
        const std::filesystem::path out = site.path() / "probe.txt";
        testsupport::SpawnOptions o;
        o.args = {"--gtest_filter=ScreenProbe.*"};
        o.env_extra = {"QT_QPA_PLATFORM=offscreen:configfile=" + config.string(),
                       std::string(testing::kScreenProbeVariable) + "=" + out.string(),
                       std::string(kProbeCommandLine) + "=" + command_line};
        o.output = site.path() / "probe.log";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        testsupport::SpawnedProgram p;
        if (!p.start(std::filesystem::read_symlink("/proc/self/exe"), o)) return std::nullopt;
        const int code = p.wait_exit(60000);
        EXPECT_EQ(code, 0) << testsupport::read_file(o.output);
        std::istringstream in(testsupport::read_file(out));
        Probe r;
        int x = 0, y = 0, w = 0, h = 0;
        std::getline(in, r.title);
        in >> x >> y >> w >> h >> r.screens;
        if (!in) return std::nullopt;
        r.frame = QRect(x, y, w, h);
        return r;
    }

    testsupport::TempSiteRoot site;
};

TEST_F(TwoScreensTest, MonitorOneCoversTheSecondScreen) {
    const std::optional<Probe> p =
        probe({QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)}, "127.0.0.1 6 CONSL1 BUMPB0 MONITR1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->screens, 2);
    EXPECT_EQ(p->frame, QRect(1024, 0, 1280, 1024));
    EXPECT_EQ(p->title, "Lumacor 1     Revised Dec 16 2026 04:00:00");
}

TEST_F(TwoScreensTest, MonitorOneOnOneScreenStaysCentredAndTheTitleStillShowsIt) {
    const std::optional<Probe> p = probe({QRect(0, 0, 1280, 1024)}, "127.0.0.1 6 CONSL1 BUMPB0 MONITR1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->screens, 1);
    EXPECT_LE(std::abs(p->frame.center().x() - 640), 1);
    EXPECT_LE(std::abs(p->frame.center().y() - 512), 1);
    EXPECT_LT(p->frame.width(), 1280);
    EXPECT_EQ(p->title, "Lumacor 1     Revised Dec 16 2026 04:00:00");
}

}  // namespace
}  // namespace pos::od
