// Orders that other terminals queued for this terminal's printer (the remote order printer).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Called at the idle points with mode 0: fetches and prints the queued orders on the first call
// and then every 3000th (10000th in alternate-mark mode).
void print_queued_remote_orders(Engine& e, std::int16_t mode);

}  // namespace pos::engine
