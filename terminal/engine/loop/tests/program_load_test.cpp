// Program load against a scripted site: the panels, the parameter records, the documents, the
// item file and the presets in the order the engine asks for them.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/load/parameter_records.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/site_host.h"
#include "terminal/engine/loop/loop_seams.h"

namespace pos::engine {
namespace {

using testing::SiteItem;

// Builds the 234 data bytes of a server record from pairs of offset and 16-bit word. Offsets count
// from the start of the whole record, whose data begins at 22, so a pair at 180 lands in data[158]
// and data[159]. Offsets from 22 to 254 fit.
std::string words_at(std::initializer_list<std::pair<std::size_t, std::int16_t>> words) {
    // Bytes that no pair names stay blank, not zero: a word read from them is 0x2020, which is
    // 8224. A field that has to read as 0 needs a pair of its own.
    std::string data(234, ' ');
    for (auto [offset, value] : words) {
        // Low byte first: 825 is 0x0339 and is stored as 0x39, then 0x03.
        data[offset - 22] = static_cast<char>(value & 0xFF);
        data[offset - 21] = static_cast<char>((value >> 8) & 0xFF);
    }
    return data;
}

// Items with consecutive codes, all in group 1. Names count from 1, but short names count from 0
// and start over after 100, so the fifth item is code 10005, "ITEM 5", "SHORT4".
std::vector<SiteItem> numbered_items(int count, int first_code = 10001) {
    std::vector<SiteItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({std::to_string(first_code + i), "ITEM " + std::to_string(i + 1), "SHORT" + std::to_string(i % 100), 1});
    return items;
}

// A site with enough records for a start-up to get as far as the main loop. A test changes the
// set-up by putting its own record under the same key, which has to happen before the load it
// looks at.
class ProgramLoadTest : public EngineTest {
  protected:
    ProgramLoadTest() {
        // The bridge is given the address of the member, so a test that wants an empty site
        // assigns a new SiteHost to it: the contents go and the address stays good.
        bridge.set_host(&site);
        // The terminal number is part of the record keys below: "17005" ends in it as three
        // digits, "001602        05" as two.
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        site.put("001600", std::string(234, ' '), 1);
        site.put("001601", "DEMO BISTRO  12 HARBOUR ROAD", 2);
        site.put("17005", "", 3);
        site.put("001602        05", words_at({{204, 0}}), 4);
        // The main loop's first step, the order-open screen, ends the engine at once: the load
        // is what these tests look at.
        loop_seams(engine).open_order_screen = [this](Engine& e, std::int16_t mode, std::uint16_t& stop) {
            e.seams.log.record("open_order_screen", {mode});
            reached_main_loop = true;
            stop = 1;
        };
    }

    // Replaces the whole item file, so a test that alters single bytes of it does so after this
    // call.
    void serve_items(const std::vector<SiteItem>& items) { site.item_file = testing::build_item_file(items); }

    // The item file's share of the transcript, in the order asked. Negative numbers ask for header
    // blocks; a positive one is the first item of a block of four, so item 5 opens the second
    // block.
    std::vector<std::string> item_requests() const {
        std::vector<std::string> out;
        for (const auto& t : site.transcript)
            if (t.rfind("item ", 0) == 0) out.push_back(t);
        return out;
    }

    // Reads the 16-byte index record of item n, counted from 1: five bytes of code, eight of short
    // name, a '0' and the group as a word. The length is passed to the string because the group's
    // high byte is a NUL, which would otherwise end it early.
    std::string index_record(int n) {
        char r[16];
        engine.state.tables.read(Role::kPluIndex, n, r);
        return std::string(r, 16);
    }

    testing::SiteHost site;
    bool reached_main_loop = false;
};

TEST_F(ProgramLoadTest, StartUpAsksForEverythingInOrder) {
    auto items = numbered_items(5);
    // A three-digit code shows the padding in the index: "100" is filled with blanks to five
    // places, and the eight characters of "&Burgers" follow directly.
    items[0] = {"100", "BURGERS", "&Burgers", 1};
    serve_items(items);
    // Only the first of the group's four preset pages is on the site; the other three are asked
    // for all the same.
    site.put("1401       1", "", 9);
    run_engine(engine);

    // Panels are created and hidden in this order before anything is loaded.
    std::vector<shell::RequestCode> codes;
    for (const auto& c : bridge.calls()) codes.push_back(c.code);
    std::vector<shell::RequestCode> panels = {90, 91, 75, 80, 81, 61, 62, 533, 531, 65, 67, 30, 70, 71, 83, 542, 543, 419, 420, 59, 31};
    ASSERT_GE(codes.size(), panels.size());
    // Only the start of the call list is compared, so requests made later in the load do not
    // matter here. The size check before it keeps the range inside the list.
    EXPECT_EQ(std::vector<shell::RequestCode>(codes.begin(), codes.begin() + static_cast<long>(panels.size())), panels);

    std::vector<std::string> expected = {
        "read 001600 m1", "read 001601 m5", "read 17005 m1", "read 001602 m1", "read 001602        05 m1",
        "read 001607        05 m1",
        // the second pass
        "read 001601 m1", "read 001602 m1", "read 001602        05 m1", "read 0016019 m1", "read 001603        05 m1",
        "read 001604 m1", "read 001606        05 m1", "file S_Dscnt.DAT 1", "file TRAILER.DOC 1",
        // the item file: the header, then blocks by the number of their first item
        "item -1", "item 1", "item 5",
        // the group's preset pages
        "read 1401       1 m1", "read 1401       2 m1", "read 1401       3 m1", "read 1401       4 m1"};
    EXPECT_EQ(site.transcript, expected);
    EXPECT_TRUE(reached_main_loop);
    EXPECT_EQ(engine.state.items.count, 5);
    EXPECT_FALSE(engine.state.items.incomplete);
    // Item 5 by hand: code, short name, '0', group 1.
    EXPECT_EQ(index_record(5), std::string("10005SHORT4  0") + '\x01' + '\0');
    EXPECT_EQ(index_record(1).substr(0, 13), "100  &Burgers");
    char record[85];
    engine.state.tables.read(Role::kItems, 5, record);
    EXPECT_EQ(std::string(record, 24), "ITEM 5                  ");
    EXPECT_EQ(engine.state.items.group_count, 1);
    EXPECT_EQ(engine.state.items.groups[1].number, 1);
    // The print templates are filled before the parameters; the sign-on list (sign-on mode 2) is
    // only given to a terminal that signs on through the dialog, which this one does not.
    char line[40];
    engine.state.tables.read(Role::kPrintTemplates, 11, line);
    EXPECT_EQ(std::string(line, 40), "1nnnnnn       Invoice# NNNNNN   mm/dd/yy");
    EXPECT_EQ(bridge.count(shell::REQ_SET_SIGN_ON_LIST), 0);
}

TEST_F(ProgramLoadTest, ItemFileEndsWhereTheFileServerSaysItDoes) {
    struct Case {
        int items;
        std::vector<std::string> requests;
        int loaded;
    };
    const Case cases[] = {
        // Three items: one block marked last whose fourth place the file server fills with '0'.
        {3, {"item -1", "item 1"}, 3},
        // Four items: a last block without items follows; the count ends the load first.
        {4, {"item -1", "item 1"}, 4},
        {5, {"item -1", "item 1", "item 5"}, 5},
        {0, {"item -1"}, 0},
    };
    // The cases run on one engine. The transcript is cleared before each load and the tables are
    // freed after it, so no request or item of a longer case can pass for one of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        site.transcript.clear();
        serve_items(numbered_items(c.items));
        load_item_tables(engine, kFullLoad);
        EXPECT_EQ(item_requests(), c.requests);
        EXPECT_EQ(engine.state.items.count, c.loaded);
        // With three items this looks at record 4, where the '0' fill of the block's last place
        // would show up if it were taken for an item.
        EXPECT_EQ(index_record(c.loaded + 1).substr(0, 5), std::string(5, '\0')) << "no junk item after the last";
        engine.state.tables.free_all();
    }
}

// A reply naming block 0 is the end of the file: asked once, not a failure, the items before it
// kept and the load complete.
TEST_F(ProgramLoadTest, AReplyNamingBlockZeroEndsTheItemLoad) {
    serve_items(numbered_items(12));
    // The header takes 650 bytes and each block 445: five bytes in front and four items of 110.
    // The third block starts at 650 + 890 = 1540, and its number is the word one byte further on.
    platform::put_u16(site.item_file.data() + 650 + 445 * 2 + 1, 0);  // the block of items 9-12
    // With the message texts loaded, an error shown by the load would carry the words searched for
    // at the end; without them that check could pass for the wrong reason.
    load_messages_1_300(engine);
    load_item_tables(engine, kFullLoad);
    EXPECT_EQ(item_requests(), (std::vector<std::string>{"item -1", "item 1", "item 5", "item 9"}));
    EXPECT_EQ(engine.state.items.count, 8);
    EXPECT_FALSE(engine.state.items.incomplete);
    EXPECT_EQ(index_record(9).substr(0, 5), std::string(5, '\0'));
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("ERROR In PLU loading"), std::string::npos);
}

TEST_F(ProgramLoadTest, ASecondHeaderBlockCarriesTheRestOfTheThirdList) {
    std::vector<SiteItem> items;
    // Codes 100 to 220, one more than the 120 entries of the third list that the first header
    // block brings.
    for (int i = 0; i < 121; ++i) items.push_back({std::to_string(100 + i), "THREE", "", 1});
    serve_items(items);
    load_item_tables(engine, kFullLoad);
    auto requests = item_requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0], "item -1");
    EXPECT_EQ(requests[1], "item -2");
    // Entry 121 of the third list came with the second block.
    EXPECT_EQ(engine.state.items.third_level_count, 121);
    // The array counts from 0 but its entries are item numbers from 1, so place 119 holds item
    // 120.
    EXPECT_EQ(engine.state.items.third_level[119], 120);
    EXPECT_EQ(engine.state.items.third_level[120], 121);
    EXPECT_EQ(engine.state.items.third_level_start[2], 101);  // code 200 is entry 101
}

TEST_F(ProgramLoadTest, MoreItemsThanTheTableHoldsStopAtItsCapacity) {
    auto items = numbered_items(3351, 10000);
    serve_items(items);
    // The file server itself takes 3350; item 3351 is put into the last block by hand.
    platform::put_u16(site.item_file.data() + 5, 3351);
    auto last = testing::item_entry(items.back());
    // 837 full blocks hold items 1 to 3348, so the block after them starts with 3349 and item 3351
    // has its third place: past the five leading bytes and two items of 110. The load thus reaches
    // its capacity in the middle of a block.
    std::memcpy(site.item_file.data() + 650 + 445 * 837 + 5 + 2 * 110, last.data(), 110);
    load_messages_1_300(engine);
    load_item_tables(engine, kFullLoad);
    EXPECT_EQ(engine.state.items.count, 3350);
    EXPECT_TRUE(engine.state.items.incomplete);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("ERROR In PLU loading"), std::string::npos);
}

TEST_F(ProgramLoadTest, FailedBlocksAreAskedAgainAndASilentServerEndsTheLoadWithALastingMark) {
    serve_items(numbered_items(8));
    site.failing_item_requests = 10 * 5;  // five whole block requests
    load_item_tables(engine, kFullLoad);
    EXPECT_EQ(engine.state.items.count, 8);
    EXPECT_FALSE(engine.state.items.incomplete);
    // All fifty failures fall on the first block, ten attempts to a request, and attempt 51 brings
    // it. The load is complete in spite of them.
    EXPECT_EQ(site.count("item 1"), 51);

    // A header that never comes: nothing is loaded and the load says so.
    site.item_file_silent = true;
    site.transcript.clear();
    load_item_tables(engine, kFullLoad);
    EXPECT_TRUE(engine.state.items.incomplete);
    // The eight items of the load before are gone too: a load that fails at the header does not
    // keep the old count.
    EXPECT_EQ(engine.state.items.count, 0);
    // Ten attempts at the header and then no request for any block.
    EXPECT_EQ(site.count("item "), 10);
    EXPECT_EQ(engine.state.panels.active_kinds[3], 0) << "the seam took the caption";
    EXPECT_EQ(engine.seams.log.calls().back().text, "PLUs~Short");

    // Blocks that never come: each request waits the bridge's 10 s; the deadline ends the load
    // long before 100 failed requests of 10 attempts.
    site.item_file_silent = false;
    site.silent_blocks = true;
    // The test clock is moved on by hand, as each request would use up its full wait; this is what
    // lets the deadline be reached.
    site.on_item_request = [this] { clock.advance_ms(10000); };
    site.transcript.clear();
    load_item_tables(engine, kFullLoad);
    EXPECT_TRUE(engine.state.items.incomplete);
    // One request for the header, one for every 10 s up to the deadline, and ten more for a block
    // request already under way when the deadline passes.
    EXPECT_LE(site.count("item "), 1 + kItemFileDeadlineMs / 10000 + 10);
}

TEST_F(ProgramLoadTest, MissingHeaderAndCancelEndTheEngine) {
    site = testing::SiteHost{};
    // 2 is the Cancel answer, 1 in the next test is OK.
    bridge.answer_always(shell::REQ_ASK_OK_CANCEL, 2);
    EXPECT_THROW(run_engine(engine), shell::engine_abort);
    ASSERT_FALSE(bridge.calls().empty());
    EXPECT_EQ(bridge.calls().back().code, shell::REQ_ASK_OK_CANCEL);
    EXPECT_EQ(bridge.calls().back().text.substr(0, 20), "File HeaderR missing");
    // The header record is read twice before the operator is asked, and nothing else is read after
    // Cancel.
    EXPECT_EQ(site.transcript, (std::vector<std::string>{"read 001600 m1", "read 001600 m1"}));
}

TEST_F(ProgramLoadTest, MissingTerminalRecordAndOkGoesOnAtCounterService) {
    site = testing::SiteHost{};
    site.put("001600", std::string(234, ' '), 1);
    site.put("001601", "SITE", 2);
    serve_items(numbered_items(2));
    bridge.answer_always(shell::REQ_ASK_OK_CANCEL, 1);
    run_engine(engine);
    EXPECT_TRUE(reached_main_loop);
    EXPECT_EQ(engine.state.facility.check_service_level, 0);
    EXPECT_EQ(engine.state.facility.loaded.printer_type, 0);
    EXPECT_EQ(texts_of(shell::REQ_ASK_OK_CANCEL).substr(1, 20), "Terminal Rcd missing");
}

TEST_F(ProgramLoadTest, TerminalRecordFields) {
    struct Case {
        char type;
        std::int16_t expected;
    };
    // A digit stands for itself, a letter of either case for its place in the alphabet plus 10:
    // 'A' is 11 and 'F' is 6 + 10 = 16, so this is not hexadecimal. A blank gives 0.
    for (auto [type, expected] : {Case{'0', 0}, Case{'9', 9}, Case{'A', 11}, Case{'a', 11}, Case{'F', 16}, Case{' ', 0}}) {
        std::string data = words_at({{172, 1}, {168, 4}});
        // Five different digits, so that a value tells which offset it came from: the scanner port
        // 3 is offset 84 and the customer display 5 is offset 86.
        std::memcpy(data.data() + 60, "12345", 5);  // offsets 82-86
        data[88 - 22] = type;
        site.put("17005", data, 3);
        // No start-up runs here to ask for the terminal number, so it is set by hand before the
        // key is built.
        engine.state.terminal.number = 5;
        std::memcpy(engine.state.terminal.number_text, "005", 3);
        char key[22];
        terminal_record_key(engine, key);
        // Starts at 1 so that the read itself has to set it to 0.
        std::int16_t out = 1;
        read_server_record(engine, key, 1, out);
        ASSERT_EQ(out, 0);
        // The unpacking is told only the kind of record and works on what the last read brought,
        // so no other read may come between the two.
        unpack_parameter_record(engine, kTerminalRecord);
        EXPECT_EQ(engine.state.facility.loaded.printer_type, expected) << type;
        EXPECT_EQ(engine.state.facility.check_service_level, 1);
        EXPECT_EQ(engine.state.facility.loaded.own_preset_set, 4);
        EXPECT_EQ(engine.state.facility.scanner_port, 3);
        EXPECT_EQ(engine.state.facility.customer_display_kind, 5);
    }
}

TEST_F(ProgramLoadTest, CheckTotalsSettingsComeFromTheLocationAndTerminalOptions) {
    // Tax rates are consecutive words from 180, so 188 is index 4; the sales classes run from 226
    // in the same way, and 240 is index 7.
    site.put("001601", words_at({{180, 825}, {182, 600}, {188, 5}, {226, 1}, {240, 2}}), 2);
    site.put("001602        05", words_at({{152, 1}, {194, 5000}, {216, 1}}), 4);
    site.put("001600", words_at({{206, 1}, {214, 3}}), 1);
    serve_items({});
    run_engine(engine);
    const TotalsParameters& t = engine.state.facility.totals;
    EXPECT_EQ(t.TaxRates[0], 825);
    EXPECT_EQ(t.TaxRates[1], 600);
    EXPECT_EQ(t.TaxRates[4], 5);
    EXPECT_EQ(t.SalesClassOfKind[0], 1);
    EXPECT_EQ(t.SalesClassOfKind[7], 2);
    EXPECT_EQ(t.whole_check_tax, 1);
    EXPECT_EQ(t.check_limit, 5000);
    EXPECT_EQ(t.maximum_entry(), 5000) << "the same word: cents for quantity and price entry";
    EXPECT_EQ(t.retail_mode, 1);
    EXPECT_EQ(t.totals_line_off, 1);
    EXPECT_EQ(t.member_savings, 3);
}

TEST_F(ProgramLoadTest, ItemEntrySettingsComeFromTheLocationTerminalAndItsOptions) {
    site.put("001601", words_at({{200, 1}}), 2);
    std::string terminal = words_at({{94, 2}, {96, 1100}, {98, 1400}, {148, 7}});
    // These twelve characters end at offset 93, just before the word at 94, so the words set above
    // stay intact.
    std::memcpy(terminal.data() + 60, "000100000000", 12);  // offsets 82-93: 85 the tare option
    site.put("17005", terminal, 3);
    site.put("001602        05", words_at({{200, 1}, {228, 1}}), 4);
    site.put("001607        05", words_at({{82, 3}, {84, 700}, {86, 900}, {248, 5}}), 5);
    serve_items({});
    run_engine(engine);
    const FacilityParameters& f = engine.state.facility;
    EXPECT_EQ(f.time_pricing, 1);
    EXPECT_EQ(f.tare_option, 1);
    EXPECT_EQ(f.time_rows[0][0], 2);
    EXPECT_EQ(f.time_rows[0][1], 1100);
    EXPECT_EQ(f.time_rows[0][2], 1400);
    EXPECT_EQ(f.line_digit, 7);
    EXPECT_EQ(f.combine_option, 1);
    EXPECT_EQ(f.totals.age_check, 1);
    // The terminal record sets the first quick-list option; the terminal options clear both.
    EXPECT_EQ(f.quick_list_options[0], 0);
    EXPECT_EQ(f.quick_list_options[1], 0);
    EXPECT_EQ(f.time_schedules_present, 1);
    EXPECT_EQ(f.time_schedules[0][0][0], 3);
    EXPECT_EQ(f.time_schedules[0][0][1], 700);
    EXPECT_EQ(f.time_schedules[0][0][2], 900);
    // Counted in words, [3][6][2] is 3 * 21 + 6 * 3 + 2 = 83, and 82 + 2 * 83 = 248.
    EXPECT_EQ(f.time_schedules[3][6][2], 5) << "the last word of the 168 bytes, offset 248";
}

TEST_F(ProgramLoadTest, TheSignOnDialogAndTheEmployeeCardPrefixComeFromTheTerminalOptionsAndTheLocation) {
    site.put("001601", words_at({{252, 999}}), 2);
    site.put("001602        05", words_at({{208, 1}}), 4);
    serve_items({});
    run_engine(engine);
    const OrderSettings& s = engine.state.orders.settings;
    EXPECT_EQ(s.sign_on_dialog, 1);
    ASSERT_EQ(s.employee_card_prefix_length, 3);
    EXPECT_EQ(std::string(s.employee_card_prefix, 3), "999");
}

TEST_F(ProgramLoadTest, TheSiteCodeIsTheCardPrefixAsThreeDigitsAndZeroConfiguresNone) {
    struct Case {
        std::int16_t code;
        const char* prefix;  // "" none
    };
    // A terminal that loaded a code keeps none once the location drops it (a reload).
    engine.state.orders.settings.employee_card_prefix_length = 3;
    std::memcpy(engine.state.orders.settings.employee_card_prefix, "123", 3);
    // Codes 1 to 999 give a prefix, filled with zeros in front to three digits; anything outside
    // that range gives length 0. As the settings carry over from case to case, 1000 also has to
    // clear the "999" before it.
    for (const Case c : {Case{0, ""}, Case{7, "007"}, Case{42, "042"}, Case{999, "999"}, Case{1000, ""},
                         Case{-1, ""}}) {
        site.put("001601", words_at({{252, c.code}}), 2);
        char key[22];
        record_key(key, "001601");
        std::int16_t out = 1;
        read_server_record(engine, key, 5, out);
        ASSERT_EQ(out, 0);
        unpack_parameter_record(engine, kLocationRecord);
        const OrderSettings& s = engine.state.orders.settings;
        EXPECT_EQ(std::string(s.employee_card_prefix, static_cast<std::size_t>(s.employee_card_prefix_length)),
                  c.prefix)
            << c.code;
    }
}

TEST_F(ProgramLoadTest, WithoutTheTerminalOptionsRecordTheTerminalSignsOnWithoutTheDialog) {
    site = testing::SiteHost{};
    site.put("001600", std::string(234, ' '), 1);
    site.put("001601", "SITE", 2);
    // The terminal record is there, though empty; of the records the fixture puts, only the
    // terminal options are left out.
    site.put("17005", "", 3);
    serve_items({});
    run_engine(engine);
    EXPECT_TRUE(reached_main_loop);
    EXPECT_EQ(engine.state.orders.settings.sign_on_dialog, 0);
    EXPECT_EQ(engine.state.orders.settings.employee_card_prefix_length, 0);
}

TEST_F(ProgramLoadTest, AStartAfterShutdownOnlyFreesTheTables) {
    char text[20] = {'X'};
    engine.state.tables.write(Role::kMessages, 1, text);
    // The mark has to stand before the start: run_engine then returns without a single request to
    // the window side.
    mark_engine_shutdown(engine);
    run_engine(engine);
    EXPECT_TRUE(bridge.calls().empty());
    // The buffer still holds the 'X' that was written, so the check passes only if the read of the
    // freed table overwrites it with zero.
    engine.state.tables.read(Role::kMessages, 1, text);
    EXPECT_EQ(text[0], '\0');
}

}  // namespace
}  // namespace pos::engine
