/*
 * Checks how BridgeText stores a counted run of bytes, ends it with a zero and hands it back,
 * either as text, which empties the buffer, or as raw bytes, which does not. Each case starts with
 * its own buffer.
 */
#include "terminal/shell/core/bridge_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pos::shell {
namespace {

TEST(BridgeText, PutEndsTheTextWithAZeroByteRightAfterIt) {
    BridgeText t;
    std::memset(t.bytes().data(), 'z', kBridgeTextSize);
    t.put("ABCDE", 3);
    // The length 5 is given because a string built from the literal alone would end at its inner
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.bytes().data()), 5), std::string("ABC\0z", 5));
    EXPECT_EQ(t.text_length(), 3u);
}

TEST(BridgeText, TakeCopiesUpToTheZeroByteWithoutTerminatorAndEmptiesTheBuffer) {
    BridgeText t;
    t.put("HELLO", 5);
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(t.take(out, 3), 3u);
    EXPECT_EQ(std::string(out, 8), "HEL#####");
    EXPECT_EQ(t.bytes()[0], 0);
    // Nothing left: the caller's field stays as it was.
    EXPECT_EQ(t.take(out, 8), 0u);
    EXPECT_EQ(std::string(out, 8), "HEL#####");
}

TEST(BridgeText, GetLeavesTheBufferAsItIs) {
    BridgeText t;
    // The inner zeros show that get goes by the count: a copy ending at a zero byte would bring 1
    // byte, not 5.
    std::vector<std::uint8_t> record = {1, 0, 2, 0, 3};
    t.put(record.data(), record.size());
    std::uint8_t out[5] = {};
    EXPECT_EQ(t.get(out, 5), 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 5), record);
    EXPECT_EQ(t.bytes()[4], 3);
}

TEST(BridgeText, APutOfTheWholeBufferKeepsRoomForTheTerminator) {
    BridgeText t;
    std::vector<char> big(kBridgeTextSize + 50, 'q');
    t.put(big.data(), big.size());
    EXPECT_EQ(t.text_length(), kBridgeTextSize - 1);
    EXPECT_EQ(t.bytes()[kBridgeTextSize - 1], 0);
}

}  // namespace
}  // namespace pos::shell
