// The order host's side of a terminal's text-feed link: the 66-character order stream records the
// terminal sends, cut out of whatever the socket delivers, and the 80-character feed lines sent
// back, each framed as the terminal's feed ring reads a chunk (four bytes that belong to no line,
// the line, a line feed).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pos::tools {

inline constexpr std::size_t kStreamRecord = 66;
inline constexpr std::size_t kFeedLineLength = 80;

// Collects received bytes into whole records.
class StreamRecords {
  public:
    // The records completed by these bytes.
    std::vector<std::string> take(const char* bytes, std::size_t n);

  private:
    std::string partial_;
};

// The text as an 80-character line (cut or blank padded), framed for sending; `sequence` fills
// the four leading bytes.
std::string framed_feed_line(std::string_view text, int sequence);

// One line of a script or of the console.
struct HostCommand {
    enum class Kind { kNone, kSend, kWait, kQuit } kind = Kind::kNone;
    std::string text;  // the feed line (kSend), the start a record must have (kWait)
};
// "#..." and blank lines are nothing; "wait TEXT" waits for a record beginning with TEXT; "quit";
// any other line is a feed line.
HostCommand parse_host_command(std::string_view line);

}  // namespace pos::tools
