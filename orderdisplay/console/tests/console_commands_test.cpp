#include "orderdisplay/console/console_commands.h"

#include <gtest/gtest.h>

#include "orderdisplay/console/tests/order_display_cases.h"

namespace pos::od {
namespace {

// The window's recall operations, as the commands reach them.
struct RecallCalls : RecallCommands {
    void ToggleRecall() override { calls.push_back("ToggleRecall"); }
    void RecallNext() override { calls.push_back("RecallNext"); }
    void RecallPrevious() override { calls.push_back("RecallPrevious"); }
    std::vector<std::string> calls;
};

struct Console {
    ItemRanges ranges;
    TileBoard board{ranges};
    RecallCalls recall;
    ConsoleCommands commands{board};
    std::vector<std::string> statuses;

    Console() {
        commands.set_status_listener([this](const std::string& s) { statuses.push_back(s); });
        commands.set_recall_commands(&recall);
    }

    // Tile k holds order `number` as one row; every header shows a text of its own, so a header
    // left alone can be told from one that was set.
    void Hold(int k, int number, bool open = true) {
        Tile& t = board.tile(k);
        t.rows = {ListRow{"ORDER " + std::to_string(number)}};
        t.occupied = true;
        t.order_number = number;
        t.time = 1100 + number % 100;
        t.open = open;
    }
};

std::string old_header(int k) {
    return "header " + std::to_string(k);
}

TEST(ConsoleCommands, HandWorkedBumps) {
    for (const auto& c : oracle::bump_cases) {
        SCOPED_TRACE(c.name);
        Console console;
        for (int k = 1; k <= kTileCount; ++k) {
            console.board.tile(k).header = old_header(k);
            if (int n = c.occupied_before[k - 1]) console.Hold(k, n);
        }
        for (const auto& w : c.words) console.commands.HandleBumpBarText(w);

        for (int k = 1; k <= kTileCount; ++k) {
            SCOPED_TRACE(k);
            const Tile& t = console.board.tile(k);
            int n = c.after[k - 1];
            EXPECT_EQ(t.occupied, n != 0);
            if (n != 0) {
                EXPECT_EQ(t.order_number, n);
                EXPECT_EQ(t.time, 1100 + n % 100);
                EXPECT_EQ(t.rows, std::vector<ListRow>{ListRow{"ORDER " + std::to_string(n)}});
            } else {
                EXPECT_TRUE(t.rows.empty());
            }
            const std::string& want = c.captions_after[k - 1];
            EXPECT_EQ(t.header, want.empty() ? old_header(k) : want);
        }
        EXPECT_EQ(console.commands.status_caption(), c.status_after);
        EXPECT_FALSE(console.commands.bump_active());
    }
}

// The staff see "Bump Active" while a bump is carried out, selection or not, and "~" after it.
TEST(ConsoleCommands, BumpShowsActiveThenIdle) {
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        Console console;
        console.Hold(1, 101);
        if (selected) console.commands.HandleBumpBarText("1");
        console.statuses.clear();
        console.commands.HandleBumpBarText("bump");
        ASSERT_FALSE(console.statuses.empty());
        EXPECT_EQ(console.statuses.front(), "Bump Active");
        EXPECT_EQ(console.statuses.back(), "~");
        EXPECT_EQ(console.board.tile(1).occupied, !selected);
    }
}

// After a bump the open orders stand on the open colour, the closed ones on white, also where a
// tile was selected when the bump came.
TEST(ConsoleCommands, BumpRecoloursTheTiles) {
    Console console;
    console.Hold(1, 101);
    console.Hold(2, 102);
    console.Hold(3, 103, false);
    console.Hold(4, 104);
    for (const char* w : {"1", "4", "bump"}) console.commands.HandleBumpBarText(w);
    EXPECT_EQ(console.board.tile(1).order_number, 102);
    EXPECT_EQ(console.board.tile(1).background, (Rgb{150, 255, 255}));
    EXPECT_EQ(console.board.tile(2).order_number, 103);
    EXPECT_EQ(console.board.tile(2).background, (Rgb{255, 255, 255}));
    EXPECT_FALSE(console.board.tile(3).occupied);
    EXPECT_FALSE(console.board.AnySelected());
}

// A bumped open order leaves its tile white, though no order moved into it.
TEST(ConsoleCommands, ABumpedTileStaysWhite) {
    Console console;
    for (int k = 1; k <= kTileCount; ++k) console.Hold(k, 100 + k);
    for (const char* w : {"5", "bump"}) console.commands.HandleBumpBarText(w);
    EXPECT_FALSE(console.board.tile(5).occupied);
    EXPECT_EQ(console.board.tile(5).background, (Rgb{255, 255, 255}));
    EXPECT_EQ(console.board.tile(4).background, (Rgb{150, 255, 255}));
}

// "recall", "down" and "up" go to the recall commands alone: the status caption that recall mode
// sets is not overwritten.
TEST(ConsoleCommands, RecallWordsGoToTheRecallCommands) {
    Console console;
    console.Hold(2, 102);
    for (const char* w : {"recall", "down", "up", "Recall", "UP", "down "})
        console.commands.HandleBumpBarText(w);
    EXPECT_EQ(console.recall.calls,
              (std::vector<std::string>{"ToggleRecall", "RecallNext", "RecallPrevious"}));
    EXPECT_EQ(console.statuses, (std::vector<std::string>{"~", "~", "~"}));
    EXPECT_TRUE(console.board.tile(2).occupied);
    EXPECT_FALSE(console.board.AnySelected());

    // Without a window to carry them out, the recall words change nothing.
    console.commands.set_recall_commands(nullptr);
    console.statuses.clear();
    for (const char* w : {"recall", "down", "up"}) console.commands.HandleBumpBarText(w);
    EXPECT_TRUE(console.statuses.empty());
}

// Selecting changes a tile's colour only; "0", "12" and a digit with noise select nothing.
TEST(ConsoleCommands, TileWordsToggleSelection) {
    Console console;
    console.Hold(3, 103);
    for (const char* w : {"0", "12", "3 ", "6"}) console.commands.HandleBumpBarText(w);
    EXPECT_FALSE(console.board.AnySelected());
    console.commands.HandleBumpBarText("3");
    EXPECT_TRUE(console.board.tile(3).selected);
    EXPECT_EQ(console.board.tile(3).background, (Rgb{255, 255, 150}));
    EXPECT_TRUE(console.board.tile(3).occupied);
    console.commands.HandleBumpBarText("3");
    EXPECT_FALSE(console.board.tile(3).selected);
    EXPECT_EQ(console.board.tile(3).background, (Rgb{255, 255, 255}));
    EXPECT_EQ(console.board.tile(3).rows.size(), 1u);
}

}  // namespace
}  // namespace pos::od
