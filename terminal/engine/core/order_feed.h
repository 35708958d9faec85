// The order host's feed: the lines the host writes into the terminal's feed ring, followed at the
// key reader's idle polls into a list of active orders, the list shown to the operator, and an
// active order replayed into the check as keys.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kFeedLine = 80;

// The key reader's idle poll (its mode and poll counter): every 100th call takes the next feed
// line, when one has come.
void poll_order_feed_run(Engine& e, std::int16_t mode, std::int16_t counter);
// Mode 2 adds the order to the shown list (ignored while the list is full), 3 sets `position` to
// its 1-based place there or 0, other modes remove it.
void track_shown_order(Engine& e, std::int16_t mode, std::int16_t order, std::int16_t& position);
// One line per active order, added to the list view unless that place of the list shows it.
void show_active_orders_run(Engine& e);
// result 1 when list line `position` (1-based) shows `line` already or is marked as shown.
void check_listed_order(Engine& e, std::int16_t position, const char* line, std::int16_t& result);
// Feed line `index` (1-1000) into `line` (kFeedLine characters, blank padded); status 1 when the
// window side answered with the line, else 0.
void read_feed_line(Engine& e, std::int16_t index, char* line, std::int16_t& status);
// The opened order's items from its feed lines, as keys for the key reader.
void build_replay_keys_run(Engine& e);
// The next replayed key: status 1 while one is given; at the end the replay is cleared.
void next_replay_key_run(Engine& e, std::int16_t& key, std::int16_t& status);
// After a send: the sent order's active entries are negated.
void close_active_order_run(Engine& e);

}  // namespace pos::engine
