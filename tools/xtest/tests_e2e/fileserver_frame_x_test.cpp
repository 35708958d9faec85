// TKV_FS started with -LOG on a display, as its operator meets it on an X server of its own: an
// empty frame titled with the program's name carrying the File, Edit and Help menus; Help > About
// opens its About box, whose OK closes it; File > Exit ends the program. No terminal server
// listens: the file server keeps trying to reach it meanwhile. Pictures are kept as
// fileserver_x_*.png.
#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/termserver_on_x.h"

namespace pos::xtest {
namespace {

constexpr char kFrameTitle[] = "TKV_FS";
constexpr char kAboutTitle[] = "About TKV_FS";

class FileServerFrameOnX : public TermServerWindowTest {
  protected:
    void start_file_server(const std::vector<std::string>& args) {
        testsupport::SpawnOptions o;
        o.args = args;
        o.cwd = pos_dir;
        o.env_extra = {ts_x.variable(), "POS_TOUCH_MAP=" + ts_map.string()};
        o.output = site.path() / "fs.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        ASSERT_TRUE(fs.start(pos_dir / "TKV_FS", o));
    }
    std::string fs_diagnostics() const {
        return "TKV_FS printed:\n" + testsupport::read_file(site.path() / "fs.out") + "\nits " + window->describe_map();
    }
    testsupport::SpawnedProgram fs{5000};
};

TEST_F(FileServerFrameOnX, WithLogItsFrameShowsAndItsAboutBoxOpens) {
    lay_out_demo_site();
    const std::uint16_t nobody = testsupport::free_loopback_port();
    start_file_server({"-ADDR", "3", "-PORT", std::to_string(nobody), "-IP", "127.0.0.1", "-LOG"});
    const auto frame = window->wait_for([](const TouchMap& m) {
        const MapTarget* help = m.menu_item("&Help");
        return help && help->window == kFrameTitle && m.menu_item("&File") && m.menu_item("&Edit");
    });
    ASSERT_TRUE(frame) << fs_diagnostics();
    keep_screenshot("fileserver_x_frame", ts_x);

    ASSERT_TRUE(touch_menu(*window, {"&Help", "&About TKV_FS..."})) << fs_diagnostics();
    // The box's text is in its picture (the map lists only a message box's texts).
    const auto about = window->wait_for([](const TouchMap& m) { return m.button("OK", kAboutTitle) != nullptr; });
    ASSERT_TRUE(about) << fs_diagnostics();
    keep_screenshot("fileserver_x_about", ts_x);
    ASSERT_TRUE(window->touch(*about->button("OK", kAboutTitle)));
    ASSERT_TRUE(window->wait_for_change(about->generation, [](const TouchMap& m) {
        return !m.shows_window(kAboutTitle) && m.menu_item("&File") != nullptr;
    })) << fs_diagnostics();
    // The server ran meanwhile, and runs on.
    EXPECT_TRUE(platform::is_process_running(fs.pid()));

    ASSERT_TRUE(touch_menu(*window, {"&File", "E&xit"})) << fs_diagnostics();
    EXPECT_EQ(fs.wait_exit(60000), 0) << fs_diagnostics();
}

}  // namespace
}  // namespace pos::xtest
