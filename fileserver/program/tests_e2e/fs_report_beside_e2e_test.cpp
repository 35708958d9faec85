// A terminal's orders are posted while another terminal's report over the day's queue is being
// built, and the report shows the day as it was when it was asked for. The real TKV_TS starts the
// real TKV_FS on the demo site; the file server's report is held after it has begun (the test
// stop point "report_beside", POS_TEST_HOLD_AT) until the test lets it go, so that the order is
// sent exactly while the report is under way.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"

namespace pos::fs::e2e {

namespace {

class ReportBesideOrders : public DemoSiteTest {
protected:
    void start() {
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir,
                             {"POS_PORT=" + std::to_string(port), "POS_FAKE_TIME=2024-03-14 10:30:00",
                              "POS_TEST_HOLD_AT=report_beside"},
                             site.path() / "ts.out"));
        frames::CTermMsg m;
        ASSERT_TRUE(link_terminal(sender, &m, 5)) << ts_out();
        ASSERT_TRUE(link_terminal(reporter, &m, 4)) << ts_out();
    }
    void TearDown() override {
        release();
        sender.close();
        reporter.close();
        if (ts.pid() > 0) {
            ts.signal(SIGTERM);
            EXPECT_EQ(ts.wait_exit(40000), 0);
        }
    }

    // Terminal 5 posts a closed order of one item paid by card (tender line of group 6, the
    // layout of the queue's card lines); the status it gets ('G' posted).
    char post_card_order(const char* amount) {
        std::string order;
        std::vector<std::uint8_t> header;
        if (!open_order(sender, order, header)) return 0;
        header[39] = '1';
        std::memcpy(header.data() + 99, "002000002", 9);
        sender.send(5, type1(4, header));
        auto item = order_line(order, "101", "CLASSIC ", amount);
        auto card = order_line(order, "92100", "VISA    ", amount);
        for (auto* l : {&item, &card}) {
            std::memcpy(l->data() + 9, "031424", 6);
            std::memcpy(l->data() + 16, "05", 2);
            std::memcpy(l->data() + 90, "00120101", 8);
        }
        std::memcpy(card.data() + 45, "4111111111111234", 16);
        std::memcpy(card.data() + 61, "  V 0.00", 8);
        std::memcpy(card.data() + 82, "AUTH01", 6);
        card[79] = '6';
        card[88] = 'A';
        sender.send(5, transaction(2, 1, item));
        sender.send(5, transaction(1, 2, card));
        return posted_status(sender, header);
    }

    // Terminal 4 asks for a report (function 12).
    void ask_report(int number) { reporter.send(4, type1(12, {static_cast<std::uint8_t>(number), 0, 0, 0})); }
    // The lines of terminal 4's report frames up to the end frame (its late answers to the reads
    // of linking passed over); `ended` false without one.
    std::vector<std::string> report_lines(bool* ended) {
        std::vector<std::string> lines;
        frames::CTermMsg m;
        *ended = false;
        while (reporter.answer(m)) {
            if (m.m_length != 134) continue;
            if (m.m_mesg[0] == 3) {
                *ended = true;
                break;
            }
            for (int i = 0; i < 3; ++i) lines.emplace_back(reinterpret_cast<char*>(m.m_mesg + 5 + 40 * i), 40);
        }
        return lines;
    }

    fsys::path hold_pipe() const { return site.path() / "run" / "hold-report_beside"; }
    // Lets the held report go on: the pipe opened for writing and closed.
    void release() {
        if (released_ || !fsys::exists(hold_pipe())) return;
        const int fd = ::open(hold_pipe().c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        released_ = true;
    }

    Spawned ts;
    Link sender;
    Link reporter;
    bool released_ = false;
};

const std::string kTender = " 0012 010105     ************1234 AUTH01";

TEST_F(ReportBesideOrders, AnOrderIsPostedWhileAReportIsBuiltAndTheReportShowsTheDayAsItWasAsked) {
    start();
    // The day so far: two card tenders, 10.00 and 20.00.
    ASSERT_EQ(post_card_order("   10.00"), 'G');
    ASSERT_EQ(post_card_order("   20.00"), 'G');

    // Terminal 4 asks for every charge transaction; the report is held once it has begun.
    ask_report(23);
    ASSERT_TRUE(poll_for([&] { return fsys::exists(hold_pipe()); })) << ts_out();

    // Meanwhile terminal 5's third order, a card tender of 5.00, is posted and answered.
    ASSERT_EQ(post_card_order("    5.00"), 'G') << ts_out();

    // Let go, the report shows the day as it was asked for: two tenders, 30.00.
    release();
    bool ended = false;
    std::vector<std::string> lines = report_lines(&ended);
    ASSERT_TRUE(ended) << ts_out();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kTender), 2) << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "6-CRCARD TOTALS   00002    30.00        "), lines.end())
        << ::testing::PrintToString(lines);

    // Asked again, it has the third: three tenders, 35.00.
    ask_report(23);
    lines = report_lines(&ended);
    ASSERT_TRUE(ended) << ts_out();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kTender), 3) << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "6-CRCARD TOTALS   00003    35.00        "), lines.end())
        << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace pos::fs::e2e
