/*
 * Checks how received chunks turn into numbered lines: one helper feeds text in as bytes, the
 * other reads a line back by its number, counted from 1. The tests cover splitting at terminators,
 * the wrap after 1000 lines, and reads of numbers that hold nothing. No ring is shared between
 * tests or table cases, so numbering starts afresh in each.
 */
#include "terminal/shell/document/text_feed_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::shell {
namespace {

void store(TextFeedRing& ring, const std::string& chunk) {
    ring.StoreFeedText(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
}

// Starts from "unset" so that an empty result proves the read cleared the string rather than left
// it alone.
std::string line(const TextFeedRing& ring, int n, std::size_t max = 80) {
    std::string out = "unset";
    EXPECT_TRUE(ring.ReadFeedLine(n, max, &out)) << n;
    return out;
}

TEST(TextFeedRing, ChunksSplitIntoLinesByTheirTerminators) {
    struct Case {
        const char* what;
        std::string chunk;
        std::vector<std::string> lines;
    };
    const std::string exact = [] {
        // 137 bytes: four leading bytes, lines of 43 characters each ended by a line feed.
        std::string c = "HEAD";
        // 4 + 3 * 44 = 136 bytes, so the resize adds a single 'd', which becomes the unterminated
        // last line.
        c += std::string(43, 'a') + "\n" + std::string(43, 'b') + "\n" + std::string(43, 'c') + "\n";
        c.resize(137, 'd');
        return c;
    }();
    // The zero-byte case passes its length, 17, because a string built from the bare literal would
    // stop at the zero.
    const std::vector<Case> cases = {
        {"line feeds skip the four bytes after them", "HEADFIRST\nxxxxSECOND\n", {"FIRST", "SECOND"}},
        {"a '<' skips five", "HEADONE<xxxxxTWO<", {"ONE", "TWO"}},
        {"a chunk of exactly 137 bytes skips only the terminator",
         exact,
         {std::string(43, 'a'), std::string(43, 'b'), std::string(43, 'c'), std::string(1, 'd')}},
        {"a last line without a terminator is stored and ends the chunk", "HEADDONE\nxxxxPART", {"DONE", "PART"}},
        {"a zero byte ends a line early", std::string("HEADAB\0CD\nxxxxEF\n", 17), {"AB", "EF"}},
        {"the first four bytes never make a line", "ABC", {}},
        {"a chunk whose bytes 4-9 read ussion carries nothing", "HEADussion\nxxxxLINE\n", {}},
    };
    for (const auto& c : cases) {
        TextFeedRing ring;
        store(ring, c.chunk);
        EXPECT_EQ(ring.index(), static_cast<int>(c.lines.size())) << c.what;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(line(ring, static_cast<int>(i) + 1), c.lines[i]) << c.what;
        }
    }
}

TEST(TextFeedRing, TheThousandFirstLineOverwritesTheFirst) {
    TextFeedRing ring;
    // Each chunk holds one line, so number 1001 finds the index back at 0, replaces "1" and leaves
    // the index at 1.
    for (int i = 1; i <= 1001; ++i) store(ring, "HEAD" + std::to_string(i) + "\n");
    EXPECT_EQ(ring.index(), 1);
    EXPECT_EQ(line(ring, 1), "1001");
    EXPECT_EQ(line(ring, 2), "2");
    EXPECT_EQ(line(ring, 1000), "1000");
}

TEST(TextFeedRing, NumbersOutsideTheRingAndLinesThatNeverCame) {
    TextFeedRing ring;
    std::string out;
    EXPECT_FALSE(ring.ReadFeedLine(1001, 80, &out));
    EXPECT_EQ(line(ring, 0), "");
    EXPECT_EQ(line(ring, 5), "");
    store(ring, "HEAD" + std::string(100, 'z') + "\n");
    EXPECT_EQ(line(ring, 1), std::string(80, 'z'));
    EXPECT_EQ(line(ring, 2), "");
    EXPECT_EQ(line(ring, 0), "");
    EXPECT_EQ(line(ring, -3), "");
}

}  // namespace
}  // namespace pos::shell
