// A report over the day's queue is built beside the requests that follow it: while it is built,
// another terminal's order is posted and answered; the report shows the day as it was when it was
// asked for; its requester's next request, and the other reports, wait for its frames.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "fileserver/program/tests/fs_program_harness.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::fs::testing {

namespace {

// Holds each report built beside the requests until the test lets it go.
struct ReportGate {
    explicit ReportGate(ServerContext& ctx) : real(ctx.build_beside) {
        ctx.build_beside = [this](std::function<void()> build, std::function<void()> finish) {
            real([build, open = opened] { open.wait(); build(); }, std::move(finish));
        };
    }
    ~ReportGate() { release(); }
    void release() {
        if (released) return;
        released = true;
        let_go.set_value();
    }
    std::function<void(std::function<void()>, std::function<void()>)> real;
    std::promise<void> let_go;
    std::shared_future<void> opened = let_go.get_future().share();
    bool released = false;
};

// An order of terminal 5 with one check document of `amount` (whole cents, as the field holds
// them), put in its spool for function 16.
void spool_check_order(ProgramHarness& h, int k, const char* amount) {
    char order[12];
    std::snprintf(order, sizeof order, "%06d", 1000 + k);
    std::string header(128, ' ');
    header.replace(4, 4, "1200");
    header[8] = '0';
    header.replace(9, 6, "010504");
    header.replace(16, 2, "05");
    header.replace(20, 6, order);
    header.replace(26, 3, "102");
    header[39] = '1';
    header.replace(84, 6, "000150");
    header.replace(90, 4, "0042");
    header.replace(99, 9, "001000001");
    header[110] = '1';
    header.replace(126, 2, "\r\n");
    std::string line(128, ' ');
    line.replace(4, 4, "1200");
    line[8] = '1';
    line.replace(20, 6, order);
    line.replace(28, 6, std::string("00") + (order + 2));
    line.replace(36, 8, "CHECK   ");
    line.replace(53, 8, "  Doc # ");
    line.replace(69, 8, amount);
    line.replace(77, 8, "CHK00017");
    line.replace(90, 8, "00420042");
    line.replace(98, 4, "0042");
    line[110] = '1';
    line.replace(126, 2, "\r\n");
    h.site.write("C/tdrive/trans05", header + line);
}

frames::CTermMsg check_summary_request(std::uint16_t addr) {
    return frame(addr, type1(12, cat(word(29), word(0))));
}

// The frames sent to `addr` from `from` on, with their places in everything sent.
std::vector<std::pair<std::size_t, frames::CTermMsg>> sent_to(const FakeLink& link, std::uint16_t addr,
                                                              std::size_t from = 0) {
    std::vector<std::pair<std::size_t, frames::CTermMsg>> out;
    for (std::size_t i = from; i < link.sent.size(); ++i)
        if (link.sent[i].m_addr == addr && !is_status_display(link.sent[i])) out.emplace_back(i, link.sent[i]);
    return out;
}

// The total line of the check summary among a report's frames, or "" without an end frame.
std::string summary_total(const std::vector<std::pair<std::size_t, frames::CTermMsg>>& frames) {
    std::string total;
    for (const auto& [at, m] : frames) {
        if (m.m_length != 134) continue;
        for (const std::string& l : frame_lines(m))
            if (l.rfind("  TOTAL $", 0) == 0) total = l;
        if (m.m_mesg[0] == 3) return total;
    }
    return "";
}

TEST(FsReportBeside, AnOrderIsPostedWhileTheCheckSummaryIsBuiltWhichShowsTheDayAsItWasAsked) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    // The day so far: two checks, 12.50 and 7.30.
    for (auto [k, amount] : {std::pair{1, "    1250"}, std::pair{2, "     730"}}) {
        spool_check_order(h, k, amount);
        h.request(5, type1(16, word(5)));
    }
    ReportGate gate(h.ctx);
    const std::size_t before = h.link->sent.size();
    const long records_before = h.ctx.queue.next_free;

    // Terminal 6 asks for the check summary and then reads a record; terminal 5 sends its third
    // order, a check of 5.00, and then asks for the summary too.
    h.link->incoming.push_back(check_summary_request(6));
    h.link->incoming.push_back(frame(6, type1(2, cat(word(1), bytes("18101" + std::string(17, ' '))))));
    spool_check_order(h, 3, "     500");
    h.link->incoming.push_back(frame(5, type1(16, word(5))));
    h.link->incoming.push_back(check_summary_request(5));
    h.doc->ReadSocketMessages();
    h.doc->ProcessMessages(false);

    // Terminal 6's report is under way: the order is posted and answered meanwhile; terminal 6's
    // read and terminal 5's report wait for it.
    EXPECT_TRUE(h.doc->building_beside());
    EXPECT_GT(h.ctx.queue.next_free, records_before) << "the third order is in the queue";
    EXPECT_FALSE(sent_to(*h.link, 5, before).empty()) << "the order is answered";
    EXPECT_TRUE(sent_to(*h.link, 6, before).empty()) << "nothing of terminal 6 before its report";

    gate.release();
    h.doc->ProcessMessages();

    // Terminal 6's report: the day it asked for, two checks, 12.50 + 7.30 = 19.80; then its read.
    const auto to6 = sent_to(*h.link, 6, before);
    EXPECT_EQ(summary_total(to6), "  TOTAL $      19.80          2  Checks ");
    ASSERT_FALSE(to6.empty());
    EXPECT_EQ(to6.back().second.m_length, 263) << "the read is answered after the report's end frame";
    // Terminal 5's report, asked after its order: three checks, 24.80.
    EXPECT_EQ(summary_total(sent_to(*h.link, 5, before)), "  TOTAL $      24.80          3  Checks ");
    EXPECT_FALSE(h.doc->building_beside());
}

}  // namespace
}  // namespace pos::fs::testing
