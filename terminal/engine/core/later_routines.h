// Engine routines that later work builds (orders and tenders, printing, soft keys, scanner and
// macros, panels and housekeeping) and that the services here already call. Each is declared
// with its name and signature and runs through a hook of the engine's seams; until a routine is
// built its hook only records the call in the seam log and leaves every out argument as the
// caller set it; a routine that a person asks for with a key also posts the operator's notice
// (record_unbuilt, unbuilt_notice.h).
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

// Routines of later work that program load calls: the print templates. Each records its call
// until it is built. (The main loop is built: main_loop.h; the sign-on: order_routines.h.) (The preset loader's silent look-ups
// run item entry itself, plu_item_entry.h.)
struct LoadSeams {
    LoadSeams();

    std::function<void(Engine&)> load_print_templates;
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
    // Program load's.
    LoadSeams load;
};

// The routines, by their names.
void poll_order_feed(Engine& e, std::int16_t mode, std::int16_t counter);
void next_replay_key(Engine& e, std::int16_t& key, std::int16_t& status);
void show_active_orders(Engine& e);
void choose_digit_option(Engine& e, char* digit);
// Built with the order routines (order_open_orders.cpp): mode 1 add, 2 close, 3 re-open the order in
// its owner's open-order list.
void update_server_open_orders(Engine& e, std::int16_t mode, const char* order_number, std::int16_t value);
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

// Program load's, by their names. run_main_loop is built in main_loop.cpp.
void run_main_loop(Engine& e);
// sign_on_server: order_routines.h.

}  // namespace pos::engine
