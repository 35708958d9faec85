// The order display as a kitchen runs it: Lumacor as console 1 (the grill: burgers, salads and
// fries) of the demo site, frame address 6, on an X server of its own, against the site's real
// TKV_TS and TKV_FS. Orders come from Pelmora as terminal 4, rung by touch, and from the engine on
// its own host link as terminal 4 (for several orders quickly, before Pelmora starts). The tiles
// are read back through Lumacor's touch map, their colours from pictures of its screen, kept as
// lumacor_x_*.png.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/lumacor_on_x.h"

#ifdef POS_LUMACOR
namespace pos::xtest {
namespace {

// Orders sent before the console starts come from the copy of ORDER.QUE it takes at its
// connection: the oldest first, one at a time, into tiles 1, 2 and 3 from left to right; the copy
// in its working folder holds the server's records as they stand.
TEST_F(LumacorOnX, OrdersSentBeforeTheStartFillTheTilesOldestFirst) {
    ASSERT_TRUE(place_order("31", {kClassic})) << console();
    ASSERT_TRUE(place_order("32", {kCheese})) << console();
    ASSERT_TRUE(place_order("33", {kBacon})) << console();
    ASSERT_TRUE(posted("33", 1)) << console();

    ASSERT_TRUE(start_lumacor());
    // Every distinct state of the tiles until the third order shows, watched closely: a tile
    // fills at most once a second.
    const std::array<std::string, 5> empty{};
    std::vector<std::array<std::string, 5>> seen;
    const bool third = testsupport::poll_for(
        [&] {
            const auto m = read_touch_map(lumacor_map);
            if (!m || !m->control(kTiles[0])) return false;
            const auto tiles = tiles_of(*m);
            if (seen.empty() || seen.back() != tiles) seen.push_back(tiles);
            return !tiles[2].empty();
        },
        kScreenLimitMs);
    std::string history;
    for (const auto& s : seen) history += describe_tiles(s) + "--\n";
    ASSERT_TRUE(third) << history << lumacor_diagnostics();
    const std::array<std::string, 5> one{"CLASSIC", "", "", "", ""};
    const std::array<std::string, 5> two{"CLASSIC", "CHEESE", "", "", ""};
    const std::array<std::string, 5> three{"CLASSIC", "CHEESE", "BACON", "", ""};
    if (seen.front() == empty) seen.erase(seen.begin());
    EXPECT_EQ(seen, (std::vector<std::array<std::string, 5>>{one, two, three})) << history;
    const auto shown =
        console_when([](const TouchMap& m) { return header_text(m, 3).rfind(" 33 ", 0) == 0; });
    ASSERT_TRUE(shown) << lumacor_diagnostics();
    EXPECT_EQ(header_text(*shown, 1).rfind(" 31 ", 0), 0u) << header_text(*shown, 1);
    EXPECT_EQ(header_text(*shown, 2).rfind(" 32 ", 0), 0u) << header_text(*shown, 2);
    const QImage shot = console_shot("copy_three_orders");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(tile_colour(shot, *shown, k), kOpenColour) << "tile " << k;
    EXPECT_NE(tile_colour(shot, *shown, 4), kOpenColour);

    const std::vector<std::string> server = written_records(find_without_case(pos_dir, "ORDER.QUE"));
    const std::vector<std::string> copy = written_records(site.path() / "C" / "Lorwen1" / "ORDER.QUE");
    // At least the file's header and each order's header and line.
    ASSERT_GE(server.size(), 1u + 3 * 2) << console();
    ASSERT_EQ(copy.size(), server.size());
    for (std::size_t r = 0; r < server.size(); ++r) EXPECT_EQ(copy[r], server[r]) << "record " << r;
}

// While the console runs: a pizza-only order concerns console 2 and takes no tile here; a mixed
// one takes tile 1 with its burger and fries lines only; then a sale rung on Pelmora by touch
// (CLASSIC, CHEESE, BACON and Send) takes the next free tile, tile 2, with those three lines and
// its order number in the header.
TEST_F(LumacorOnX, NewOrdersTakeTheNextFreeTileWithTheConsolesLinesOnly) {
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return m.control(kTiles[0]) != nullptr; }))
        << lumacor_diagnostics();
    ASSERT_TRUE(place_order("51", {kMargher})) << console();
    ASSERT_TRUE(place_order("52", {kMargher, kClassic, kFries})) << console();
    ASSERT_TRUE(posted("52", 3)) << console();
    std::vector<std::string> codes;
    for (const QueuedOrder& o : read_order_que(find_without_case(pos_dir, "ORDER.QUE")))
        if (o.number == "000052")
            for (const std::string& l : o.lines) codes.push_back(l.substr(30, 5));
    EXPECT_EQ(codes, (std::vector<std::string>{"11001", "21001", "41001"}));
    const auto mixed = console_when([](const TouchMap& m) { return !tile_text(m, 1).empty(); });
    ASSERT_TRUE(mixed) << lumacor_diagnostics();
    // The pizza-only order came first: had it taken a tile, it would be tile 1.
    EXPECT_EQ(tiles_of(*mixed), (std::array<std::string, 5>{"CLASSIC | FRIES", "", "", "", ""}))
        << describe_tiles(tiles_of(*mixed));
    EXPECT_EQ(header_text(*mixed, 1).rfind(" 52 ", 0), 0u) << header_text(*mixed, 1);
    console_shot("mixed_order");

    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    keep_screenshot("lumacor_x_pelmora_sale");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    const auto rung = console_when([](const TouchMap& m) { return !tile_text(m, 2).empty(); });
    ASSERT_TRUE(rung) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*rung),
              (std::array<std::string, 5>{"CLASSIC | FRIES", "CLASSIC | CHEESE | BACON", "", "", ""}))
        << describe_tiles(tiles_of(*rung));
    const auto header =
        console_when([](const TouchMap& m) { return header_text(m, 2).rfind(" 12 ", 0) == 0; });
    EXPECT_TRUE(header) << lumacor_diagnostics();
    console_shot("pelmora_sale_in_tile_2");
}

// The grill cooks the salads too (its printer takes them): a sale rung by touch with a burger and,
// from the salads' page, a Caesar and a Greek salad shows all three in the grill's tile, as its
// kitchen ticket lists them.
TEST_F(LumacorOnX, TheGrillsTileShowsTheSaladsItCooks) {
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return m.control(kTiles[0]) != nullptr; }))
        << lumacor_diagnostics();
    const SaleScript burger{"1001", "14", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(burger)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, burger)) << diagnostics();
    const auto page = driver->wait_for([](const TouchMap& m) { return m.key("&Salads") != nullptr; });
    ASSERT_TRUE(page && driver->touch(*page->key("&Salads"))) << diagnostics();
    const SaleScript salads{"1001", "14", {"CAESAR", "GREEK"}, "Send"};
    ASSERT_TRUE(ring_items(*driver, salads)) << diagnostics();
    keep_screenshot("lumacor_x_pelmora_burger_and_salads");
    ASSERT_TRUE(send_order(*driver, salads)) << diagnostics();
    const auto rung = console_when([](const TouchMap& m) { return !tile_text(m, 1).empty(); });
    ASSERT_TRUE(rung) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*rung), (std::array<std::string, 5>{"CLASSIC | CAESAR | GREEK", "", "", "", ""}))
        << describe_tiles(tiles_of(*rung));
    EXPECT_EQ(header_text(*rung, 1).rfind(" 14 ", 0), 0u) << header_text(*rung, 1);
    console_shot("burger_and_salads");
}

// Six orders for five tiles: the sixth waits. Tile 2's header touched picks it (the selected
// colour), BUMP clears it: tiles 3 to 5 move one to the left and the waiting order comes into
// tile 5. Exit ends the console with code 0.
TEST_F(LumacorOnX, ABumpedTileMakesRoomForTheWaitingOrder) {
    const std::vector<std::pair<std::string, PresetItem>> orders = {
        {"41", kClassic}, {"42", kCheese}, {"43", kBacon}, {"44", kChicken}, {"45", kVeggie}, {"46", kFries}};
    for (const auto& [number, item] : orders) ASSERT_TRUE(place_order(number, {item})) << console();
    ASSERT_TRUE(posted("46", 1)) << console();
    ASSERT_TRUE(start_lumacor());
    const std::array<std::string, 5> five{"CLASSIC", "CHEESE", "BACON", "CHICKEN", "VEGGIE"};
    const auto full = console_when(
        [&](const TouchMap& m) { return tiles_of(m) == five && header_text(m, 5).rfind(" 45 ", 0) == 0; });
    ASSERT_TRUE(full) << lumacor_diagnostics();
    QImage shot = console_shot("five_tiles_full");
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(tile_colour(shot, *full, k), kOpenColour) << "tile " << k;

    const MapTarget* header2 = full->control(kHeaders[1]);
    ASSERT_TRUE(header2 && console_driver->touch(*header2));
    shot = shot_when_tile_shows("tile_2_selected", *full, 2, kSelectedColour);
    EXPECT_EQ(tile_colour(shot, *full, 2), kSelectedColour);
    for (int k : {1, 3, 4, 5}) EXPECT_EQ(tile_colour(shot, *full, k), kOpenColour) << "tile " << k;
    // The sixth order still waits: every tile is taken.
    EXPECT_EQ(tiles_of(*console_when([](const TouchMap&) { return true; })), five);

    const MapTarget* bump = full->control(kBumpKey);
    ASSERT_TRUE(bump && console_driver->touch(*bump));
    const std::array<std::string, 5> after{"CLASSIC", "BACON", "CHICKEN", "VEGGIE", "FRIES"};
    const auto moved = console_when(
        [&](const TouchMap& m) { return tiles_of(m) == after && header_text(m, 5).rfind(" 46 ", 0) == 0; });
    ASSERT_TRUE(moved) << lumacor_diagnostics();
    EXPECT_EQ(header_text(*moved, 2).rfind(" 43 ", 0), 0u) << header_text(*moved, 2);
    EXPECT_EQ(header_text(*moved, 4).rfind(" 45 ", 0), 0u) << header_text(*moved, 4);
    shot = shot_when_tile_shows("after_bump", *moved, 2, kOpenColour);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(tile_colour(shot, *moved, k), kOpenColour) << "tile " << k;

    const MapTarget* exit_key = moved->control(kExitKey);
    ASSERT_TRUE(exit_key && console_driver->touch(*exit_key));
    EXPECT_EQ(lumacor.wait_exit(kScreenLimitMs), 0) << lumacor_diagnostics();
}

// Three orders in tiles 1 to 3; tile 1 picked by its header and bumped by touch. From the bump on,
// every map of the screen has each header over its own order's lines: 37's over BACON when BACON
// moves into tile 2, never 36's, the order that stood there. The idle status and a freed tile's
// header carry "~", which shows no letter: their fields are blue through and through, while a
// header with an order shows its number in white.
TEST_F(LumacorOnX, HeadersMoveWithTheirOrdersAndAFreedHeaderShowsNoLetter) {
    const std::vector<std::pair<std::string, PresetItem>> orders = {
        {"35", kClassic}, {"36", kCheese}, {"37", kBacon}};
    for (const auto& [number, item] : orders) ASSERT_TRUE(place_order(number, {item})) << console();
    ASSERT_TRUE(posted("37", 1)) << console();
    ASSERT_TRUE(start_lumacor());
    const std::array<std::string, 5> three{"CLASSIC", "CHEESE", "BACON", "", ""};
    const auto full = console_when(
        [&](const TouchMap& m) { return tiles_of(m) == three && header_text(m, 3).rfind(" 37 ", 0) == 0; });
    ASSERT_TRUE(full) << lumacor_diagnostics();
    constexpr int kStatus = 1458;
    // White pixels inside a field's edge: the letters of its caption.
    auto letters = [](const QImage& shot, const TouchMap& m, int id) {
        const MapTarget* t = m.control(id);
        if (!t) return -1;
        int n = 0;
        const QRect inner = t->rect.adjusted(3, 3, -3, -3);
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (QColor(shot.pixel(x, y)) == QColor(255, 255, 255)) ++n;
        return n;
    };
    QImage shot = console_shot("headers_three_orders");
    const MapTarget* status = full->control(kStatus);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->caption, "~");
    EXPECT_EQ(letters(shot, *full, kStatus), 0) << "the idle status shows a letter";
    EXPECT_GT(letters(shot, *full, kHeaders[0]), 0) << "order 35's header shows no number";

    const MapTarget* header1 = full->control(kHeaders[0]);
    ASSERT_TRUE(header1 && console_driver->touch(*header1));
    shot = shot_when_tile_shows("headers_tile_1_picked", *full, 1, kSelectedColour);
    ASSERT_EQ(tile_colour(shot, *full, 1), kSelectedColour) << lumacor_diagnostics();
    const MapTarget* bump = full->control(kBumpKey);
    ASSERT_TRUE(bump && console_driver->touch(*bump));

    const std::array<std::string, 5> bumped{"CHEESE", "BACON", "", "", ""};
    std::string off;  // every map seen with a header over another order's lines
    const auto settled = watch_headers_until([&](const TouchMap& m) { return tiles_of(m) == bumped; },
                                             {{"CLASSIC", "35"}, {"CHEESE", "36"}, {"BACON", "37"}}, off);
    ASSERT_TRUE(settled) << lumacor_diagnostics();
    EXPECT_TRUE(off.empty()) << off;
    EXPECT_EQ(header_text(*settled, 3), "~");
    shot = console_shot("headers_after_bump");
    EXPECT_EQ(letters(shot, *settled, kHeaders[2]), 0) << "the freed header shows a letter";
    EXPECT_EQ(letters(shot, *settled, kStatus), 0) << "the idle status shows a letter";
    EXPECT_GT(letters(shot, *settled, kHeaders[0]), 0) << "order 36's header shows no number";
}

// The servers going away under a running console: TKV_FS ended by its process id (TKV_TS starts
// it again), then TKV_TS closed and started again on the same port. The console runs on, links
// again, and shows the next order in the next free tile; the order it showed before does not come
// back as a new one.
TEST_F(LumacorOnX, TheConsoleRunsOnThroughTheServersRestarts) {
    ASSERT_TRUE(place_order("61", {kClassic})) << console();
    ASSERT_TRUE(posted("61", 1)) << console();
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return tile_text(m, 1) == "CLASSIC"; }))
        << lumacor_diagnostics();

    const pid_t fs = file_server_pid();
    ASSERT_GT(fs, 0) << "TKV_FS is no child of TKV_TS";
    const std::size_t ups = occurrences(console(), kFileServerUp);
    ASSERT_EQ(::kill(fs, SIGKILL), 0);
    ASSERT_TRUE(
        testsupport::poll_for([&] { return occurrences(console(), kFileServerUp) > ups; }, kSiteUpLimitMs))
        << console();

    const std::string ts_up = "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n";
    const std::size_t ts_ups = occurrences(console(), ts_up);
    const std::size_t fs_ups = occurrences(console(), kFileServerUp);
    ts.stop();
    ASSERT_TRUE(start_terminal_server(true));
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string c = console();
            return occurrences(c, ts_up) > ts_ups && occurrences(c, kFileServerUp) > fs_ups;
        },
        kSiteUpLimitMs))
        << console();
    EXPECT_EQ(lumacor.wait_exit(0), -1) << "the console ended with the server";

    ASSERT_TRUE(place_order("62", {kCheese})) << console();
    const auto next = console_when([](const TouchMap& m) { return !tile_text(m, 2).empty(); });
    ASSERT_TRUE(next) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*next), (std::array<std::string, 5>{"CLASSIC", "CHEESE", "", "", ""}))
        << describe_tiles(tiles_of(*next));
    // Had the first order come back, it would wait before this one.
    ASSERT_TRUE(place_order("63", {kBacon})) << console();
    const auto third = console_when([](const TouchMap& m) { return !tile_text(m, 3).empty(); });
    ASSERT_TRUE(third) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*third), (std::array<std::string, 5>{"CLASSIC", "CHEESE", "BACON", "", ""}))
        << describe_tiles(tiles_of(*third));
    EXPECT_EQ(header_text(*third, 3).rfind(" 63 ", 0), 0u) << header_text(*third, 3);
    console_shot("after_server_restarts");
    // It linked again to the new TKV_TS: that server saw it connect.
    EXPECT_GE(occurrences(console(), "TKV_TS: terminal 6 connected from 127.0.0.1\n"), 2u) << console();
    EXPECT_EQ(lumacor.wait_exit(0), -1);
}

// Order 22 rung on Pelmora by touch and sent open takes tile 1. Opened again later and paid in
// cash, its header comes back with the cash line: that is no new work for the kitchen, no tile
// shows it again. Order 23, sent next, takes tile 2; had order 22 come back, it would wait
// before 23 and take tile 2 itself.
TEST_F(LumacorOnX, AnOrderPaidLaterDoesNotComeBackAsANewTile) {
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return m.control(kTiles[0]) != nullptr; }))
        << lumacor_diagnostics();
    const SaleScript sent{"1001", "22", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(sent)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sent)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sent)) << diagnostics();
    const auto shown = console_when([](const TouchMap& m) {
        return tile_text(m, 1) == "CLASSIC | CHEESE" && header_text(m, 1).rfind(" 22 ", 0) == 0;
    });
    ASSERT_TRUE(shown) << lumacor_diagnostics();

    // Opened again by its number and paid: CLASSIC 8.95 + CHEESE 9.50 = 18.45, the tax of
    // 8.25 % (1.522125 -> 1.52) leaves 19.97 due; the guest's 20.00 pays it.
    const SaleScript paid{"1001", "22", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, paid)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, paid)) << diagnostics();
    ASSERT_TRUE(pay_typed_cash(*driver, "Balance Due    19.97", "2000")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    ASSERT_TRUE(posted("22", 1)) << console();  // the cash line, the one line new

    next_order_is_the_only_new_tile("paid_order_not_again");
}

// Order 20 (CLASSIC, CHEESE) sent takes tile 1. On the transfer screen 20 is marked to go into
// order 50; 50 opened, the transfer accepted and 50 sent: order 50's header comes with 20's two
// lines moved into it. The kitchen made them already under 20: no second tile. Order 23, sent
// next, takes tile 2; had order 50 taken a tile, it would wait before 23 and take tile 2 itself.
TEST_F(LumacorOnX, AnOrderTransferredToAnotherTakesNoSecondTile) {
    auto key = [&](const std::string& caption) {
        const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    };
    // Digits typed at a prompt that shows `shown` once they are there, then the Enter key.
    auto number = [&](const std::string& digits, const std::string& shown) {
        if (!driver->type(digits)) return false;
        if (!driver->wait_for([&](const TouchMap& m) {
                return field_caption(m, top_view::kPromptLine).find(shown) != std::string::npos;
            }))
            return false;
        return driver->touch_button("Enter");
    };
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return m.control(kTiles[0]) != nullptr; }))
        << lumacor_diagnostics();
    const SaleScript twenty{"1001", "20", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(twenty)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, twenty)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, twenty)) << diagnostics();
    ASSERT_TRUE(console_when([](const TouchMap& m) {
        return tile_text(m, 1) == "CLASSIC | CHEESE" && header_text(m, 1).rfind(" 20 ", 0) == 0;
    })) << lumacor_diagnostics();

    // 20 marked to go into 50 on the transfer screen; 50 opened and the transfer accepted.
    ASSERT_TRUE(sign_on(*driver, twenty)) << diagnostics();
    ASSERT_TRUE(key("Function")) << diagnostics();
    ASSERT_TRUE(key("9 Transfrs")) << diagnostics();
    ASSERT_TRUE(key("AddNew Trs")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Order# to transfer") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(number("20", "20")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Enter Transfer-> Order#") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(number("50", "50")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine4).find("Transfer From  000020") != std::string::npos &&
               m.key("AddNew Trs") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(key("CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter  Order #"); }))
        << diagnostics();
    ASSERT_TRUE(number("50", "50????")) << diagnostics();
    ASSERT_TRUE(key("Accept Trs")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr && order_list_lines(m).size() == 2;
    })) << diagnostics();
    const SaleScript fifty{"1001", "50", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(send_order(*driver, fifty)) << diagnostics();

    next_order_is_the_only_new_tile("transferred_order_not_again");

    // The console started again takes its copy anew: order 20 is closed into 50 and no order of
    // the kitchen's any more, and 50 holds its lines. The grill's work shows once, under 50, then
    // 23 after it.
    lumacor.stop();
    fsys::remove(lumacor_map);
    ASSERT_TRUE(start_lumacor());
    const auto again = console_when([](const TouchMap& m) { return !tile_text(m, 2).empty(); });
    ASSERT_TRUE(again) << lumacor_diagnostics();
    console_shot("transferred_order_after_a_start");
    EXPECT_EQ(tiles_of(*again), (std::array<std::string, 5>{"CLASSIC | CHEESE", "BACON", "", "", ""}))
        << describe_tiles(tiles_of(*again));
    EXPECT_EQ(header_text(*again, 1).rfind(" 50 ", 0), 0u) << header_text(*again, 1);
}

// With the site's credit program: the order paid by a check keyed on the check verification
// form (Manual, the routing and account numbers on its keypad, Post). The form leaves the check
// line's expiry, bytes 102-105, as NUL bytes; the order still takes its tile with its two lines,
// and recalled it shows all three.
class LumacorWithCreditOnX : public LumacorOnX {
  protected:
    LumacorWithCreditOnX() { credit_program = true; }
};

constexpr char kCheckForm[] = "Dialog                Check Verification Process";

TEST_F(LumacorWithCreditOnX, AnOrderPaidByAKeyedCheckTakesItsTile) {
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return m.control(kTiles[0]) != nullptr; }))
        << lumacor_diagnostics();
    // CLASSIC 8.95 + CHEESE 9.50 = 18.45 and the tax of 8.25 % (1.522125 -> 1.52): 19.97 due.
    const SaleScript s{"1001", "14", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    19.97") && m.key("Check") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "Check")) << driver->describe_map();
    ASSERT_TRUE(driver->touch_button("Manual", kCheckForm)) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Fed Routing#"); }))
        << driver->describe_map();
    for (const char* digit : {"1", "2", "3", "4", "5", "6", "7", "8"})
        ASSERT_TRUE(driver->touch_button(digit, kCheckForm)) << digit;
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "12345678"); }))
        << driver->describe_map();
    ASSERT_TRUE(driver->touch_button("Enter", kCheckForm));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Account#"); }))
        << driver->describe_map();
    for (const char* digit : {"9", "8", "7", "6"})
        ASSERT_TRUE(driver->touch_button(digit, kCheckForm)) << digit;
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "9876"); }))
        << driver->describe_map();
    keep_screenshot("lumacor_x_check_keyed");
    ASSERT_TRUE(driver->touch_button("Post", kCheckForm));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();

    // The check line as the server keeps it: the check medium, marked a check at 44, blanks where
    // a read check keeps its date (a keyed check has none, and no NUL byte reaches a file).
    const auto orders = orders_once_posted("TKV_FS: order 000014 posted from terminal 4, 3 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 3u) << joined(orders[0].lines);
    const std::string& check = orders[0].lines[2];
    EXPECT_EQ(check.substr(30, 5), "91201") << check;
    EXPECT_EQ(check[44], 'C') << check;
    EXPECT_EQ(check.substr(102, 4), "    ") << check;

    const auto tile = console_when([](const TouchMap& m) { return !tile_text(m, 1).empty(); });
    console_shot("keyed_check_order");
    ASSERT_TRUE(tile) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*tile), (std::array<std::string, 5>{"CLASSIC | CHEESE", "", "", "", ""}))
        << describe_tiles(tiles_of(*tile));
    EXPECT_EQ(header_text(*tile, 1).rfind(" 14 ", 0), 0u) << header_text(*tile, 1);

    // Recalled by touch (RECALL, then its row), the order shows every line on the detail list,
    // the check too.
    constexpr int kRecallKey = 1160;
    constexpr int kRecallList = 1456;
    constexpr int kDetailList = 1455;
    auto rows = [](const TouchMap& m, int id) {
        std::vector<const MapTarget*> out;
        for (const MapTarget& t : m.targets)
            if (t.kind == "row" && t.id == id) out.push_back(&t);
        return out;
    };
    const MapTarget* recall = tile->control(kRecallKey);
    ASSERT_TRUE(recall && console_driver->touch(*recall));
    const auto listed = console_when([&](const TouchMap& m) { return rows(m, kRecallList).size() == 1; });
    ASSERT_TRUE(listed) << lumacor_diagnostics();
    const MapTarget* row = rows(*listed, kRecallList).front();
    EXPECT_NE(row->caption.find(" 000014 "), std::string::npos) << row->caption;
    ASSERT_TRUE(console_driver->touch(*row));
    const auto detail = console_when([&](const TouchMap& m) { return rows(m, kDetailList).size() == 3; });
    console_shot("keyed_check_recalled");
    ASSERT_TRUE(detail) << lumacor_diagnostics();
    const auto lines = rows(*detail, kDetailList);
    EXPECT_EQ(lines[0]->caption.rfind("CLASSIC", 0), 0u) << lines[0]->caption;
    EXPECT_EQ(lines[1]->caption.rfind("CHEESE", 0), 0u) << lines[1]->caption;
    EXPECT_EQ(lines[2]->caption.rfind("Check", 0), 0u) << lines[2]->caption;
}

// A frame address the terminal server never answers (3: below the consoles' 4 to 32) is refused
// before any connection: the box says why, and once it is acknowledged the console ends with 1.
TEST_F(LumacorOnX, ARefusedFrameAddressEndsTheConsoleWithOne) {
    ASSERT_TRUE(start_lumacor({"127.0.0.1", "3", "CONSL1", "BUMPB0", "MONITR0"}));
    const auto box = console_when([](const TouchMap& m) { return m.button("OK", "Lumacor") != nullptr; });
    ASSERT_TRUE(box) << lumacor_diagnostics();
    console_shot("refused_address");
    std::string said;
    for (const MapTarget& t : box->targets)
        if (t.window == "Lumacor" && t.kind != "button") said += t.caption + "\n";
    EXPECT_NE(said.find("Lumacor needs its frame address, a number from 4 to 32"), std::string::npos) << said;
    EXPECT_FALSE(box->control(kTiles[0])) << "the window opened";
    ASSERT_TRUE(console_driver->touch(*box->button("OK", "Lumacor")));
    EXPECT_EQ(lumacor.wait_exit(kScreenLimitMs), 1) << lumacor_diagnostics();
}

// A stop from outside while that box stands ends the console as it ends one with its window open.
TEST_F(LumacorOnX, AStopWhileTheRefusalStandsEndsTheConsole) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(lumacor_map);  // the box seen is this run's
        ASSERT_TRUE(start_lumacor({"127.0.0.1", "3", "CONSL1", "BUMPB0", "MONITR0"}));
        ASSERT_TRUE(console_when([](const TouchMap& m) { return m.button("OK", "Lumacor") != nullptr; }))
            << lumacor_diagnostics();
        ASSERT_EQ(::kill(lumacor.pid(), signal), 0);
        EXPECT_EQ(lumacor.wait_exit(kScreenLimitMs), 1) << lumacor_diagnostics();
    }
}

}  // namespace
}  // namespace pos::xtest
#endif  // POS_LUMACOR
