// The link between devicesim and the simulated device libraries that a terminal loads (the POS
// device library and the USB cash-drawer library): a local stream socket that devicesim serves
// while it runs, named by the registry value "Device Simulator" of the key "Libraries" (a path
// below the site root, or absolute). Lines of tab-separated fields, each ended by a newline:
//   library -> devicesim: "hello" KIND (pos or usb) once connected;
//                         "call" ID ENTRY fields...: a call of an entry, answered by
//                         "re" ID "ok" VALUE or "re" ID "fail" ERROR;
//                         "note" TEXT: something for devicesim to show.
//   devicesim -> a POS library: "online" TYPE NUMBER PORT SLOT SUBTYPE, "offline" TYPE,
//                         "swipe" NUMBER TRACK1 TRACK2 TRACK3 (a track left empty was not read).
// A library never sends card track text back, only counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pos::tools::link {

inline constexpr char kLibrariesKey[] = "Libraries";
inline constexpr char kLinkValue[] = "Device Simulator";
inline constexpr char kLinkSocket[] = "run/devicesim-libraries.sock";

// The error numbers of a call that devicesim was told to refuse.
inline constexpr int kOpenRefused = 106;
inline constexpr int kControlRefused = 107;

std::vector<std::string> split_fields(const std::string& line);
std::string join_fields(const std::vector<std::string>& fields);

// Whether `text` holds only characters that track 1 (space to '_') or tracks 2 and 3 ('0' to
// '?') can carry.
bool track_fits(int track, const std::string& text);

// The card data of a swipe: one record per track read (track id 1, 2 or 4 in 32 bits, 16 bits
// not used, a 16-bit byte count, the bytes), little-endian; track 1 characters as their value
// less 0x20, tracks 2 and 3 as their value less 0x30. Cut at `limit` bytes.
std::vector<std::uint8_t> pack_card_data(const std::string& track1, const std::string& track2,
                                         const std::string& track3, std::size_t limit);

// The socket the site's registry names now; empty when no devicesim names one.
std::filesystem::path link_socket_path();

// A connected stream socket to `path`, or -1.
int connect_link(const std::filesystem::path& path);

// Writes the whole line (a newline added); false when the link is gone.
bool send_line(int fd, const std::vector<std::string>& fields);

// The lines that arrived on a socket, cut at newlines.
class LineReader {
  public:
    // Reads what is there (one read); false at the end of the link or on an error.
    bool read_from(int fd);
    // The next whole line, without its newline; false when none is complete yet.
    bool next(std::string& line);
    void clear() { buffer_.clear(); }

  private:
    std::string buffer_;
};

}  // namespace pos::tools::link
