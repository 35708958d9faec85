/*
 * Checks which texts reach the customer pole, and when, by reading the display requests recorded
 * on a scripted bridge. The fixture describes a terminal whose pole may be written to, and each
 * test changes the state from there. One group calls show_pole_display with different line codes
 * and blocking conditions. The other drives rotate_pole_messages, where a call with 0 starts the
 * wait and calls with 1 are the polls, while the test moves the clock by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {
namespace {

class PoleTest : public EngineTest {
  protected:
    // These three values together let text through: the display kind is 3, and the display's port
    // lies within 1 to 10 and differs from the scanner's. The blocking cases below each break one
    // of them or mark the working line.
    PoleTest() {
        engine.state.facility.customer_display_kind = 3;
        engine.state.facility.display_scanner_port = 2;
        engine.state.facility.scanner_port = 1;
    }

    // The texts are written to records 1 to count, but last_record counts from kFirstPoleLine: two
    // messages give kFirstPoleLine + 1. Each text is padded to 40 characters, the width of both
    // pole lines.
    void load_pole_messages(int count) {
        for (int i = 0; i < count; ++i) {
            std::string text = "Pole message " + std::to_string(i + 1);
            text.resize(40, ' ');
            engine.state.tables.write(Role::kPoleLines, i + 1, text.data());
        }
        engine.state.pole.last_record = static_cast<std::int16_t>(kFirstPoleLine + count - 1);
    }

    // Joins the requests in order with their counts, so one comparison covers the number, order
    // and content of the sends.
    std::string sent() const {
        std::string out;
        for (const auto& c : bridge.calls_of(shell::REQ_POLE_DISPLAY_TEXT))
            out += "[" + std::to_string(c.count) + ":" + c.text + "]";
        return out;
    }
};

TEST_F(PoleTest, LineCodes) {
    std::string forty = "Line one of the pole Line two of the pole";
    // The text is 41 characters long, so the cut drops its last letter and the second pole line
    // starts with a blank.
    forty.resize(40);
    std::memcpy(engine.state.pole.customer_line2, "Kept second line    ", 20);
    show_pole_display(engine, 1, forty.c_str());
    show_pole_display(engine, 5, "Changed line one    ");  // kept, not sent
    show_pole_display(engine, 7, "New line two        ");
    show_pole_display(engine, 2, "Item 1.99           ");
    show_pole_display(engine, 4, "Thank you           ");
    show_pole_display(engine, 3, "never               ");
    // Code 1 sends both lines as given. Code 5 only replaces the kept first line, which code 7
    // then sends above its own text. Code 2 puts its text above customer_line2, still the old one
    // because code 7 did not store its line there. Code 4 blanks the second line, and code 3 sends
    // nothing.
    EXPECT_EQ(sent(),
              "[2:Line one of the pole Line two of the pol]"
              "[2:Changed line one    New line two        ]"
              "[2:Item 1.99           Kept second line    ]"
              "[2:Thank you                               ]");
}

TEST_F(PoleTest, NothingGoesOutWhereThereIsNoPole) {
    struct Case {
        const char* what;
        void (*setup)(Engine&);
    } cases[] = {
        {"no pole display", [](Engine& e) { e.state.facility.customer_display_kind = 4; }},
        {"the scanner's port", [](Engine& e) { e.state.facility.scanner_port = 2; }},
        {"port 0", [](Engine& e) { e.state.facility.display_scanner_port = 0; }},
        {"port 11", [](Engine& e) { e.state.facility.display_scanner_port = 11; }},
        {"an 'M' line", [](Engine& e) { e.state.check.working_line[79] = 'M'; }},
    };
    for (const auto& c : cases) {
        // Each case gets its own bridge and engine, so no case inherits the block set up by
        // another.
        testing::ScriptedBridge b;
        InstalledEngine e(b, clock);
        e.state.facility.customer_display_kind = 3;
        e.state.facility.display_scanner_port = 2;
        e.state.facility.scanner_port = 1;
        // Has to follow the defaults, which would otherwise overwrite the case's change.
        c.setup(e);
        show_pole_display(e, 4, "Hello               ");
        EXPECT_EQ(b.count(shell::REQ_POLE_DISPLAY_TEXT), 0) << c.what;
    }
}

TEST_F(PoleTest, UnitPricedLinesOnlyTakeCodesOneAndSeven) {
    engine.state.check.working_line[44] = 'U';
    show_pole_display(engine, 2, "Weighed item        ");
    show_pole_display(engine, 7, "Line two            ");
    engine.state.check.working_line[74] = '.';
    show_pole_display(engine, 2, "Priced item         ");
    // The two sends are code 7 and the second code 2: the '.' in column 74 lifts the hold that 'U'
    // in column 44 puts on code 2.
    EXPECT_EQ(bridge.count(shell::REQ_POLE_DISPLAY_TEXT), 2);
}

TEST_F(PoleTest, IdleMessagesRotateByTheInterval) {
    engine.state.facility.pole_message_mode = 1;
    load_pole_messages(2);
    rotate_pole_messages(engine, 0);
    EXPECT_EQ(engine.state.pole.interval, 4);
    auto at = [&](int minutes) {
        clock.advance_ms(static_cast<std::int64_t>(minutes) * 60000);
        rotate_pole_messages(engine, 1);
    };
    // This early poll must not restart the wait, or the one at 10:04 would come only a minute
    // after it and show nothing.
    at(3);  // 10:03: too soon
    at(1);  // 10:04: message 1
    at(4);  // 10:08: message 2
    at(4);  // 10:12: past the last: starts over, shows nothing
    at(4);  // 10:16: message 1 again
    EXPECT_EQ(sent(), "[2:Pole message 1                          ][2:Pole message 2                          ]"
                      "[2:Pole message 1                          ]");
    // Matches the three messages shown; the early poll and the one that starts over add no call.
    EXPECT_EQ(engine.seams.log.count("compose_customer_display_text"), 3);
    EXPECT_EQ(engine.seams.log.calls().back().args, std::vector<long>{3});
}

TEST_F(PoleTest, RotationWaitsForAnEmptyCheckAndAMode) {
    load_pole_messages(2);
    rotate_pole_messages(engine, 0);
    clock.advance_ms(10 * 60000);
    rotate_pole_messages(engine, 1);  // mode 0
    engine.state.facility.pole_message_mode = 3;
    engine.state.check.line_count = 1;
    rotate_pole_messages(engine, 1);
    // One count covers both polls: the first had no mode, the second had a mode but a line on the
    // check.
    EXPECT_EQ(bridge.count(shell::REQ_POLE_DISPLAY_TEXT), 0);
    // A kept change-due text holds the first message back for 30 minutes.
    engine.state.check.line_count = 0;
    // Set before the call with 0, because that call chooses the interval: 30 here, against 4 in
    // the rotation test.
    engine.state.display.kept_line1_flag = 1;
    rotate_pole_messages(engine, 0);
    EXPECT_EQ(engine.state.pole.interval, 30);
}

}  // namespace
}  // namespace pos::engine
