// The dialog requests whose outcome the dispatcher carries on: the transfer selection's keys and
// keypad, the manager's inventory maintenance.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "terminal/shell/document/manager_functions.h"
#include "terminal/shell/document/tests/dispatcher_fixture.h"
#include "terminal/shell/files/program_runner.h"

namespace pos::shell {
namespace {

using testing::DispatcherTest;

class DialogRequestsTest : public DispatcherTest {
  protected:
    // Copies the queue by index and takes nothing out, so a test can compare the whole key
    // sequence in order.
    std::vector<std::uint8_t> queued() {
        std::vector<std::uint8_t> q;
        for (std::size_t i = 0; i < doc.input().size(); ++i) q.push_back(doc.input().at(i));
        return q;
    }
};

TEST_F(DialogRequestsTest, TheTransferChoiceGoesToTheEngineAsKeysAndTheKeypadAsksWithPrompt63) {
    struct Case {
        int answer;
        std::vector<std::uint8_t> keys;
    };
    // Answer 2 must queue 2, 57, 52, and answer 3 differs only in its last key, 53. Answers 0 and
    // 1 queue nothing.
    const Case cases[] = {{2, {2, 57, 52}}, {3, {2, 57, 53}}, {0, {}}, {1, {}}};
    for (const auto& c : cases) {
        // The queue and the recorded calls outlive a case, so keys left from answer 2 could
        // otherwise stand ahead of those of answer 3.
        doc.input().clear();
        window.calls.clear();
        window.answer("run_transfer_dialog", c.answer);
        const PostedRequest r = run(REQ_TRANSFER_DIALOG);
        EXPECT_EQ(r.result, 0) << c.answer;
        EXPECT_EQ(queued(), c.keys) << c.answer;
        // Comparing the whole list fixes the order too: the keypad is set after the dialog,
        // whatever the answer, and no other window call is recorded.
        EXPECT_EQ(window.names(), (std::vector<std::string>{"run_transfer_dialog", "set_keypad_mode"}))
            << c.answer;
        const SeamCall* keypad = window.last("set_keypad_mode");
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(keypad->args, (std::vector<long>{30, 63}));
        EXPECT_EQ(keypad->text, "To Open ORDER Select from List or enter#");
    }
}

TEST_F(DialogRequestsTest, OnlyAManagerRunsTheInventoryMaintenance) {
    struct Case {
        std::uint16_t level;
        bool runs;
    };
    // Levels 8 and 9 sit on either side of the limit.
    for (const Case c : {Case{8, false}, Case{0, false}, Case{9, true}}) {
        programs.started.clear();
        window.calls.clear();
        window.answer("run_manager_functions", kEditUpcsFunction);
        const PostedRequest r = run(REQ_MANAGER_FUNCTIONS, c.level, 7);
        // The chosen function comes back even when the level is refused; the refusal shows only in
        // the message box and in no program being started.
        EXPECT_EQ(r.result, kEditUpcsFunction);
        EXPECT_EQ(window.last("run_manager_functions")->args, (std::vector<long>{c.level, 7}));
        EXPECT_EQ(programs.started.size(), c.runs ? 1u : 0u) << c.level;
        const SeamCall* box = window.last("message_box");
        if (c.runs) {
            // A box with another text is allowed here; only the refusal is ruled out.
            EXPECT_TRUE(box == nullptr || box->text != text::kUpcsForManagers);
        } else {
            // Stops the test here, since the next line reads through the pointer.
            ASSERT_NE(box, nullptr) << c.level;
            EXPECT_EQ(box->text, "Editing UPC's is a Manager process");
        }
    }
}

}  // namespace
}  // namespace pos::shell
