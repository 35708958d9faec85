// The posreg command: lists keys and values of the site's registry store, reads, writes and
// deletes values and keys.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pos::tools {

// Exit codes of posreg.
constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;     // the key or value is missing
constexpr int kExitUsage = 2;        // bad command line or bad key name
constexpr int kExitStoreFailed = 3;  // the store could not be written

// Runs posreg with its arguments (without the program name); output and errors go to the
// streams given. Returns the exit code.
int run_posreg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pos::tools
