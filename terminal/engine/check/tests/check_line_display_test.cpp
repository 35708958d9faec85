// Check lines as the order line list shows them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/engine/check/check_line_display.h"

namespace pos::engine {
namespace {

// A 128-character check line with the given fields (offset, text); the rest blank.
std::string line(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string l(128, ' ');
    for (const auto& [at, text] : fields) l.replace(static_cast<std::size_t>(at), text.size(), text);
    return l;
}

// The list line's text at a column.
std::string at(const std::string& list, int column, int n) { return list.substr(static_cast<std::size_t>(column), static_cast<std::size_t>(n)); }

TEST(CheckLineDisplay, ListColumnsOfTheLineKinds) {
    struct Case {
        const char* what;
        std::string check_line;
        std::size_t length;
        std::vector<std::pair<int, std::string>> expected;  // column, text
    } cases[] = {
        // The quantity as the writer leaves it ("qqqqq.qq" from column 60) reads "qqq.qq"; the
        // item's group in columns 98-101 is no unit count.
        {"an item of check 1",
         line({{4, "1030"}, {26, "1"}, {28, "1"}, {30, "11001"}, {36, std::string("CLASSIC\0", 8)},
               {60, "    1.00"}, {69, "    8.95"}, {79, "1"}, {94, "1001"}, {98, "0001"}}),
         80,
         {{0, " "}, {2, "CLASSIC "}, {15, "  1.00"}, {21, " "}, {22, "    8.95"}, {33, "11001"}, {40, "     "}}},
        {"a plain item of group 2, a quantity of 2.5",
         line({{26, "1"}, {28, "1"}, {30, "21001"}, {36, "MARGHER "}, {60, "    2.50"}, {69, "   27.50"},
               {98, "0002"}}),
         80,
         {{15, "  2.50"}, {21, " "}, {22, "   27.50"}}},
        {"a settled, held item of split check 2, three units",
         line({{4, "1030"}, {26, "2"}, {27, "s"}, {28, "3"}, {29, "H"}, {30, "11002"}, {36, "CHEESE  "},
               {60, "   12.00"}, {69, "    9.50"}, {94, "1001"}, {98, "0001"}}),
         80,
         {{0, "2"}, {15, " 12.00"}, {21, "q"}, {31, "sH11002"}, {40, "10:30"}, {46, "1001"}}},
        {"a long-text item", line({{30, "11003"}, {36, "BACON   "}, {44, "U"}, {45, "NO PICKLES, EXTRA SAUCE "}}), 80,
         {{2, "BACON   "}, {52, "NO PICKLES, EXTRA SAUCE "}}},
        {"a void modifier", line({{29, "V"}, {36, "        "}, {45, "NO ONION"}, {79, "m"}}), 80,
         {{6, "NO ONION"}, {2, "    "}, {33, "     "}, {70, "V"}}},
        {"a void payment with its amount",
         line({{29, "V"}, {30, "91101"}, {45, "CASH"}, {69, "   20.00"}}), 40,
         {{2, "CASH"}, {15, "*VOID*  "}, {28, "   20.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string list = format_list_line(c.check_line.data());
        ASSERT_EQ(list.size(), c.length);
        EXPECT_EQ(list.find('\0'), std::string::npos);
        for (const auto& [column, text] : c.expected) EXPECT_EQ(at(list, column, static_cast<int>(text.size())), text) << column;
    }
}

}  // namespace
}  // namespace pos::engine
