// TKV_TS's window as its operator uses it, on an X server of its own (Xvfb): the real TKV_TS with
// its window, its menu items and its dialogs' controls found in its touch map and touched with
// real input events, numbers typed on the keyboard, the clock pinned to 15 March 2001, 10:00.
// With the real TKV_FS on the demo site: the test-mode box, the status view with a terminal's
// line, Utility > Copy POS-R to POS-B, a report program started with its dialog's options, the
// new card batch number and File > Exit. With the stand-in file server: the manual closing's
// request as it reaches the file server. With the real TKV_FS again: the manual closing run
// through to the next business day, on which Pelmora as terminal 4 signs on and posts an order.
// A picture of TKV_TS's screen per case is kept as termserver_x_*.png.
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "common/frames/message_bodies.h"
#include "common/frames/testsupport/frame_peer.h"
#include "tools/xtest/tests_e2e/closing_steps.h"
#include "tools/xtest/tests_e2e/sale_steps.h"
#include "tools/xtest/tests_e2e/termserver_on_x.h"

namespace pos::xtest {
namespace {

namespace fsys = std::filesystem;

namespace ts_window {

constexpr int kPinnedDaySeconds = 10 * 3600;

// The view's boxes: a grid of character cells 10 pixels wide and 40 high; a box at column c, row
// r with L lines of N columns is framed from cell (c, r) to cell (c + N + 2, r + L + 2), its line
// i taking row r + i from column c + 1 on.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 40;
constexpr QRgb kWhite = 0xFFFFFF, kBlue = 0x0000FF, kDarkBlue = 0x000080, kYellow = 0xFFFF00,
               kGreen = 0x008000, kCyan = 0x00FFFF;

struct ViewBox {
    const char* name;
    int column, row, lines, columns;
    QRgb text, background;
};
constexpr ViewBox kTitle{"title", 0, 0, 1, 82, kWhite, kBlue};
constexpr ViewBox kLeft{"left", 0, 3, 3, 16, kDarkBlue, kYellow};
constexpr ViewBox kBanner{"banner", 18, 3, 3, 46, kWhite, kGreen};
constexpr ViewBox kRight{"right", 66, 3, 3, 16, kDarkBlue, kYellow};
constexpr ViewBox kTerminals1{"terminals 1 to 16", 0, 8, 16, 40, kDarkBlue, kCyan};
constexpr ViewBox kTerminals17{"terminals 17 to 32", 42, 8, 16, 40, kDarkBlue, kCyan};
constexpr ViewBox kViewBoxes[] = {kTitle, kLeft, kBanner, kRight, kTerminals1, kTerminals17};

QRgb rgb(const QImage& shot, QPoint p) {
    return shot.pixel(p) & 0xFFFFFF;
}

// The view's top left corner on the screen: the title box's frame, just above and left of the
// first pixel of its blue (no other blue of that shade is on the screen).
std::optional<QPoint> view_origin(const QImage& shot) {
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (rgb(shot, {x, y}) == kBlue) return QPoint(x - 1, y - 1);
    return std::nullopt;
}

// Inside the box's frame, clear of its pen and of its lines.
QPoint inside_frame(QPoint origin, const ViewBox& b) {
    return origin + QPoint(b.column * kCellWidth + 6, b.row * kCellHeight + 6);
}

// The line's first `columns` character cells.
QRect line_rect(QPoint origin, const ViewBox& b, int line, int columns) {
    return QRect(origin + QPoint((b.column + 1) * kCellWidth, (b.row + line) * kCellHeight),
                 QSize(columns * kCellWidth, kCellHeight));
}

// Pixels of the box's text colour on the line's first `columns` cells (all of them when 0): none
// where the line is blank.
int text_pixels(const QImage& shot, QPoint origin, const ViewBox& b, int line, int columns = 0) {
    const QRect r = line_rect(origin, b, line, columns ? columns : b.columns).intersected(shot.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += rgb(shot, {x, y}) == b.text ? 1 : 0;
    return n;
}

// The site's production summary program, standing in: it notes its argument count and its
// arguments, as the program got them, in `note`.
void install_production_summary(const fsys::path& pos_dir, const fsys::path& note) {
    const fsys::path program = pos_dir / "bopsum.exe";
    std::ofstream(program) << "#!/bin/sh\n{ echo \"$#\"; echo \"$*\"; } > '" << note.string() << "'\n";
    fsys::permissions(program, fsys::perms::owner_all, fsys::perm_options::add);
}

// A site of TKV_TS (linked into C:\Pos as the demo site links it) with the stand-in server
// programs of tools/standin as C:\Pos\TKV_FS and C:\Pos\TKV_CR.
void lay_out_standin_site(const fsys::path& pos_dir) {
    fsys::create_directories(pos_dir);
    fsys::create_symlink(testsupport::built_path("termserver/program/TKV_TS"), pos_dir / "TKV_TS");
    for (const char* name : {"TKV_FS", "TKV_CR"}) {
        fsys::copy_file(testsupport::built_path("tools/standin/ts_standin"), pos_dir / name,
                        fsys::copy_options::overwrite_existing);
        fsys::permissions(pos_dir / name, fsys::perms::owner_all, fsys::perm_options::add);
    }
}

// C:\Pos\ORDER1.QUE, the day closed last: its first record stamped at bytes 114-125 with the
// closing's MMDDYYHHMMSS.
void write_closed_day(const fsys::path& file, const std::string& stamp) {
    std::string record(128, ' ');
    record.replace(114, 12, stamp).replace(126, 2, "\r\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << record;
}

// Seconds of the day of "HHMMSS" (or "HH:MM:SS"); -1 when it is no time.
int day_seconds(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != ':') digits += c;
    if (digits.size() != 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits.substr(0, 2)) * 3600 + std::stoi(digits.substr(2, 2)) * 60 +
           std::stoi(digits.substr(4, 2));
}

}  // namespace ts_window

using namespace ts_window;

// Each case lays out its own site (the demo's, or one with the stand-in file server) and starts
// TKV_TS itself. Pelmora, when a case starts it, gets the X server of the fixture's own.
class TermServerOnX : public TermServerWindowTest {
  protected:
    // A time of the pinned day that TKV_TS's clock (or its file server's, started later) can have
    // shown by now.
    bool pinned_clock_could_show(std::string_view hhmmss) const {
        const int t = day_seconds(hhmmss);
        const auto run_s = static_cast<int>((platform::monotonic_ms() - started_ms) / 1000 + 1);
        return t >= kPinnedDaySeconds && t <= kPinnedDaySeconds + run_s;
    }

    // Closing > Manual Closing Start with the last closing three hours old: Yes on the warning,
    // OK on the calendar's message and OK on the calendar, which offers tomorrow. The picture of
    // the calendar is kept as `shot` when given.
    void request_manual_closing(const std::string& shot = {}) {
        ASSERT_TRUE(touch_menu(*window, {"&Closing", "&Manual Closing Start"})) << ts_diagnostics();
        ASSERT_TRUE(answer_box(*window,
                               "WARNING !\n\nYou are manually requesting the system to close out the current "
                               "day and begin a new day.\n\nDo you want to proceed?\n",
                               "Yes"))
            << ts_diagnostics();
        ASSERT_TRUE(answer_box(*window,
                               "Upon exiting this dialog, a Calendar will display.\n\nSelect the next day of "
                               "business on the calendar.  The default date will be set to tomorrow.",
                               "OK"))
            << ts_diagnostics();
        const auto calendar = window->wait_for([](const TouchMap& m) { return m.button("OK", "Calendar"); });
        ASSERT_TRUE(calendar) << ts_diagnostics();
        if (!shot.empty()) keep_screenshot(shot, ts_x);
        ASSERT_TRUE(window->touch(*calendar->button("OK", "Calendar"))) << ts_diagnostics();
    }
};

// The operator's day on the demo site: TKV_TS -TEST waits for its test-mode box before the site
// starts; the status view shows the banner, the clock and a terminal's line in the boxes'
// colours; the menu copies POS-R to POS-B through the file server, starts the production summary
// by terminal with the dialog's presets, sets the next card batch number (refusing 0) and noting
// it in C:\Pos\Cmn.Log, leaves the number alone when cancelled, and stops the system.
TEST_F(TermServerOnX, TheOperatorRunsTheSiteFromTheWindowAndStopsIt) {
    ASSERT_NO_FATAL_FAILURE(lay_out_demo_site());
    ASSERT_TRUE(platform::Registry::machine().write_string(kCreditKey, "Next Batch Nbr", "045"));
    const fsys::path summary_note = site.path() / "bopsum.args";
    install_production_summary(pos_dir, summary_note);
    // The backup copy is the file server's to write.
    for (const char* name : {"POS-B", "POS-B.XXX"}) fsys::remove(find_without_case(pos_dir, name));
    ASSERT_NO_FATAL_FAILURE(start_window({"-TEST"}));

    // The test-mode box comes before the site starts.
    const auto test_mode = window->wait_for([](const TouchMap& m) {
        return box_says(m, "WARNING You are running TEST mode!") && m.button("OK", kBoxWindow);
    });
    ASSERT_TRUE(test_mode) << ts_diagnostics();
    EXPECT_FALSE(terminal_server_up()) << console();
    ASSERT_TRUE(window->touch(*test_mode->button("OK", kBoxWindow)));
    ASSERT_TRUE(testsupport::poll_for([&] { return servers_up(); }, 90000)) << ts_diagnostics();

    // The file server numbers the terminals' lines a little way in; what a terminal does shows
    // from the line's start, which is blank for terminal 4 until it speaks.
    constexpr int kLineStart = 12;
    const fsys::path picture = site.path() / "ts-x" / "view.png";
    auto view = [&] {
        EXPECT_TRUE(ts_x.screenshot(picture));
        return QImage(QString::fromStdString(picture.string()));
    };
    const auto before = window->wait_for([](const TouchMap& m) { return m.menu_item("&File") != nullptr; });
    ASSERT_TRUE(before) << ts_diagnostics();
    QImage shot = view();
    std::optional<QPoint> origin = view_origin(shot);
    ASSERT_TRUE(origin) << "no title box on the screen";
    EXPECT_EQ(text_pixels(shot, *origin, kTerminals1, 4, kLineStart), 0);

    frames::FramePeer terminal;
    ASSERT_TRUE(terminal.connect(port));
    const std::string hello = "hello";
    std::vector<std::uint8_t> echo = {
        1, 4, frames::FUN_ECHO, 0, 0, 0, 0, static_cast<std::uint8_t>(hello.size())};
    echo.insert(echo.end(), hello.begin(), hello.end());
    ASSERT_TRUE(terminal.send(4, echo));
    frames::CTermMsg answer;
    ASSERT_TRUE(terminal.receive(answer, 60000)) << console();
    EXPECT_EQ(answer.m_mesg[2], frames::FUN_ECHO);
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            shot = view();
            origin = view_origin(shot);
            return origin && text_pixels(shot, *origin, kTerminals1, 4, kLineStart) > 0;
        },
        kScreenLimitMs))
        << "terminal 4's line stayed empty";
    shot = keep_screenshot("termserver_x_status_view", ts_x);
    origin = view_origin(shot);
    ASSERT_TRUE(origin);
    for (const ViewBox& b : kViewBoxes)
        EXPECT_EQ(rgb(shot, inside_frame(*origin, b)), b.background) << b.name;
    for (int line = 1; line <= 3; ++line) EXPECT_GT(text_pixels(shot, *origin, kBanner, line), 0) << line;
    // The clock: the time on the left box's first line, the date on its second.
    EXPECT_GT(text_pixels(shot, *origin, kLeft, 1), 0);
    EXPECT_GT(text_pixels(shot, *origin, kLeft, 2), 0);
    EXPECT_GT(text_pixels(shot, *origin, kTerminals1, 4, kLineStart), 0);
    EXPECT_EQ(text_pixels(shot, *origin, kTerminals1, 12, kLineStart), 0);

    // Utility > Copy POS-R to POS-B: the file server writes the copy.
    ASSERT_TRUE(touch_menu(*window, {"&Utility", "&Copy POS-R to POS-B"})) << ts_diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const fsys::path copy = find_without_case(pos_dir, "POS-B");
            std::error_code e1, e2;
            const auto size = fsys::file_size(copy, e1);
            return !e1 && size == fsys::file_size(find_without_case(pos_dir, "POS-R"), e2) && !e2;
        },
        kScreenLimitMs))
        << ts_diagnostics();

    // Reports > by Terminal, OK on the dialog's presets: the production summary of terminal
    // queue 1 on the pinned day.
    ASSERT_TRUE(touch_menu(*window, {"&Reports", "    by &Terminal"})) << ts_diagnostics();
    ASSERT_TRUE(touch_dialog_button(*window, 1)) << ts_diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return occurrences(testsupport::read_file(summary_note), "\n") == 2; }, kScreenLimitMs))
        << ts_diagnostics();
    EXPECT_EQ(testsupport::read_file(summary_note), "8\n-F POS-B -Q ORDER1.QUE -RPT 03 -DT 031501\n");

    // Closing > Credit Card Deposit > Set New Batch Number: 45 offered, 0 refused, 45 taken.
    const std::string log_before = testsupport::read_file(find_without_case(pos_dir, "Cmn.Log"));
    ASSERT_TRUE(touch_menu(*window, {"&Closing", "Credit Card Deposit", "Set New Batch &Number"}))
        << ts_diagnostics();
    const auto offered = control_shown(*window, 1050);
    ASSERT_TRUE(offered) << ts_diagnostics();
    EXPECT_EQ(offered->control(1050)->caption, "45");
    ASSERT_TRUE(retype_field(*window, 1050, "0")) << ts_diagnostics();
    ASSERT_TRUE(touch_dialog_button(*window, 1)) << ts_diagnostics();
    ASSERT_TRUE(answer_box(*window, "Please enter an integer between 1 and 999.", "OK")) << ts_diagnostics();
    ASSERT_TRUE(retype_field(*window, 1050, "45")) << ts_diagnostics();
    ASSERT_TRUE(touch_dialog_button(*window, 1)) << ts_diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            return platform::Registry::machine().read_string(kCreditKey, "Next Batch Nbr") == "45" &&
                   testsupport::read_file(find_without_case(pos_dir, "Cmn.Log")).size() > log_before.size();
        },
        kScreenLimitMs))
        << ts_diagnostics();
    const std::string log = testsupport::read_file(find_without_case(pos_dir, "Cmn.Log"));
    ASSERT_EQ(log.compare(0, log_before.size(), log_before), 0);
    const std::string line = log.substr(log_before.size());
    ASSERT_EQ(line.size(), 17u + 20u + 30u + 2u) << line;
    EXPECT_EQ(line.substr(0, 9), "03-15-01 ");
    EXPECT_TRUE(pinned_clock_could_show(line.substr(9, 8))) << line;
    EXPECT_EQ(line.substr(17), " SET BATCH NBR  0045" + std::string(30, ' ') + "\r\n");

    // Cancel leaves the stored number and the log as they were.
    ASSERT_TRUE(platform::Registry::machine().write_string(kCreditKey, "Next Batch Nbr", "046"));
    ASSERT_TRUE(touch_menu(*window, {"&Closing", "Credit Card Deposit", "Set New Batch &Number"}))
        << ts_diagnostics();
    const auto again = control_shown(*window, 1050, [](const TouchMap& m) { return m.button_with_id(2); });
    ASSERT_TRUE(again) << ts_diagnostics();
    EXPECT_EQ(again->control(1050)->caption, "46");
    ASSERT_TRUE(window->touch(*again->button_with_id(2)));
    ASSERT_TRUE(window->wait_for([](const TouchMap& m) { return m.menu_item("&File") && !m.control(1050); }))
        << ts_diagnostics();
    EXPECT_EQ(platform::Registry::machine().read_string(kCreditKey, "Next Batch Nbr"), "046");
    EXPECT_EQ(testsupport::read_file(find_without_case(pos_dir, "Cmn.Log")), log);

    // File > Exit, OK on the question: the file server ends, then TKV_TS.
    terminal.close();
    EXPECT_EQ(exit_from_menu(), 0) << ts_diagnostics();
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOneTKV_FS"));
}

// The manual closing's request as the file server gets it: the day closed last three hours
// before the clock, Yes, OK and OK on the calendar's tomorrow queue the closing request from the
// terminal server (address 1) with the next business day. The picture of the calendar is kept.
TEST_F(TermServerOnX, TheManualClosingAsksTheFileServerToCloseIntoTomorrow) {
    lay_out_standin_site(pos_dir);
    write_closed_day(pos_dir / "ORDER1.QUE", "031501070000");
    ASSERT_NO_FATAL_FAILURE(start_window());
    ASSERT_TRUE(testsupport::poll_for([&] { return terminal_server_up(); }, 90000)) << ts_diagnostics();
    ASSERT_NO_FATAL_FAILURE(request_manual_closing("termserver_x_calendar"));
    // "::::", command 12, length 18, report 99, server 1, then 16 March 2001 as YYYYMMDD000000.
    const std::string request =
        "1 26 3a3a3a3a0c00120063000100"
        "3230303130333136303030303030\n";
    const fsys::path frames_log = site.path() / "standin" / "TKV_FS.frames";
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return testsupport::read_file(frames_log).find(request) != std::string::npos; },
        kScreenLimitMs))
        << testsupport::read_file(frames_log) << ts_diagnostics();
    // Each frame is a line of its own: the request came whole, once.
    const std::string frames = testsupport::read_file(frames_log);
    const std::size_t at = frames.find(request);
    EXPECT_TRUE(at == 0 || frames[at - 1] == '\n');
    EXPECT_EQ(occurrences(frames, request), 1u);
}

// The manual closing run by the real file server on the demo site: the closed day's queue
// stamped with the closing's time, its facility statement written, and the new day's queue begun
// on the chosen day, 16 March; then Pelmora as terminal 4 signs on and posts an order in it. The
// picture of TKV_TS's view after the closing is kept.
TEST_F(TermServerOnX, TheManualClosingRunsThroughToTheNextBusinessDay) {
    ASSERT_NO_FATAL_FAILURE(lay_out_demo_site());
    ASSERT_TRUE(start_receipt_printer()) << "terminal 4's receipt printer could not be made";
    write_closed_day(find_without_case(pos_dir, "ORDER1.QUE"), "031501070000");
    ASSERT_NO_FATAL_FAILURE(start_window());
    ASSERT_TRUE(testsupport::poll_for([&] { return servers_up(); }, 90000)) << ts_diagnostics();
    ASSERT_NO_FATAL_FAILURE(request_manual_closing());

    auto closed_day = [&] { return testsupport::read_file(find_without_case(pos_dir, "Order1.que")); };
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return closing_program_ran(pos_dir) && closed_day().substr(114, 12) != "031501070000"; },
        kClosingLimitMs))
        << ts_diagnostics();
    const std::string stamp = closed_day().substr(114, 12);
    EXPECT_EQ(stamp.substr(0, 6), "031501");
    EXPECT_TRUE(pinned_clock_could_show(stamp.substr(6))) << stamp;
    EXPECT_TRUE(fsys::exists(find_without_case(pos_dir, "RP050315")));
    // The new day's queue: created on 16 March, its day beginning at 00:00:01.
    const std::string day = testsupport::read_file(find_without_case(pos_dir, "ORDER.QUE")).substr(0, 128);
    EXPECT_EQ(day.substr(40, 6), "031601") << day;
    EXPECT_EQ(day.substr(30, 6), "000001") << day;
    keep_screenshot("termserver_x_after_closing", ts_x);

    // Terminal 4 on the new day, on the fixture's own X server.
    ASSERT_TRUE(x.start(site.path()))
        << "Xvfb did not come up: " << testsupport::read_file(site.path() / "xvfb.out");
    driver = std::make_unique<TouchDriver>(x, touch_map);
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();
    const auto orders = orders_once_posted(", 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    EXPECT_EQ(orders[0].number, "000012");
}

}  // namespace
}  // namespace pos::xtest
