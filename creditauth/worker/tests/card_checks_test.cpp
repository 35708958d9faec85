// The acceptance table and the expiry rules, on a worker that is not started; today is
// 15 June 2024.
#include "creditauth/worker/tests/worker_fixture.h"

namespace pos::cr::test {
namespace {

class CardChecks : public WorkerFixture {
  protected:
    CardChecks() { worker_ = std::make_unique<CModemIfThread>(queues_, config_); }

    bool expired(const Request& r, const std::string& type) {
        const Reply reply = r.reply();
        return worker_->IsCardExpired(reply.data() + kAt, type) == 1;
    }
};

TEST_F(CardChecks, EachCardKindFollowsItsOwnSetting) {
    struct Row {
        const char* type;
        bool CCreditAuthConfig::*setting;
    };
    const Row rows[] = {
        {"AX", &CCreditAuthConfig::american_express_accepted},
        {"CB", &CCreditAuthConfig::carte_blanche_accepted},
        {"CK", &CCreditAuthConfig::check_verification_accepted},
        {"DB", &CCreditAuthConfig::debit_accepted},
        {"DC", &CCreditAuthConfig::diners_club_accepted},
        {"DS", &CCreditAuthConfig::discover_accepted},
        {"JC", &CCreditAuthConfig::jbc_accepted},
        {"MC", &CCreditAuthConfig::master_card_accepted},
        {"vi", &CCreditAuthConfig::visa_accepted},
    };
    for (const Row& row : rows) {
        config_ = CCreditAuthConfig{};
        EXPECT_EQ(worker_->IsCardAccepted(row.type), 0) << row.type << " with its setting off";
        config_.*row.setting = true;
        EXPECT_EQ(worker_->IsCardAccepted(row.type), 1) << row.type << " with its setting on";
    }
}

TEST_F(CardChecks, StoredValueAndFirstCheckKindAlwaysOthersNever) {
    config_.visa_accepted = config_.master_card_accepted = config_.american_express_accepted = true;
    config_.check_verification_accepted = config_.debit_accepted = true;
    for (const char* always : {"SV", "C0", "sv"}) EXPECT_EQ(worker_->IsCardAccepted(always), 1) << always;
    for (const char* never : {"C1", "C2", "ER", "", "XX"})
        EXPECT_EQ(worker_->IsCardAccepted(never), 0) << never;
}

TEST_F(CardChecks, KeyedExpiryMonthAndCentury) {
    struct Row {
        const char* expiry;  // MMYY
        bool expired;
    };
    const Row rows[] = {
        {"0624", false},                  // this month: good through its last day
        {"0524", true},                   // last month
        {"0724", false}, {"1223", true},  // last year
        {"0125", false}, {"1299", true},  // 99 is 1999
        {"0169", false},                  // 69 is 2069
        {"1270", true},                   // 70 is 1970
        // Not four digits, or no month: no date, so no card to send.
        {"1 25", true}, {"  25", true}, {"12Y5", true}, {"1325", true}, {"0025", true},
    };
    for (const Row& row : rows) {
        Request r;
        r.expiry = row.expiry;
        EXPECT_EQ(expired(r, "VI"), row.expired) << row.expiry;
    }
}

TEST_F(CardChecks, SwipedExpiryComesFromTheTrackAfterItsSeparator) {
    struct Row {
        std::string track;
        bool expired;
    };
    const Row rows[] = {
        {"4111111111111111=24061010000000000000", false},
        {"4111111111111111=24051010000000000000", true},
        {"4111111111111111=6901", false},
        {"4111111111111111D2406101", true},  // no separator: expired
        // The separator with four bytes after it in the 41-byte field still holds a date...
        {std::string(36, '4') + "=2406", false},
        // ...with three it does not.
        {std::string(37, '4') + "=240", true},
        // A track cut short after its separator, or one whose date is not four digits.
        {"4111111111111111=291", true},
        {"4111111111111111=29", true},
        {"4111111111111111=2913101", true},
        {"4111111111111111=29 1101", true},
    };
    for (const Row& row : rows) {
        Request r;
        r.swiped = true;
        r.track = row.track;
        // The keyed fields would say otherwise: only the track counts for a swiped card.
        r.expiry = row.expired ? "1230" : "0120";
        EXPECT_EQ(expired(r, "VI"), row.expired) << row.track;
    }
}

TEST_F(CardChecks, ChecksGiftCardsAndCheckCodesNeverExpire) {
    Request r;
    r.expiry = "0101";
    for (const char* type : {"CK", "C0", "C1", "C2", "SV"}) EXPECT_FALSE(expired(r, type)) << type;
    EXPECT_TRUE(expired(r, "DB"));
}

TEST_F(CardChecks, TestCardNeverExpiresOnlyWithTheSwitch) {
    Request keyed_card;
    keyed_card.account = "372700998251008";
    keyed_card.expiry = "0101";
    Request swiped_card;
    swiped_card.swiped = true;
    swiped_card.track = "372700998251008=0101101";
    Request other;
    other.account = "372700998251009";
    other.expiry = "0101";

    EXPECT_TRUE(expired(keyed_card, "AX"));
    EXPECT_TRUE(expired(swiped_card, "AX"));
    config_.test_card_never_expires = true;
    EXPECT_FALSE(expired(keyed_card, "AX"));
    EXPECT_FALSE(expired(swiped_card, "AX"));
    EXPECT_TRUE(expired(other, "AX"));
}

}  // namespace
}  // namespace pos::cr::test
