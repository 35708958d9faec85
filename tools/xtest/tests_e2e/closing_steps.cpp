/*
 * Stateless checks that read the disk or the given text afresh on each call, so a test can poll
 * them while a closing runs.
 */
#include "tools/xtest/tests_e2e/closing_steps.h"

#include "platform/testsupport/temp_site.h"

namespace pos::xtest {

bool closing_program_ran(const std::filesystem::path& pos_dir) {
    return testsupport::read_file(pos_dir / "closing.log").find("closing program ran in") !=
           std::string::npos;
}

std::filesystem::path report_file(const std::filesystem::path& dir, const std::string& prefix) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Directory order is unspecified, so among several matches any may be returned.
        if (name.size() == prefix.size() + 4 && name.rfind(prefix, 0) == 0) return entry.path();
    }
    return {};
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Moving on by one counts overlaps too: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace pos::xtest
