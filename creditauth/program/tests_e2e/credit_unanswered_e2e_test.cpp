// A request that went to the host and never got its answer may still be held there: the day's
// journal shows it all the same, once, whether the credit program gave up on it or was killed
// while it waited. And a credit program killed and started again keeps the trace of the run that
// ended beside the new one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"

namespace pos::cr::e2e::unanswered_tests {
namespace {

using modemsim::HostScenario;

const std::string kCard = "4012888888881881";
const std::string kMaskedCard = "401288******1881";

// The fixture's CES request for a keyed Visa card of 25.00, as the journal holds it: FS written
// as "\".
std::string journaled_request() {
    return "E."
           "123456789012"
           "000001"
           "\\l@HO@H@@\\11\\2500\\" +
           kCard + "\\1227\\A014Y" + std::string(21, ' ') + std::string(24, '0') + "\\01\\2\\71";
}

// How often `text` stands whole among the sent-text records of the order queue: its pieces of
// 105 characters, numbered from "0", in records one after the other.
int times_sent(const std::vector<QueueRecord>& journal, const std::string& text) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += 105) pieces.push_back(padded(text.substr(at, 105), 105));
    auto is_piece = [&](const QueueRecord& r, std::size_t piece) {
        return r.size() == 128 && r[18] == '1' && r[19] == static_cast<char>('0' + piece) &&
               r.compare(21, 105, pieces[piece]) == 0;
    };
    int n = 0;
    for (std::size_t i = 0; i + pieces.size() <= journal.size(); ++i) {
        bool whole = true;
        for (std::size_t p = 0; p < pieces.size() && whole; ++p) whole = is_piece(journal[i + p], p);
        if (whole) ++n;
    }
    return n;
}

int requests_at_host(CreditSite& site) {
    int n = 0;
    for (const auto& call : site.modem().calls()) n += static_cast<int>(call.requests.size());
    return n;
}

// A further request, approved, and its answer journaled: whatever the order queue was to get
// before it is in the file by then.
void approve_one_more(CreditSite& site, const std::string& approval) {
    site.modem().set_scenario(HostScenario::approve(approval));
    ASSERT_EQ(site.post(5, CardRequest::keyed(kCard, "1227", "    12.00")).size(), 258u);
    const Record next = site.answer(5);
    ASSERT_FALSE(next.empty()) << site.diagnostics();
    EXPECT_EQ(next.substr(57, 6), approval);
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            for (const QueueRecord& r : site.order_que_journal()) {
                if (r[18] == '2' && r.find(approval) != std::string::npos) return true;
            }
            return false;
        },
        60000))
        << site.diagnostics();
}

TEST(CreditUnanswered, ARequestTheHostNeverAnsweredIsJournaledOnce) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.modem().set_scenario(HostScenario::no_answer());
    ASSERT_TRUE(site.start());

    ASSERT_EQ(site.post(5, CardRequest::keyed(kCard, "1227", "    25.00")).size(), 258u);
    const Record refused = site.answer(5);
    ASSERT_FALSE(refused.empty()) << site.diagnostics();
    EXPECT_EQ(refused.substr(25, 2), "ER");
    EXPECT_EQ(refused.substr(27, 30), padded("Auth Rsp Timeout", 30));
    // Sent on each of the two tries, the same text both times.
    EXPECT_EQ(requests_at_host(site), 2);

    approve_one_more(site, "777003");
    EXPECT_EQ(times_sent(site.order_que_journal(), journaled_request()), 1) << site.diagnostics();
}

TEST(CreditUnanswered, KilledWhileTheHostHoldsTheRequest) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.modem().set_scenario(HostScenario::no_answer());
    ASSERT_TRUE(site.start());
    const pid_t first = site.credit_pid();
    ASSERT_GT(first, 0);

    ASSERT_EQ(site.post(5, CardRequest::keyed(kCard, "1227", "    25.00")).size(), 258u);
    const bool at_host = testsupport::poll_for([&] { return requests_at_host(site) >= 1; }, 60000);
    // The first run's trace is written as the bytes go: its request is in it before the kill.
    // What it holds then begins the kept copy (lines may still come until the kill).
    std::string first_log;
    const bool traced = at_host && testsupport::poll_for(
                                       [&] {
                                           first_log = site.cr_log();
                                           return first_log.find(kMaskedCard) != std::string::npos;
                                       },
                                       60000);
    ::kill(first, SIGKILL);
    ASSERT_TRUE(at_host) << site.diagnostics();
    ASSERT_TRUE(traced) << site.diagnostics();

    const Record answered = site.answer(5);
    ASSERT_FALSE(answered.empty()) << "no answer after the kill\n" << site.diagnostics();
    EXPECT_EQ(answered.substr(25, 2), "ER");
    EXPECT_EQ(answered.substr(27, 30), padded("Auth Interrupted", 30));
    EXPECT_NE(site.credit_pid(), first);
    EXPECT_TRUE(site.ts_log_shows("Trm 5 Request Interrupted, Host Answer Unknown: ER Auth Interrupted"))
        << site.diagnostics();

    // The request the host may hold is in the day's records, once.
    approve_one_more(site, "777004");
    EXPECT_EQ(times_sent(site.order_que_journal(), journaled_request()), 1) << site.diagnostics();
    EXPECT_EQ(requests_at_host(site), 2);

    // The killed run's trace stands beside the new run's, owner-only, as it was at the kill.
    const std::filesystem::path kept = site.pos_dir() / "TKV_CR.Log.prev";
    ASSERT_TRUE(std::filesystem::exists(kept)) << site.diagnostics();
    const std::string kept_text = testsupport::read_file(kept);
    EXPECT_EQ(kept_text.substr(0, first_log.size()), first_log);
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string new_log = site.cr_log();
    EXPECT_NE(new_log.find("Trm 5 Request Interrupted, Host Answer Unknown"), std::string::npos) << new_log;
    EXPECT_EQ(new_log.find("SND: |<02>E.123456789012000001<1c>l@HO@H@@<1c>11<1c>2500<1c>"), std::string::npos)
        << "the new log holds the first run's request";
    ASSERT_EQ(::stat(site.pos_file("TKV_CR.Log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Neither holds the card number whole.
    for (const std::string* log : {&kept_text, &new_log}) {
        EXPECT_EQ(log->find(kCard), std::string::npos);
        EXPECT_NE(log->find(kMaskedCard), std::string::npos);
    }
}

}  // namespace
}  // namespace pos::cr::e2e::unanswered_tests
