#include "batchtools/dovrin/trace_trim.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace pos::batch {

namespace fs = std::filesystem;

void TrimTraceLog(const fs::path& log, const fs::path& tmp, std::size_t keep) {
    std::error_code ec;
    if (fs::exists(tmp, ec)) {
        fs::remove(tmp, ec);
        if (ec) return;
    }
    if (fs::exists(log, ec)) {
        fs::rename(log, tmp, ec);
        if (ec) return;
    }
    // Created when missing, never truncated: an empty log is moved back as an empty log.
    {
        std::ofstream touch(tmp, std::ios::binary | std::ios::app);
        if (!touch) return;
    }

    std::ifstream in(tmp, std::ios::binary);
    if (!in) return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();

    // Line starts; a last line without its end counts as a line.
    std::size_t lines = 0;
    std::size_t cut = 0;
    std::size_t ends_seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || i + 1 == text.size()) ++lines;
    }
    if (lines <= keep) {
        fs::rename(tmp, log, ec);
        return;
    }
    const std::size_t skip = lines - keep;
    for (std::size_t i = 0; i < text.size() && ends_seen < skip; ++i) {
        if (text[i] == '\n') {
            ++ends_seen;
            cut = i + 1;
        }
    }
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(text.data() + cut, static_cast<std::streamsize>(text.size() - cut));
}

}  // namespace pos::batch
