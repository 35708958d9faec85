/*
 * Drives TKV_TS through its touch map. Each helper waits until the map shows the box, menu item or
 * control it needs, touches the target found in that same map, and reports a miss as false or an
 * empty optional. The fixture's SetUp fixes the paths, the port and the X server that start_window
 * hands to the program. The console output captured there is what terminal_server_up and
 * servers_up search. A site must be laid out before start_window, which runs the program from
 * pos_dir.
 */
#include "tools/xtest/tests_e2e/termserver_on_x.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"

namespace pos::xtest {

namespace fsys = std::filesystem;

namespace {
namespace ts_on_x {

const std::string kTsUp = "TKV_TS: site up on port ";
const std::string kFsUp = "TKV_FS: site up, data base open and registered with TKV_TS\n";

// The status view's whole scroll area (840 x 1040) fits, below the menu bar and above the status
// bar.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 1200;

// A box's text as the touch map has it: on one line.
std::string map_line(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace ts_on_x
}  // namespace

using namespace ts_on_x;

bool box_says(const TouchMap& m, const std::string& text) {
    // The whole caption has to match, with each newline turned into a space: "A\n\nB" is looked
    // for as "A  B", two spaces between.
    for (const MapTarget& t : m.targets)
        if (t.window == kBoxWindow && t.kind == "field" && t.caption == map_line(text)) return true;
    return false;
}

bool touch_menu(TouchDriver& d, std::initializer_list<std::string_view> path) {
    for (std::string_view caption : path) {
        // Every caption waits for a map of its own, since a menu's items can only be found after
        // the touch that opens it. A miss returns false without undoing the earlier touches.
        const auto m = d.wait_for([&](const TouchMap& m) {
            const MapTarget* item = m.menu_item(caption);
            return item && item->enabled;
        });
        if (!m || !d.touch(*m->menu_item(caption))) return false;
    }
    return true;
}

bool answer_box(TouchDriver& d, const std::string& text, std::string_view button) {
    const auto m =
        d.wait_for([&](const TouchMap& m) { return box_says(m, text) && m.button(button, kBoxWindow); });
    return m && d.touch(*m->button(button, kBoxWindow));
}

std::optional<TouchMap> control_shown(TouchDriver& d, int id,
                                      const std::function<bool(const TouchMap&)>& ready) {
    // The control is tested first, so `ready` may dereference control(id), as retype_field does.
    // An empty `ready` must not be called: std::function would throw.
    return d.wait_for([&](const TouchMap& m) { return m.control(id) && (!ready || ready(m)); });
}

bool retype_field(TouchDriver& d, int id, const std::string& text) {
    const auto m = control_shown(d, id);
    // Ctrl+A selects the old text so that typing replaces it; otherwise "0" would be added to an
    // offered "45".
    if (!m || !d.touch(*m->control(id)) || !d.press_key("ctrl+a") || !d.type(text)) return false;
    return control_shown(d, id, [&](const TouchMap& now) { return now.control(id)->caption == text; })
        .has_value();
}

bool touch_dialog_button(TouchDriver& d, int id) {
    const auto m = d.wait_for([&](const TouchMap& m) { return m.button_with_id(id) != nullptr; });
    return m && d.touch(*m->button_with_id(id));
}

// The base SetUp is not called: a case that also runs Pelmora starts `x` and makes `driver`
// itself.
void TermServerWindowTest::SetUp() {
    // A missing Xvfb skips the case, while a missing xdotool fails it.
    if (const std::string why = missing_xvfb(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(missing_xdotool(), "");
    clear_display_environment();
    pos_dir = site.path() / "C" / "Pos";
    touch_map = site.path() / "touch.map";
    ts_map = site.path() / "ts-touch.map";
    port = testsupport::free_loopback_port();
    ASSERT_NE(port, 0);
    const fsys::path dir = site.path() / "ts-x";
    fsys::create_directories(dir);
    ts_x.set_screen_size(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(ts_x.start(dir)) << "Xvfb did not come up: " << testsupport::read_file(dir / "xvfb.out");
    window = std::make_unique<TouchDriver>(ts_x, ts_map);
}

void TermServerWindowTest::TearDown() {
    // GoogleTest also comes here after a skipped SetUp, when ts was never started. The stop cannot
    // be left to destructors: ts_x, a member of this class, is destroyed before the base's
    // members.
    ts.stop();
    PelmoraOnDemoSite::TearDown();
}

void TermServerWindowTest::lay_out_demo_site() {
    ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
}

void TermServerWindowTest::start_window(const std::vector<std::string>& args) {
    // The map of a TKV_TS that ran before is no map of this one's.
    fsys::remove(ts_map);
    testsupport::SpawnOptions o;
    o.args = args;
    o.cwd = pos_dir;
    o.env_extra = {ts_x.variable(), "POS_TOUCH_MAP=" + ts_map.string(), "POS_PORT=" + std::to_string(port),
                   "POS_CONSOLE_STATUS=1", std::string("POS_FAKE_TIME=") + kPinnedClock};
    o.output = site.path() / "console.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", o));
    // pinned_clock_could_show measures from here how far the pinned clock may have run.
    started_ms = platform::monotonic_ms();
}

bool TermServerWindowTest::acknowledge_test_mode() {
    const auto m = window->wait_for([](const TouchMap& m) {
        return box_says(m, "WARNING You are running TEST mode!") && m.button("OK", kBoxWindow);
    });
    return m && window->touch(*m->button("OK", kBoxWindow));
}

bool TermServerWindowTest::terminal_server_up() const {
    // Port, link and line end must all match, so a line naming another port does not count.
    return console().find(kTsUp + std::to_string(port) + ", TKV_FS linked\n") != std::string::npos;
}

bool TermServerWindowTest::servers_up() const {
    return terminal_server_up() && console().find(kFsUp) != std::string::npos;
}

int TermServerWindowTest::exit_from_menu() {
    if (!touch_menu(*window, {"&File", "E&xit"}) || !answer_box(*window, "STOP SYSTEM?", "OK")) return -1;
    return ts.wait_exit(60000);
}

std::string TermServerWindowTest::ts_diagnostics() const {
    return "console:\n" + console() + "\nTKV_TS's " + window->describe_map();
}

}  // namespace pos::xtest
