#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"

#include <QSet>
#include <cstdlib>

#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"

namespace pos::xtest {

namespace fsys = std::filesystem;
using testsupport::built_path;
using testsupport::read_file;
using testsupport::SpawnOptions;

namespace {

constexpr int kSiteUpLimitMs = 90000;  // TKV_FS links 5 s after its start, and the run is parallel

fsys::path screenshot_dir() {
    const fsys::path dir = built_path("test-artifacts") / "screenshots";
    fsys::create_directories(dir);
    return dir;
}

}  // namespace

void PelmoraOnDemoSite::SetUp() {
    if (find_on_path("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed: tools/dev/ensure-packages.sh installs it (package xvfb)";
    }
    ASSERT_FALSE(find_on_path("xdotool").empty())
        << "xdotool is not installed (tools/dev/ensure-packages.sh)";
    // The programs started here see this test's display and platform only.
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("POS_TOUCH_MAP");

    ASSERT_TRUE(testsupport::make_demo_site(site.path())) << read_file(site.path() / "make.out");
    pos_dir = site.path() / "C" / "Pos";
    touch_map = site.path() / "touch.map";
    ASSERT_TRUE(start_receipt_printer()) << "terminal 4's receipt printer could not be made";
    port = testsupport::free_loopback_port();
    ASSERT_NE(port, 0);

    x.set_screen_size(screen_size.width(), screen_size.height());
    ASSERT_TRUE(x.start(site.path())) << "Xvfb did not come up: " << read_file(site.path() / "xvfb.out");
    driver = std::make_unique<TouchDriver>(x, touch_map);

    SpawnOptions o;
    o.cwd = pos_dir;
    o.env_extra = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"};
    o.output = site.path() / "console.out";
    o.capture = SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", o));
    const std::string ts_up = "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n";
    const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string c = console();
            return c.find(ts_up) != std::string::npos && c.find(fs_up) != std::string::npos;
        },
        kSiteUpLimitMs))
        << diagnostics();
}

void PelmoraOnDemoSite::start_pelmora() {
    SpawnOptions o;
    o.args = {"127.0.0.1", "4"};
    o.env_extra = {x.variable(), "POS_PORT=" + std::to_string(port), "POS_TOUCH_MAP=" + touch_map.string()};
    o.output = site.path() / "pelmora.out";
    o.capture = SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(pelmora.start(POS_PELMORA, o));
}

std::optional<TouchMap> PelmoraOnDemoSite::start_to_sign_on(const std::string& box_shots) {
    start_pelmora();
    if (HasFatalFailure()) return std::nullopt;
    std::function<void(int)> keep_box;
    if (!box_shots.empty())
        keep_box = [&](int box) { keep_screenshot(box_shots + "_" + std::to_string(box)); };
    if (!after_load(*driver, keep_box)) return std::nullopt;
    return driver->wait_for(sign_on_dialog_shown);
}

bool PelmoraOnDemoSite::start_order(const SaleScript& s) {
    return start_to_sign_on() && sign_on(*driver, s) && open_order(*driver, s);
}

std::vector<QueuedOrder> PelmoraOnDemoSite::orders_once_posted(const std::string& posted) {
    if (!testsupport::poll_for([&] { return console().find(posted) != std::string::npos; }, kScreenLimitMs))
        return {};
    return read_order_que(find_without_case(pos_dir, "ORDER.QUE"));
}

QImage PelmoraOnDemoSite::keep_screenshot(const std::string& name) {
    const fsys::path file = screenshot_dir() / (name + ".png");
    fsys::remove(file);
    EXPECT_TRUE(x.screenshot(file)) << read_file(site.path() / "xshot.out");
    QImage shot(QString::fromStdString(file.string()));
    EXPECT_EQ(shot.size(), QSize(x.width(), x.height())) << file;
    // A blank screen has one colour; a window with captions and lines has many.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() <= 16; y += 3) {
        for (int x_ = 0; x_ < shot.width(); x_ += 3) colours.insert(shot.pixel(x_, y));
    }
    EXPECT_GT(colours.size(), 16) << file << " looks blank";
    return shot;
}

std::string PelmoraOnDemoSite::console() const {
    return read_file(site.path() / "console.out");
}

bool PelmoraOnDemoSite::start_printer_simulator(testsupport::SpawnedProgram& sim) {
    testsupport::SpawnOptions o;
    o.args = {"--site", site.path().string(),
              "--out",  (site.path() / "printers").string(),
              "--type", "COM1:2=22",
              "--type", "COM2:0=16",
              "COM1/2", "COM2"};
    o.output = site.path() / "printersim.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    return sim.start(testsupport::built_path("tools/printersim/printersim"), o);
}

bool PelmoraOnDemoSite::start_device_simulator(const std::vector<std::string>& devices) {
    testsupport::SpawnOptions o;
    o.args = {"--site", site.path().string()};
    o.args.insert(o.args.end(), devices.begin(), devices.end());
    o.output = site.path() / "devicesim.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    if (!devicesim.start(testsupport::built_path("tools/devicesim/devicesim"), o)) return false;
    return testsupport::poll_for(
        [&] { return devices_output().find("devicesim: ready") != std::string::npos; }, kScreenLimitMs);
}

std::string PelmoraOnDemoSite::devices_output() const {
    return testsupport::read_file(site.path() / "devicesim.out");
}

bool PelmoraOnDemoSite::start_receipt_printer() {
    tools::SimulatedPort& port = receipt_sim.add_port("COM3", 0);
    if (!port.ok()) return false;
    tools::SimPrinter printer;
    printer.receipt = true;
    printer.ready = receipt_paper;
    port.set_printer(0, printer);
    // The names make-demo-site gives COM3: the line socket first, then the device's link.
    if (!port.serve_lines((site.path() / "run" / "printersim-COM3.lines").string())) return false;
    std::error_code ec;
    fsys::create_directories(site.path() / "run", ec);
    fsys::remove(site.path() / "run" / "printersim-COM3.tty", ec);
    fsys::create_symlink(port.device_path(), site.path() / "run" / "printersim-COM3.tty", ec);
    if (ec) return false;
    receipt_sim.start();
    receipt_printer = &port;
    return true;
}

std::string PelmoraOnDemoSite::receipt_tape() {
    return receipt_printer ? receipt_printer->text(0) : std::string();
}

std::string PelmoraOnDemoSite::simulator_output() const {
    return read_file(site.path() / "printersim.out");
}

std::string PelmoraOnDemoSite::pelmora_output() const {
    return read_file(site.path() / "pelmora.out");
}

std::string PelmoraOnDemoSite::diagnostics() const {
    return "console:\n" + console() + "\nPelmora:\n" + pelmora_output() + "\n" +
           (driver ? driver->describe_map() : std::string());
}

}  // namespace pos::xtest
