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
        engine.state.scanned.scanned_length = static_cast<std::int16_t>(code.size());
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
    // The chain stopped when record 11 came again: its item rings once.
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "21001");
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

TEST_F(ScannedCodeTest, ASerialItemSoldAgainIsMarkedAndChargedByTheDaysSinceItsSale) {
    // Today is 03/01/24 (the test clock); rates 1.00, 0.50 and 0.25.
    struct Case {
        const char* sold;
        int days;
        const char* charge;
    } cases[] = {
        {"030124", 0, "        "}, {"022924", 1, "        "},  {"022824", 2, "    1.00"},
        {"022724", 3, "    1.50"}, {"022624", 4, "    1.50"},  {"022524", 5, "    1.75"},
        {"022424", 6, "    2.00"}, {"022324", 7, "    2.25"},  {"022224", 8, "    2.50"},
        {"022124", 9, "    2.75"}, {"022024", 10, "    3.00"}, {"021924", 11, "    3.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        Sku tape;
        tape.item = "24001";
        tape.price1 = 350;
        tape.serial = true;
        tape.sale_date = c.sold;
        tape.rates[0] = 1000;
        tape.rates[1] = 500;
        tape.rates[2] = 250;
        put_sku("000000008888", tape, 41);
        EXPECT_EQ(scan("000000008888"), 0);
        EXPECT_EQ(columns(line_count(), 28, 28), "T");
        EXPECT_EQ(std::string(engine.state.scanned.day_charge, 8), c.charge);
        // Brought back: its sale is wiped from the record.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(server.record("12000000008888").data()) + 167, 6),
                  "      ");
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

}  // namespace
}  // namespace pos::engine
