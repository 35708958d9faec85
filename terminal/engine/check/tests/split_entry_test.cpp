// A line found again by its description and amount: by an entry given, or by the one a split kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/check/split_entry.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

// A check line with its 32-character description (columns 36-67), its amount (69-76) and its
// void mark (29).
std::string line_of(const std::string& description, const std::string& amount, char mark = ' ') {
    std::string l(128, ' ');
    l[26] = '1';
    l[29] = mark;
    l.replace(30, 5, "11001");
    std::string d = description;
    d.resize(32, ' ');
    l.replace(36, 32, d);
    l.replace(69, 8, amount);
    l[79] = '1';
    return l;
}

// The 64-character entry of a line: its columns 26-89.
std::string entry_of(const std::string& line) { return line.substr(26, 64); }

class SplitEntryTest : public EngineTest {
  protected:
    void set_lines(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            engine.state.tables.write(Role::kCheckLines, static_cast<int>(i + 1), lines[i].data());
        engine.state.check.line_count = static_cast<std::int16_t>(lines.size());
    }
};

TEST_F(SplitEntryTest, FindsTheFirstLineThatIsNotVoidWithTheSameDescriptionAndAmount) {
    const std::string burger = line_of("BURGER  Classic", "    6.50");
    const std::vector<std::string> check = {
        line_of("FRIES", "    2.25"),
        line_of("BURGER  Classic", "    6.50", 'V'),  // void: passed over
        line_of("BURGER  Classic", "    7.50"),       // another amount
        line_of("BURGER  Classic w", "    6.50"),     // the description differs past column 43
        burger,                                       // line 5
        burger,                                       // the same again: the first one counts
    };
    struct Case {
        const char* what;
        std::string entry;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"the first not void, same text and amount", entry_of(burger), 5},
        {"an item found at line 1", entry_of(check[0]), 1},
        {"a text no line has", entry_of(line_of("SODA", "    1.25")), 0},
        {"a text with an amount no line has", entry_of(line_of("FRIES", "    2.26")), 0},
    };
    set_lines(check);
    for (const Case& c : cases) {
        std::int16_t line = -1;
        find_line_by_text(engine, c.entry.data(), line);
        EXPECT_EQ(line, c.expected) << c.what;
    }
}

TEST_F(SplitEntryTest, AnEmptyCheckHasNoLine) {
    engine.state.check.line_count = 0;
    std::int16_t line = -1;
    find_line_by_text(engine, entry_of(line_of("FRIES", "    2.25")).data(), line);
    EXPECT_EQ(line, 0);
}

TEST_F(SplitEntryTest, TheKeptEntryFindsItsLineAfterTheLinesMoved) {
    const std::string fries = line_of("FRIES", "    2.25");
    const std::string soda = line_of("SODA", "    1.25");
    set_lines({fries, soda});
    save_entry_for_split(engine, entry_of(soda).data());
    // The kept entry: 64 characters and the line count.
    char kept[256];
    engine.state.tables.read(Role::kSplitEntry, 1, kept);
    EXPECT_EQ(std::string(kept, 64), entry_of(soda));
    EXPECT_EQ(kept[64], 2);
    EXPECT_EQ(kept[65], 0);

    std::int16_t line = -1;
    find_saved_line(engine, line);
    EXPECT_EQ(line, 2);
    // The check reordered: the same entry is found where the line went.
    set_lines({soda, line_of("PIE", "    4.75"), fries});
    find_saved_line(engine, line);
    EXPECT_EQ(line, 1);
    // A card reply stored meanwhile does not touch the kept entry.
    char reply[256];
    std::memset(reply, 'x', sizeof reply);
    engine.state.tables.write(Role::kCardReplies, 11, reply);
    find_saved_line(engine, line);
    EXPECT_EQ(line, 1);
}

}  // namespace
}  // namespace pos::engine
