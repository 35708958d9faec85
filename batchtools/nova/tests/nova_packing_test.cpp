// Transaction records packed into detail lines of at most 230 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/nova/nova_lines.h"

namespace pos::batch::nova {
namespace {

struct PackCase {
    const char* name;
    std::vector<int> lengths;  // record i is lengths[i] times the letter 'a' + i
    // Each line as the indexes of its records.
    std::vector<std::vector<int>> lines;
};

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

std::string RecordOf(int i, int length) {
    return std::string(static_cast<std::size_t>(length), static_cast<char>('a' + i));
}

class Packing : public ::testing::TestWithParam<PackCase> {};

TEST_P(Packing, FollowsTheLineLimit) {
    const PackCase& c = GetParam();
    const std::string prefix(30, 'P');
    std::vector<std::string> records;
    for (std::size_t i = 0; i < c.lengths.size(); ++i)
        records.push_back(RecordOf(static_cast<int>(i), c.lengths[i]));
    std::vector<std::string> expected;
    for (const auto& line : c.lines) {
        std::string l = prefix;
        for (int i : line) l += records[static_cast<std::size_t>(i)];
        expected.push_back(l);
    }
    EXPECT_EQ(PackDetailLines(prefix, records), expected);
}

// With a prefix of 30: while records follow, 230 is too long; the last line may be 230.
INSTANTIATE_TEST_SUITE_P(
    Rows, Packing,
    ::testing::Values(PackCase{"None", {}, {}}, PackCase{"One", {50}, {{0}}},
                      PackCase{"ReachingTheLimitStartsANewLine", {100, 100, 10}, {{0}, {1, 2}}},
                      PackCase{"OneUnderTheLimitJoins", {99, 100, 10}, {{0, 1}, {2}}},
                      PackCase{"LastLineOfExactly230", {100, 100}, {{0, 1}}},
                      PackCase{"LastLineOf231Splits", {100, 101}, {{0}, {1}}},
                      // A record too long for any line still goes out, alone.
                      PackCase{"LongRecordFirst", {250, 10}, {{0}, {1}}},
                      PackCase{"LongRecordInTheMiddle", {10, 250, 10}, {{0}, {1}, {2}}},
                      PackCase{"LongRecordAlone", {250}, {{0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::batch::nova
