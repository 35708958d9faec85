/*
 * Feeds bytes into a queue, reads back what is left and compares the two: which keys PutKey takes,
 * changes or drops, what PushInput adds past those rules, and what TakeDigits removes from the
 * head. The table cases each build a fresh queue, so an open sequence or a spent acceptance never
 * carries over into the next case.
 */
#include "terminal/shell/document/input_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::shell {
namespace {

// Reads until the empty marker, so a queued byte equal to kQueueEmpty would end the list early. It
// consumes the queue: a check on the head has to come first.
std::vector<int> drain(InputQueue& q) {
    std::vector<int> out;
    for (std::uint8_t b = q.GetKey(); b != kQueueEmpty; b = q.GetKey()) out.push_back(b);
    return out;
}

TEST(InputQueue, KeysPassTheQueueRules) {
    struct Case {
        const char* what;
        bool accept;
        std::vector<std::uint8_t> keys;
        std::vector<int> queued;
        bool accept_after;
    };
    const std::vector<Case> cases = {
        {"a scanner sequence while acceptance is off reaches nothing", false, {0x11, '1', '2', 13}, {}, false},
        {"while it is on the sequence is queued as it is and acceptance ends", true, {0x11, '1', '2', 13},
         {0x11, '1', '2', 13}, false},
        {"a carriage return outside a sequence is queued", false, {'7', 13}, {'7', 13}, false},
        {"programmable key V6 (250) becomes table entry 5", false, {250}, {105}, false},
        {"an entry of 255 makes the key do nothing", false, {249}, {}, false},
        {"bytes from 129 to 243 pass unchanged", false, {129, 200, 243}, {129, 200, 243}, false},
        {"a key after an accepted sequence goes in", true, {0x11, '5', 13, '9'}, {0x11, '5', 13, '9'}, false},
    };
    for (const auto& c : cases) {
        InputQueue q;
        // Entry i holds 100 + i, so a result names the entry used. The entries count down from key
        // 255: 250 uses entry 5 and gives 105, 249 uses entry 6.
        for (int i = 0; i < kProgramKeyCount; ++i) q.set_program_key(i, static_cast<std::uint8_t>(100 + i));
        q.set_program_key(6, 255);
        q.set_accept(c.accept);
        for (auto k : c.keys) q.PutKey(k);
        EXPECT_EQ(drain(q), c.queued) << c.what;
        EXPECT_EQ(q.accept(), c.accept_after) << c.what;
    }
}

TEST(InputQueue, PushedBytesSkipTheRulesAndAnEmptyQueueGives255) {
    InputQueue q;
    EXPECT_EQ(q.GetKey(), 0xFF);
    q.PutKey(0x11);  // opens a sequence that would swallow keys
    q.PushInput('x');
    q.PushInput(250);
    // PushInput leaves 250 as it is, where PutKey would look it up in the key table.
    EXPECT_EQ(drain(q), (std::vector<int>{'x', 250}));
}

// The digits typed ahead of the sign-on dialog go to it; what is not a digit, and everything
// after it, stays for the engine to read.
TEST(InputQueue, TheDigitsAtItsHeadAreTakenOffUpToALimit) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::size_t most;
        std::string taken;
        std::vector<int> left;
    };
    const std::vector<Case> cases = {
        {"an operator's number", {'1', '0', '0', '1'}, 100, "1001", {}},
        {"an empty queue", {}, 100, "", {}},
        {"up to the limit", {'1', '2', '3', '4', '5'}, 3, "123", {'4', '5'}},
        {"a key before the digits keeps them all", {20, '1', '0'}, 100, "", {20, '1', '0'}},
        {"digits after another key stay", {'4', '2', 13, '7'}, 100, "42", {13, '7'}},
        {"a scanner sequence is no digit", {0x11, '9', 13}, 100, "", {0x11, '9', 13}},
    };
    for (const auto& c : cases) {
        InputQueue q;
        // With acceptance off the scanner case would queue nothing and prove nothing about
        // TakeDigits.
        q.set_accept(true);
        for (auto k : c.keys) q.PutKey(k);
        EXPECT_EQ(q.TakeDigits(c.most), c.taken) << c.what;
        EXPECT_EQ(drain(q), c.left) << c.what;
    }
}

}  // namespace
}  // namespace pos::shell
