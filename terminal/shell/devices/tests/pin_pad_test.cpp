// The PIN pad driver against a pad played on a pseudo-terminal: the bytes of each frame, the
// acknowledgements both ways, and what the replies give back.
#include "terminal/shell/devices/pin_pad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/pin_pad_frame.h"
#include "terminal/shell/devices/tests/device_player.h"

namespace pos::shell {
namespace {

using testing::ack;
using testing::DevicePlayer;
using testing::nak;

// Takes ints so that control values such as 0x02 and characters such as 'Q' mix in one list. Each
// is narrowed to a single char, so values belong in 0 to 0xFF.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// The members are built in the order they are declared and destroyed in reverse, so the pad on
// COM2 lives entirely within the life of the temporary site.
class PinPadTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test talks to a pad that
    // did not start.
    void SetUp() override { ASSERT_TRUE(pad.ok()); }
    testsupport::TempSiteRoot site;
    DevicePlayer pad{"COM2"};
};

struct SendCase {
    const char* name;
    std::string text;
    std::string answer;  // what the pad answers the frame with; empty: silence
    // The exact frame the pad must hear. Empty means nothing may be sent, and the test then skips
    // its wait.
    std::string on_line;
    int result;
};

TEST_F(PinPadTest, SendFramesTheTextAndTakesOnlyAnAckAsDone) {
    const std::string forty_five = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";
    // The check byte is the XOR of the text and the closing 0x03, with the leading 0x02 left out:
    // 0x51 ^ 0x34 ^ 0x30 ^ 0x03 = 0x56 for Q40.
    const SendCase cases[] = {
        {"Q40 with its check byte", "Q40", ack(), bytes({0x02, 'Q', '4', '0', 0x03, 0x56}), 1},
        {"45 characters go as 40", forty_five, ack(), pin_pad_frame(forty_five.substr(0, 40)), 1},
        {"a NAK is a failure, nothing sent again", "Z71", nak(), pin_pad_frame("Z71"), 0},
        {"silence is a failure", "72", "", pin_pad_frame("72"), 0},
        {"an empty text sends nothing", "", ack(), "", 0},
    };
    CPinPad p;
    ASSERT_EQ(p.Open(2), 1);
    // Frames heard so far, over all the cases. The script's entries go by that running count, so
    // blanks fill the places already used and the case's answer falls on the next frame: the third
    // case has two blanks before its NAK.
    std::size_t units = 0;
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> script(units, "");
        script.push_back(c.answer);
        pad.script(script);
        EXPECT_EQ(p.Send(c.text), c.result);
        if (!c.on_line.empty()) {
            ASSERT_TRUE(pad.wait_for_units(units + 1));
            ++units;
            EXPECT_EQ(pad.heard().back(), c.on_line);
        }
        // Nothing further came after it (the frame is never repeated).
        EXPECT_EQ(pad.heard().size(), units);
    }
}

TEST_F(PinPadTest, TheCommandSequencesAndTheDisplay) {
    // Twenty ACKs are more than the eleven frames expected, so no command fails for want of an
    // answer.
    pad.script(std::vector<std::string>(20, ack()));
    CPinPad p;
    EXPECT_EQ(p.IsOnline(), 0);
    ASSERT_EQ(p.Open(2), 1);
    EXPECT_EQ(p.GoOnline(), 1);
    EXPECT_EQ(p.Reset(), 1);
    EXPECT_EQ(p.StartPinEntry(), 1);
    EXPECT_EQ(p.Display("TOTAL DUE    12.50"), 1);  // 18 characters: 16 shown
    // The first five frames are GoOnline's and the last is Display's; the five between come from
    // Reset and StartPinEntry. The display text is cut after 16 characters, which loses the "50"
    // of 12.50.
    const std::vector<std::string> want = {
        pin_pad_frame("72"), pin_pad_frame("Q41"), pin_pad_frame("Z71"), pin_pad_frame("Z8"),
        pin_pad_frame("Z2\x1A----ON LINE-----"),
        pin_pad_frame("72"), pin_pad_frame("Q41"), pin_pad_frame("Z71"),
        pin_pad_frame("Q40"), pin_pad_frame("Q1"),
        pin_pad_frame("Z2\x1ATOTAL DUE    12."),
    };
    ASSERT_TRUE(pad.wait_for_units(want.size()));
    EXPECT_EQ(pad.heard(), want);
}

TEST_F(PinPadTest, ThePortConstructorGoesOnLineAndTheEndSaysOffLine) {
    pad.script(std::vector<std::string>(20, ack()));
    {
        CPinPad p(2);
        EXPECT_EQ(p.IsOnline(), 1);
        // Online already: another port is not taken.
        EXPECT_EQ(p.Open(5), 1);
        EXPECT_EQ(p.port_number(), 2);
    }
    // Five frames for going on line and one sent by the destructor, so the wait has to come after
    // the inner block has ended.
    ASSERT_TRUE(pad.wait_for_units(6));
    EXPECT_EQ(pad.heard().front(), pin_pad_frame("72"));
    EXPECT_EQ(pad.heard().back(), pin_pad_frame("Z2\x1A----OFF LINE----"));
}

struct ReplyCase {
    const char* name;
    std::vector<std::string> frames;  // the first, then one after each NAK
    std::string pin_reply;
    std::string debit_reply;
    std::vector<std::string> answered;  // what the terminal answered, in order
};

// Each case is read by both methods, since the prefix decides who gets the text: "81." belongs to
// the PIN read and "71" to the debit read. The other method returns an empty string, yet the frame
// is still acknowledged.
TEST_F(PinPadTest, RepliesAreCheckedAskedForAgainAndStrippedOfTheirPrefix) {
    // The check byte is the frame's last, so flipping its lowest bit spoils the check and leaves
    // the text intact.
    std::string bad = pin_pad_frame("81.7F3A");
    bad.back() = static_cast<char>(bad.back() ^ 0x01);
    const std::string eot(1, static_cast<char>(kEot));
    const ReplyCase cases[] = {
        {"a PIN reply", {pin_pad_frame("81.0123456789ABCDEF")}, "0123456789ABCDEF", "", {ack()}},
        {"a debit reply", {pin_pad_frame("71APPROVED")}, "", "APPROVED", {ack()}},
        {"a bad check byte is asked for again", {bad, pin_pad_frame("81.7F3A")}, "7F3A", "", {nak(), ack()}},
        {"at most three NAKs", {bad, bad, bad, bad}, "", "", {nak(), nak(), nak()}},
        {"the pad aborts", {eot}, "", "ERROR EOT", {}},
        {"an unknown reply", {pin_pad_frame("99.1")}, "", "", {ack()}},
        {"silence", {}, "", "", {}},
    };
    CPinPad p;
    ASSERT_EQ(p.Open(2), 1);
    for (const ReplyCase& c : cases) {
        for (bool debit : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (debit ? " (debit read)" : " (PIN read)"));
            DevicePlayer& d = pad;
            const std::size_t before = d.heard().size();
            std::vector<std::string> script(before, "");
            // The pad speaks first, so frames[0] is sent outright and the script holds just the
            // repeats. After the blanks for units already heard, frames[1] answers the first NAK,
            // frames[2] the second.
            for (std::size_t i = 1; i < c.frames.size(); ++i) script.push_back(c.frames[i]);
            d.script(script);
            if (!c.frames.empty()) d.send(c.frames[0]);
            const std::string got = debit ? p.ReadReply() : p.ReadPinReply();
            EXPECT_EQ(got, debit ? c.debit_reply : c.pin_reply);
            ASSERT_TRUE(d.wait_for_units(before + c.answered.size()));
            const std::vector<std::string> heard = d.heard();
            EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<long>(before), heard.end()), c.answered);
        }
    }
}

TEST_F(PinPadTest, APadNeverOpenedAnswersErrorPortAndSendsNothing) {
    CPinPad p;
    EXPECT_EQ(p.ReadPinReply(), "ERROR PORT");
    EXPECT_EQ(p.ReadReply(), "ERROR PORT");
    EXPECT_EQ(p.Send("72"), 0);
    // COM4 is pointed at a path that does not exist, so Open fails and the driver stays off line.
    platform::Registry::machine().write_string("Ports", "COM4", (site.path() / "missing").string());
    EXPECT_EQ(p.Open(4), 0);
    EXPECT_EQ(p.IsOnline(), 0);
    EXPECT_TRUE(pad.heard().empty());
}

}  // namespace
}  // namespace pos::shell
