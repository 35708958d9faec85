// One run through the payment exchange files against a stand-in Txlink: what the tool is given,
// what is read back from it, and that no run leaves an answer, card data or a tool behind.
#include "creditauth/processors/payment_exchange_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/link_line.h"
#include "creditauth/processors/tests/fake_txlink.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/services/trace_log.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

namespace pos::cr::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Outcome = PaymentExchangeFiles::Outcome;

// No modem on this road: the line only carries the worker's stop.
class StopOnlyLine : public LinkLine {
  public:
    bool ReceiveChar(std::uint8_t&, int, bool) override { return false; }
    bool WriteBuffer(const std::uint8_t*, std::size_t) override { return false; }
    bool IsCarrierDetected() override { return false; }
    bool StopRequested() override { return stop; }
    std::int64_t NowSeconds() override { return 0; }

    std::atomic<bool> stop{false};
};

// A framed credit request as it would go on the line; its check byte happens to be 0, and a
// high byte sits in the track, so that the file must hold bytes, not text.
const std::string kRequest =
    "\x02K.A020000012   700000123002100000"
    "1F021"
    "03;4111111111111111=2612\xff\x1c"
    "25.00\x1c\x03\x00"s;
const std::string kApproval =
    "\x02"
    "A 654321" +
    std::string(20, ' ') + "APPROVED" + std::string(24, ' ') + "VI\x03\x11";

class PaymentExchangeFilesTest : public ::testing::Test {
  protected:
    PaymentExchangeFilesTest() : table_(frames::CardTableMode::kCreditProgram), queues_(table_) {
        config_.paymentech.merchant_nbr = "   700000123";
        config_.paymentech.terminal_nbr = "002";
        // A tool that ends on its own is never cut off, however slow it is to start: only the
        // case about the limit itself sets it short, with a tool that never ends.
        config_.paymentech.txlink_wait_seconds = 600;
        log_.set_logging(true);
        shared::set_program_trace_log(&log_);
    }
    ~PaymentExchangeFilesTest() override { shared::set_program_trace_log(nullptr); }

    // The tool's first two arguments: the two files as this machine names them.
    std::string FileArgs() const {
        return "[" + fake_.RequestFile().string() + "]\n[" + fake_.ResponseFile().string() + "]\n";
    }

    Outcome Run(std::string& response) {
        PaymentExchangeFiles files(context_);
        return files.Run(kRequest, connection(), response);
    }

    Connection* connection() { return reinterpret_cast<Connection*>(&connection_); }

    std::vector<std::string> StatusLines() {
        std::vector<std::string> lines;
        while (auto m = queues_.GetNextDisplayMsg()) {
            EXPECT_EQ(m->connection, connection());
            lines.push_back(m->text);
            queues_.RemoveDisplayMsg();
        }
        return lines;
    }
    std::string LogText() const {
        return testsupport::read_file(platform::resolve_path("C:\\Pos\\TKV_CR.Log"));
    }

    void ExpectNoFilesLeft() const {
        EXPECT_FALSE(fs::exists(fake_.RequestFile())) << "the request holds card data";
        EXPECT_FALSE(fs::exists(fake_.ResponseFile())) << "a later run would read it";
    }

    testsupport::TempSiteRoot site_;
    FakeTxlink fake_{site_};
    frames::CValidateCreditCard table_;
    AuthQueues queues_;
    CCreditAuthConfig config_;
    StopOnlyLine line_;
    LinkContext context_{queues_, config_, line_};
    shared::TraceLog log_{shared::TraceProgram::kCredit};
    int connection_ = 0;
};

TEST_F(PaymentExchangeFilesTest, TxlinkGetsTheRequestFileAndTheSettingsAndItsAnswerIsRead) {
    // A request file left by a crash, longer than this request and readable by others.
    site_.write("C/Pos/PMTREQUEST.DAT", std::string(400, 'X'));
    ::chmod((site_.path() / "C/Pos/PMTREQUEST.DAT").c_str(), 0644);
    fake_.Install(FakeTxlink::kAnswers);
    fake_.SetAnswer(kApproval);

    std::string response;
    EXPECT_EQ(Run(response), Outcome::kAnswer);
    EXPECT_EQ(response, kApproval);
    // The leftover request file is the one written over: the site's names are found without
    // regard to case.
    EXPECT_EQ(fake_.Args(), "[" + (site_.path() / "C/Pos/PMTREQUEST.DAT").string() + "]\n[" +
                                fake_.ResponseFile().string() +
                                "]\n"
                                "[   700000123]\n"
                                "[002]\n");
    EXPECT_EQ(fake_.RequestSeen(), kRequest);
    EXPECT_EQ(fake_.RequestMode(), "600\n");
    EXPECT_FALSE(fake_.SawResponseFile());
    EXPECT_EQ(fake_.QtPlatform(), "offscreen") << "started hidden";
    std::string folder = fake_.WorkingFolder();
    folder.pop_back();
    EXPECT_EQ(fs::canonical(folder), fs::canonical(fs::current_path()));
    EXPECT_EQ(StatusLines(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(site_.path() / "C/Pos/PMTREQUEST.DAT"));
    ExpectNoFilesLeft();
}

TEST_F(PaymentExchangeFilesTest, MerchantArgumentIsItsLastTwelveCharactersAndEachNumberOneArgument) {
    struct Case {
        const char* merchant;
        const char* terminal;
        const char* args;  // the third and fourth
    };
    const Case cases[] = {
        {"   700000123", "002", "[   700000123]\n[002]\n"},
        {"99123456789012", "002", "[123456789012]\n[002]\n"},
        {"12 4; rm -rf", "002", "[12 4; rm -rf]\n[002]\n"},
        {"000000000000", "  2", "[000000000000]\n[  2]\n"},
    };
    fake_.Install(FakeTxlink::kAnswers);
    fake_.SetAnswer(kApproval);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merchant);
        config_.paymentech.merchant_nbr = c.merchant;
        config_.paymentech.terminal_nbr = c.terminal;
        std::string response;
        EXPECT_EQ(Run(response), Outcome::kAnswer);
        EXPECT_EQ(fake_.Args(), FileArgs() + c.args);
    }
}

TEST_F(PaymentExchangeFilesTest, AnAnswerLeftFromAnEarlierRunIsNeverRead) {
    const fs::path stale = site_.write("C/Pos/PMTRESPONSE.DAT", kApproval);
    fake_.Install(FakeTxlink::kWritesNothing);

    std::string response = "old";
    EXPECT_EQ(Run(response), Outcome::kNoAnswer);
    EXPECT_EQ(response, "");
    EXPECT_EQ(fake_.Runs(), 1);
    EXPECT_FALSE(fake_.SawResponseFile()) << "removed before the tool started";
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"Authorization Error"});
    EXPECT_FALSE(fs::exists(stale));
    ExpectNoFilesLeft();
}

TEST_F(PaymentExchangeFilesTest, ResponseIsItsFirst255BytesUpToANul) {
    struct Case {
        const char* what;
        std::string file;
        Outcome outcome;
        std::string response;
    };
    const std::string long_answer = "\x02" + std::string(298, 'L') + "\x03";
    const Case cases[] = {
        {"two bytes",
         "\x02"
         "A",
         Outcome::kAnswer,
         "\x02"
         "A"},
        {"longer than 255", long_answer, Outcome::kAnswer, "\x02" + std::string(254, 'L')},
        {"NUL inside",
         "\x02"
         "A 654321\0tail"s,
         Outcome::kAnswer,
         "\x02"
         "A 654321"},
        {"NUL after 300 bytes", long_answer + "\0"s, Outcome::kAnswer, "\x02" + std::string(254, 'L')},
        {"one byte", "\x02", Outcome::kNoAnswer, ""},
        {"NUL second", "\x02\0A 654321"s, Outcome::kNoAnswer, ""},
        {"empty", "", Outcome::kNoAnswer, ""},
    };
    fake_.Install(FakeTxlink::kAnswers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.SetAnswer(c.file);
        std::string response;
        EXPECT_EQ(Run(response), c.outcome);
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(StatusLines(), c.outcome == Outcome::kAnswer
                                     ? std::vector<std::string>{}
                                     : std::vector<std::string>{"Authorization Error"});
        ExpectNoFilesLeft();
    }
}

TEST_F(PaymentExchangeFilesTest, AFailingRunIsTracedAndShownAsAuthorizationError) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        Outcome outcome;
        int runs;
        const char* traced;
    };
    const Case cases[] = {
        {"exit code 1", [&] { fake_.Install(FakeTxlink::kFails); }, Outcome::kNoAnswer, 1, "exit code 1"},
        // The tool's failure is reported, and what it wrote is read all the same.
        {"exit code 1 after an answer", [&] { fake_.Install(FakeTxlink::kAnswers + "exit 1\n"s); },
         Outcome::kAnswer, 1, "exit code 1"},
        {"no tool installed", [&] { fs::remove(fake_.RequestFile().parent_path() / "Txlink"); },
         Outcome::kNoAnswer, 0, "Cannot start Txlink"},
        {"request file cannot be written",
         [&] {
             fake_.Install(FakeTxlink::kAnswers);
             site_.write("C/Pos/pmtrequest.dat/x", "");
         },
         Outcome::kNoAnswer, 0, "Cannot write C:\\POS\\pmtrequest.dat"},
        {"old response cannot be removed",
         [&] {
             fake_.Install(FakeTxlink::kAnswers);
             site_.write("C/Pos/pmtresponse.dat/x", kApproval);
         },
         Outcome::kNoAnswer, 0, "Cannot remove the old C:\\POS\\pmtresponse.dat"},
    };
    fake_.SetAnswer(kApproval);
    int runs_before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        std::string response;
        EXPECT_EQ(Run(response), c.outcome);
        EXPECT_EQ(response, c.outcome == Outcome::kAnswer ? kApproval : "");
        EXPECT_EQ(fake_.Runs() - runs_before, c.runs);
        runs_before = fake_.Runs();
        EXPECT_EQ(StatusLines(), std::vector<std::string>{"Authorization Error"});
        EXPECT_NE(LogText().find(c.traced), std::string::npos) << LogText();
        fs::remove_all(fake_.RequestFile());
        fs::remove_all(fake_.ResponseFile());
    }
}

TEST_F(PaymentExchangeFilesTest, ToolStillRunningAtTheLimitIsEndedAndNoAnswerIsTaken) {
    // The tool hangs: only the limit can end this wait.
    config_.paymentech.txlink_wait_seconds = 1;
    fake_.Install(FakeTxlink::kHangs);

    std::string response;
    EXPECT_EQ(Run(response), Outcome::kNoAnswer);
    // The limit may fall before the tool got as far as noting its id: no child of this process
    // may be left, running or unreaped.
    EXPECT_FALSE(FakeTxlink::AnyChildLeft()) << "ended and reaped";
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"Authorization Error"});
    EXPECT_NE(LogText().find("within 1 s"), std::string::npos) << LogText();
    ExpectNoFilesLeft();
}

TEST_F(PaymentExchangeFilesTest, WorkersStopEndsTheWaitAtOnceAndEndsTheTool) {
    // Far beyond any test: only the stop can end this wait.
    config_.paymentech.txlink_wait_seconds = 3600;
    fake_.Install(FakeTxlink::kHangs);

    std::string response;
    auto run = std::async(std::launch::async, [&] { return Run(response); });
    ASSERT_TRUE(fake_.WaitStarted());
    line_.stop = true;
    const bool ended = testsupport::poll_for(
        [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    if (!ended && fake_.IsOurRunningChild()) platform::kill_process(fake_.pid());  // lets the run end
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.get(), Outcome::kStopped);
    EXPECT_FALSE(platform::is_process_running(fake_.pid()));
    EXPECT_EQ(StatusLines(), std::vector<std::string>{});
    ExpectNoFilesLeft();
}

TEST_F(PaymentExchangeFilesTest, NoToolIsStartedOnceTheStopIsAsked) {
    fake_.Install(FakeTxlink::kAnswers);
    fake_.SetAnswer(kApproval);
    line_.stop = true;
    std::string response;
    EXPECT_EQ(Run(response), Outcome::kStopped);
    EXPECT_EQ(fake_.Runs(), 0);
    EXPECT_EQ(response, "");
}

}  // namespace
}  // namespace pos::cr::testing
