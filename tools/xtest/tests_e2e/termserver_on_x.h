// TKV_TS with its window on an X server of the case's own (Xvfb), driven as its operator drives
// it: its menu items and its dialogs' controls found in its touch map and touched with real input
// events, texts typed on the keyboard, its boxes read in the map and answered. A case lays out
// its site (the demo's, or one of its own) and starts TKV_TS itself, with the clock pinned to
// 15 March 2001, 10:00; TKV_TS goes before its X server does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"

namespace pos::xtest {

inline constexpr char kPinnedClock[] = "2001-03-15 10:00:00";
// The title of TKV_TS's boxes.
inline constexpr char kBoxWindow[] = "TKV_TS";
inline constexpr char kCreditKey[] = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

// A box of TKV_TS's that says `text`.
bool box_says(const TouchMap& m, const std::string& text);
// Each caption of `path` touched in turn once it shows enabled: the menu bar's item, then the
// items of the menus it opens.
bool touch_menu(TouchDriver& d, std::initializer_list<std::string_view> path);
// The box that says `text`, answered with `button` once it shows.
bool answer_box(TouchDriver& d, const std::string& text, std::string_view button);
// The dialog's control `id` once the map shows it (`ready` holding for the map too).
std::optional<TouchMap> control_shown(TouchDriver& d, int id,
                                      const std::function<bool(const TouchMap&)>& ready = {});
// The field's text replaced by `text`, typed; true once the field shows it.
bool retype_field(TouchDriver& d, int id, const std::string& text);
// The dialog's button `id` (1 OK, 2 Cancel) touched once it shows.
bool touch_dialog_button(TouchDriver& d, int id);

class TermServerWindowTest : public PelmoraOnDemoSite {
  protected:
    // TKV_TS's X server; skips when Xvfb is not installed.
    void SetUp() override;
    void TearDown() override;

    void lay_out_demo_site();
    // TKV_TS on its display with the clock pinned, keeping its touch map and printing its console
    // status lines (console()); a start after an exit writes them afresh.
    void start_window(const std::vector<std::string>& args = {});
    // TKV_TS -TEST's box "WARNING You are running TEST mode!", answered with OK once it shows.
    bool acknowledge_test_mode();
    bool terminal_server_up() const;
    bool servers_up() const;
    // File > Exit, OK on "STOP SYSTEM?": TKV_TS's exit code once it ended (which stops its file
    // server first); -1 when the menu or the box did not come or TKV_TS did not end.
    int exit_from_menu();
    std::string ts_diagnostics() const;

    XDisplay ts_x;
    std::filesystem::path ts_map;
    std::unique_ptr<TouchDriver> window;
    std::int64_t started_ms = 0;
};

}  // namespace pos::xtest
