#include "terminal/shell/document/text_feed_ring.h"

#include <algorithm>
#include <cstring>

namespace pos::shell {

namespace {

constexpr char kIgnoredMark[] = "ussion";  // at bytes 4-9: a chunk that carries no lines
constexpr std::size_t kExactChunk = 137;
constexpr std::size_t kSkipAfterLineFeed = 5;
constexpr std::size_t kSkipAfterAngle = 6;

}  // namespace

void TextFeedRing::store(std::string line) {
    if (index_ == 0 && ring_.size() < static_cast<std::size_t>(kLines)) ring_.resize(kLines);
    ring_[static_cast<std::size_t>(index_)] = std::move(line);
    index_ = (index_ + 1) % kLines;
}

void TextFeedRing::StoreFeedText(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t mark = sizeof kIgnoredMark - 1;
    if (count >= kLeadingBytes + mark && std::memcmp(bytes + kLeadingBytes, kIgnoredMark, mark) == 0) return;
    std::size_t start = kLeadingBytes;
    while (start < count) {
        const std::uint8_t* begin = bytes + start;
        const std::uint8_t* end = bytes + count;
        const std::uint8_t* stop = std::find_if(begin, end, [](std::uint8_t c) { return c == '\n' || c == '<'; });
        // The line ends at its terminator or at a zero byte before it, whichever comes first.
        const std::uint8_t* zero = std::find(begin, stop, 0);
        store(std::string(begin, zero));
        if (stop == end) break;  // the chunk's last line had no terminator
        const std::size_t at = static_cast<std::size_t>(stop - bytes);
        const bool line_feed = *stop == '\n';
        // After a '<' the whole chunk counts as angle-terminated, but a line feed's own rule comes
        // first and a chunk of exactly 137 bytes skips nothing.
        if (count == kExactChunk) {
            start = at + 1;
        } else if (line_feed) {
            start = at + kSkipAfterLineFeed;
        } else {
            start = at + kSkipAfterAngle;
        }
    }
}

bool TextFeedRing::ReadFeedLine(int n, std::size_t max, std::string* line) const {
    if (n > kLines) return false;
    line->clear();
    if (n < 1 || static_cast<std::size_t>(n) > ring_.size()) return true;
    const std::string& stored = ring_[static_cast<std::size_t>(n - 1)];
    line->assign(stored, 0, std::min(max, stored.size()));
    return true;
}

}  // namespace pos::shell
