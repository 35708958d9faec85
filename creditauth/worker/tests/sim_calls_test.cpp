// The worker against the simulated modem and CES host on pseudo-terminals: dialling, the second
// number, the backup modem, split dialling, a kept line, another program's release request, and
// a link that fails after it answered. The modem's second is 200 ms here.
#include <algorithm>
#include <atomic>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/worker/tests/worker_fixture.h"
#include "platform/named_event.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::cr::test {
namespace {

constexpr std::int64_t kFastSecond = 200;

using modemsim::DialOutcome;
using modemsim::ModemSim;
using modemsim::NumberBehaviour;

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// What CES's approval of a keyed Visa request reads back as: "AP", "APPROVED", the host's
// approval number, field B's date with this year, the time now, keyed, "VI", "000", and the
// track field's rest blank; every other byte as the terminal wrote it.
std::array<std::uint8_t, 258> approval(const Reply& request, const std::string& number, std::uint8_t input,
                                       const std::string& card_type) {
    std::array<std::uint8_t, 258> a{};
    std::memcpy(a.data(), request.data() + kAt, 258);
    a[22] = 2;
    a[23] = 0;
    a[24] = static_cast<std::uint8_t>(a[24] + 10);
    const std::string fields = "APAPPROVED                      " + number + "061524" + "1405";
    std::memcpy(a.data() + 25, fields.data(), fields.size());
    a[73] = input;
    std::memcpy(a.data() + 74, card_type.data(), 2);
    std::memcpy(a.data() + 76, "000", 3);
    std::memset(a.data() + 79, ' ', 18);
    return a;
}

class SimCalls : public WorkerFixture {
  protected:
    SimCalls() { config_.main_modem.port_speed = config_.backup_modem.port_speed = "2400"; }
    ~SimCalls() override { stop_worker(); }
    void SetUp() override { ASSERT_TRUE(main_.start_in_process()) << main_.error(); }

    void start_backup() {
        config_.backup_device = "COM7";
        ASSERT_TRUE(backup_.start_in_process()) << backup_.error();
    }

    Request visa(int terminal = 4) {
        Request r;
        r.terminal = terminal;
        return r;
    }

    ModemSim main_{"COM6"};
    ModemSim backup_{"COM7"};
};

TEST_F(SimCalls, ApprovesAKeyedVisaThroughCesOnTheMainModem) {
    const Request r = visa();
    start_worker(kFastSecond);
    post(r);
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();
    EXPECT_EQ(text(a, 0, 258), text(approval(r.reply(), "123456", 2, "VI"), 0, 258)) << text(a, 25, 30);

    const auto commands = main_.commands();
    const auto at = [&](const std::string& c) {
        return std::find(commands.begin(), commands.end(), c) - commands.begin();
    };
    ASSERT_TRUE(has(commands, "AT&F"));
    EXPECT_LT(at("AT&F"), at("ATE0Q0V0&C1&D2&M0&U2&N"));
    EXPECT_LT(at("ATE0Q0V0&C1&D2&M0&U2&N"), at("ATDT5551234"));
    const auto calls = main_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].requests.size(), 1u);
    EXPECT_EQ(calls[0].answers_acknowledged, 1);

    EXPECT_TRUE(wait_status("Authorization is Idle"));
    EXPECT_TRUE(has(status_lines(), "Dial: ATDT5551234 (Nbr1), Modem: 1"));
}

TEST_F(SimCalls, BusyFirstNumberIsFollowedByTheSecond) {
    main_.set_number("5551234", NumberBehaviour{DialOutcome::kBusy});
    const Request r = visa();
    start_worker(kFastSecond);
    post(r);
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 25, 10), "APAPPROVED");
    const auto calls = main_.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].number, "5551234");
    EXPECT_EQ(calls[1].number, "5559876");
    EXPECT_EQ(calls[1].requests.size(), 1u);
    EXPECT_TRUE(has(status_lines(), "Dial: ATDT5559876 (Nbr2), Modem: 1"));
}

TEST_F(SimCalls, BothNumbersBusyWithoutBackupRefusesWithTheModemsText) {
    main_.set_default_number(NumberBehaviour{DialOutcome::kBusy});
    start_worker(kFastSecond);
    post(visa());
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();
    EXPECT_EQ(text(a, 25, 32), "ERAuth Nbr Busy" + std::string(17, ' '));
    EXPECT_EQ(text(a, 57, 6), "000000");
    // The second try has no other modem to turn to: two dials, not four.
    EXPECT_EQ(main_.calls().size(), 2u);
}

TEST_F(SimCalls, MainModemSilentTheBackupAnswers) {
    start_backup();
    main_.set_present(false);
    start_worker(kFastSecond);
    post(visa());
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 25, 10), "APAPPROVED");
    EXPECT_TRUE(main_.calls().empty());
    EXPECT_EQ(backup_.calls().size(), 1u);
    EXPECT_TRUE(has(status_lines(), "Dial: ATDT5551234 (Nbr1), Modem: 2"));
}

TEST_F(SimCalls, SecondTryTurnsToTheBackupWhenTheMainLineFails) {
    start_backup();
    main_.set_default_number(NumberBehaviour{DialOutcome::kNoCarrier});
    start_worker(kFastSecond);
    post(visa());
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 25, 10), "APAPPROVED");
    EXPECT_EQ(main_.calls().size(), 2u);  // both numbers on the first try
    ASSERT_EQ(backup_.calls().size(), 1u);
    EXPECT_EQ(backup_.calls()[0].requests.size(), 1u);
}

TEST_F(SimCalls, SplitDialSendsAmericanExpressToItsOwnNumberAndLink) {
    config_.amex_split_dial = true;
    config_.amex_phone1 = "5550001";
    main_.set_host("5550001", modemsim::HostKind::kAmex);
    Request amex;
    amex.account = "378282246310005";
    start_worker(kFastSecond);
    post(amex);
    ASSERT_TRUE(wait_completed(1));
    // "APPROVAL 123456": fifteen characters beginning "AP", the approval from the tenth.
    EXPECT_EQ(text(take_answer(), 25, 38), "APAPPROVAL 123456               123456");
    const auto calls = main_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dial_command, "ATDT5550001");
    EXPECT_EQ(calls[0].host, modemsim::HostKind::kAmex);
    ASSERT_EQ(calls[0].requests.size(), 1u);
    EXPECT_EQ(calls[0].requests[0].substr(0, 3),
              "\x02"
              "15")
        << "the American Express request";

    // A Visa card of the same site still goes to CES on the main number.
    post(visa(5));
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 25, 10), "APAPPROVED");
    EXPECT_EQ(main_.calls().back().dial_command, "ATDT5551234");
}

TEST_F(SimCalls, MultiTransactionHostAnswersTwoTerminalsOnOneCall) {
    config_.ces.multi_trans = true;
    // Both are waiting when the worker wakes.
    make_worker(kFastSecond);
    post(visa(4));
    post(visa(5));
    start_worker(kFastSecond);
    ASSERT_TRUE(wait_completed(2));
    EXPECT_EQ(text(take_answer(), 0, 5), "21004");
    EXPECT_EQ(text(take_answer(), 0, 5), "21005");
    ASSERT_TRUE(main_.wait_until([&] { return !main_.calls().empty() && main_.calls()[0].ended; }));
    const auto calls = main_.calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].requests.size(), 2u);
    EXPECT_EQ(calls[0].requests[0].substr(0, 3), "\x02T.");
    EXPECT_EQ(calls[0].answers_acknowledged, 2);
    EXPECT_TRUE(calls[0].terminal_sent_eot);
}

TEST_F(SimCalls, ReleaseRequestOfAnotherProgramGivesTheModemUp) {
    start_worker(kFastSecond);
    post(visa(4));
    ASSERT_TRUE(wait_completed(1));
    take_answer();

    // While the worker holds the modem, nobody else can take it.
    {
        platform::NamedEvent owner;
        bool existed = false;
        ASSERT_TRUE(owner.create("TKV_ACQUIRE_MODEM_COM6", true, false, &existed));
        EXPECT_TRUE(existed);
    }
    platform::NamedEvent release;
    ASSERT_TRUE(release.open("TKV_RELEASE_MODEM"));
    ASSERT_TRUE(release.set());
    ASSERT_TRUE(testsupport::poll_for([&] { return !release.is_set(); }, 60000))
        << "the worker takes the request";

    platform::NamedEvent taken;
    bool existed = true;
    ASSERT_TRUE(taken.create("TKV_ACQUIRE_MODEM_COM6", true, false, &existed));
    EXPECT_FALSE(existed) << "the port was closed and the modem given up";

    // Held by another program now: the next request is refused with the modem's reason...
    post(visa(5));
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 25, 32), "ERPosting Using Modem: COM6" + std::string(5, ' '));
    // ...and once it is given back, the worker takes it again.
    taken.close();
    post(visa(6));
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 25, 10), "APAPPROVED");
}

// Stores an approval and moves the request on, then fails as CES does when its ACK cannot be
// written.
class AnswersThenLosesItsAck : public ProcessorLink {
  public:
    using ProcessorLink::ProcessorLink;
    int Authorize(CAuthRequest& request, std::string& message) override {
        ++calls;
        StoreAnswer(request.record(), request.answer(),
                    {.code = "AP",
                     .message = "APPROVED",
                     .approval = "777777",
                     .date = "061524",
                     .time = "1405",
                     .card_type = "VI"});
        ctx_.queues.MoveToCompleted(&request);
        message = "ACK Send Error";
        return -1;
    }
    std::atomic<int> calls{0};
};

class WorkerWithOwnCesLink : public CModemIfThread {
  public:
    WorkerWithOwnCesLink(AuthQueues& queues, CCreditAuthConfig& config) : CModemIfThread(queues, config) {
        auto link = std::make_unique<AnswersThenLosesItsAck>(link_context());
        ces = link.get();
        ReplaceLink(kCesLink, std::move(link));
    }
    AnswersThenLosesItsAck* ces = nullptr;
};

TEST_F(SimCalls, RequestAnsweredBeforeAFailureIsNeitherSentAgainNorRefused) {
    auto worker = std::make_unique<WorkerWithOwnCesLink>(queues_, config_);
    AnswersThenLosesItsAck* link = worker->ces;
    worker_ = std::move(worker);
    start_worker(kFastSecond);
    post(visa(4));
    ASSERT_TRUE(wait_completed(1));
    // The main thread writes it back and frees it at once, as it may.
    const auto a = take_answer();
    EXPECT_EQ(text(a, 25, 38), "APAPPROVED                      777777");

    // A request behind it is worked only after the worker is done with the first.
    Request unknown = visa(5);
    unknown.account = "9911111111111111";
    post(unknown);
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 0, 5), "21005");
    EXPECT_EQ(queues_.GetCompletedCount(), 0u);
    EXPECT_EQ(link->calls.load(), 1);
    EXPECT_EQ(main_.calls().size(), 1u);
    EXPECT_EQ(count(status_lines(), "Authorization Error"), 1u);
}

}  // namespace
}  // namespace pos::cr::test
