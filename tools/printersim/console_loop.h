// A simulator's console: the commands a person types, one a line, until `stop` is set or a
// command asks to stop; input that ends leaves the simulator running without commands.
#pragma once

#include <csignal>
#include <functional>
#include <string>

namespace pos::tools {

// `command` runs each line typed and answers false to stop; `look` runs after each wait of up to
// `wait_ms` (the simulator shows what its devices did meanwhile).
void run_console(volatile std::sig_atomic_t& stop, const std::function<bool(const std::string&)>& command,
                 const std::function<void()>& look, int wait_ms);

}  // namespace pos::tools
