/*
 * Carries lines of tab-separated fields over a Unix stream socket that is found through the
 * registry. send_line joins and writes the fields; the other end collects bytes with LineReader
 * and cuts each line up again with split_fields. A stream keeps no message bounds, so one read can
 * bring half a line or several, and next has to be called until it returns false after each
 * read_from. The card helpers check a swipe's track text and pack it into binary records.
 */
#include "tools/devicesim/library_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/paths.h"
#include "platform/registry.h"

namespace pos::tools::link {

// Empty fields are kept, because a field is known by its place: a swipe line with track 1 left
// empty still yields five fields. An empty line yields one empty field.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) return out;
        from = tab + 1;
    }
}

// Nothing is escaped, so a tab or newline inside a field would shift the fields or end the line
// early.
std::string join_fields(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        out += fields[i];
    }
    return out;
}

bool track_fits(int track, const std::string& text) {
    const unsigned char low = track == 1 ? 0x20 : 0x30;
    const unsigned char high = track == 1 ? 0x5F : 0x3F;
    // Compared as unsigned, so a byte from 0x80 up falls above the range. An empty text fits.
    for (unsigned char c : text)
        if (c < low || c > high) return false;
    return true;
}

std::vector<std::uint8_t> pack_card_data(const std::string& track1, const std::string& track2,
                                         const std::string& track3, std::size_t limit) {
    std::vector<std::uint8_t> out;
    auto put16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    const struct {
        unsigned id;
        const std::string* text;
        unsigned char base;
        unsigned char mask;
    } tracks[] = {{1, &track1, 0x20, 0x3F}, {2, &track2, 0x30, 0x0F}, {4, &track3, 0x30, 0x0F}};
    // A track 1 of "A" gives the bytes 01 00 00 00, 00 00, 01 00, 21: id, unused half-word, count,
    // then 0x41 less 0x20.
    for (const auto& t : tracks) {
        if (t.text->empty()) continue;
        put16(t.id);
        put16(0);
        put16(0);
        put16(static_cast<unsigned>(t.text->size()));
        for (unsigned char c : *t.text) out.push_back(static_cast<std::uint8_t>((c - t.base) & t.mask));
    }
    // The cut can fall inside a record, whose count still states the full length.
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::filesystem::path link_socket_path() {
    std::optional<std::string> value = platform::Registry::machine().read_string(kLibrariesKey, kLinkValue);
    if (!value || value->empty()) return {};
    std::filesystem::path p(*value);
    return p.is_absolute() ? p : platform::site_root() / p;
}

int connect_link(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // The path needs room for its closing zero byte. An empty path, as link_socket_path returns
    // when no socket is named, also ends here.
    if (s.empty() || s.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_line(int fd, const std::vector<std::string>& fields) {
    const std::string line = join_fields(fields) + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool LineReader::read_from(int fd) {
    char buf[1024];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<std::size_t>(n));
    std::memset(buf, 0, sizeof buf);  // it may have carried a card's tracks
    return true;
}

bool LineReader::next(std::string& line) {
    const std::size_t nl = buffer_.find('\n');
    if (nl == std::string::npos) return false;
    line.assign(buffer_, 0, nl);
    std::fill(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(nl + 1), '\0');
    buffer_.erase(0, nl + 1);
    return true;
}

}  // namespace pos::tools::link
