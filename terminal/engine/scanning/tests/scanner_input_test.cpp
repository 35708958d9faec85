// The serial scanner: what each code line from the port becomes, when the port is read at all,
// and a scanned code reaching the main loop's scanned-code path.
#include "terminal/engine/scanning/scanner_input.h"

#include <string>
#include <vector>

#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

class ScannerReadTest : public EngineTest {
  protected:
    ScannerReadTest() {
        engine.state.facility.scanner_port = 5;
        engine.state.facility.display_scanner_port = 3;
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_READ_COM) b.put_bridge_text(line.data(), line.size());
        };
    }

    struct Read {
        std::int16_t out = -1;
        std::string upc;
        std::int16_t length = -1;
    };

    // One polling call (the first of 31) with `raw` waiting on the port.
    Read scan(const std::string& raw) {
        line = raw;
        engine.state.scanner.poll_counter = 0;
        engine.state.scanner.scanned_flag = 0;
        std::memcpy(engine.state.keys.upc_field, "############", 12);
        Read r;
        read_scanner_code(engine, 0, r.out);
        r.upc.assign(engine.state.keys.upc_field, 12);
        r.length = engine.state.scanner.scanned_length;
        EXPECT_EQ(engine.state.scanner.scanned_flag, r.out == 1 ? 1 : 0);
        return r;
    }

    std::string line;
};

TEST_F(ScannerReadTest, EachCodeLineBecomesItsUpcField) {
    const std::string cr = "\r";
    struct Case {
        std::string raw;
        int retail;
        std::int16_t out;
        std::string upc;      // for a code taken
        std::int16_t length;  // the scanned length: the characters read, at most 16
    } cases[] = {
        // UPC-A: '0' and the first 11 digits, with or without the carriage return.
        {"A012345678905" + cr, 0, 1, "001234567890", 14},
        {"A012345678905", 0, 1, "001234567890", 13},
        // EAN-13: the first 12 of its 13 digits; EAN-8: its 8 digits into the field.
        {"F1234567890128" + cr, 0, 1, "123456789012", 15},
        {"FF12345670" + cr, 0, 1, "123456700000", 11},
        // UPC-E: the number system and six digits expanded; kept short in retail mode. An 'A'
        // code whose carriage return comes before position 11 is a UPC-E code.
        {"E0123453" + cr, 0, 1, "001230000045", 9},
        {"E0654320" + cr, 0, 1, "006500000432", 9},
        {"E0123453" + cr, 1, 1, "123453000000", 9},
        {"A0123453" + cr, 0, 1, "001230000045", 9},
        // No letter: 12 digits lose the check digit and gain a leading '0'; 8 digits are
        // right-aligned, or kept left and zero-filled in retail mode; at most 16 count.
        {"012345678905", 0, 1, "001234567890", 12},
        {"012345678905" + cr, 0, 1, "001234567890", 13},
        {"12345670", 0, 1, "000012345670", 8},
        {"12345670", 1, 1, "123456700000", 8},
        {"12345678901234567890", 0, 1, "123456789012", 16},
        // A short code keyed on the scanner: the characters before the carriage return.
        {"12345" + cr, 0, 1, "12345       ", 6},
        {"123456" + cr, 0, 1, "123456      ", 7},
        // A periodical: "4912701" and characters 6-10.
        {"F4910123456787 01000" + cr, 0, 1, "491270112345", 12},
        // All zeros, a code too short for its letter, an unknown letter: nothing is taken.
        {"000000000000", 0, 0, "", 0},
        {"A000000000000" + cr, 0, 0, "", 0},
        {"A1234" + cr, 0, 0, "", 0},
        {"X012345678905" + cr, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw + " retail " + std::to_string(c.retail));
        engine.state.facility.totals.retail_mode = static_cast<std::int16_t>(c.retail);
        const Read r = scan(c.raw);
        EXPECT_EQ(r.out, c.out);
        if (c.out == 1) {
            EXPECT_EQ(r.upc, c.upc);
        }
        EXPECT_EQ(r.length, c.length);
    }
}

// A periodical's price (characters 16-20, in cents) is raised by 5 % to the nearest cent.
TEST_F(ScannerReadTest, APeriodicalsPriceIsRaisedByFivePercent) {
    struct Case {
        const char* price;
        std::int32_t cents;
    } cases[] = {{"01000", 1050}, {"00970", 1019}, {"00030", 32},
                 {"00123", 129},  {"00999", 1049}, {"00500", 525}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        const Read r = scan(std::string("F4910123456787 ") + c.price + "\r");
        EXPECT_EQ(r.out, 1);
        EXPECT_EQ(engine.state.scanner.scanned_price, c.cents);
    }
}

// A port that answers nothing leaves the UPC field as it was.
TEST_F(ScannerReadTest, NoAnswerTakesNothing) {
    for (const std::string& raw : {std::string(), std::string("A")}) {
        const Read r = scan(raw);
        EXPECT_EQ(r.out, 0);
        EXPECT_EQ(r.upc, "############");
    }
}

// The port is read on calls 1, 32 and 63: enabled (request 9 with the port and 1), then read
// (request 10 with the port and a 5-second wait).
TEST_F(ScannerReadTest, ThePortIsReadOnceEveryThirtyOneCalls) {
    line = "A012345678905\r";
    std::vector<int> taken;
    for (int call = 1; call <= 64; ++call) {
        std::int16_t out = 0;
        read_scanner_code(engine, 0, out);
        if (out == 1) taken.push_back(call);
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 32, 63}));
    const auto enables = bridge.calls_of(shell::REQ_SET_COM_DEVICE_ENABLE);
    const auto reads = bridge.calls_of(shell::REQ_READ_COM);
    ASSERT_EQ(enables.size(), 3u);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(enables[0].count, 5);
    EXPECT_EQ(enables[0].value, 1);
    EXPECT_EQ(reads[0].count, 5);
    EXPECT_EQ(reads[0].value, 5000);
}

// The scanner is read only on ports 1-5 and never on the pole display's port.
TEST_F(ScannerReadTest, OnlyAScannerPortThatIsNotThePoleDisplaysIsRead) {
    struct Case {
        std::int16_t scanner;
        std::int16_t pole;
        bool read;
    } cases[] = {{3, 3, false}, {0, 3, false}, {6, 3, false}, {1, 3, true}, {5, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scanner) + " " + std::to_string(c.pole));
        engine.state.facility.scanner_port = c.scanner;
        engine.state.facility.display_scanner_port = c.pole;
        bridge.clear_calls();
        const Read r = scan("A012345678905\r");
        EXPECT_EQ(r.out, c.read ? 1 : 0);
        EXPECT_EQ(bridge.count(shell::REQ_READ_COM), c.read ? 1 : 0);
        EXPECT_EQ(bridge.count(shell::REQ_SET_COM_DEVICE_ENABLE), c.read ? 1 : 0);
    }
}

TEST_F(ScannerReadTest, TheSmallHelpersAnswerTwoAndWaitTheirPasses) {
    std::int16_t out = 0;
    set_result_two(engine, 9, out);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(short_delay(engine), 52);
    engine.state.scanner.slow_loop = 1;
    EXPECT_EQ(short_delay(engine), 78);
}

// The main loop polls the scanner while no key comes: the code read goes to the scanned-code
// path as the typed entry.
class ScannerLoopTest : public ItemRoadTest {
  protected:
    ScannerLoopTest() {
        engine.state.facility.check_service_level = 0;
        engine.state.facility.loaded.own_preset_set = 1;
        engine.state.facility.scanner_port = 5;
        engine.state.facility.display_scanner_port = 3;
        bridge.stop_after_empty_reads(100);
        loop_seams(engine).open_order_screen = [this](Engine&, std::int16_t, std::uint16_t& stop) {
            if (++orders_opened > 1) stop = 1;
        };
        loop_seams(engine).handle_order_key = [](Engine& e, std::int16_t, std::int16_t) {
            e.state.loop.order_key_result = 0;
        };
        order_seams(engine).interpret_scanned_code = [this](Engine& e, std::int16_t kind, std::int16_t& out) {
            interpreted.push_back(std::to_string(kind) + ":" + std::string(e.state.keys.current_entry, 12));
            out = 1;
        };
        add_item({"100", "&Burgers", 0});
        add_item({"11001", "CLASSIC", 895}, 1);
    }
    int orders_opened = 0;
    std::vector<std::string> interpreted;
};

// (The loop's start reads the scanner once to start its polls: the code comes after that.)
TEST_F(ScannerLoopTest, ACodeFromTheScannerGoesToTheScannedCodePath) {
    int reads = 0;
    bridge.on_request = [&reads](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_READ_COM && ++reads == 2) b.put_bridge_text("A012345678905\r", 14);
    };
    EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    EXPECT_EQ(interpreted, std::vector<std::string>{"0:001234567890"});
}

}  // namespace
}  // namespace pos::engine
