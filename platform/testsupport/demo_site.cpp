#include "platform/testsupport/demo_site.h"

#include <cstdlib>
#include <string>

namespace pos::testsupport {

bool make_demo_site(const std::filesystem::path& root, const std::filesystem::path& build_dir) {
    std::filesystem::create_directories(root);
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
    const std::string cmd = "BUILD_DIR='" + build_dir.string() + "' bash '" + script + "' '" + root.string() + "' > '" +
                            (root / "make.out").string() + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool install_credit_simulator(const std::filesystem::path& root, const std::filesystem::path& build_dir) {
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/creditsim/install-creditsim.sh";
    const std::string cmd = "BUILD_DIR='" + build_dir.string() + "' bash '" + script + "' '" + root.string() +
                            "' > '" + (root / "install-creditsim.out").string() + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace pos::testsupport
