// The demo site for tests and benchmarks that run the real servers.
#pragma once

#include <filesystem>

#include "platform/testsupport/spawned_program.h"

namespace pos::testsupport {

// Lays out the demo site under `root` with the suite's own tools from `build_dir`: true when the
// site script succeeded. Its output is kept in root/make.out either way.
bool make_demo_site(const std::filesystem::path& root, const std::filesystem::path& build_dir = built_path(""));

// Installs the credit simulator of `build_dir` as the demo site's credit program (the terminal
// server then starts it): true when the install script succeeded. Its output is kept in
// root/install-creditsim.out either way.
bool install_credit_simulator(const std::filesystem::path& root,
                              const std::filesystem::path& build_dir = built_path(""));

}  // namespace pos::testsupport
