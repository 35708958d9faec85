// The card terminal exchange: framing with and without the kept request, the exchange's reply
// rules and what it keeps in memory table 10, the transport on the card terminal's port slot
// (request 11 with the answering-device mark, request 10's reads, the printer index given back),
// the waits and CLEAR, the ID key on the real exchange and the terminal options at program load.
#include "terminal/engine/cards/card_terminal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/items/check_keys.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/site_host.h"

namespace pos::engine {
// Named, so that the unity build keeps these helpers apart from the other test files'.
namespace card_terminal_test {

// One-character strings rather than chars, so that kStxs + "T1" + kEtxs joins text; a char plus a
// literal would only move the literal's pointer.
const std::string kStxs(1, '\x02');
const std::string kEtxs(1, '\x03');
// The kept characters K1-K40 of the framing cases.
const std::string kKept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
// What an earlier reply left kept.
const std::string kOld = "OLD" + std::string(37, '.');
// 40 characters with 'R' third: a balance reply's kept part.
const std::string kR40 = "12R4567890123456789012345678901234567890";

// A card terminal behind the scripted bridge: the texts written to it (request 11 with the
// answering-device mark), the printer indexes set, and its reply in pieces, one per read of
// request 10 after the text came ("" a read that finds nothing).
struct FakeCardTerminal {
    std::vector<std::string> sent;
    std::vector<std::uint16_t> marks;
    std::vector<std::int16_t> printer_indexes;
    // The port each read of request 10 names, taken from the call's count field.
    std::vector<std::uint16_t> read_ports;
    std::deque<std::string> pieces;
    // Reads of request 10, the silent ones included; the tests use it as their measure of how long
    // an exchange waited.
    int reads = 0;

    // The hook captures this object by address, so the device must stay where it is while the
    // bridge can still call it. It replaces any hook set on the bridge before.
    void attach(testing::ScriptedBridge& bridge) {
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            // The high byte of value holds the mark and the low byte the text length, so prints to
            // an ordinary printer are not recorded and the text is cut to the length asked for.
            if (c.code == shell::REQ_PRINT && (c.value & 0xFF00) == shell::kPrintToAnsweringDevice) {
                sent.push_back(c.text.substr(0, c.value & 0xFF));
                marks.push_back(static_cast<std::uint16_t>(c.value & 0xFF00));
            }
            if (c.code == shell::REQ_SET_PRINTER_INDEX)
                printer_indexes.push_back(
                    platform::get_i16(reinterpret_cast<const std::uint8_t*>(c.raw.data())));
            if (c.code != shell::REQ_READ_COM) return;
            // Counted before the look at the pieces, so a read that finds nothing counts too; the
            // comparison of waits depends on it.
            ++reads;
            read_ports.push_back(c.count);
            if (pieces.empty()) return;
            const std::string p = pieces.front();
            pieces.pop_front();
            // An empty piece is used up but puts nothing on the bridge, so the engine sees one
            // silent read and the next piece comes with the read after it.
            if (!p.empty()) b.put_bridge_text(p.data(), p.size());
        };
    }
};

class CardTerminalTest : public EngineTest {
  protected:
    CardTerminalTest() {
        engine.state.cards.terminal.port = 3;
        device.attach(bridge);
    }

    // The data goes over as a bare pointer with no length, so the strings passed here are 40
    // characters long, the size kept_data() reads back.
    void keep(std::int16_t status, const std::string& data) {
        keep_card_terminal_status(engine, status);
        keep_card_terminal_data(engine, data.data());
    }
    // The 40 characters have no terminator, so the string is built with its length given.
    std::string kept_data() {
        char d[40];
        read_kept_card_terminal_data(engine, d);
        return std::string(d, 40);
    }

    FakeCardTerminal device;
};

// One framing case: message goes in with its '^' marks, option is the append option, status the
// kept status beforehand, and framed the exact text expected within the returned length.
struct FrameCase {
    const char* name;
    std::string message;
    int option;
    std::int16_t status;
    std::string framed;
};

// The arithmetic of the growth: K2-K38 are 37 characters, so an 11-long 'T' becomes STX + 9 + ':'
// + 37 + ETX = 49, always 38 more than it was. 'C' and 'G' have fixed places instead: ':' at 36,
// K2 and K3 at 37-38, K17-K38 at 39-60 and ETX at 61, whatever length came in. That is why the
// 40-long 'C' also ends at 61 and loses its own characters from 36 on.
TEST_F(CardTerminalTest, FramingPutsStxAndEtxAndAppendsTheKeptRequestToLongCardMessages) {
    const std::string digits = "1234567890123456789012345678901234567";
    const std::string k2_38 = "BCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl";
    const std::string k17_38 = "QRSTUVWXYZabcdefghijkl";
    const FrameCase cases[] = {
        {"4 long", "^T1^", 1, 1, kStxs + "T1" + kEtxs},
        {"the state query", "^V02^", 1, 1, kStxs + "V02" + kEtxs},
        {"10 long: never appended", "^T1234567^", 1, 1, kStxs + "T1234567" + kEtxs},
        {"11 long 'T' grows to 49", "^T12345678^", 1, 1, kStxs + "T12345678:" + k2_38 + kEtxs},
        {"'T' with the option off", "^T12345678^", 0, 1, kStxs + "T12345678" + kEtxs},
        {"'T' with a reply kept", "^T12345678^", 1, 6, kStxs + "T12345678" + kEtxs},
        {"'T' with nothing kept", "^T12345678^", 1, 7, kStxs + "T12345678" + kEtxs},
        {"11 long 'C' becomes 61, blank up to 35", "^C12345678^", 1, 1,
         kStxs + "C12345678" + std::string(25, ' ') + ":BC" + k17_38 + kEtxs},
        {"11 long 'G' likewise", "^G12345678^", 1, 1,
         kStxs + "G12345678" + std::string(25, ' ') + ":BC" + k17_38 + kEtxs},
        {"'C' with the option off", "^C12345678^", 0, 1, kStxs + "C12345678" + kEtxs},
        {"another letter", "^X12345678^", 1, 1, kStxs + "X12345678" + kEtxs},
        {"20 long 'T' grows to 58", "^T" + digits.substr(0, 17) + "^", 1, 1,
         kStxs + "T" + digits.substr(0, 17) + ":" + k2_38 + kEtxs},
        {"40 long 'C': its 36-40 overwritten", "^C" + digits + "^", 1, 1,
         kStxs + "C" + digits.substr(0, 33) + ":BC" + k17_38 + kEtxs},
        {"40 long 'T' grows to 78", "^T" + digits + "^", 1, 1, kStxs + "T" + digits + ":" + k2_38 + kEtxs},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.cards.terminal.append_option = static_cast<std::int16_t>(c.option);
        keep(c.status, kKept);
        char buffer[120];
        // The '#' filling shows up what framing fails to write: in the 11-long 'C' case places
        // 12-35 hold '#' beforehand and must come back as blanks.
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, c.message.data(), c.message.size());
        // The length goes in as the message's and comes back as the framed text's, for example 11
        // in and 49 out.
        std::int16_t length = static_cast<std::int16_t>(c.message.size());
        frame_card_terminal_message(engine, buffer, length);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), c.framed);
        // The append flag is off only for the 4-long message. It is on for the 10-long one and
        // with the option off too, so it does not tell that something was appended.
        EXPECT_EQ(engine.state.cards.terminal.append, c.message.size() != 4);
        EXPECT_FALSE(engine.state.cards.terminal.busy);
        // Framing reads the kept request; it never changes it.
        EXPECT_EQ(kept_card_terminal_status(engine), c.status);
        EXPECT_EQ(kept_data(), kKept);
    }
}

// One exchange case: result 0 is a reply taken and 1 none, count the characters received even when
// the reply is refused, and kept_status and kept what memory holds afterwards.
struct ExchangeCase {
    const char* name;
    std::int16_t mode;
    std::vector<std::string> pieces;  // the reply as request 10 brings it
    std::int16_t result;
    std::int16_t count;
    std::int16_t kept_status;
    std::string kept;
};

// Places count from 1 with STX first. In mode 2 the reply STX + "A0" + kR40 has '1' at 4 and 'R'
// at 6, so the 40 kept characters are kR40 itself. In mode 3 the 45 x's after STX put kR40 at 47
// and its 'R' at 49. A short reply is kept with its ETX as data and then blanks. The reply cut at
// 100 is taken although no ETX came, while 43 characters without one are refused.
TEST_F(CardTerminalTest, TheExchangeKeepsWhatModesTwoAndThreeReplies) {
    const std::string x45(45, 'x');
    const std::string x44(44, 'x');
    const std::string not_r = "12X4567890123456789012345678901234567890";
    const std::string long_reply = kStxs + "A0" + kR40 + std::string(77, 'y');
    const ExchangeCase cases[] = {
        {"mode 1 keeps nothing", 1, {kStxs + "A0123" + kEtxs}, 0, 7, 1, kOld},
        {"mode 1 without STX", 1, {"X0123" + kEtxs}, 1, 6, 1, kOld},
        {"mode 2 'O': status 7, no data", 2, {kStxs + "O0000000000" + kEtxs}, 0, 13, 7, kOld},
        {"mode 2 'R' sixth: 40 from the 4th", 2, {kStxs + "A0" + kR40 + "Z" + kEtxs}, 0, 45, 6, kR40},
        {"mode 2 in pieces with reads between",
         2,
         {kStxs + "A", "", "0" + kR40.substr(0, 20), "", "", kR40.substr(20) + "Z" + kEtxs},
         0,
         45,
         6,
         kR40},
        {"mode 2 'O' comes before 'R'", 2, {kStxs + "O0" + kR40 + kEtxs}, 0, 44, 7, kOld},
        {"mode 2 no 'R' sixth", 2, {kStxs + "A0123456" + kEtxs}, 0, 10, 1, kOld},
        {"mode 2 short 'R' reply: blanks beyond it",
         2,
         {kStxs + "A012R5" + kEtxs},
         0,
         8,
         6,
         "12R5" + kEtxs + std::string(35, ' ')},
        {"mode 3 'O'", 3, {kStxs + "O" + x44 + kEtxs}, 0, 47, 7, kOld},
        {"mode 3 'R' 49th: 40 from the 47th", 3, {kStxs + x45 + kR40 + kEtxs}, 0, 87, 6, kR40},
        {"mode 3 no 'R' 49th", 3, {kStxs + x45 + not_r + kEtxs}, 0, 87, 1, kOld},
        {"mode 3 looks at the 49th only", 3, {kStxs + "A0" + kR40 + kEtxs}, 0, 44, 1, kOld},
        {"mode 4 keeps nothing", 4, {kStxs + "SW" + kEtxs}, 0, 4, 1, kOld},
        {"120 characters are cut at 100",
         2,
         {long_reply.substr(0, 100), long_reply.substr(100)},
         0,
         100,
         6,
         kR40},
        {"characters are 7 bits",
         2,
         {"\x82"
          "A0" +
          kR40 + "Z" + kEtxs},
         0,
         45,
         6,
         kR40},
        {"silence", 2, {}, 1, 0, 1, kOld},
        {"a reply without its ETX is none", 2, {kStxs + "A0" + kR40}, 1, 43, 1, kOld},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from status 1 and the old data, so a case that expects these values
        // back proves that the exchange kept nothing.
        keep(1, kOld);
        device.pieces.assign(c.pieces.begin(), c.pieces.end());
        char reply[120];
        // One buffer carries the request in and the reply out, and count likewise changes from the
        // request's length to the reply's.
        std::memset(reply, 0, sizeof reply);
        std::memcpy(reply,
                    "\x02"
                    "Q12345678\x03",
                    10);
        std::int16_t count = 10;
        // A value the exchange does not give in these cases, so a result left unset would fail the
        // check.
        std::int16_t result = -1;
        exchange_card_terminal_message_run(engine, c.mode, reply, count, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(kept_card_terminal_status(engine), c.kept_status);
        EXPECT_EQ(kept_data(), c.kept);
        if (c.result == 0) {
            EXPECT_EQ(reply[0], '\x02');
        }
        EXPECT_FALSE(engine.state.cards.terminal.busy);
        // The state ends at 3 in every case, with a reply or without.
        EXPECT_EQ(engine.state.cards.terminal.state, 3);
    }
    // The 120-character reply's last 20 were read and dropped, not left for the next exchange.
    EXPECT_TRUE(device.pieces.empty());
}

TEST_F(CardTerminalTest, TheMessageGoesToTheCardTerminalsSlotAndThePrinterIndexComesBack) {
    select_printer(engine, 2);
    // Selecting printer 2 may itself have set an index; clearing the list leaves only what the
    // exchange sets.
    device.printer_indexes.clear();
    device.pieces = {kStxs + "A0" + kR40 + "Z" + kEtxs};
    char reply[120];
    std::memcpy(reply, "^T12345678^", 11);
    std::int16_t count = 11;
    frame_card_terminal_message(engine, reply, count);
    std::int16_t result = 1;
    exchange_card_terminal_message_run(engine, 2, reply, count, result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(device.sent.size(), 1u);
    EXPECT_EQ(device.sent[0], kStxs + "T12345678" + kEtxs);
    EXPECT_EQ(device.marks[0], shell::kPrintToAnsweringDevice);
    // Slot 3, the card terminal's port, is selected for the message, and then printer 2 is given
    // back. Without the second step later receipt lines would go to the card terminal.
    EXPECT_EQ(device.printer_indexes, (std::vector<std::int16_t>{3, 2}));
    // The whole reply comes in one piece with its ETX, so a single read is enough.
    EXPECT_EQ(device.read_ports, std::vector<std::uint16_t>{3});
    EXPECT_EQ(std::string(reply, 45), kStxs + "A0" + kR40 + "Z" + kEtxs);

    // Mode 4 sends its own state query, whatever the buffer holds.
    device.pieces = {kStxs + "SW" + kEtxs};
    // The buffer still holds the previous reply, which must not be what is sent; the answer to the
    // query then overwrites it.
    count = 11;
    exchange_card_terminal_message_run(engine, 4, reply, count, result);
    EXPECT_EQ(device.sent.back(), kStxs + "V02" + kEtxs);
    EXPECT_EQ(std::string(reply, static_cast<std::size_t>(count)), kStxs + "SW" + kEtxs);

    // Without a card terminal nothing goes out and nothing is read.
    const std::size_t printed = device.sent.size();
    const int reads = device.reads;
    engine.state.cards.terminal.port = 0;
    exchange_card_terminal_message_run(engine, 2, reply, count, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(device.sent.size(), printed);
    EXPECT_EQ(device.reads, reads);
    // Nor do modes other than 1-4 exchange anything.
    engine.state.cards.terminal.port = 3;
    // The port is 3 again, so only the mode can hold the exchange back; 0 and 5 lie just outside
    // 1-4.
    for (std::int16_t mode : {0, 5}) {
        exchange_card_terminal_message_run(engine, mode, reply, count, result);
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(device.sent.size(), printed);
}

TEST_F(CardTerminalTest, TheStateQueryWaitsAQuarterOfTheOthersAndClearEndsAnyWait) {
    char reply[120];
    std::int16_t count = 0;
    std::int16_t result = 0;
    std::memcpy(reply,
                "\x02"
                "Q12345678\x03",
                10);
    count = 10;
    exchange_card_terminal_message_run(engine, 2, reply, count, result);
    // The device is silent here, so the number of reads measures the full wait of mode 2.
    const int request_reads = device.reads;
    EXPECT_EQ(result, 1);
    device.reads = 0;
    exchange_card_terminal_message_run(engine, 4, reply, count, result);
    EXPECT_EQ(result, 1);
    // Without this check the ratio below would also hold for 0 reads on both sides.
    EXPECT_GT(device.reads, 0);
    EXPECT_EQ(request_reads, 4 * device.reads);

    // CLEAR while the reply is awaited: no reply, the exchange's status 7, the kept request stays.
    keep(1, kOld);
    device.reads = 0;
    // These 3 characters have no ETX, so the exchange would go on waiting if CLEAR did not end it.
    device.pieces = {kStxs + "A0"};
    bridge.type("\x14");
    count = 10;
    exchange_card_terminal_message_run(engine, 2, reply, count, result);
    EXPECT_EQ(result, 1);
    // This is the exchange's own status, a different value from the kept status, which stays 1
    // below.
    EXPECT_EQ(engine.state.cards.terminal.status, 7);
    EXPECT_EQ(count, 3);  // what came before CLEAR
    EXPECT_LT(device.reads, request_reads);
    EXPECT_EQ(kept_card_terminal_status(engine), 1);
    EXPECT_EQ(kept_data(), kOld);
}

TEST_F(CardTerminalTest, TheIdKeySendsItsFramedRequestAndReadsTheRealReply) {
    // Routes the ID key to the card terminal.
    engine.state.modifiers.keys.card_terminal = 1;
    set_message(399, "^I^^^KK^IIIIIIIIIIIIIIIIII^");
    const std::string id = "DL9876543210";
    // Two exchanges take one piece each: the first answers the state query "V02", the second the
    // ID request itself.
    device.pieces = {kStxs + "OK" + kEtxs, kStxs + "I12345VERIFIED  000012345678" + kEtxs};
    std::memset(engine.state.item.entry, ' ', ItemEntryRecord::kSize);
    std::memcpy(engine.state.item.digits + 6, "*ID#    ", 8);
    bridge.type(id + "\r");
    std::int16_t outcome = 0;
    check_keys::enter_customer_id(engine, outcome);
    EXPECT_EQ(outcome, 11);
    ASSERT_EQ(device.sent.size(), 2u);
    EXPECT_EQ(device.sent[0], kStxs + "V02" + kEtxs);
    // The outer '^' marks became STX and ETX while the inner ones stay. "KK" took the first two
    // characters of the ID, and its 12 characters cover the run of I's except the last six.
    EXPECT_EQ(device.sent[1], kStxs + "I^^^DL^DL9876543210IIIIII" + kEtxs);
    EXPECT_EQ(std::string(engine.state.item.entry + 19, 10), "VERIFIED  ");
    EXPECT_EQ(std::string(engine.state.check_totals.member_account, 12), "000012345678");
}

// The terminal options that place the card terminal, as program load reads them.
class CardTerminalLoadTest : public EngineTest {
  protected:
    // Builds a blank 234-byte record with 16-bit words set in it, low byte first. The offsets
    // count from 22 bytes before the data, so 236 lands at indexes 214 and 215; an offset must lie
    // within 22-254 to stay inside the string.
    static std::string words_at(std::initializer_list<std::pair<std::size_t, std::int16_t>> words) {
        std::string data(234, ' ');
        for (auto [offset, value] : words) {
            data[offset - 22] = static_cast<char>(value & 0xFF);
            data[offset - 21] = static_cast<char>((value >> 8) & 0xFF);
        }
        return data;
    }
    // Runs a whole program load on a scripted site whose terminal is number 5, the "05" that ends
    // the key of the options record. The three arguments become that record's words at 236, 240
    // and 242.
    void load(std::int16_t port, std::int16_t append, std::int16_t frequent) {
        testing::SiteHost site;
        bridge.set_host(&site);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        site.put("001600", std::string(234, ' '), 1);
        site.put("001601", "DEMO BISTRO  12 HARBOUR ROAD", 2);
        site.put("17005", "", 3);
        site.put("001602        05", words_at({{236, port}, {240, append}, {242, frequent}}), 4);
        // Stands in for the order screen and asks for a stop at once, so that run_engine returns
        // after the load instead of waiting for keys.
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
        // The site is a local object, so the bridge must let go of it before this method ends.
        bridge.set_host(nullptr);
    }
};

TEST_F(CardTerminalLoadTest, OptionsPlaceTheCardTerminalOnASerialSlotOnly) {
    load(4, 1, 1);
    EXPECT_EQ(engine.state.cards.terminal.port, 4);
    EXPECT_EQ(engine.state.cards.terminal.append_option, 1);
    EXPECT_EQ(engine.state.cards.terminal.frequent_shopper, 1);
    // load() names no word for this switch: it comes out 1 here with port 4 and 0 in the next test
    // with port 6.
    EXPECT_EQ(engine.state.modifiers.keys.card_terminal, 1);
}

// Port 6, the first value past the range, becomes 0 and is not pulled back to 5; 0 is the value
// with which the exchange sends and reads nothing.
TEST_F(CardTerminalLoadTest, APortOutsideOneToFiveIsNoCardTerminal) {
    load(6, 0, 0);
    EXPECT_EQ(engine.state.cards.terminal.port, 0);
    EXPECT_EQ(engine.state.modifiers.keys.card_terminal, 0);
}

}  // namespace card_terminal_test
}  // namespace pos::engine
