/*
 * Runs prepare_entry_step with step numbers 1 to 8 and checks the prompt, the message boxes and
 * the state it leaves. Two outside routines, the drawer test and the digit choice, are replaced at
 * their seams by queues of scripted answers, which the step uses up as it repeats a question. The
 * seam log then tells how often and with what each was called. Scripts must be set before the step
 * runs, and counts add up over several calls within one test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "terminal/engine/items/entry_step.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class EntryStepTest : public EngineTest {
  protected:
    EntryStepTest() {
        set_message(634, "Item Entry");
        set_message(244, "Close cash  DRAWER");
        set_message(592, "AMOUNT");
        set_message(591, "Code");
        set_message(292, "Ck x");
        set_message(291, "Check#");
        set_message(43, "Invalid  check #");
        set_message(42, "This check tendered");
        set_message(602, "ManagerOn");
    }

    // The drawer answers these test results in turn, then "closed".
    void drawer_answers(std::deque<std::int16_t> answers) {
        // Once the queue is empty the drawer reports closed, so a script lists just the open or
        // unknown results and the waiting loop still ends.
        drawer_ = std::move(answers);
        engine.seams.open_cash_drawer = [this](Engine& e, std::int16_t kind, std::int16_t& out) {
            e.seams.log.record("open_cash_drawer", {kind});
            if (drawer_.empty()) {
                out = kDrawerClosed;
                return;
            }
            out = drawer_.front();
            drawer_.pop_front();
        };
    }

    // The digit option answers these keys in turn.
    void digits(std::string keys) {
        // The digit passed in is logged before it is overwritten, which lets a test see the
        // default that was offered. When the script runs out the answer is '\x14', the CLEAR
        // character, so a step that rejects every digit does not ask forever.
        digits_ = std::move(keys);
        engine.seams.choose_digit_option = [this](Engine& e, char* digit) {
            e.seams.log.record("choose_digit_option", {}, std::string(1, *digit));
            *digit = digits_.empty() ? '\x14' : digits_.front();
            if (!digits_.empty()) digits_.erase(0, 1);
        };
    }

    std::string prompt() const { return std::string(engine.state.display.prompt, 30); }

    std::deque<std::int16_t> drawer_;
    std::string digits_;
};

TEST_F(EntryStepTest, ItemEntryWaitsForTheDrawerToClose) {
    drawer_answers({kDrawerOpen, kDrawerOpen, kDrawerOpen});
    EXPECT_EQ(prepare_entry_step(engine, 1), 0);
    // Three open results and the closed one that ends the wait make four tests, with one box per
    // open result.
    EXPECT_EQ(engine.seams.log.count("open_cash_drawer"), 4);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 3);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1), "[" + std::string(30, ' ') + "]");
    EXPECT_EQ(prompt(), "xxxxxxxxxxxx Item Entry       ");
    EXPECT_EQ(engine.state.loop.entry_mode_flag, 1);
}

TEST_F(EntryStepTest, ADrawerLeftOpenIsAskedForABoundedNumberOfTimes) {
    // 100 open results stand for a drawer that stays open; this works as long as
    // kDrawerCloseRequests is not above 100. After the last request the step goes on and still
    // shows its prompt once.
    drawer_answers(std::deque<std::int16_t>(100, kDrawerOpen));
    prepare_entry_step(engine, 1);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), kDrawerCloseRequests);
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_3), 1);
}

TEST_F(EntryStepTest, ADrawerWhoseStatusIsUnknownIsNotTakenForOpen) {
    drawer_answers({kDrawerUnknown});
    prepare_entry_step(engine, 2);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 0);
    // The routine that tests the drawer is still to be built: its seam is called in test kind.
    engine.seams.open_cash_drawer = EngineSeams().open_cash_drawer;
    prepare_entry_step(engine, 2);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 0);
    // Reading the last logged call relies on step 2 calling no other seam after the drawer test
    // here; at employee level 9 the panel update comes last instead.
    EXPECT_EQ(engine.seams.log.calls().back().args, std::vector<long>{0});
}

TEST_F(EntryStepTest, CodeEntryStepAndTheManagersButton) {
    engine.state.order.employee_level = 9;
    prepare_entry_step(engine, 2);
    EXPECT_EQ(prompt(), "xxxxx Item Entry              ");
    EXPECT_EQ(std::string(engine.state.loop.entry_code, 6), "mmmmmm");
    EXPECT_EQ(engine.state.loop.entry_mode_flag, 0);
    ASSERT_EQ(engine.seams.log.count("update_active_panel"), 1);
    EXPECT_EQ(engine.seams.log.calls().back().text, "ManagerOn");
    // The second argument is the employee level set above.
    EXPECT_EQ(engine.seams.log.calls().back().args, (std::vector<long>{3, 9}));
}

TEST_F(EntryStepTest, AmountPrompt) {
    prepare_entry_step(engine, 3);
    EXPECT_EQ(prompt(), "xxxxxxxx AMOUNT               ");
    EXPECT_EQ(prepare_entry_step(engine, 8), 0);
    // Step 8 shows no prompt of its own: the count of 1 is the one from step 3.
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_3), 1);
}

TEST_F(EntryStepTest, OneGuestNeedsNoCheckNumber) {
    engine.state.check.guest_digit = '0';
    EXPECT_EQ(prepare_entry_step(engine, 4), 0);
    // A guest digit of '0' is raised to '1', and with one guest the step goes straight to the code
    // prompt.
    EXPECT_EQ(engine.state.check.guest_digit, '1');
    EXPECT_EQ(engine.seams.log.count("choose_digit_option"), 0);
    EXPECT_EQ(prompt(), "xxxxx Code                    ");
}

TEST_F(EntryStepTest, TheCheckNumberIsAskedUntilValid) {
    engine.state.check.guest_digit = '3';
    engine.state.check.last_check_digit = '2';
    // With three guests '5' is out of range and brings the box; '2' is then accepted, so the
    // question is put twice.
    digits("52");
    EXPECT_EQ(prepare_entry_step(engine, 4), 0);
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Invalid  check #    ]");
    EXPECT_EQ(engine.state.check.current_check, 2);
    EXPECT_EQ(engine.state.check.last_check_digit, '2');
    EXPECT_EQ(engine.seams.log.calls()[0].text, "2");  // the default offered is the last choice
}

TEST_F(EntryStepTest, ClearEndsTheCheckQuestion) {
    engine.state.check.guest_digit = '3';
    // CLEAR is handed back as kStepCleared instead of being rejected like an invalid digit.
    digits("\x14");
    EXPECT_EQ(prepare_entry_step(engine, 7), kStepCleared);
}

TEST_F(EntryStepTest, KindFiveOnlyForItemLines) {
    engine.state.check.guest_digit = '3';
    digits("3");
    std::memset(engine.state.check.working_line, ' ', 128);
    EXPECT_EQ(prepare_entry_step(engine, 5), 0);
    EXPECT_EQ(engine.seams.log.count("choose_digit_option"), 0);
    // Column 8 turns the blank line into one the step works on. The chosen check then goes to
    // column 26, and reversal mode adds the 'r' in column 121.
    engine.state.check.working_line[8] = '1';
    engine.state.modes.reversal = '1';
    EXPECT_EQ(prepare_entry_step(engine, 5), 0);
    EXPECT_EQ(engine.state.check.working_line[26], '3');
    EXPECT_EQ(engine.state.check.working_line[121], 'r');
}

TEST_F(EntryStepTest, OnTheTenderScreenOnlyTenderableChecks) {
    engine.state.check.guest_digit = '3';
    engine.state.order.tender_mode = 1;
    // Going by the results, 0 is the value that gets a check refused and 1 the one that lets it
    // through: '1' brings the box, '2' is taken.
    engine.state.check.tendered[1] = 0;
    engine.state.check.tendered[2] = 1;
    digits("12");
    prepare_entry_step(engine, 6);
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[This check tendered ]");
    EXPECT_EQ(engine.state.check.current_check, 2);
    EXPECT_EQ(prompt(), "x Check#                      ");
    // A check chosen beforehand is taken without asking.
    engine.state.order.preselected_check = 3;
    prepare_entry_step(engine, 6);
    EXPECT_EQ(engine.state.check.current_check, 3);
    // Both questions belong to the first call; the preselected check added none.
    EXPECT_EQ(engine.seams.log.count("choose_digit_option"), 2);
}

}  // namespace
}  // namespace pos::engine
