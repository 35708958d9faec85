// Requests the worker refuses before any call: each gets an error answer, read back byte by byte.
#include <filesystem>
#include <functional>

#include "creditauth/worker/tests/worker_fixture.h"

namespace pos::cr::test {
namespace {

struct RefusalCase {
    const char* name;
    std::function<void(CCreditAuthConfig&)> settings;
    Request request;
    const char* message;
    const char* card_type;  // in the answer; "" for two blanks
};

Request keyed(const std::string& account, const std::string& expiry) {
    Request r;
    r.account = account;
    r.expiry = expiry;
    return r;
}

Request swiped(const std::string& track) {
    Request r;
    r.swiped = true;
    r.track = track;
    return r;
}

const RefusalCase kRefusals[] = {
    {"ServiceNamesNoProcessor", [](CCreditAuthConfig& c) { c.service = "NONE"; },
     keyed("4111111111111111", "1226"), "Credit Service Not Defined", "VI"},
    {"NumberOutsideTheTable", nullptr, keyed("9911111111111111", "1226"), "Invalid Card Type", ""},
    {"SwipedTrackWithoutSeparator", nullptr, swiped(";4111111111111111D2612"), "Invalid Card Type", ""},
    {"CheckKindC1OnTheDialUpRoad", nullptr, swiped("C1123456789 0001234567"), "C1 Card Not Accepted", "C1"},
    {"VisaNotAccepted", [](CCreditAuthConfig& c) { c.visa_accepted = false; },
     keyed("4111111111111111", "1226"), "VI Card Not Accepted", "VI"},
    {"EnRouteNeverAccepted", nullptr, keyed("201400000000009", "1226"), "ER Card Not Accepted", "ER"},
    {"KeyedExpiredLastMonth", nullptr, keyed("5500000000000004", "0524"), "Card Expired", "MC"},
    {"SwipedExpiredLastMonth", nullptr, swiped("4111111111111111=24051010000000000000"), "Card Expired",
     "VI"},
    {"TwoDigitYear99Is1999", nullptr, keyed("4111111111111111", "1299"), "Card Expired", "VI"},
    {"NoModemPortAtAll",
     [](CCreditAuthConfig& c) {
         c.main_device = "NONE";
         c.backup_device = "";
     },
     keyed("4111111111111111", "0624"), "No Main Port", "VI"},
};

class Refusal : public WorkerFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, AnswersTheRequestItselfWithTheReason) {
    const RefusalCase& c = GetParam();
    if (c.settings) c.settings(config_);
    const Reply written = c.request.reply();
    start_worker();
    post(c.request);
    ASSERT_TRUE(wait_completed(1));
    const auto answer = take_answer();
    const auto expected = error_answer(written, c.message, c.card_type);
    EXPECT_EQ(text(answer, 0, 258), text(expected, 0, 258)) << "message " << text(answer, 27, 30);
    EXPECT_EQ(queues_.GetAuthRequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Worker, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The error answer spelt out once for a swiped card, so that a fault shared by the expectation
// builder and the worker would still show.
TEST_F(WorkerFixture, ErrorAnswerOfASwipedCardReadsBackAsTheTerminalExpects) {
    config_.service = "NONE";
    Request r;
    r.swiped = true;
    r.track = "4111111111111111=26121010000000000000";
    r.type = 4;
    const Reply written = r.reply();
    start_worker();
    post(r);
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();
    EXPECT_EQ(a[22], 2);
    EXPECT_EQ(a[23], 0);
    EXPECT_EQ(a[24], 14);
    EXPECT_EQ(text(a, 25, 48), "ERCredit Service Not Defined    0000000615241405");
    EXPECT_EQ(a[73], 1);
    EXPECT_EQ(text(a, 74, 5), "VI000");
    EXPECT_EQ(text(a, 79, 18), std::string(18, ' ')) << "no track data stays behind the answer";
    EXPECT_EQ(text(a, 0, 22), "21004                 ");
    EXPECT_EQ(0, std::memcmp(a.data() + 97, written.data() + kAt + 97, 258 - 97)) << "97-257 as written";
}

TEST_F(WorkerFixture, EveryRequestOfAServiceWithoutProcessorIsRefused) {
    config_.service = "None At All";
    start_worker();
    for (int terminal : {4, 5, 6}) {
        Request r;
        r.terminal = terminal;
        post(r);
    }
    ASSERT_TRUE(wait_completed(3));
    for (int terminal : {4, 5, 6}) {
        const auto a = take_answer();
        EXPECT_EQ(text(a, 0, 5), "21" + std::string("00") + std::to_string(terminal));
        EXPECT_EQ(text(a, 25, 28), "ERCredit Service Not Defined");
    }
}

}  // namespace
}  // namespace pos::cr::test

namespace pos::cr::test {
namespace {

TEST_F(WorkerFixture, LogOfTheLastRunIsDeletedAtStartWhileLoggingIsOn) {
    const auto log = site_.write("C/Pos/TKV_CR.Log", "last run\r\n");
    config_.log_transactions = true;
    start_worker();
    EXPECT_TRUE(testsupport::poll_for([&] { return !std::filesystem::exists(log); }, 60000));
}

// The run before may have crashed: its log is what tells what it sent. One copy is kept, and
// it keeps the log's owner-only mode whatever mode the old file had.
TEST_F(WorkerFixture, LogOfTheLastRunIsKeptBesideTheNewOneOwnerOnly) {
    site_.write("C/Pos/TKV_CR.Log.prev", "the run before the last\r\n");
    const auto log = site_.write("C/Pos/TKV_CR.Log", "last run\r\n");
    std::filesystem::permissions(log, std::filesystem::perms(0644));
    const std::filesystem::path kept = log.parent_path() / "TKV_CR.Log.prev";
    config_.log_transactions = true;
    start_worker();
    ASSERT_TRUE(testsupport::poll_for([&] { return !std::filesystem::exists(log); }, 60000));
    EXPECT_EQ(testsupport::read_file(kept), "last run\r\n");
    EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(WorkerFixture, LogIsKeptWhileLoggingIsOff) {
    const auto log = site_.write("C/Pos/TKV_CR.Log", "last run\r\n");
    config_.service = "NONE";
    start_worker();
    post(Request{});
    ASSERT_TRUE(wait_completed(1));  // the worker is past its start
    EXPECT_TRUE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace pos::cr::test
