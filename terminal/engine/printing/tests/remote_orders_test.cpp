// Orders queued for this terminal's printer, fetched while the terminal idles.
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"

#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/remote_orders.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// The transfer from the server is replaced by a lambda, so these tests cover when a fetch happens
// and what is printed from the fetched lines, not the exchange of messages.
class RemoteOrdersTest : public EngineTest {
  protected:
    RemoteOrdersTest() {
        engine.state.facility.loaded.option_words[2] = 3;  // remote printer 3
        // The server's transfer as a fake host gives it: two queued lines.
        engine.state.receipt.read_server_sequence = [this](Engine& e, std::int16_t kind, std::int16_t report,
                                                            std::int16_t argument, std::int16_t& out) {
            // Logged before anything is written, so a test can check the arguments the idle code
            // chose.
            e.seams.log.record("read_server_sequence", {kind, report, argument});
            std::string first(128, ' ');
            first.replace(0, 20, "TABLE 7\\X ORDER 12 ");
            std::string second(128, ' ');
            second.replace(0, 10, "2 BURGER\\\\");
            // Rows count from 1, and line_count below tells the printing how many of them are
            // filled.
            e.state.tables.write(Role::kDocumentLines, 1, first.data());
            e.state.tables.write(Role::kDocumentLines, 2, second.data());
            e.state.reports.line_count = 2;
            out = 0;
            ++fetches;
        };
    }
    // Each pass is one idle call through the tender seam. The engine keeps its waiting count
    // between calls, so successive idle() calls in a test add up.
    void idle(int calls) {
        for (int i = 0; i < calls; ++i) tender_seams(engine).print_queued_remote_orders(engine, 0);
    }
    // Counts transfers, not idle calls; comparing the two shows the interval between fetches.
    int fetches = 0;
};

TEST_F(RemoteOrdersTest, TheFirstIdleCallFetchesAndTheNextComesThreeThousandCallsLater) {
    idle(1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(engine.seams.log.count("read_server_sequence"), 1);
    // Taking the last entry also requires that nothing else is logged after the fetch, printing
    // included.
    const auto& call = engine.seams.log.calls().back();
    // The 3 is the printer number set in option_words[2]; 55 is the report asked for.
    EXPECT_EQ(call.args, (std::vector<long>{1, 55, 3}));
    // Characters one at a time without line breaks; a backslash and the byte after it stay out.
    const std::string tape = print_tape(bridge);
    // 120 characters a line: "\X" and the doubled backslash drop out, two characters each.
    EXPECT_EQ(tape, "TABLE 7 ORDER 12 " + std::string(101, ' ') + "2 BURGER" + std::string(110, ' '));
    for (const auto& c : bridge.calls_of(shell::REQ_PRINT)) EXPECT_EQ(c.value, 1);
    EXPECT_EQ(engine.state.reports.line_count, 0);
    EXPECT_EQ(engine.state.check.line_count, 0);
    // The copy keeps the lines as they were fetched: the backslashes that stay off the tape are
    // still in row 2.
    EXPECT_EQ(engine.state.receipt.remote.copy_count, 2);
    char copy[128];
    engine.state.tables.read(Role::kRemoteOrderCopy, 2, copy);
    EXPECT_EQ(std::string(copy, 10), "2 BURGER\\\\");

    // Calls 2 to 3000 fetch nothing and call 3001 fetches again, so the interval runs from the
    // call that fetched.
    idle(2999);
    EXPECT_EQ(fetches, 1);
    idle(1);
    EXPECT_EQ(fetches, 2);
}

// The two conditions are tried one at a time: first a line on the check with printer 3 set, then
// an empty check with the printer number 0. Either one alone must stop the fetch.
TEST_F(RemoteOrdersTest, NoFetchWithLinesOnTheCheckOrWithoutARemotePrinter) {
    engine.state.check.line_count = 1;
    idle(1);
    engine.state.check.line_count = 0;
    engine.state.facility.loaded.option_words[2] = 0;
    idle(1);
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(print_tape(bridge), "");
}

TEST_F(RemoteOrdersTest, AlternateMarkModeCutsAfterTheOrder) {
    engine.state.receipt.settings.alternate_mark = 1;
    engine.state.facility.loaded.printer_type = 13;
    idle(1);
    const std::string tape = print_tape(bridge);
    // The cut is 3 + 2 bytes and must be the very end of the tape, after the last order line.
    EXPECT_EQ(tape.substr(tape.size() - 5), ESC + "d\x05" + ESC + "m");
    // This reaches call 3001, where the ordinary mode would have fetched a second time.
    idle(3000);
    EXPECT_EQ(fetches, 1) << "every 10000 calls in alternate-mark mode";
}

// As the program wires it: the report request for this terminal's printer, the server's lines
// one transaction message each, printed, the server's end answer closing the sequence.
class RemoteOrdersFromTheServer : public EngineTest {};

TEST_F(RemoteOrdersFromTheServer, TheQueuedLinesComeAsReport55ForThePrinterAndArePrinted) {
    // The bridge is given a pointer to this local host, so the host has to outlive the calls that
    // use it.
    testing::ScriptHost host;
    bridge.set_host(&host);
    engine.state.facility.loaded.option_words[2] = 3;
    std::vector<std::vector<std::uint8_t>> requests;
    std::vector<std::string> lines = {"TABLE 7 ORDER 12", "2 BURGER"};
    std::size_t next = 0;
    // One function serves both handlers: the first line answers the request and the later ones
    // come through receive. It holds next by reference, so both move through the same list.
    auto answer = [&](std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
        std::string text = next < lines.size() ? lines[next] : "";
        text.resize(128, ' ');
        head[0] = next < lines.size() ? 0 : 3;  // 3: the server answers instead, the end
        // The lines are numbered 1 and 2; the closing answer carries 0 with its code 3.
        platform::put_i16(head + 1, static_cast<std::int16_t>(next < lines.size() ? next + 1 : 0));
        platform::put_u16(head + 3, 134);
        std::memcpy(reply, text.data(), 128);
        ++next;
        return 1;
    };
    host.type1 = [&](std::uint16_t function, const std::uint8_t* data, std::uint16_t length, std::uint8_t* head,
                     std::uint8_t* reply) -> std::uint16_t {
        // Requests for another function get 0 and are not recorded, so the count below covers
        // function 12 alone.
        if (function != 12) return 0;
        requests.emplace_back(data, data + length);
        return answer(head, reply);
    };
    host.receive = answer;
    tender_seams(engine).print_queued_remote_orders(engine, 0);
    ASSERT_EQ(requests.size(), 1u);
    // 55 and 3 each take two bytes, low byte first.
    EXPECT_EQ(requests[0], (std::vector<std::uint8_t>{55, 0, 3, 0}));
    const std::string tape = print_tape(bridge);
    // Without backslashes each line fills its 120 characters: 16 + 104 and 8 + 112. The last 8 of
    // the 128 sent are not printed.
    EXPECT_EQ(tape, "TABLE 7 ORDER 12" + std::string(104, ' ') + "2 BURGER" + std::string(112, ' '));
    EXPECT_EQ(engine.state.receipt.remote.copy_count, 2);
    EXPECT_EQ(engine.state.check.line_count, 0);
}

}  // namespace
}  // namespace pos::engine
