// The deposit program borrowing the modem that the credit program holds: it asks through
// "TKV_RELEASE_MODEM", waits for the port, and withdraws the request afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/hostline/tests/modem_deposit_fixture.h"
#include "platform/named_event.h"

namespace pos::cr::test::deposit_release {
namespace {

// Far longer than any hand-over takes; a holder that never sees the request gives up after it.
constexpr std::int64_t kHolderWaitMs = 60000;

class DepositRelease : public DepositModemFixture {
  protected:
    // The credit program's side: owns COM6 until the release request comes (when it lets go).
    void HoldTheModem(bool lets_go) {
        std::string text;
        ASSERT_EQ(holder_.AcquireModem("COM6", text), 1) << text;
        ASSERT_NE(holder_.release_request_event(), nullptr);
        holder_thread_ = std::thread([this, lets_go] {
            asked_ = holder_.release_request_event()->wait(kHolderWaitMs) == platform::WaitResult::kSignaled;
            if (lets_go) holder_.ReleaseModem();
        });
    }
    bool RequestStandsNow() {
        platform::NamedEvent release;
        return release.open("TKV_RELEASE_MODEM") && release.is_set();
    }
    void TearDown() override {
        if (holder_thread_.joinable()) holder_thread_.join();
    }

    CModemIf holder_;
    std::thread holder_thread_;
    std::atomic<bool> asked_{false};
};

TEST_F(DepositRelease, TheHolderLetsGoAndTheRequestIsWithdrawn) {
    HoldTheModem(true);
    std::string text;
    ASSERT_EQ(modem_.OpenModemPort(false, text), 1) << text;
    holder_thread_.join();
    EXPECT_TRUE(asked_);
    EXPECT_FALSE(RequestStandsNow());
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT"}));
}

TEST_F(DepositRelease, AHolderThatKeepsTheModemIsGivenUpOnAfterAMinute) {
    ShortSeconds(50);  // the minute in 3 s, for the holder to see the request while it stands
    HoldTheModem(false);
    std::string text;
    EXPECT_EQ(modem_.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "Credit Auth would not release Modem: COM6");
    holder_thread_.join();
    EXPECT_TRUE(asked_);
    EXPECT_FALSE(RequestStandsNow());
    EXPECT_EQ(modem_.IsOpen(), 0);
    EXPECT_TRUE(peer_->commands().empty());
}

// The credit program does not wait: the other program posting has the modem.
TEST_F(DepositRelease, TheCreditProgramAsksNothing) {
    owner_.use = ModemUse::kCreditAuthorization;
    HoldTheModem(true);
    std::string text;
    EXPECT_EQ(modem_.OpenModemPort(false, text), 0);
    EXPECT_EQ(text, "Posting Using Modem: COM6");
    EXPECT_FALSE(RequestStandsNow());
    holder_.release_request_event()->set();  // ends the holder's wait
}

// A request that someone else made is theirs to withdraw.
TEST_F(DepositRelease, AFreeModemLeavesAnotherRequestStanding) {
    platform::NamedEvent other;
    ASSERT_TRUE(other.create("TKV_RELEASE_MODEM", true, false));
    ASSERT_TRUE(other.set());
    std::string text;
    ASSERT_EQ(modem_.OpenModemPort(false, text), 1) << text;
    EXPECT_TRUE(other.is_set());
}

}  // namespace
}  // namespace pos::cr::test::deposit_release
