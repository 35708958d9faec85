/*
 * Writes the response unchanged to a file through POSIX calls, and separately prints a masked copy
 * to a stdio stream.
 */
#include "consoletools/txlink/response_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pos::txlink {
namespace {

// The C locale's isgraph() || isspace(), spelt out so that no locale a caller set changes the echo.
bool shown_as_itself(unsigned char c) {
    return (c >= 0x21 && c <= 0x7e) || c == ' ' || (c >= '\t' && c <= '\r');
}

// write may take only part of the data, so the loop moves on by what was taken: 4 of 10 bytes
// leaves 6 for the next call.
bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ResponseWrite write_response_file(const char* path, const char* bytes, std::size_t size) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return ResponseWrite::kCannotCreate;
    bool ok = write_all(fd, bytes, size);
    // close can report a write error that came late, so its result counts even when write_all
    // succeeded.
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(path);
        return ResponseWrite::kCannotWrite;
    }
    return ResponseWrite::kWritten;
}

void echo_response(std::FILE* out, const char* bytes, std::size_t size) {
    std::fputs("Response data: [", out);
    for (std::size_t i = 0; i < size; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        std::fputc(shown_as_itself(c) ? c : '*', out);
    }
    std::fputs("]\n", out);
}

}  // namespace pos::txlink
