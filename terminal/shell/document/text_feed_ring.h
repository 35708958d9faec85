// The lines that arrive on the port 721 text feed, kept in a ring of 1000 that the engine reads
// by number (requests 16 and 17). A chunk's first four bytes belong to no line; a line ends at a
// line feed or '<', and the bytes after its end that belong to no line are skipped (four after a
// line feed, five after a '<', none in a chunk of exactly 137 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pos::shell {

class TextFeedRing {
  public:
    static constexpr int kLines = 1000;
    static constexpr std::size_t kLeadingBytes = 4;

    // Splits one received chunk into lines and stores them. Every scan stays inside the chunk.
    void StoreFeedText(const std::uint8_t* bytes, std::size_t count);
    // Line n (1 to 1000; line 1 is ring entry 0), at most `max` characters. A line that never
    // arrived, and line 0, read as empty. False above 1000.
    bool ReadFeedLine(int n, std::size_t max, std::string* line) const;
    // The entry the next line goes to.
    int index() const { return index_; }

  private:
    void store(std::string line);

    std::vector<std::string> ring_;
    int index_ = 0;
};

}  // namespace pos::shell
