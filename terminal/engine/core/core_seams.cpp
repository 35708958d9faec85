/*
 * Routes engine calls through replaceable hooks and logs those that have only a recording default.
 * A caller uses the free function, which runs the hook of the same name in the engine's seams; the
 * constructor gives every hook a target, so a call works before anything else is installed. The
 * order feed hooks go straight to their working routines, while the other defaults write name and
 * arguments to the engine's one SeamLog and do nothing more.
 */
#include "terminal/engine/core/core_seams.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/order_feed.h"
#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

// The count goes up for every call, whatever becomes of its entry. With 64 calls kept, the oldest
// is dropped before the new one is added, so the log stays at 64. One call removes at most one
// entry: a log that grew longer under keep_all does not shrink when that is switched off.
void SeamLog::record(const char* name, std::vector<long> args, std::string text) {
    auto counted = counts_.find(std::string_view(name));
    if (counted == counts_.end()) counted = counts_.emplace(name, 0).first;
    ++counted->second;
    if (!keep_all_ && calls_.size() >= kKeptCalls) calls_.pop_front();
    calls_.push_back({name, std::move(args), std::move(text)});
}

// Looks up without inserting, so asking about a routine that was never called leaves the table
// unchanged.
int SeamLog::count(const std::string& name) const {
    auto counted = counts_.find(name);
    return counted == counts_.end() ? 0 : counted->second;
}

// The text need not end in a 0 byte, but n characters must be readable, and n must not be negative
// because the cast would make it huge.
std::string seam_text(const char* text, int n) {
    return text ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// Rounds halves away from zero, because the cast alone cuts off: 1.15 * 100 can come out just
// under 115 and would be recorded as 114. Negative amounts need -0.5 to round the same way.
long seam_cents(double amount) { return static_cast<long>(amount * 100.0 + (amount < 0 ? -0.5 : 0.5)); }

// Calls and counts go together so that they describe the same span; the keep_all setting stays as
// it was.
void SeamLog::clear() {
    calls_.clear();
    counts_.clear();
}

EngineSeams::EngineSeams() {
    // The order feed is the core's own (order_feed.h).
    poll_order_feed = [](Engine& e, std::int16_t mode, std::int16_t counter) {
        poll_order_feed_run(e, mode, counter);
    };
    next_replay_key = [](Engine& e, std::int16_t& key, std::int16_t& status) { next_replay_key_run(e, key, status); };
    show_active_orders = [](Engine& e) { show_active_orders_run(e); };
    choose_digit_option = [](Engine& e, char* digit) {
        e.seams.log.record("choose_digit_option", {}, seam_text(digit, 1));
    };
    compose_customer_display_text = [](Engine& e, std::int16_t code, const char* text) {
        e.seams.log.record("compose_customer_display_text", {code}, seam_text(text, 40));
    };
    run_soft_key_menu = [](Engine& e, std::int16_t kind, std::int16_t&) {
        e.seams.log.record("run_soft_key_menu", {kind});
    };
    play_key_macro = [](Engine& e, std::int16_t kind, std::int16_t&, std::int16_t&) {
        e.seams.log.record("play_key_macro", {kind});
    };
    read_scanner_code = [](Engine& e, std::int16_t kind, std::int16_t&) {
        e.seams.log.record("read_scanner_code", {kind});
    };
    run_housekeeping = [](Engine& e) { e.seams.log.record("run_housekeeping", {}); };
    show_preset_panel = [](Engine& e) { e.seams.log.record("show_preset_panel", {}); };
    hide_preset_panel = [](Engine& e) { e.seams.log.record("hide_preset_panel", {}); };
    set_keypad_prompt = [](Engine& e, std::int16_t mode, std::int16_t number) {
        e.seams.log.record("set_keypad_prompt", {mode, number});
    };
    hide_keypad = [](Engine& e) { e.seams.log.record("hide_keypad", {}); };
    hide_keyboard = [](Engine& e) { e.seams.log.record("hide_keyboard", {}); };
    update_active_panel = [](Engine& e, std::int16_t kind, const char* text, std::int16_t length) {
        // A negative length is taken as 0 for the text only; the recorded argument keeps the
        // length as it was passed.
        e.seams.log.record("update_active_panel", {kind, length}, seam_text(text, std::max<int>(length, 0)));
    };
    open_cash_drawer = [](Engine& e, std::int16_t kind, std::int16_t&) {
        e.seams.log.record("open_cash_drawer", {kind});
    };
}

// The hook is looked up at each call, so a replacement takes effect from the next call on. A
// replacement must not call the function of its own name here, which would lead back to itself
// without end.
void poll_order_feed(Engine& e, std::int16_t mode, std::int16_t counter) { e.seams.poll_order_feed(e, mode, counter); }
void next_replay_key(Engine& e, std::int16_t& key, std::int16_t& status) { e.seams.next_replay_key(e, key, status); }
void show_active_orders(Engine& e) { e.seams.show_active_orders(e); }
void choose_digit_option(Engine& e, char* digit) { e.seams.choose_digit_option(e, digit); }
void compose_customer_display_text(Engine& e, std::int16_t code, const char* text) {
    e.seams.compose_customer_display_text(e, code, text);
}
void run_soft_key_menu(Engine& e, std::int16_t kind, std::int16_t& out) { e.seams.run_soft_key_menu(e, kind, out); }
void play_key_macro(Engine& e, std::int16_t kind, std::int16_t& out, std::int16_t& key) {
    e.seams.play_key_macro(e, kind, out, key);
}
void read_scanner_code(Engine& e, std::int16_t kind, std::int16_t& out) { e.seams.read_scanner_code(e, kind, out); }
void run_housekeeping(Engine& e) { e.seams.run_housekeeping(e); }
void show_preset_panel(Engine& e) { e.seams.show_preset_panel(e); }
void hide_preset_panel(Engine& e) { e.seams.hide_preset_panel(e); }
void set_keypad_prompt(Engine& e, std::int16_t mode, std::int16_t number) { e.seams.set_keypad_prompt(e, mode, number); }
void hide_keypad(Engine& e) { e.seams.hide_keypad(e); }
void hide_keyboard(Engine& e) { e.seams.hide_keyboard(e); }
void update_active_panel(Engine& e, std::int16_t kind, const char* text, std::int16_t length) {
    e.seams.update_active_panel(e, kind, text, length);
}
void open_cash_drawer(Engine& e, std::int16_t kind, std::int16_t& out) { e.seams.open_cash_drawer(e, kind, out); }

}  // namespace pos::engine
