// The server room's seams: the routines that the server's exchanges call and that rooms above build: the
// check's redisplay and the split checks of an order loaded from the server.
// Each routine is declared with its name and signature and runs through a hook of this table;
// until a routine is built its hook only records the call in the seam log and leaves every out
// argument as the caller set it (a routine that a person asks for with a key also posts the
// operator's notice, unbuilt_notice.h). A hook whose routine a room above builds is filled by
// install_engine_seams (loop/seam_install.h).
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct ServerSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kServer;
    ServerSeams();

    // The check's lines shown again, the split checks of a loaded order.
    std::function<void(Engine&, std::int16_t mode)> redisplay_check_lines;
    std::function<void(Engine&)> print_split_check;
    std::function<void(Engine&)> edit_split_checks;
    // The order's place in its owner's open-order list (built with the order routines).
    std::function<void(Engine&, std::int16_t mode, const char* order_number, std::int16_t value)>
        update_server_open_orders;
};

inline ServerSeams& server_seams(Engine& e) {
    return e.seams_of<ServerSeams>();
}

// Mode 3 marks the modifier lines without showing them.
void redisplay_check_lines(Engine& e, std::int16_t mode);
void print_split_check(Engine& e);
void edit_split_checks(Engine& e);
// Mode 1 add, 2 close, 3 re-open the order in its owner's open-order list.
void update_server_open_orders(Engine& e, std::int16_t mode, const char* order_number, std::int16_t value);

}  // namespace pos::engine
