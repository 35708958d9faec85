/*
 * Routes four routines through replaceable hooks, so the server code can call them before they are
 * built. Each free function looks up the engine's hook table at the moment of the call, so a hook
 * filled in later takes effect with the next call.
 */
#include "terminal/engine/server/server_seams.h"

#include "terminal/engine/core/item_layouts.h"

namespace pos::engine {

ServerSeams::ServerSeams() {
    // Only the mode is logged; the order number and the value are dropped.
    update_server_open_orders = [](Engine& e, std::int16_t mode, const char*, std::int16_t) {
        e.seams.log.record("update_server_open_orders", {mode});
    };
    redisplay_check_lines = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("redisplay_check_lines", {mode});
    };
    print_split_check = [](Engine& e) { e.seams.log.record("print_split_check", {}); };
    edit_split_checks = [](Engine& e) { e.seams.log.record("edit_split_checks", {}); };
}

void redisplay_check_lines(Engine& e, std::int16_t mode) {
    server_seams(e).redisplay_check_lines(e, mode);
}
void print_split_check(Engine& e) {
    server_seams(e).print_split_check(e);
}
void edit_split_checks(Engine& e) {
    server_seams(e).edit_split_checks(e);
}
void update_server_open_orders(Engine& e, std::int16_t mode, const char* order_number, std::int16_t value) {
    server_seams(e).update_server_open_orders(e, mode, order_number, value);
}

}  // namespace pos::engine
