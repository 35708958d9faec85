// The host functions against a scripted file server: reports whose lines come as transaction
// messages (55, 70, 80) and their print as three lines of 40, the printed report header of each
// printer type byte for byte, the host's answer to a sent order, the numbered host functions
// (command 98) and the free message to the host.
#include "terminal/engine/reports/host_functions.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_seams.h"

namespace pos::engine {
namespace {

// Equals kReportPrintKey in server_reports.h; kClear is the byte that the server report tests type
// as "\x14".
constexpr char kPrintKey = 28;
constexpr char kClear = 20;

// A transaction message: irc, ntrn, leng and the three 40-character lines (129 bytes of data).
struct Message {
    std::uint8_t irc = 0;
    std::int16_t number = 0;
    // 134 is the 5 bytes of head (irc 1, ntrn 2, leng 2) plus the 129 of data. The tests make a
    // torn message by giving any other length, such as 90 or 100.
    std::uint16_t length = 134;
    std::string text;
};

// A file server that answers the report request with the first message and then sends the
// rest on its own; it also keeps the "21" request record.
struct MessageHost {
    // The lambdas set in the constructor capture this, so a copied or moved MessageHost would
    // still answer from the old object. It has to stay where it was built.
    testing::ScriptHost host;
    std::vector<Message> first;  // the reply to the report request (none: an empty reply)
    std::vector<Message> stream;
    // The index of the next stream message to send. A test that loads a new stream must set it
    // back to 0, or receive starts partway through or finds nothing.
    std::size_t next = 0;
    std::vector<std::vector<std::uint8_t>> requests;  // Type 1 function 12's data
    std::vector<std::uint8_t> written;                // the last record written (function 9)

    static void put(const Message& m, std::uint8_t* head, std::uint8_t* reply) {
        testing::put_transaction_message(head, reply, m.irc, m.number, m.length, m.text);
    }

    MessageHost() {
        host.type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                            std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            if (function == 12) {
                // Recorded before the reply is chosen, so a request counts even when first is
                // empty and head and reply are left untouched.
                requests.emplace_back(data, data + length);
                if (!first.empty()) put(first[0], head, reply);
                return 1;
            }
            if (function == 9) {
                // Replaces the previous record; a test clears written before each case so that
                // empty means nothing was posted.
                written.assign(data, data + length);
                return 1;
            }
            // The same reply whatever was written before: a record sent through function 9 cannot
            // be read back here.
            if (function == 2) {  // no such record
                head[0] = 2;
                platform::put_u16(head + 1, 1);
                platform::put_u16(head + 3, 6);
                std::memset(reply, ':', 10);
                return 1;
            }
            return 0;
        };
        host.receive = [this](std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            // 0xFFFF tells the engine that nothing came. The case of nine torn messages and a line
            // has no end message and finishes on this.
            if (next >= stream.size()) return 0xFFFF;
            put(stream[next++], head, reply);
            return 1;
        };
    }
};

std::string forty(const std::string& s) {
    std::string t = s;
    // Pads a short string with blanks and cuts a longer one, so three of them always make 120
    // characters.
    t.resize(40, ' ');
    return t;
}

class HostFunctionsTest : public ItemRoadTest {
  protected:
    HostFunctionsTest() {
        bridge.set_host(&server.host);
        // 275 whole days take the clock from 1 March to 1 December and leave its time at 10:00,
        // which the printed header expects. The LL is needed: the product, 23,760,000,000 ms, does
        // not fit in 32 bits.
        clock.advance_ms(275LL * 24 * 60 * 60 * 1000);  // 1 December
        engine.state.order.employee_level = 9;
        std::memcpy(engine.state.order.employee_number, "9999", 4);
        // The letters are places to fill: cccc takes the employee number 9999, ttt the terminal
        // 004, then the date and the time.
        set_message(366, "   cccc Trm# ttt      mm/dd/yy  HH:MM   ");
        set_message(368, "---------------------------------------");
        // Bounds the reads that find no key, so a menu still waiting after the typed keys ends the
        // run instead of hanging the test.
        bridge.stop_after_empty_reads(200);
    }

    // Every byte that went to the printer, in order.
    std::string printed() const { return print_tape(bridge); }
    // Gives the cut's bytes for the printer type set at the moment. It empties the recorded calls
    // and leaves the cut in them, so call it before the print under test and clear the calls again
    // afterwards.
    std::string cut_bytes() {
        bridge.clear_calls();
        cut_receipt_paper(engine);
        return printed();
    }
    void run_menu(const std::string& keys) {
        // The keys are queued first because the menu reads them inside the call. The abort caught
        // below is how a run ends when the keys are used up with the menu still open.
        bridge.type(keys);
        try {
            host_functions_menu(engine, 0);
        } catch (const shell::engine_abort&) {
        }
    }
    std::string report_line(int n) {
        char line[128];
        engine.state.tables.read(Role::kDocumentLines, n, line);
        // The record is 128 characters with no terminating zero, so the length is given.
        return std::string(line, 128);
    }

    MessageHost server;
};

// Runs the whole path for both reports: number typed, request sent, messages stored as lines, then
// printed. The torn message must leave no trace in the lines or on paper.
TEST_F(HostFunctionsTest, ReportsSeventyAndEightyComeAsMessagesAndPrintAsThreeLinesOfForty) {
    for (const char* keys : {"70", "80"}) {
        server.requests.clear();
        server.next = 0;
        server.first = {{0, 1, 134, forty("PUMP 1") + forty("  GAL 10.000") + forty("  $ 30.00")}};
        server.stream = {
            {0, 2, 100, "a torn message"},  // read past
            {0, 2, 134, forty("PUMP 2") + forty("  GAL 2.000") + forty("  $ 6.00")},
            {0, 3, 134, forty("TOTAL") + forty("  GAL 12.000") + forty("  $ 36.00")},
            {3, 4, 134, ""},  // the end
        };
        bridge.clear_calls();
        run_menu(std::string(keys) + kPrintKey + kClear);
        ASSERT_EQ(server.requests.size(), 1u) << keys;
        // The number goes out as it is: report_page_code would have made 70 into 71.
        EXPECT_EQ(platform::get_u16(server.requests[0].data()), std::stoi(keys)) << keys;
        EXPECT_EQ(report_line(3).substr(0, 5), "TOTAL") << keys;
        const std::string out = printed();
        const std::size_t body = out.find("---------------------------------------");
        ASSERT_NE(body, std::string::npos) << keys;
        // Three messages of three lines each, every line with its break in front: 9 x (2 + 40) =
        // 378 characters.
        const std::string expected = "\r\n" + forty("PUMP 1") + "\r\n" + forty("  GAL 10.000") + "\r\n" +
                                     forty("  $ 30.00") + "\r\n" + forty("PUMP 2") + "\r\n" + forty("  GAL 2.000") +
                                     "\r\n" + forty("  $ 6.00") + "\r\n" + forty("TOTAL") + "\r\n" +
                                     forty("  GAL 12.000") + "\r\n" + forty("  $ 36.00");
        // 39 is the length of the rule, so the comparison starts right behind it and the heading
        // above is left to the header test.
        EXPECT_EQ(out.substr(body + 39, expected.size()), expected) << keys;
        // Only what came: the end message is not a line.
        EXPECT_EQ(out.find("  $ 36.00", body + 39 + expected.size()), std::string::npos) << keys;
    }
}

// Calls fetch_server_records directly with kind 2, so the report number and the line count that it
// works from are set by hand for each case.
TEST_F(HostFunctionsTest, WhereTheMessagesOfAReportStartAndEnd) {
    const Message line2{0, 2, 134, forty("SECOND")};
    struct Case {
        const char* what;
        std::int16_t report;
        std::vector<Message> stream;
        int lines;
        const char* line1;  // the first 6 characters of line 1
    } cases[] = {
        {"70: the reply is line 1", 70, {line2, {3, 3, 134, ""}}, 2, "ONLY  "},
        {"55: the reply is not a line", 55, {{0, 1, 134, forty("FIRST")}, line2, {3, 3, 134, ""}}, 2, "FIRST "},
        {"the end at once", 70, {{3, 2, 134, ""}}, 1, "ONLY  "},
        {"ten torn messages end it", 70, std::vector<Message>(11, Message{0, 2, 90, "x"}), 1, "ONLY  "},
        {"nine torn, then a line", 70,
         [&] {
             // Nine torn messages are still read past and the tenth message is stored; in the case
             // above, the tenth torn one ends the report.
             std::vector<Message> v(9, Message{0, 2, 90, "x"});
             v.push_back(line2);
             return v;
         }(),
         2, "ONLY  "},
        {"ntrn 0 ends", 80, {{0, 0, 134, "x"}, line2}, 1, "ONLY  "},
    };
    for (const auto& c : cases) {
        server.next = 0;
        server.first = {{0, 1, 134, forty("ONLY")}};
        server.stream = c.stream;
        engine.state.reports.line_count = 0;
        engine.state.reports.number = c.report;
        // Starts at 1 so that the 0 checked below must have been set by the fetch.
        std::int16_t out = 1;
        fetch_server_records(engine, 2, out);
        EXPECT_EQ(engine.state.reports.line_count, c.lines) << c.what;
        EXPECT_EQ(out, 0) << c.what;
        EXPECT_EQ(report_line(1).substr(0, 6), c.line1) << c.what;
        if (c.lines == 2) {
            EXPECT_EQ(report_line(2).substr(0, 6), "SECOND") << c.what;
        }
    }
}

// The bytes before the header line differ by printer type; the header, rule, lines and closing cut
// follow the same pattern for all four.
TEST_F(HostFunctionsTest, ThePrintedHeaderOfEachPrinterType) {
    const std::string location = " DEMO SITE          ";  // a blank and 19 characters
    // The \x0f takes the place of the first of message 366's three leading blanks, so the line
    // stays 40 characters long.
    const std::string header = std::string("\x0f") + "  9999 Trm# 004      12/01/24  10:00   ";
    struct Case {
        std::int16_t type;
        // Strings holding a zero byte are built with their length, since construction from a plain
        // literal would stop at the zero. Some literals are split, as in "\x1b" "E", because a hex
        // escape swallows every hex digit that follows it.
        std::string before;  // up to the header line
    } cases[] = {
        {9, "\r\n" + location + "\r\n "},
        {11, "\r\n \x1b!1" + location + std::string("\x1b!\x01", 3)},
        {12, std::string("\x1bu\x00\x0e\x1bI\x01\x1bn\x1b" "0\x1b" "E\x1bG\x1b" "f", 17) + location +
                 std::string("\r\n\x1b" "F\x0f")},
        {13, "\x1b!0" + location + std::string("\x1b!\x00", 3)},
    };
    // The X is the 20th character and must not print: the location line is a blank and the first
    // 19.
    std::memcpy(engine.state.facility.loaded.location_text, "DEMO SITE          X", 20);
    std::int16_t ticks = 0;
    clock_service(engine, kClockRead, ticks);
    for (const auto& c : cases) {
        engine.state.facility.loaded.printer_type = c.type;
        // Taken after the printer type is set, so that the expected ending is the cut for this
        // type.
        const std::string cut = cut_bytes();
        engine.state.reports.number = 15;
        engine.state.reports.line_count = 2;
        // Padded to the full 128 characters (7 + 121, and 13 + 115 below), because write gets a
        // bare pointer and no length.
        engine.state.tables.write(Role::kDocumentLines, 1, (std::string("FIRST\r\n") + std::string(121, ' ')).data());
        engine.state.tables.write(Role::kDocumentLines, 2, (std::string("SECOND LINE\r\n") + std::string(115, ' ')).data());
        bridge.clear_calls();
        print_server_report(engine);
        const std::string expected = c.before + "\r\n" + header + "\r\n" +
                                     "---------------------------------------" + "\r\nFIRST\r\nSECOND LINE" + cut;
        EXPECT_EQ(printed(), expected) << c.type << "\n" << decode_tape(printed());
    }
}

TEST_F(HostFunctionsTest, TheHostsAnswerToASentOrderIsPostedWaitedForAndPrinted) {
    struct Case {
        const char* what;
        std::int16_t option;
        const char* key;
        bool posted;
    } cases[] = {
        {"the option off", 0, "", false},
        {"a key other than 1", 1, "2", false},
        {"1 goes on", 1, "1", true},
    };
    std::memcpy(engine.state.order.header, "0001", 4);
    std::memcpy(engine.state.order.header + 45, "   12.50", 8);
    // The wait on the credit record is the card room's (cards/tests); here its calls are counted.
    report_seams(engine).await_authorization = [](Engine& e, std::int16_t report, std::int16_t&) {
        // Leaves its last argument untouched, so the caller sees no answer and goes on waiting up
        // to its limit of 11.
        e.seams.log.record("await_authorization", {report});
    };
    for (const auto& c : cases) {
        server.written.clear();
        server.requests.clear();
        server.next = 0;
        server.first = {{0, 1, 134, "THANK YOU \\2BIG\\1 SMALL"}};
        server.stream = {{3, 2, 134, ""}};
        engine.seams.log.clear();
        bridge.clear_calls();
        engine.state.reports.host_answer = c.option;
        bridge.type(c.key);
        print_host_answer(engine);
        EXPECT_EQ(!server.written.empty(), c.posted) << c.what;
        if (!c.posted) {
            EXPECT_TRUE(printed().empty()) << c.what;
            continue;
        }
        const std::vector<std::uint8_t>& r = server.written;
        // "21", the terminal number 004 and 17 blanks make the 22 characters of the key.
        EXPECT_EQ(std::string(r.begin(), r.begin() + 22), "21004                 ") << c.what;
        EXPECT_EQ(platform::get_u16(r.data() + 22), 1) << c.what;
        EXPECT_EQ(r[24], 51) << c.what;
        EXPECT_EQ(std::string(r.begin() + 25, r.begin() + 29), "0001") << c.what;
        // The amount placed at offset 45 of the order header must turn up at offset 153 of the
        // record.
        EXPECT_EQ(std::string(r.begin() + 153, r.begin() + 161), "   12.50") << c.what;
        ASSERT_EQ(server.requests.size(), 1u) << c.what;
        EXPECT_EQ(platform::get_u16(server.requests[0].data()), 51) << c.what;
        // The request is marked done: report 60, up to 11 waits while it is not.
        EXPECT_EQ(engine.seams.log.count("await_authorization"), 11) << c.what;
        // One character at a time; the backslash pairs switch the printing and are not printed.
        const std::string out = printed();
        EXPECT_EQ(out.substr(0, 3), "\r\nT") << c.what;
        // The text is 23 characters; without the two backslash pairs 19 remain, and the next 4 are
        // the blanks that pad the message.
        EXPECT_EQ(out.substr(2, 23), "THANK YOU BIG SMALL    ") << c.what;
        EXPECT_EQ(engine.state.terminal.print_switches[0], 1) << c.what;
    }
}

// The second number of the request is 100 x (kind + 1) + function: function 5 gives 105 for kind 0
// and 205 for kind 1, and function 19 gives 119.
TEST_F(HostFunctionsTest, AHostFunctionGoesOutAsCommand98AndCode21WritesAMessage) {
    set_message(700, "Select HOST Function");
    set_message(705, "05 Report #5");
    // Function 19 has its text in message 779, not 719, so the text's number is not simply 700
    // plus the function.
    set_message(779, "19 Report #19");
    struct Case {
        const char* what;
        std::int16_t kind;
        // Byte \x15 is code 21: the first one opens the message, and a second one while typing
        // takes back the last character, so HELLX becomes HELLO. \r posts the text, \x14 drops it
        // and \x0a turns the page.
        std::string keys;
        std::uint16_t ok;
        std::vector<std::uint8_t> request;  // empty: none
        std::string message;                // posted kind '8' text, empty: none
        std::string title = {};             // what OK/Cancel asks about
    } cases[] = {
        {"function 5", 0, "05", 1, {98, 0, 105, 0}, "", "05 Report #5"},
        {"function 5 of kind 1", 1, "05", 1, {98, 0, 205, 0}, "", "05 Report #5"},
        {"function 19 after a page", 0, std::string("\x0a") + "19", 1, {98, 0, 119, 0}, "", "19 Report #19"},
        {"cancelled", 0, "05", 2, {}, "", "05 Report #5"},
        {"a message", 0, "\x15HELLX\x15O\r", 0, {}, "HELLO"},
        {"a message cleared", 0, "\x15HELLO\x14", 0, {}, ""},
    };
    for (const auto& c : cases) {
        server.requests.clear();
        engine.seams.log.clear();
        bridge.clear_calls();
        bridge.type(c.keys);
        // 0 marks the cases where no question is expected, so no answer is queued for them.
        if (c.ok) bridge.answer(shell::REQ_ASK_OK_CANCEL, c.ok);
        std::int16_t out = 1;
        try {
            select_host_function(engine, c.kind, out);
        } catch (const shell::engine_abort&) {
        }
        if (c.request.empty())
            EXPECT_TRUE(server.requests.empty()) << c.what;
        else {
            ASSERT_EQ(server.requests.size(), 1u) << c.what;
            EXPECT_EQ(server.requests[0], c.request) << c.what;
        }
        if (!c.title.empty()) {
            EXPECT_NE(texts_of(shell::REQ_ASK_OK_CANCEL).find(c.title), std::string::npos) << c.what;
        }
        const auto& calls = engine.seams.log.calls();
        std::string posted;
        for (const auto& call : calls)
            if (call.name == "post_terminal_request") posted = call.text;
        if (c.message.empty()) {
            EXPECT_TRUE(posted.empty()) << c.what;
        } else {
            // The kind '8' and 128 characters of text; a short message is filled up with blanks,
            // as the three after HELLO show.
            ASSERT_EQ(posted.size(), 129u) << c.what;
            EXPECT_EQ(posted[0], '8') << c.what;
            EXPECT_EQ(posted.substr(1, 8), c.message + "   ") << c.what;
        }
    }
}

}  // namespace
}  // namespace pos::engine
