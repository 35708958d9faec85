#include "orderdisplay/console/tile_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "orderdisplay/console/tests/order_display_cases.h"
#include "orderdisplay/console/tests/record_builder.h"
#include "platform/testsupport/temp_site.h"

namespace pos::od {
namespace {

// The local copy: each record at (number - 1) x 128, nothing between them.
std::filesystem::path write_copy(const testsupport::TempSiteRoot& site,
                                 const std::vector<oracle::Record>& records) {
    std::filesystem::path path = site.path() / "Order.Que";
    std::ofstream out(path, std::ios::binary);
    for (const auto& r : records) {
        OrderRecord bytes = testing::build_record(r);
        out.seekp(static_cast<std::streamoff>(r.number - 1) * 128);
        out.write(reinterpret_cast<const char*>(bytes.data()), 128);
    }
    return path;
}

// Ranges as console 1's lines of the site's range file.
void load_ranges(const testsupport::TempSiteRoot& site, ItemRanges& ranges,
                 const std::vector<std::pair<int, int>>& pairs) {
    std::string text;
    for (auto [low, high] : pairs) text += "1," + std::to_string(low) + "," + std::to_string(high) + "\n";
    site.write("C/pos/VpluList.doc", text);
    ASSERT_TRUE(ranges.Load(item_range_file(), 1));
}

std::vector<std::string> tile_texts(const Tile& t) {
    std::vector<std::string> texts;
    for (const auto& row : t.rows) {
        texts.push_back(row[0]);
        for (int col = 1; col < kListColumns; ++col) EXPECT_EQ(row[col], "");
    }
    return texts;
}

std::vector<std::vector<std::string>> detail_rows(const Tile& t) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : t.rows) rows.emplace_back(row.begin(), row.end());
    return rows;
}

TEST(TileBoard, HandWorkedFills) {
    for (const auto& c : oracle::tile_cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempSiteRoot site;
        ItemRanges ranges;
        load_ranges(site, ranges, c.ranges);
        TileBoard board(ranges);
        board.set_recall_mode(c.recall_mode);
        board.set_order_to_show(c.order_record);
        board.FillTile(write_copy(site, c.records));

        EXPECT_EQ(tile_texts(board.tile(1)), c.tile_rows);
        EXPECT_EQ(detail_rows(board.tile(0)), c.detail_rows);
        EXPECT_EQ(board.tile(1).occupied, c.occupied);
        const Tile& target = board.tile(c.recall_mode ? 0 : 1);
        EXPECT_EQ(target.time, c.time_hhmm);
        EXPECT_EQ(target.order_number, c.order_number);
        EXPECT_EQ(target.open, c.open);
        for (int k = 2; k <= kTileCount; ++k) EXPECT_FALSE(board.tile(k).occupied);
    }
}

// A one-line order: header at `header`, its line right after it.
std::vector<oracle::Record> one_line_order(int header, const std::string& order, const std::string& item) {
    char hdr[16], line[16];
    std::snprintf(hdr, sizeof hdr, "%04d", header);
    std::snprintf(line, sizeof line, "%04d", header + 1);
    std::string line5 = std::string("0") + line;
    return {{header,
             {{0, hdr},
              {4, "1200"},
              {8, "0"},
              {15, "0"},
              {20, order},
              {98, "D"},
              {102, "  1"},
              {105, "  0"},
              {111, line5},
              {116, line5}}},
            {header + 1,
             {{0, line},
              {4, "1200"},
              {8, "1"},
              {15, "0"},
              {18, "01"},
              {20, order},
              {30, item},
              {36, "ITEM    "},
              {60, "    1.00"},
              {111, "00000"},
              {116, std::string("0") + hdr}}}};
}

struct Station {
    testsupport::TempSiteRoot site;
    ItemRanges ranges;
    shell::RecordTable tables;
    OrderHistory history{tables};
    std::filesystem::path copy;

    // Orders 1-7 at headers 10, 20, ... 70; order 1's only item lies outside the station's range.
    Station() {
        load_ranges(site, ranges, {{11001, 11999}});
        std::vector<oracle::Record> records;
        for (int n = 1; n <= 7; ++n) {
            auto order = one_line_order(n * 10, "00000" + std::to_string(n), n == 1 ? "21001" : "11001");
            records.insert(records.end(), order.begin(), order.end());
            history.AddToHistory(testing::build_record(order[0]));
        }
        copy = write_copy(site, records);
    }
};

// Oldest first, left to right; an order none of whose lines concern the station is taken (it is
// not offered again) but leaves the tile free; the seventh waits while every tile is taken.
TEST(TileBoard, WaitingOrdersFillTheLeftmostFreeTile) {
    Station s;
    TileBoard board(s.ranges);
    EXPECT_TRUE(board.ShowNextWaitingOrder(s.history, s.copy));
    EXPECT_FALSE(board.tile(1).occupied);
    for (int n = 2; n <= 6; ++n) EXPECT_TRUE(board.ShowNextWaitingOrder(s.history, s.copy));
    for (int k = 1; k <= kTileCount; ++k) EXPECT_EQ(board.tile(k).order_number, k + 1) << k;
    EXPECT_TRUE(board.AllOccupied());
    EXPECT_FALSE(board.ShowNextWaitingOrder(s.history, s.copy));
    // Order 7's history entry (the newest) still waits.
    EXPECT_EQ((*s.history.Entry(1))[121], '0');
    EXPECT_EQ((*s.history.Entry(2))[121], 'V');

    board.ToggleTileSelection(2);
    board.ClearSelectedTiles();
    EXPECT_TRUE(board.ShowNextWaitingOrder(s.history, s.copy));
    EXPECT_EQ(board.tile(2).order_number, 7);
    EXPECT_TRUE(board.tile(2).occupied);
    EXPECT_EQ(tile_texts(board.tile(2)), std::vector<std::string>{"ITEM                      ##0"});
    EXPECT_EQ(board.tile(2).background, (Rgb{150, 255, 255}));
    EXPECT_FALSE(board.ShowNextWaitingOrder(s.history, s.copy));
}

// Order 8 sent with CLASSIC takes tile 1. CHEESE added to it: the header comes again with two
// lines and the next tile shows CHEESE alone. The header then comes closed with the same two
// lines: no tile.
TEST(TileBoard, AnAddOnShowsOnlyItsNewLines) {
    testsupport::TempSiteRoot site;
    ItemRanges ranges;
    load_ranges(site, ranges, {{1, 99999}});
    shell::RecordTable tables;
    OrderHistory history(tables);
    TileBoard board(ranges);
    std::vector<oracle::Record> records = one_line_order(10, "000008", "11001");
    records[1].fields.push_back({36, "CLASSIC "});
    std::filesystem::path copy = write_copy(site, records);
    ASSERT_TRUE(history.AddToHistory(testing::build_record(records[0])));
    EXPECT_TRUE(board.ShowNextWaitingOrder(history, copy));
    EXPECT_EQ(tile_texts(board.tile(1)), std::vector<std::string>{"CLASSIC                   ##0"});

    oracle::Record header = records[0];
    header.fields.push_back({102, "  1"});
    header.fields.push_back({105, "  1"});
    header.fields.push_back({116, "00012"});
    records[0] = header;
    records.push_back({12,
                       {{0, "0012"},
                        {4, "1205"},
                        {8, "1"},
                        {15, "0"},
                        {18, "01"},
                        {20, "000008"},
                        {30, "11002"},
                        {36, "CHEESE  "},
                        {60, "    1.00"},
                        {111, "00011"},
                        {116, "00010"}}});
    copy = write_copy(site, records);
    ASSERT_TRUE(history.AddToHistory(testing::build_record(header)));
    EXPECT_TRUE(board.ShowNextWaitingOrder(history, copy));
    EXPECT_EQ(tile_texts(board.tile(2)), std::vector<std::string>{"CHEESE                    ##0"});
    EXPECT_EQ(board.tile(2).order_number, 8);

    header.fields.push_back({39, "1"});
    records[0] = header;
    copy = write_copy(site, records);
    EXPECT_FALSE(history.AddToHistory(testing::build_record(header)));
    EXPECT_FALSE(board.ShowNextWaitingOrder(history, copy));
    EXPECT_FALSE(board.tile(3).occupied);
    EXPECT_TRUE(board.tile(3).rows.empty());
}

// Order 16 sent with CLASSIC takes tile 1. Transferred to order 20 and accepted there, CLASSIC
// becomes a line of order 20 (its order number, its header, the transfer's mark 'A' at 121 and the
// order it came from at 102): order 20's header then brings it as a line the display has not had
// under that header, yet the kitchen made it already under order 16. No second tile for it; a
// COLA added to order 20 afterwards is new work and takes the next tile alone.
TEST(TileBoard, LinesATransferMovedInTakeNoSecondTile) {
    testsupport::TempSiteRoot site;
    ItemRanges ranges;
    load_ranges(site, ranges, {{1, 99999}});
    shell::RecordTable tables;
    OrderHistory history(tables);
    TileBoard board(ranges);
    std::vector<oracle::Record> records = one_line_order(10, "000016", "11001");
    records[1].fields.push_back({36, "CLASSIC "});
    std::filesystem::path copy = write_copy(site, records);
    ASSERT_TRUE(history.AddToHistory(testing::build_record(records[0])));
    EXPECT_TRUE(board.ShowNextWaitingOrder(history, copy));
    EXPECT_EQ(tile_texts(board.tile(1)), std::vector<std::string>{"CLASSIC                   ##0"});

    // The accepted transfer: order 16's header closed with state 'A' (no order of the display's),
    // order 20's header at record 30 with the moved line as its only one.
    records[0].fields.push_back({98, "A"});
    records[0].fields.push_back({39, "1"});
    records[1].fields.push_back({20, "000020"});
    records[1].fields.push_back({102, "000016"});
    records[1].fields.push_back({116, "00030"});
    records[1].fields.push_back({121, "A"});
    oracle::Record destination{30,
                               {{0, "0030"},
                                {4, "1210"},
                                {8, "0"},
                                {15, "0"},
                                {20, "000020"},
                                {98, " "},
                                {102, "  1"},
                                {105, "  0"},
                                {111, "00011"},
                                {116, "00011"}}};
    records.push_back(destination);
    copy = write_copy(site, records);
    EXPECT_FALSE(history.AddToHistory(testing::build_record(records[0])));
    history.AddToHistory(testing::build_record(destination));
    board.ShowNextWaitingOrder(history, copy);
    EXPECT_FALSE(board.tile(2).occupied) << tile_texts(board.tile(2)).size() << " rows";

    // COLA added to order 20.
    destination.fields.push_back({105, "  1"});
    destination.fields.push_back({116, "00032"});
    records.back() = destination;
    records.push_back({32,
                       {{0, "0032"},
                        {4, "1215"},
                        {8, "1"},
                        {15, "0"},
                        {18, "01"},
                        {20, "000020"},
                        {30, "11003"},
                        {36, "COLA    "},
                        {60, "    1.00"},
                        {111, "00011"},
                        {116, "00030"}}});
    copy = write_copy(site, records);
    ASSERT_TRUE(history.AddToHistory(testing::build_record(destination)));
    EXPECT_TRUE(board.ShowNextWaitingOrder(history, copy));
    ASSERT_TRUE(board.tile(2).occupied);
    EXPECT_EQ(tile_texts(board.tile(2)), std::vector<std::string>{"COLA                      ##0"});
    EXPECT_EQ(board.tile(2).order_number, 20);

    // Both tiles bumped, order 20 recalled out of recall mode: the staff asked for the order, and
    // its first free tile shows it whole, the moved CLASSIC too.
    board.ToggleTileSelection(1);
    board.ToggleTileSelection(2);
    board.ClearSelectedTiles();
    board.CompactTiles();
    board.set_order_to_show(30);
    board.FillTile(copy);
    ASSERT_TRUE(board.tile(1).occupied);
    EXPECT_EQ(board.tile(1).order_number, 20);
    EXPECT_EQ(tile_texts(board.tile(1)),
              (std::vector<std::string>{"CLASSIC                   ##0", "COLA                      ##0"}));
}

// A console that starts (or starts again) after order 16 was moved into order 20 finds 16 closed
// in state 'A', which it never shows, and order 20 with 16's CLASSIC as its only line: the kitchen's
// one tile for that work is order 20's, as the grill printed it.
TEST(TileBoard, AConsoleStartedAfterATransferShowsTheMovedLinesUnderTheirNewOrder) {
    testsupport::TempSiteRoot site;
    ItemRanges ranges;
    load_ranges(site, ranges, {{1, 99999}});
    shell::RecordTable tables;
    OrderHistory history(tables);
    TileBoard board(ranges);
    std::vector<oracle::Record> records = one_line_order(10, "000016", "11001");
    records[0].fields.push_back({98, "A"});
    records[0].fields.push_back({39, "1"});
    records[1].fields.push_back({36, "CLASSIC "});
    records[1].fields.push_back({20, "000020"});
    records[1].fields.push_back({102, "000016"});
    records[1].fields.push_back({116, "00030"});
    records[1].fields.push_back({121, "A"});
    records.push_back({30,
                       {{0, "0030"},
                        {4, "1210"},
                        {8, "0"},
                        {15, "0"},
                        {20, "000020"},
                        {98, " "},
                        {102, "  1"},
                        {105, "  0"},
                        {111, "00011"},
                        {116, "00011"}}});
    const std::filesystem::path copy = write_copy(site, records);
    // The copy read from its first record, as at every start.
    for (const oracle::Record& r : records) history.AddToHistory(testing::build_record(r));
    EXPECT_TRUE(board.ShowNextWaitingOrder(history, copy));
    ASSERT_TRUE(board.tile(1).occupied);
    EXPECT_EQ(board.tile(1).order_number, 20);
    EXPECT_EQ(tile_texts(board.tile(1)), std::vector<std::string>{"CLASSIC                   ##0"});
}

TEST(TileBoard, RecallModeTakesNoWaitingOrder) {
    Station s;
    TileBoard board(s.ranges);
    board.set_recall_mode(true);
    EXPECT_FALSE(board.ShowNextWaitingOrder(s.history, s.copy));
    EXPECT_EQ((*s.history.Entry(7))[121], '0');
    EXPECT_TRUE(board.tile(0).rows.empty());
}

// With every tile taken a recalled order goes onto the detail list; the tiles stay as they are.
TEST(TileBoard, AllTilesTakenFillsTheDetailList) {
    Station s;
    TileBoard board(s.ranges);
    for (int n = 1; n <= 7; ++n) board.ShowNextWaitingOrder(s.history, s.copy);
    board.set_order_to_show(30);
    board.FillTile(s.copy);
    EXPECT_EQ(
        detail_rows(board.tile(0)),
        (std::vector<std::vector<std::string>>{{"000-00031    ", "ITEM          ", "12:00", "01", "00031"}}));
    EXPECT_EQ(board.tile(0).order_number, 3);
    EXPECT_EQ(board.tile(5).order_number, 6);
    EXPECT_EQ(board.tile(5).rows.size(), 1u);

    // Filling a tile again empties the detail list.
    board.ToggleTileSelection(1);
    board.ClearSelectedTiles();
    board.FillTile(s.copy);
    EXPECT_TRUE(board.tile(0).rows.empty());
    EXPECT_EQ(board.tile(1).order_number, 3);
}

// An order the copy does not hold (past its end, or number 0) leaves the target empty and free.
TEST(TileBoard, MissingOrderShowsNothing) {
    Station s;
    TileBoard board(s.ranges);
    for (int record : {0, 500}) {
        board.set_order_to_show(record);
        board.FillTile(s.copy);
        EXPECT_FALSE(board.tile(1).occupied) << record;
        EXPECT_TRUE(board.tile(1).rows.empty()) << record;
    }
}

TEST(TileBoard, HandWorkedHeaderCaptions) {
    for (const auto& c : oracle::header_caption_cases) {
        SCOPED_TRACE(c.name);
        Station s;
        TileBoard board(s.ranges);
        Tile& t = board.tile(3);
        t.occupied = true;
        t.order_number = c.order_number;
        t.time = c.tile_time_hhmm;
        board.tile(2).header = "left";
        board.UpdateTileHeaders(s.history, c.now_hhmm / 100 * 60 + c.now_hhmm % 100);
        EXPECT_EQ(t.header, c.caption);
        EXPECT_EQ(board.tile(2).header, "left");
    }
}

// Before any order has come the headers are not touched.
TEST(TileBoard, HeadersWaitForTheFirstOrder) {
    ItemRanges ranges;
    shell::RecordTable tables;
    OrderHistory empty(tables);
    TileBoard board(ranges);
    board.tile(1).occupied = true;
    board.tile(1).header = "~";
    board.UpdateTileHeaders(empty, 600);
    EXPECT_EQ(board.tile(1).header, "~");
}

}  // namespace
}  // namespace pos::od
