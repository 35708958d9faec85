/*
 * Loads the request through one open handle, taking the size first and then requiring a single
 * fread to deliver exactly that many bytes.
 */
#include "consoletools/txlink/request_file.h"

#include <sys/stat.h>

#include <memory>

namespace pos::txlink {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool read_request_file(const char* path, std::vector<char>* bytes, std::FILE* err) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        std::fprintf(err, "Error reading request file [%s]. Exiting.\n", path);
        return false;
    }
    struct stat st {};
    if (fstat(fileno(file.get()), &st) != 0) {
        std::fprintf(err, "Couldn't obtain fstat for the file.\n");
        return false;
    }
    auto size = static_cast<std::size_t>(st.st_size);
    // The extra byte stays NUL because fread is limited to size: a 9-byte file gives 10 bytes, an
    // empty file just the NUL.
    bytes->assign(size + 1, '\0');
    std::size_t got = std::fread(bytes->data(), 1, size, file.get());
    if (got != size) {
        std::fprintf(err, "fread returned [%d]\n", static_cast<int>(got));
        return false;
    }
    return true;
}

}  // namespace pos::txlink
