// Scanned and keyed product codes rung from the server's SKU records: a code waits in the UPC field
// (as a scanner or a code typed with Enter leaves it) and the scanned-code routine, reached through
// the orders' seam as the main loop reaches it, looks it up and adds its line. Expected columns,
// texts and amounts are written by hand from the check line's and the SKU record's layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

using testing::RecordServer;

// One SKU record: what a test sets of it (offsets from the record's layout: item number 58,
// description 22, short text 94, alias 106, price 1 at 118, tax code 200, kind-of-price 202, link
// 206, department 208, category 210, tier prices 214/218/222 and quantities 226/228/230, family 236,
// follow at once 250; the serial stamp from 122).
struct Sku {
    std::string item = "20001";
    std::string description = "SKU ITEM";
    std::string short_text;
    std::int32_t price1 = 0;  // thousandths
    int tax = 0;
    int link = 0;
    int department = 0;
    int category = 0;
    std::string alias;
    int at_once = 0;
    std::int32_t tier_price[3] = {0, 0, 0};
    int tier_quantity[3] = {0, 0, 0};
    int family = 0;
    int keeps_own_price = 0;
    bool serial = false;
    std::string sale_date = "      ";
    std::int32_t rates[3] = {0, 0, 0};
};

// The keyed data base, noting the key of every record read.
class ReadNotingServer : public RecordServer {
  public:
    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override {
        if (function == 2 && length >= 24) read_keys.emplace_back(static_cast<const char*>(data) + 2, 22);
        return RecordServer::request1(function, data, length, head, reply);
    }
    std::vector<std::string> read_keys;
};

class ScannedCodeTest : public ItemRoadTest {
  protected:
    ScannedCodeTest() {
        bridge.set_host(&server);
        // The terminal record is loaded: codes are looked up.
        engine.state.facility.loaded.scanned_code_form = 2;
        set_message(70, "ITEM   Not in file");
        set_message(227, "Change Alternate Idx");
        set_message(344, "Member# ");
        set_message(465, "No Member CARD #");
        set_message(539, "Book");
        set_message(540, "Magazine");
        set_message(748, "Scan 978 Code");
        set_message(768, "No Matching Item");
    }

    void put_sku(const std::string& code, const Sku& s, std::uint16_t number) {
        std::string r(256, '\0');
        std::memset(r.data(), ' ', 118);
        auto text = [&](std::size_t at, const std::string& t) { r.replace(at, t.size(), t); };
        auto u8 = [&](std::size_t at) { return reinterpret_cast<std::uint8_t*>(r.data()) + at; };
        text(22, s.description);
        text(58, s.item);
        text(94, s.short_text);
        text(106, s.alias);
        platform::put_i32(u8(118), s.price1);
        platform::put_u16(u8(200), static_cast<std::uint16_t>(s.tax));
        platform::put_u16(u8(202), static_cast<std::uint16_t>(s.keeps_own_price));
        platform::put_u16(u8(206), static_cast<std::uint16_t>(s.link));
        platform::put_u16(u8(208), static_cast<std::uint16_t>(s.department));
        platform::put_u16(u8(210), static_cast<std::uint16_t>(s.category));
        for (int t = 0; t < 3; ++t) {
            platform::put_i32(u8(214 + 4 * t), s.tier_price[t]);
            platform::put_u16(u8(226 + 2 * t), static_cast<std::uint16_t>(s.tier_quantity[t]));
        }
        platform::put_u16(u8(236), static_cast<std::uint16_t>(s.family));
        platform::put_u16(u8(250), static_cast<std::uint16_t>(s.at_once));
        if (s.serial) {
            r[122] = 'Q';
            text(167, s.sale_date);
            for (int t = 0; t < 3; ++t) platform::put_i32(u8(179 + 4 * t), s.rates[t]);
        }
        server.put("12" + code, r.substr(22, 234), number);
    }

    // The code waits in the UPC field as the scanner (or a code typed with Enter) leaves it.
    std::int16_t scan(const std::string& code) {
        std::memset(engine.state.keys.upc_field, ' ', 12);
        std::memcpy(engine.state.keys.upc_field, code.data(), code.size());
        engine.state.scanner.scanned_length = static_cast<std::int16_t>(code.size());
        std::int16_t out = -1;
        interpret_scanned_code(engine, 0, out);
        return out;
    }

    // A quantity typed before the code (the entry's first long part, as the entry step keeps it).
    void typed_quantity(const std::string& q) {
        std::memset(engine.state.keys.long_entry, ' ', 20);
        std::memcpy(engine.state.keys.long_entry, q.data(), q.size());
        engine.state.keys.long_entry_part = 1;
        engine.state.keys.long_entry_length = 10;
    }

    void set_option(int offset, std::int16_t v) {
        engine.state.facility.loaded.option_words[(offset - 150) / 2] = v;
    }

    int reads_of(const std::string& code) {
        int n = 0;
        for (const auto& k : server.read_keys)
            if (k.compare(0, 14, "12" + code) == 0) ++n;
        return n;
    }

    std::vector<std::string> line1() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) out.push_back(c.raw.substr(0, 20));
        return out;
    }

    ReadNotingServer server;
};

TEST_F(ScannedCodeTest, PricesCarriedByTheCodeAndTheBookAndMagazineCodes) {
    struct Case {
        const char* name;
        std::int16_t retail;
        std::int16_t book_price;
        std::vector<std::string> codes;  // scanned in turn; the last one rings
        std::string item, description, code_part, amount;
        bool looked_up;
    } cases[] = {
        // "02" carries its price in characters 8-12 and is looked up with zeros there.
        {"price-embedded", 0, 0, {"020012300450"}, "20001", "DELI HAM", "020012300000", "    4.50", true},
        // Retail "10": 01234 in 3-7, 789 in 10-12; not looked up.
        {"magazine", 1, 0, {"100123400789"}, "70117", "Magazine", "100270101234", "   78.90", false},
        {"book at its price",
         1,
         0,
         {"978000000001", "191000001500"},
         "70117",
         "Book    ",
         "978000000001",
         "   15.00",
         false},
        {"book price 500",
         1,
         500,
         {"978000000001", "191000001500"},
         "70117",
         "Book    ",
         "978000000001",
         "   15.29",
         false},
    };
    Sku ham;
    ham.description = "DELI HAM";
    ham.price1 = 9990;
    put_sku("020012300000", ham, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.facility.totals.retail_mode = c.retail;
        engine.state.facility.book_price = c.book_price;
        bridge.clear_calls();
        server.read_keys.clear();
        for (std::size_t i = 0; i + 1 < c.codes.size(); ++i) {
            // A book number waits for its price code: nothing rung, nothing refused.
            EXPECT_EQ(scan(c.codes[i]), 0);
            EXPECT_EQ(line_count(), 0);
        }
        EXPECT_EQ(scan(c.codes.back()), 0);
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(columns(1, 31, 35), c.item);
        EXPECT_EQ(columns(1, 37, 44), c.description);
        EXPECT_EQ(columns(1, 49, 60), c.code_part);
        EXPECT_EQ(columns(1, 70, 77), c.amount);
        EXPECT_EQ(columns(1, 80, 80), "R");
        EXPECT_EQ(reads_of("020012300000") > 0, c.looked_up);
    }
}

// The prefix rules' prices as a cashier figures them: the key each code is looked up by (none for
// the magazine and book codes) and the amount of its line. Every record asked for is priced 9.99.
TEST_F(ScannedCodeTest, PrefixRulesTable) {
    struct Case {
        const char* name;
        std::vector<std::string> codes;
        std::int16_t retail, book_price, member, keeps_own;
        const char* looked_up;  // nullptr: not looked up
        const char* amount;
    } cases[] = {
        {"02 4.50", {"020123400450"}, 0, 0, 0, 0, "020123400000", "    4.50"},
        {"02 19.99", {"020123401999"}, 0, 0, 0, 0, "020123400000", "   19.99"},
        {"02 retail", {"020123400450"}, 1, 0, 0, 0, "498590801234", "    4.50"},
        {"02 retail, the record's own price", {"020123400450"}, 1, 0, 0, 1, "498590801234", "    9.99"},
        {"03 retail", {"030123401299"}, 1, 0, 0, 0, "030123400000", "   12.99"},
        {"03 outside retail", {"030123401299"}, 0, 0, 0, 0, "030123401299", "    9.99"},
        {"06 retail", {"065432100350"}, 1, 0, 0, 0, "060210154321", "    3.50"},
        {"10 magazine", {"100123456789"}, 1, 0, 0, 0, nullptr, "   78.90"},
        // 150 x 10 = 1500 cents.
        {"11 magazine", {"112123400150"}, 1, 0, 0, 0, nullptr, "   15.00"},
        {"10 outside retail", {"100123456789"}, 0, 0, 0, 0, "100123456789", "    9.99"},
        {"book 15.00", {"978123456789", "191012301500"}, 1, 0, 0, 0, nullptr, "   15.00"},
        {"book 15.29", {"978123456789", "191012301500"}, 1, 500, 0, 0, nullptr, "   15.29"},
        {"book 10.19", {"978123456789", "191012301000"}, 1, 500, 0, 0, nullptr, "   10.19"},
        {"book 0.50", {"978123456789", "191012300049"}, 1, 500, 0, 0, nullptr, "     .50"},
        {"book 1.05", {"978123456789", "191012300103"}, 1, 500, 0, 0, nullptr, "    1.05"},
        {"book 10.50", {"978123456789", "191012301030"}, 1, 500, 0, 0, nullptr, "   10.50"},
        {"book 10.18", {"978123456789", "191012300999"}, 1, 500, 0, 0, nullptr, "   10.18"},
        {"192 keeps its price", {"978123456789", "192212301500"}, 1, 500, 0, 0, nullptr, "   15.00"},
        {"978 outside retail", {"978123456789"}, 0, 0, 0, 0, "978123456789", "    9.99"},
        {"98 without member savings", {"980000067890"}, 0, 0, 0, 0, "980000067890", "    9.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.facility.totals.retail_mode = c.retail;
        engine.state.facility.book_price = c.book_price;
        engine.state.facility.totals.member_savings = c.member;
        if (c.looked_up) {
            Sku s;
            s.price1 = 9990;
            s.keeps_own_price = c.keeps_own;
            put_sku(c.looked_up, s, 61);
        }
        server.read_keys.clear();
        for (const auto& code : c.codes) EXPECT_EQ(scan(code), 0) << code;
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(columns(1, 70, 77), c.amount);
        if (c.looked_up) {
            ASSERT_EQ(server.read_keys.size(), 1u);
            EXPECT_EQ(server.read_keys[0].substr(0, 14), std::string("12") + c.looked_up);
        } else {
            EXPECT_TRUE(server.read_keys.empty());
        }
    }
}

TEST_F(ScannedCodeTest, APriceCodeWithoutItsBookNumberIsRefused) {
    engine.state.facility.totals.retail_mode = 1;
    EXPECT_EQ(scan("192000001500"), 1);
    EXPECT_EQ(line_count(), 0);
    const auto shown = line1();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Scan 978 Code       ");
}

TEST_F(ScannedCodeTest, AnUnknownCodeIsNotInFileUnlessItsRecordIsMadeInTheEditor) {
    // Without SKU editing the code is refused.
    EXPECT_EQ(scan("012345678905"), 1);
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(boxes().back().substr(0, 18), "ITEM   Not in file");
    // With editing and the window side's editor: the editor opens on the new record, its answer
    // is written to the server and the item rings at the price given there.
    set_option(238, 1);
    set_option(250, 1);
    bridge.answer(shell::REQ_SKU_EDIT_DIALOG, 1);
    bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code != shell::REQ_SKU_EDIT_DIALOG) return;
        std::string a = "\x01\x06";
        for (const char* f :
             {"NEW SOAP", "SOAP", "2.49", "", "", "", "0", "30001", "0", "12", "", "", "", "", ""})
            a += std::string(f) + '\0';
        b.put_bridge_text(a.data(), a.size());
    };
    EXPECT_EQ(scan("012345678905"), 0);
    EXPECT_EQ(bridge.count(shell::REQ_SKU_EDIT_DIALOG), 1);
    ASSERT_TRUE(server.has("12012345678905"));
    const auto& r = server.record("12012345678905");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 22, 8), "NEW SOAP");
    EXPECT_EQ(platform::get_i32(r.data() + 118), 2490);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "30001");
    EXPECT_EQ(columns(1, 37, 44), "SOAP    ");
    EXPECT_EQ(columns(1, 70, 77), "    2.49");
    EXPECT_EQ(columns(1, 99, 102), "0012");
}

TEST_F(ScannedCodeTest, LinksAreFollowedAndACycleOfAliasesEnds) {
    // Three aliases that stand for each other, followed at once.
    Sku a, b, c;
    a.item = "21001";
    a.price1 = 1000;
    a.link = 3;
    a.at_once = 1;
    a.alias = "000000000002";
    b = a;
    b.item = "21002";
    b.alias = "000000000003";
    c = a;
    c.item = "21003";
    c.alias = "000000000001";
    put_sku("000000000001", a, 11);
    put_sku("000000000002", b, 12);
    put_sku("000000000003", c, 13);
    EXPECT_EQ(scan("000000000001"), 0);
    // The chain ends when record 11 comes again: the record before it (13) rings once.
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "21003");
    EXPECT_EQ(columns(1, 49, 60), "000000000003");
    EXPECT_EQ(reads_of("000000000001"), 2);
    EXPECT_EQ(reads_of("000000000002"), 1);
    EXPECT_EQ(reads_of("000000000003"), 1);

    // A link by department (kind 1) not followed at once: the item rings and the next call rings
    // the linked record.
    Sku bottle;
    bottle.item = "22001";
    bottle.price1 = 1990;
    bottle.link = 1;
    bottle.department = 42;
    Sku deposit;
    deposit.item = "99042";
    deposit.description = "DEPOSIT";
    deposit.price1 = 1000;
    put_sku("000000005555", bottle, 21);
    put_sku("000000000042", deposit, 22);
    EXPECT_EQ(scan("000000005555"), 0);
    EXPECT_EQ(engine.state.scanned.follow_up, 1);
    std::int16_t out = -1;
    interpret_scanned_code(engine, 0, out);
    EXPECT_EQ(out, 0);
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(columns(2, 31, 35), "22001");
    EXPECT_EQ(columns(3, 31, 35), "99042");
    EXPECT_EQ(columns(3, 70, 77), "    1.00");
    EXPECT_EQ(engine.state.scanned.follow_up, 0);
}

TEST_F(ScannedCodeTest, ATypedQuantityThatIsATierTakesTheTiersPrice) {
    Sku soda;
    soda.item = "23001";
    soda.price1 = 1990;
    soda.tier_quantity[0] = 2;
    soda.tier_price[0] = 3500;
    soda.tier_quantity[1] = 3;
    soda.tier_price[1] = 5000;
    put_sku("000000007777", soda, 31);
    struct Case {
        const char* quantity;
        const char* amount;
    } cases[] = {
        // 3 for 5.00: 1.667 each (5000 thousandths / 3 rounded half up, 1.67 as cents), three of
        // them 5.00.
        {"3", "    5.00"},
        // 2 for 3.50: 1.75 each.
        {"2", "    3.50"},
        // 4 is no tier: price 1.
        {"4", "    7.96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        typed_quantity(c.quantity);
        EXPECT_EQ(scan("000000007777"), 0);
        const int n = line_count();
        EXPECT_EQ(columns(n, 61, 68), std::string("    ") + c.quantity + ".00");
        EXPECT_EQ(columns(n, 70, 77), c.amount);
    }
    // Two tiers of the same quantity: the later one's price, 4.50 / 3 = 1.50.
    soda.tier_quantity[2] = 3;
    soda.tier_price[2] = 4500;
    put_sku("000000007777", soda, 31);
    typed_quantity("3");
    EXPECT_EQ(scan("000000007777"), 0);
    EXPECT_EQ(columns(line_count(), 70, 77), "    4.50");
}

TEST_F(ScannedCodeTest, ALinkToAPluItemRingsAtThatItemsPrice) {
    // Link 4: the item number's PLU item gives the price, the SKU record its line; link 5: the PLU
    // item's own line.
    add_item(TestItem("11001", "BURGER", 250));
    Sku linked;
    linked.item = "11001";
    linked.description = "BURGER BY CODE";
    linked.short_text = "BURGER SKU";
    linked.price1 = 9990;
    linked.link = 4;
    put_sku("000000004444", linked, 71);
    EXPECT_EQ(scan("000000004444"), 0);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(1, 37, 44), "BURGER S");
    EXPECT_EQ(columns(1, 70, 77), "    2.50");
    EXPECT_EQ(columns(1, 80, 80), "R");
    linked.link = 5;
    put_sku("000000004444", linked, 71);
    EXPECT_EQ(scan("000000004444"), 0);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 31, 35), "11001");
    EXPECT_EQ(columns(2, 37, 44), "BURGER  ");
    EXPECT_EQ(columns(2, 70, 77), "    2.50");
    EXPECT_EQ(columns(2, 80, 80), " ");
}

TEST_F(ScannedCodeTest, WithNoCodeWaitingTheOperatorTypesItAfterItsQuantity) {
    Sku soda;
    soda.item = "23001";
    soda.price1 = 1990;
    soda.tier_quantity[1] = 3;
    soda.tier_price[1] = 5000;
    put_sku("000000007777", soda, 31);
    // A key other than a digit asks for the quantity first; then the code, with Enter.
    bridge.type("*3\r000000007777\r");
    std::int16_t out = -1;
    interpret_scanned_code(engine, 0, out);
    EXPECT_EQ(out, 0);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 61, 68), "    3.00");
    EXPECT_EQ(columns(1, 70, 77), "    5.00");
    // Nothing typed: cancelled.
    bridge.type("\r");
    interpret_scanned_code(engine, 0, out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(line_count(), 1);
}

TEST_F(ScannedCodeTest, AMemberCardShowsTheMemberNumber) {
    engine.state.facility.totals.member_savings = 1;
    // The card's item text: group 011, level 1, price 00000, "Adv Member#".
    set_message(558, std::string("011 1") + std::string(15, ' ') + "00000" + "    " + "Adv Member# ");
    EXPECT_EQ(scan("980000067890"), 0);
    const auto shown = line1();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().substr(0, 18), "Member# 0000067890");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "89011");
    EXPECT_EQ(columns(1, 37, 44), "Adv Memb");
    EXPECT_EQ(columns(1, 50, 59), "0000067890");
    EXPECT_EQ(columns(1, 80, 80), "A");
    // "981" is no card of this terminal.
    EXPECT_EQ(scan("981000012345"), 1);
    EXPECT_EQ(line_count(), 1);
}

// An item text with the member-price digit: the card's text here, the one item text this
// terminal rings (items from SKU records carry no member price). Columns from 1: group 011, level
// 1, member-price digit '1', price 3.49, description "CEREAL  0123", 61-63 "002", member price
// 00050, member text "990010100001".
std::string member_priced_text() {
    std::string t = "011 11" + std::string(14, ' ') + "00349" + std::string(4, ' ') + "CEREAL  0123";
    t += std::string(60 - t.size(), ' ');
    t += "002" "00050" "990010100001";
    return t;
}

TEST_F(ScannedCodeTest, AMemberPricedItemTextIsListedOnceWhileMemberSavingsAreOn) {
    auto record = [&](Role role, int n) {
        char r[40];
        engine.state.tables.read(role, n, r);
        return std::string(r, 40);
    };
    set_message(558, member_priced_text().substr(0, 20));
    set_message(559, member_priced_text().substr(20, 20));
    set_message(560, member_priced_text().substr(40, 20));
    set_message(561, member_priced_text().substr(60, 20));
    struct Case {
        const char* what;
        std::int16_t option;
        int scans;
        int listed;  // the savings count after the scans
        int lines;
    } cases[] = {
        {"one scan", 1, 1, 1, 1},
        {"a second scan adds no second entry", 1, 2, 1, 2},
        // With the option off "98" is no card: looked up, not on file, nothing listed.
        {"member savings off", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.facility.totals.member_savings = c.option;
        engine.state.check.line_count = 0;
        engine.state.scanner.member_list_count = 0;
        const char nul[40] = {};
        engine.state.tables.write(Role::kPromotions, 1, nul);
        for (int i = 0; i < c.scans; ++i) scan("980001234567");
        EXPECT_EQ(engine.state.scanner.member_list_count, c.listed);
        EXPECT_EQ(line_count(), c.lines);
        if (c.listed == 0) {
            EXPECT_EQ(record(Role::kPromotions, 1)[0], '\0');
            continue;
        }
        const std::string e = record(Role::kPromotions, 1);
        const auto* b = reinterpret_cast<const std::uint8_t*>(e.data());
        EXPECT_EQ(e.substr(0, 8), "CEREAL  ");
        EXPECT_EQ(platform::get_i16(b + 9), 123);
        EXPECT_EQ(e[11], 2);
        EXPECT_EQ(e.substr(12, 12), std::string(12, '\0'));
        EXPECT_EQ(e.substr(24, 12), "990010100001");
        EXPECT_EQ(platform::get_i32(b + 36), 50);
        EXPECT_EQ(record(Role::kMatchCodes, 1).substr(0, 12), "980001234567");
        EXPECT_EQ(record(Role::kPromotions, 2)[0], '\0');
        EXPECT_EQ(record(Role::kMatchCodes, 2)[0], '\0');
    }
}

TEST_F(ScannedCodeTest, ASerialItemSoldAgainIsMarkedAndChargedByTheDaysSinceItsSale) {
    // Today is 03/01/24 (the test clock). Rates (thousandths): A 1.00, 0.50, 0.25; B 2.99, 1.99,
    // 0.995; C 0.50, 0, 0.10. Charge: rate 1 for 2 days, rates 1 + 2 for 3, then (days - 4) x
    // rate 3 more; at most 10 days.
    struct Case {
        const char* sold;
        int days;
        const char* charge[3];
    } cases[] = {
        {"030124", 0, {"        ", "        ", "        "}},
        {"022924", 1, {"        ", "        ", "        "}},
        {"022824", 2, {"    1.00", "    2.99", "     .50"}},
        {"022724", 3, {"    1.50", "    4.98", "     .50"}},
        {"022624", 4, {"    1.50", "    4.98", "     .50"}},
        {"022524", 5, {"    1.75", "    5.98", "     .60"}},
        {"022424", 6, {"    2.00", "    6.97", "     .70"}},
        {"022324", 7, {"    2.25", "    7.97", "     .80"}},
        {"022224", 8, {"    2.50", "    8.96", "     .90"}},
        {"022124", 9, {"    2.75", "    9.96", "    1.00"}},
        {"022024", 10, {"    3.00", "   10.95", "    1.10"}},
        {"021924", 11, {"    3.00", "   10.95", "    1.10"}},
    };
    const std::int32_t rates[3][3] = {{1000, 500, 250}, {2990, 1990, 995}, {500, 0, 100}};
    for (const Case& c : cases) {
        for (int set = 0; set < 3; ++set) {
            SCOPED_TRACE(std::to_string(c.days) + " days, rates " +
                         std::string(1, static_cast<char>('A' + set)));
            Sku tape;
            tape.item = "24001";
            tape.price1 = 350;
            tape.serial = true;
            tape.sale_date = c.sold;
            for (int r = 0; r < 3; ++r) tape.rates[r] = rates[set][r];
            put_sku("000000008888", tape, 41);
            EXPECT_EQ(scan("000000008888"), 0);
            EXPECT_EQ(columns(line_count(), 28, 28), "T");
            EXPECT_EQ(std::string(engine.state.scanned.day_charge, 8), c.charge[set]);
            // Brought back: its sale is wiped from the record.
            EXPECT_EQ(
                std::string(reinterpret_cast<const char*>(server.record("12000000008888").data()) + 167, 6),
                "      ");
        }
    }
    // Sold first: marked 't' and stamped with terminal, item, code, date and time.
    Sku tape;
    tape.item = "24001";
    tape.price1 = 350;
    tape.serial = true;
    put_sku("000000008888", tape, 41);
    EXPECT_EQ(scan("000000008888"), 0);
    EXPECT_EQ(columns(line_count(), 28, 28), "t");
    const char* r = reinterpret_cast<const char*>(server.record("12000000008888").data());
    EXPECT_EQ(std::string(r + 135, 3), "004");
    EXPECT_EQ(std::string(r + 138, 5), "24001");
    EXPECT_EQ(std::string(r + 143, 12), "000000008888");
    EXPECT_EQ(std::string(r + 167, 6), "030124");
    // A serial record without an item number is refused.
    tape.item = "     ";
    put_sku("000000009999", tape, 42);
    const int lines = line_count();
    EXPECT_EQ(scan("000000009999"), 1);
    EXPECT_EQ(line_count(), lines);
    EXPECT_EQ(boxes().back().substr(0, 20), "Entry not acceptable");
}

TEST_F(ScannedCodeTest, WhileAnAlternateIndexIsAskedForOnlyAKeyedCodeIsTaken) {
    Sku tea;
    tea.item = "26001";
    tea.price1 = 2500;
    put_sku("000000006666", tea, 51);
    engine.state.scanned.alternate_index = 1;
    EXPECT_EQ(scan("000000006666"), 1);
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(boxes().back(), "Change Alternate Idx");
    // A keyed code is taken as it stands and clears the flag.
    engine.state.scanner.keyed_code = 1;
    EXPECT_EQ(scan("000000006666"), 0);
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(engine.state.scanned.alternate_index, 0);
}

}  // namespace
}  // namespace pos::engine
