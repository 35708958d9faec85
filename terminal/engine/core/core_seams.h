// The core room's seams: the engine routines that the key reader, the input field, the displays
// and the prompts call and that the rooms above build or later work builds (the customer
// display's text, soft keys, scanner and macros, the panels, the cash drawer and the idle
// housekeeping) or the core builds itself (the order feed and replayed orders, order_feed.h), with the seam log that every room's seams record their
// calls in, and the table of hooks that each room above keeps its own seams in (SeamTable). Each
// routine is declared with its name and signature and runs through a hook of the engine's seams;
// until a routine is built its hook only records the call in the seam log and leaves every out
// argument as the caller set it; a routine that a person asks for with a key also posts the
// operator's notice (record_unbuilt, unbuilt_notice.h). The panels fill theirs at the program
// load (install_panel_routines); install_engine_seams (loop/seam_install.h) fills the rest.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pos::engine {

struct Engine;

struct SeamCall {
    std::string name;
    std::vector<long> args;
    std::string text;
};

// What the seams were asked: a count per routine and the latest calls. The key reader calls some
// seams on every poll of an idle terminal, so a running engine keeps only the last kKeptCalls
// calls; a test that reads older calls keeps them all.
class SeamLog {
  public:
    static constexpr std::size_t kKeptCalls = 64;

    void record(const char* name, std::vector<long> args, std::string text = {});
    // The calls kept, the oldest first.
    const std::deque<SeamCall>& calls() const { return calls_; }
    // Every call of `name` since the last clear, also those no longer kept.
    int count(const std::string& name) const;
    void clear();
    // Tests: every call is kept until the next clear.
    void keep_all(bool on) { keep_all_ = on; }

  private:
    std::deque<SeamCall> calls_;
    std::map<std::string, int, std::less<>> counts_;
    bool keep_all_ = false;
};

// How a seam records its arguments: a fixed-width text as it stands (empty for none), an amount in
// cents so that a test compares whole numbers.
std::string seam_text(const char* text, int n);
long seam_cents(double amount);

// One room's table of seam hooks (its <room>_seams.h). The engine keeps one table of each room,
// made with its recording defaults when it is first asked for (Engine::seams_of).
struct SeamTable {
    virtual ~SeamTable() = default;
};
enum class SeamRoom : std::size_t {
    kScreen,
    kServer,
    kLoad,
    kCheck,
    kItems,
    kScanning,
    kReports,
    kOrders,
    kTender,
    kLoop,
    kCount
};

struct EngineSeams {
    EngineSeams();

    SeamLog log;
    // Orders and tenders.
    std::function<void(Engine&, std::int16_t mode, std::int16_t counter)> poll_order_feed;
    std::function<void(Engine&, std::int16_t& key, std::int16_t& status)> next_replay_key;
    std::function<void(Engine&)> show_active_orders;
    std::function<void(Engine&, char* digit)> choose_digit_option;
    // Printing.
    std::function<void(Engine&, std::int16_t code, const char* text)> compose_customer_display_text;
    // Soft keys.
    std::function<void(Engine&, std::int16_t kind, std::int16_t& out)> run_soft_key_menu;
    // Scanner and key macros.
    std::function<void(Engine&, std::int16_t kind, std::int16_t& out, std::int16_t& key)> play_key_macro;
    std::function<void(Engine&, std::int16_t kind, std::int16_t& out)> read_scanner_code;
    // Panels, cash drawer and idle housekeeping.
    std::function<void(Engine&)> run_housekeeping;
    std::function<void(Engine&)> show_preset_panel;
    std::function<void(Engine&)> hide_preset_panel;
    std::function<void(Engine&, std::int16_t mode, std::int16_t number)> set_keypad_prompt;
    std::function<void(Engine&)> hide_keypad;
    std::function<void(Engine&)> hide_keyboard;
    std::function<void(Engine&, std::int16_t kind, const char* text, std::int16_t length)> update_active_panel;
    std::function<void(Engine&, std::int16_t kind, std::int16_t& out)> open_cash_drawer;
};

// The routines, by their names.
void poll_order_feed(Engine& e, std::int16_t mode, std::int16_t counter);
void next_replay_key(Engine& e, std::int16_t& key, std::int16_t& status);
void show_active_orders(Engine& e);
void choose_digit_option(Engine& e, char* digit);
void compose_customer_display_text(Engine& e, std::int16_t code, const char* text);
void run_soft_key_menu(Engine& e, std::int16_t kind, std::int16_t& out);
void play_key_macro(Engine& e, std::int16_t kind, std::int16_t& out, std::int16_t& key);
void read_scanner_code(Engine& e, std::int16_t kind, std::int16_t& out);
void run_housekeeping(Engine& e);
void show_preset_panel(Engine& e);
void hide_preset_panel(Engine& e);
void set_keypad_prompt(Engine& e, std::int16_t mode, std::int16_t number);
void hide_keypad(Engine& e);
void hide_keyboard(Engine& e);
void update_active_panel(Engine& e, std::int16_t kind, const char* text, std::int16_t length);
void open_cash_drawer(Engine& e, std::int16_t kind, std::int16_t& out);


}  // namespace pos::engine
