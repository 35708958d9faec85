// Orders queued for this terminal's printer, fetched while the terminal idles.
#include <cstring>
#include <string>

#include "terminal/engine/receipt_print.h"
#include "terminal/engine/remote_orders.h"
#include "terminal/engine/tests/engine_fixture.h"
#include "terminal/engine/tests/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

class RemoteOrdersTest : public EngineTest {
  protected:
    RemoteOrdersTest() {
        engine.state.facility.loaded.option_words[2] = 3;  // remote printer 3
        // The server's transfer as a fake host gives it: two queued lines.
        engine.state.receipt.read_server_sequence = [this](Engine& e, std::int16_t kind, std::int16_t report,
                                                            std::int16_t argument, std::int16_t& out) {
            e.seams.log.record("read_server_sequence", {kind, report, argument});
            std::string first(128, ' ');
            first.replace(0, 20, "TABLE 7\\X ORDER 12 ");
            std::string second(128, ' ');
            second.replace(0, 10, "2 BURGER\\\\");
            e.state.tables.write(Role::kCheckLines, 1, first.data());
            e.state.tables.write(Role::kCheckLines, 2, second.data());
            e.state.check.line_count = 2;
            out = 0;
            ++fetches;
        };
    }
    void idle(int calls) {
        for (int i = 0; i < calls; ++i) engine.loop_seams.print_queued_remote_orders(engine, 0);
    }
    int fetches = 0;
};

TEST_F(RemoteOrdersTest, TheFirstIdleCallFetchesAndTheNextComesThreeThousandCallsLater) {
    idle(1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(engine.seams.log.count("read_server_sequence"), 1);
    const auto& call = engine.seams.log.calls().back();
    EXPECT_EQ(call.args, (std::vector<long>{1, 55, 3}));
    // Characters one at a time without line breaks; a backslash and the byte after it stay out.
    const std::string tape = print_tape(bridge);
    // 120 characters a line: "\X" and the doubled backslash drop out, two characters each.
    EXPECT_EQ(tape, "TABLE 7 ORDER 12 " + std::string(101, ' ') + "2 BURGER" + std::string(110, ' '));
    for (const auto& c : bridge.calls_of(shell::REQ_PRINT)) EXPECT_EQ(c.value, 1);
    EXPECT_EQ(engine.state.check.line_count, 0);
    EXPECT_EQ(engine.state.receipt.remote.copy_count, 2);
    char copy[128];
    engine.state.tables.read(Role::kRemoteOrderCopy, 2, copy);
    EXPECT_EQ(std::string(copy, 10), "2 BURGER\\\\");

    idle(2999);
    EXPECT_EQ(fetches, 1);
    idle(1);
    EXPECT_EQ(fetches, 2);
}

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
    EXPECT_EQ(tape.substr(tape.size() - 5), ESC + "d\x05" + ESC + "m");
    idle(3000);
    EXPECT_EQ(fetches, 1) << "every 10000 calls in alternate-mark mode";
}

}  // namespace
}  // namespace pos::engine
