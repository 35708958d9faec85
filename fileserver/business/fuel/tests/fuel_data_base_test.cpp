// The fuel data base as TKV_FS wires it: FUEL.QUE at start-up, the pump requests of the
// terminals, the fuel lines of posted orders.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "fileserver/business/fuel/fuel_counter.h"
#include "fileserver/business/fuel/tests/fuel_site.h"

namespace pos::biz {

namespace fuel_tests {

using testing::FuelSite;
using testing::fuel_records;
using testing::counter;
using testing::DbRecord;
using Rec = testing::FuelRec;

// Zero-pads to two digits, 7 giving "07". The caller overwrites exactly two bytes with the result,
// so a value above 99 would lengthen its record and shift the rest of the file.
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// FUEL.QUE as its layout table describes it, written out here record by record.
std::string fuel_que_by_hand(const std::string& date) {
    // Records 1 to 648 are the counters, numbered (dispenser - 1) * 9 + product, so dispenser 2,
    // product 1 is record 10. The three loops together make 1221 records of 128 bytes, 156288 in
    // all.
    std::string q;
    for (int d = 1; d <= 72; ++d) {
        for (int p = 1; p <= 9; ++p) {
            // Filled with binary zeros, not blanks: the setup words and counters are binary
            // numbers and must read as 0 in a new file.
            std::string r(128, '\0');
            r.replace(0, 6, date);
            r.replace(6, 8, 8, ' ');
            r.replace(16, 2, two(d));
            r.replace(18, 2, two(p));
            r.replace(126, 2, "\r\n");
            q += r;
        }
    }
    // Record 648, dispenser 72 and product 9, is repeated 373 times to fill records 649 to 1021.
    const std::string last = q.substr(647 * 128, 128);
    for (int n = 649; n <= 1021; ++n) q += last;
    // Two blank sale entries for each of 100 pumps: the current one is record 1021 + pump, the
    // previous one 1121 + pump.
    for (int n = 1022; n <= 1221; ++n) q += std::string(126, ' ') + "\r\n";
    return q;
}

std::uint16_t word(const std::string& s, std::size_t at) {
    return platform::get_u16(reinterpret_cast<const std::uint8_t*>(s.data() + at));
}

// A sale entry image of pump `pump`: the key, and when `completed` the completion data and 'F'.
Rec entry_image(int pump, bool completed, const std::string& reference = "") {
    // The key takes exactly 22 bytes, so pump 5 gives "20005C   .000101031424". An opening request
    // needs no more than this.
    Rec r;
    char key[32];
    std::snprintf(key, sizeof key, "20%03dC   .000101031424", pump);
    r.at(0, key);
    if (completed) {
        r.at(39, "COMPLETED SALE OF PUMP " + std::to_string(pump));
        // Byte 77 is what marks an entry as completed. The text written from byte 39 takes 26
        // bytes at most and ends well before it.
        r.set(77, 'F');
    }
    // Written last because it overlaps the text at byte 39: a 16-character reference covers bytes
    // 34 to 49. Posting finds the sale of a fuel line by comparing these bytes with bytes 36 to 51
    // of the line.
    if (!reference.empty()) r.at(34, reference);
    return r;
}

// A fuel line of pump (and dispenser) `pump`, product digit `product`, amount and volume texts.
Rec fuel_line(int pump, int product, const std::string& amount7, const std::string& volume8 = "   4.125") {
    Rec r;
    // Byte 34 holds a single digit, so the product must be 1 to 9.
    r.at(4, "1030").set(8, '1').at(20, "001042").set(34, static_cast<char>('0' + product));
    char p[8];
    std::snprintf(p, sizeof p, "%03d", pump);
    // Amount and volume are fixed-width, right-aligned texts of 7 and 8 characters; another length
    // would move the digits out of their fields. 'F' at byte 79 makes this a fuel line.
    r.at(36, p).at(39, "UNL").at(45, amount7).at(69, volume8).set(79, 'F').at(90, "0101");
    return r;
}

// The reply of a pump request: word and length.
std::pair<int, int> reply_of(const std::vector<std::string>& frames) {
    // Anything but a single frame with first byte 2 gives {-1, -1}. The words are read unsigned,
    // so no real reply can equal that pair. In the replies checked here word 1 means accepted, 2
    // refused, and 3 comes with a record.
    if (frames.size() != 1 || frames[0].size() < 6 || frames[0][0] != 2) return {-1, -1};
    return {word(frames[0], 1), word(frames[0], 3)};
}

// Starts from the plain fixture records, without the dispenser setups that FuelSite adds by
// default, because the image written by hand has zeros in all setup words.
TEST(FuelQue, TheFirstStartCreatesItAsTheLayoutDescribes) {
    FuelSite site(queues::testing::fixture_records());
    site.start_fuel();
    const std::string q = site.que();
    ASSERT_EQ(q.size(), 156288u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two images of 156288 bytes.
    EXPECT_TRUE(q == fuel_que_by_hand("031424"));
    EXPECT_EQ(site.que_record(10).substr(16, 4), "0201");
    EXPECT_EQ(site.que_record(1022), std::string(126, ' ') + "\r\n");
    // Made under another name and renamed: nothing else is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(site.pos("FUEL.QUE").parent_path())) {
        files += e.path().filename().string().find("FUEL") != std::string::npos;
    }
    EXPECT_EQ(files, 1);
}

TEST(FuelQue, EveryStartCopiesTheDispenserSetupAndKeepsTheCounters) {
    FuelSite site;
    site.start_fuel();
    struct Expect {
        int record;
        std::uint16_t w1, w2, blend;
    };
    // Record 10 is dispenser 2, product 1; 12 is dispenser 2, product 3; 38 is dispenser 5,
    // product 2 (4 * 9 + 2). Record 11 is a product that dispenser 2 has no slot for and record 1
    // a dispenser without setup, so both keep zeros.
    for (const Expect& e : {Expect{10, 11, 12, 25}, Expect{12, 31, 32, 0}, Expect{38, 51, 52, 0}, Expect{11, 0, 0, 0},
                            Expect{1, 0, 0, 0}}) {
        const std::string r = site.que_record(e.record);
        EXPECT_EQ(word(r, 20), e.w1) << e.record;
        EXPECT_EQ(word(r, 22), e.w2) << e.record;
        EXPECT_EQ(word(r, 24), e.blend) << e.record;
    }
    // Puts nonzero counters into record 10; without them a second start that cleared the counters
    // would go unnoticed.
    site.fuel().post_fuel_transaction(1, fuel_line(2, 1, "  10.50").b.data());
    const std::string counted = site.que();
    site.start_fuel();
    EXPECT_TRUE(site.que() == counted);
}

// ---- the pump list ----

TEST(FuelPumpList, OneSaleFromOpeningToItsCompletion) {
    FuelSite site;
    site.start_fuel();
    EXPECT_FALSE(site.business->later.fuel_pump_list_loaded());

    // Mode 5 opens the sale in the pump's current entry (1026).
    EXPECT_EQ(reply_of(site.pump_request(5, entry_image(5, false))), std::make_pair(1, 6));
    EXPECT_TRUE(site.business->later.fuel_pump_list_loaded());
    // Only the 22 key bytes of the request are stored; the rest of the entry is blank up to the
    // line end.
    EXPECT_EQ(site.que_record(1026), entry_image(5, false).text(0, 22) + std::string(104, ' ') + "\r\n");
    // The pump list is 256 bytes: 72 state bytes from 22, 72 pump numbers of two bytes from 94,
    // then history, the last pump at 253 and the number of entries in use at 254. Entry i
    // therefore has its state at 22 + i and its pump at 94 + 2 * i.
    EXPECT_EQ(site.list()[22], 'A');
    EXPECT_EQ(platform::get_i16(site.list() + 94), 5);
    EXPECT_EQ(platform::get_i16(site.list() + 254), 1);

    // Again while it is open: refused, nothing changed.
    const std::string opened = site.que();
    EXPECT_EQ(reply_of(site.pump_request(5, entry_image(5, false))), std::make_pair(2, 6));
    EXPECT_TRUE(site.que() == opened);

    // Stop (8) and release (9) follow the states; a second release is refused.
    EXPECT_EQ(reply_of(site.pump_request(8, entry_image(5, false))), std::make_pair(1, 6));
    EXPECT_EQ(site.list()[22], 'S');
    EXPECT_EQ(reply_of(site.pump_request(9, entry_image(5, false))), std::make_pair(1, 6));
    EXPECT_EQ(site.list()[22], 'R');
    EXPECT_EQ(reply_of(site.pump_request(9, entry_image(5, false))), std::make_pair(2, 6));

    // Mode 1 with neither entry completed: the sale goes to the previous entry (1126), the
    // current one is cleared and the pump's list entry freed.
    const Rec done = entry_image(5, true);
    EXPECT_EQ(reply_of(site.pump_request(1, done)), std::make_pair(1, 6));
    EXPECT_EQ(site.que_record(1126), done.str());
    EXPECT_EQ(site.que_record(1026), std::string(126, ' ') + "\r\n");
    EXPECT_EQ(platform::get_i16(site.list() + 254), 0);
    EXPECT_EQ(site.list()[22], ' ');

    // Mode 6 returns the completed entry, its last byte a blank.
    const auto frames = site.pump_request(6, entry_image(5, false));
    ASSERT_EQ(reply_of(frames), std::make_pair(3, 133));
    // The data of a frame starts at byte 5, hence the length 133 for a record of 128. The blank
    // stands where the stored record has its line feed.
    EXPECT_EQ(frames[0].substr(5), done.str().substr(0, 127) + " ");

    // The next sale opens, and its completion keeps the previous one.
    EXPECT_EQ(reply_of(site.pump_request(5, entry_image(5, false))), std::make_pair(1, 6));
    // The reference makes this image differ from the first one, so the two checks below can tell
    // which sale is in which entry. The previous entry already holds a completed sale, so this one
    // stays in the current entry, 1026.
    const Rec second = entry_image(5, true, "SECOND");
    EXPECT_EQ(reply_of(site.pump_request(1, second)), std::make_pair(1, 6));
    EXPECT_EQ(site.que_record(1026), second.str());
    EXPECT_EQ(site.que_record(1126), done.str());
}

TEST(FuelPumpList, PumpsNinetyToNinetyNineOnlyCompactTheList) {
    FuelSite site;
    site.start_fuel();
    site.pump_request(5, entry_image(3, false));
    site.pump_request(5, entry_image(7, false));
    // Pump 3's entry freed by hand: compaction moves pump 7 to the front.
    std::uint8_t list[256];
    // list() gives read-only access, so the change is made in a copy and written back through the
    // shared record slot. The count at 254 is deliberately left at 2, and compaction has to bring
    // it down to 1.
    std::memcpy(list, site.list(), 256);
    list[22] = ' ';
    platform::put_i16(list + 94, 0);
    access_shared_record_slot(site.business->records.shared(), 'W', kMemorySlotPumpList, list);

    EXPECT_EQ(reply_of(site.pump_request(1, entry_image(95, true))), std::make_pair(1, 6));
    EXPECT_EQ(site.list()[253], 95);
    EXPECT_EQ(site.list()[22], 'A');
    EXPECT_EQ(platform::get_i16(site.list() + 94), 7);
    EXPECT_EQ(platform::get_i16(site.list() + 254), 1);
    EXPECT_EQ(reply_of(site.pump_request(1, entry_image(98, true))), std::make_pair(1, 6));
    // The second request is accepted too, but byte 253 still names pump 95, not 98.
    EXPECT_EQ(site.list()[253], 95);
}

TEST(FuelPumpList, RefusedRequestsChangeNothing) {
    struct Case {
        const char* name;
        int mode;
        Rec image;
        // Declared length of the mode word and the image: 2 + 128 = 130 for a whole record. With
        // 24 only the 22 key bytes travel, so the 'F' at byte 77 never arrives and the completion
        // is refused.
        std::size_t payload;
    };
    Rec not_digits = entry_image(5, true);
    not_digits.at(2, "0X5");
    const std::vector<Case> cases = {
        {"PumpAboveOneHundredOpens", 5, entry_image(120, false), 130},
        {"PumpAboveOneHundredCompletes", 1, entry_image(120, true), 130},
        {"PumpZero", 5, entry_image(0, false), 130},
        {"PumpAboveTheList", 5, entry_image(137, false), 130},
        {"PumpNotDigits", 5, not_digits, 130},
        {"ModeThree", 3, entry_image(5, true), 130},
        {"ModeFour", 4, entry_image(5, true), 130},
        {"CompletionWithoutF", 1, entry_image(5, false), 130},
        {"CompletionInAShortFrame", 1, entry_image(5, true), 24},
        {"StopWithoutASale", 8, entry_image(5, false), 130},
        {"ReleaseWithoutAStop", 9, entry_image(5, false), 130},
        {"SaleEntryNotThere", 6, entry_image(5, false), 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new site for each case, so that no case depends on a list or a queue that an earlier
        // one left behind.
        FuelSite site;
        site.start_fuel();
        const std::string before = site.que();
        EXPECT_EQ(reply_of(site.pump_request(c.mode, c.image, c.payload)), std::make_pair(2, 6));
        EXPECT_TRUE(site.que() == before);
        // A refusal must come before the list is marked as loaded; start-up alone does not mark it
        // either.
        EXPECT_FALSE(site.business->later.fuel_pump_list_loaded());
    }
}

TEST(FuelPumpList, TheStartListsTheCompletedCurrentEntriesAtMostSeventyTwo) {
    FuelSite site;
    site.start_fuel();
    // Fills current and previous entries alike, 200 completed sales for a list of 72 places. The
    // expected pumps 1 to 72 show that the list is filled in record order and then cut off.
    for (int n = 1022; n <= 1221; ++n) site.put_que_record(n, entry_image(n - 1021, true).str());
    site.start_fuel();
    const std::uint8_t* list = site.list();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list), 22), "009991            0001");
    EXPECT_EQ(platform::get_i16(list + 254), 72);
    for (int i = 0; i < 72; ++i) {
        EXPECT_EQ(list[22 + i], 't') << i;
        EXPECT_EQ(platform::get_i16(list + 94 + 2 * i), i + 1) << i;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list + 238), 16), std::string(16, '\0'));  // history, last pump
    EXPECT_FALSE(site.business->later.fuel_pump_list_loaded());
}

TEST(FuelPumpList, CompletedEntriesListedAtTheStartAreFreedByTheNextRequest) {
    FuelSite site;
    site.start_fuel();
    // Record 1024 is the current entry of pump 3 and 1028 that of pump 7, while 1125 is the
    // previous entry of pump 4 and must not be listed.
    site.put_que_record(1024, entry_image(3, true).str());
    site.put_que_record(1028, entry_image(7, true).str());
    site.put_que_record(1125, entry_image(4, true).str());  // a previous entry names no pump
    site.start_fuel();
    EXPECT_EQ(platform::get_i16(site.list() + 254), 2);
    EXPECT_EQ(platform::get_i16(site.list() + 94), 3);
    EXPECT_EQ(platform::get_i16(site.list() + 96), 7);
    // Mode 7 for pump 9, which was not listed. The entries for pumps 3 and 7 are dropped first, so
    // pump 9 takes the first place with state 'C' and the count is 1, not 3.
    EXPECT_EQ(reply_of(site.pump_request(7, entry_image(9, false))), std::make_pair(1, 6));
    EXPECT_EQ(platform::get_i16(site.list() + 254), 1);
    EXPECT_EQ(site.list()[22], 'C');
    EXPECT_EQ(platform::get_i16(site.list() + 94), 9);
}

// ---- posted fuel lines ----

TEST(FuelPosting, TheCountersOfTheThreePeriods) {
    struct Case {
        const char* name;
        int product;
        std::vector<const char*> amounts;
        // In thousandths. The blend share is taken out of the amount and the rest is the
        // remainder: 25 % of 10500 is 2625, leaving 7875.
        std::int64_t amount, rest, blend;
        int sales;
    };
    // In the last case the refund's share is -812.5, rounded to -813: 2625 - 813 = 1812 for the
    // blend and 7875 - 2437 = 5438 for the rest. The two still add up to the amount, 7250.
    const std::vector<Case> cases = {
        {"BlendOfAQuarter", 1, {"  10.50"}, 10500, 7875, 2625, 1},
        {"Refund", 3, {"  -3.25"}, -3250, -3250, 0, 1},
        {"RefundBelowOne", 3, {"  -0.50"}, -500, -500, 0, 1},
        {"FourWholeDigits", 3, {"1200.00"}, 1200000, 1200000, 0, 1},
        {"SaleThenRefund", 1, {"  10.50", "  -3.25"}, 7250, 5438, 1812, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FuelSite site;
        site.start_fuel();
        for (const char* a : c.amounts) site.fuel().post_fuel_transaction(1, fuel_line(2, c.product, a).b.data());
        const std::string r = site.que_record(9 + c.product);
        // Division truncates toward zero, so both parts carry the sign: -3250 becomes -3 and -250,
        // and -500 becomes 0 and -500.
        auto split = [](std::int64_t v) { return std::make_pair(static_cast<std::int32_t>(v / 1000), static_cast<std::int16_t>(v % 1000)); };
        // Shift, day and to-date groups, 18 bytes apart, each with amount, rest and blend share in
        // 6-byte counters. One posting adds to all three.
        for (std::size_t at : {26u, 44u, 62u}) {
            EXPECT_EQ(counter(r, at), split(c.amount)) << at;
            EXPECT_EQ(counter(r, at + 6), split(c.rest)) << at;
            EXPECT_EQ(counter(r, at + 12), split(c.blend)) << at;
        }
        // The volume is the default 4.125 of every line, refunds included, so it grows with the
        // number of lines.
        for (std::size_t at : {80u, 86u, 92u}) EXPECT_EQ(counter(r, at), split(4125 * c.sales));
        // The number of sales is kept in the same counter form, one sale being 1.000. A refund
        // adds one as well.
        for (std::size_t at : {98u, 104u, 110u}) EXPECT_EQ(counter(r, at), split(1000 * c.sales));
        EXPECT_EQ(r.substr(6, 8), "002UNL  ");
        EXPECT_EQ(word(r, 14), 1);
        EXPECT_TRUE(site.sent_since().empty());
    }
}

TEST(FuelPosting, TheFirstSaleOfAQuarterBlendByteForByte) {
    FuelSite site;
    site.start_fuel();
    site.fuel().post_fuel_transaction(1, fuel_line(2, 1, "  10.50").b.data());
    const std::string r = site.que_record(10);
    // A four-byte whole part, then two bytes of thousandths, low byte first: 500 is f4 01, 875 is
    // 6b 03, 625 is 71 02. The length 6 is needed because the literals contain zero bytes.
    const std::string amount("\x0a\0\0\0\xf4\x01", 6), rest("\x07\0\0\0\x6b\x03", 6), part("\x02\0\0\0\x71\x02", 6);
    for (std::size_t at : {26u, 44u, 62u}) EXPECT_EQ(r.substr(at, 18), amount + rest + part);
}

TEST(FuelPosting, LinesThatDoNotCountChangeNothing) {
    struct Case {
        const char* name;
        int count;
        Rec line;
        char header35;
        bool replay;
        bool sale_entry_kept;  // an order whose fuel is not counted still ends the pump's sale
    };
    const Rec sale = fuel_line(2, 1, "  10.50");
    const std::vector<Case> cases = {
        {"CountZero", 0, sale, '1', false, true},
        {"Void", 1, Rec(sale).set(29, 'V'), '1', false, true},
        {"NotAFuelLine", 1, Rec(sale).set(79, 'i'), '1', false, true},
        {"OrderNotCounted", 1, sale, '0', false, false},
        {"StartUpReplay", 1, sale, '1', true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The release window includes the pinned clock of 10:30, so a pump re-armed by mistake
        // would show up in the comparisons.
        FuelSite site(fuel_records(1, 1000, 1100));
        site.start_fuel();
        site.pump_request(5, entry_image(2, false));
        // The reference matches the line, which gives the posting a completed sale to clear.
        // Without it the cases that must keep the entry would prove nothing.
        site.pump_request(1, entry_image(2, true, sale.text(36, 16)));
        const std::string before = site.que();
        std::uint8_t list[256];
        std::memcpy(list, site.list(), 256);
        site.ctx->order.header[35] = static_cast<std::uint8_t>(c.header35);
        if (c.replay) site.ctx->posting_state = queues::kPostingReplay;
        site.fuel().post_fuel_transaction(c.count, c.line.b.data());
        // The counter records must be the same in every case; only the sale entries and the pump
        // list may differ, and only for the order that is not counted.
        EXPECT_TRUE(site.que().substr(0, 648 * 128) == before.substr(0, 648 * 128));
        EXPECT_EQ(site.que() == before, c.sale_entry_kept);
        EXPECT_EQ(std::memcmp(list, site.list(), 256) == 0, c.sale_entry_kept);
        EXPECT_TRUE(site.sent_since().empty());
    }
}

TEST(FuelPosting, ThePostedSaleClearsItsEntryAndReArmsThePumpInTheWindow) {
    struct Case {
        const char* name;
        std::vector<DbRecord> records;
        bool rearmed;
    };
    // The clock is pinned to 10:30: 1000 to 1100 contains it, 1100 to 1200 does not, and the third
    // case has the right window with the switch at 0.
    const std::vector<Case> cases = {
        {"InsideTheWindow", fuel_records(1, 1000, 1100), true},
        {"BeforeTheWindow", fuel_records(1, 1100, 1200), false},
        {"SwitchOff", fuel_records(0, 1000, 1100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FuelSite site(c.records);
        site.start_fuel();
        const Rec sale = fuel_line(5, 2, "  10.50");
        site.pump_request(5, entry_image(5, false));
        site.pump_request(1, entry_image(5, true, sale.text(36, 16)));
        // Opened after pump 5's completion has freed its place, so pump 9 takes the first entry. A
        // re-armed pump 5 is then expected in the second, at bytes 23 and 96.
        site.pump_request(5, entry_image(9, false));  // another pump's open sale stays listed
        ASSERT_EQ(site.que_record(1126).substr(34, 16), sale.text(36, 16));
        site.sent_since();

        site.fuel().post_fuel_transaction(1, sale.b.data());
        EXPECT_TRUE(site.sent_since().empty()) << "the poster gets no frame it did not ask for";
        EXPECT_EQ(site.que_record(1126), std::string(126, ' ') + "\r\n");
        const std::uint8_t* list = site.list();
        // The history starts with the pump number and, from byte 239, the amount in thousandths.
        EXPECT_EQ(list[238], 5);
        EXPECT_EQ(platform::get_i32(list + 239), 10500);
        if (c.rearmed) {
            // The new entry is a key without completion data. It has '0' where a terminal's
            // request has 'C', and ends in the 001042 that the posted line carries at byte 20.
            EXPECT_EQ(site.que_record(1026), "200050   .000101001042" + std::string(104, ' ') + "\r\n");
            EXPECT_EQ(platform::get_i16(list + 254), 2);
            EXPECT_EQ(platform::get_i16(list + 96), 5);
            EXPECT_EQ(list[23], 'A');
        } else {
            EXPECT_EQ(site.que_record(1026), std::string(126, ' ') + "\r\n");
            EXPECT_EQ(platform::get_i16(list + 254), 1);
        }
        EXPECT_EQ(platform::get_i16(list + 94), 9);
        // The counters count the sale in either case.
        EXPECT_EQ(counter(site.que_record(38), 26), std::make_pair(10, static_cast<std::int16_t>(500)));
    }
}

TEST(FuelPosting, WithoutFuelQueNothingIsCreated) {
    FuelSite site;
    // The opening step of start_fuel is left out on purpose. Index build, posting and pump request
    // must each cope with the absent file, and the request still gets a refusal as its answer.
    site.fuel().build_fuel_index_record();
    site.fuel().post_fuel_transaction(1, fuel_line(2, 1, "  10.50").b.data());
    EXPECT_EQ(reply_of(site.pump_request(5, entry_image(5, false))), std::make_pair(2, 6));
    EXPECT_FALSE(std::filesystem::exists(site.pos("FUEL.QUE")));
}

// ---- counters ----

TEST(FuelCounter, SignedSumsAndTheirText) {
    struct Case {
        std::vector<std::int64_t> adds;
        std::int32_t whole;
        std::int16_t thousandths;
        const char* text;  // 11 positions
    };
    // -250 has a whole part of 0, so its sign survives only in the thousandths. 999 + 1 carries
    // into the whole part, a zero counter prints as blanks, and 9999999.999 fills all 11
    // positions.
    const std::vector<Case> cases = {
        {{10500}, 10, 500, "     10.500"},
        {{-3250}, -3, -250, "     -3.250"},
        {{-250}, 0, -250, "     -0.250"},
        {{10500, -3250}, 7, 250, "      7.250"},
        {{-900, -900}, -1, -800, "     -1.800"},
        {{999, 1}, 1, 0, "      1.000"},
        {{500, -500}, 0, 0, "           "},
        {{9999999999}, 9999999, 999, "9999999.999"},
    };
    for (const Case& c : cases) {
        std::uint8_t counter[6] = {};
        for (std::int64_t a : c.adds) fuel::add_to_fuel_counter(counter, a);
        EXPECT_EQ(platform::get_i32(counter), c.whole) << c.text;
        EXPECT_EQ(platform::get_i16(counter + 4), c.thousandths) << c.text;
        ReportArea area;
        // One byte more than the 11 positions, zeroed beforehand, keeps the text terminated.
        char text[12] = {};
        fuel::format_thousandths(area, fuel::counter_value(counter), 11, text);
        EXPECT_EQ(std::string(text, 11), c.text);
    }
}

}  // namespace fuel_tests
}  // namespace pos::biz
