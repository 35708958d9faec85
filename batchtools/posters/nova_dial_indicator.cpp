// The dial indicator goes into the deposit file itself: the host reads it from every line's
// prefix, and the archived copy must be the file as it was sent.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "batchtools/posters/nova_deposit_records.h"
#include "platform/unique_fd.h"

namespace pos::batch::nova {

namespace {

constexpr std::size_t kIndicatorAt = 10;  // character 10 of a line, counted from 0

bool ReadAll(int fd, std::string& bytes) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

void RewriteDialIndicator(const std::filesystem::path& file, int indicator) {
    const platform::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));  // never created here
    if (fd.get() < 0) return;
    std::string bytes;
    if (!ReadAll(fd.get(), bytes)) return;
    const char mark = indicator == 0 ? '1' : '0';
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        if (end > start && bytes[end - 1] == '\r') --end;
        if (end - start > kIndicatorAt) {
            const auto at = static_cast<off_t>(start + kIndicatorAt);
            if (::pwrite(fd.get(), &mark, 1, at) != 1) return;
        }
        start = next;
    }
}

}  // namespace pos::batch::nova
