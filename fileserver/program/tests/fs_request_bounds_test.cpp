// What one terminal's requests may take of the file server: the day's ORDER.QUE keeps one control
// record per requester and command (report numbers that name no report leave none), and the
// senders take turns, so that one terminal's burst never holds another's request up behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fileserver/program/tests/fs_program_harness.h"
#include "fileserver/service/document/fs_files.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/request_records.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::fs::testing {
namespace {

constexpr std::size_t kQueueRecordBytes = 128;

// The records of a queue file from record 2 up to the first empty one.
std::vector<std::string> written_records(const std::string& file) {
    std::vector<std::string> out;
    for (std::size_t at = kQueueRecordBytes; at + kQueueRecordBytes <= file.size() && file[at] != '\x1a'; at += kQueueRecordBytes)
        out.push_back(file.substr(at, kQueueRecordBytes));
    return out;
}

// Control records of code 1 ("Rpt Req "): kind '3' at byte 8, code at 23-25, name at 36.
std::vector<std::string> request_records(const std::string& file) {
    std::vector<std::string> out;
    for (const std::string& r : written_records(file))
        if (r[8] == '3' && r.compare(23, 3, "001") == 0) out.push_back(r);
    return out;
}

bool logged(const ProgramHarness& h, const std::string& text) {
    return std::any_of(h.log.begin(), h.log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(FsCommandRecords, ARequesterLeavesOneRecordPerCommandAndNoneForNumbersNamingNoReport) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    const std::string journal_before = testsupport::read_file(h.ctx.queue.journal_path());
    // Terminal 5 asks for the check summary 300 times in one minute, each with another word 2.
    for (int i = 0; i < 300; ++i) h.report(5, 29, static_cast<std::int16_t>(i + 1));
    std::vector<std::string> records = request_records(testsupport::read_file(h.ctx.queue.path()));
    ASSERT_EQ(records.size(), 1u);
    // Terminal 05, code 001, "Rpt Req " at 36, the command 00029 at 45, the first word 2 at 51.
    EXPECT_EQ(records[0].substr(4, 4), "1230");
    EXPECT_EQ(records[0].substr(9, 6), "010504");
    EXPECT_EQ(records[0].substr(16, 2), "05");
    EXPECT_EQ(records[0].substr(36, 8), "Rpt Req ");
    EXPECT_EQ(records[0].substr(45, 5), "00029");
    EXPECT_EQ(records[0].substr(51, 5), "00001");
    // The journal took the one record written, not 300.
    EXPECT_EQ(testsupport::read_file(h.ctx.queue.journal_path()).size(), journal_before.size() + kQueueRecordBytes);
    const auto answers = h.replies(5);
    EXPECT_EQ(std::count_if(answers.begin(), answers.end(), [](const frames::CTermMsg& m) { return m.m_mesg[0] == 3; }),
              300)
        << "each request is still answered with its report";

    // A minute later the record tells of the latest request, in its place.
    clock.advance(60);
    h.report(5, 29, 7);
    records = request_records(testsupport::read_file(h.ctx.queue.path()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(4, 4), "1231");
    EXPECT_EQ(records[0].substr(51, 5), "00007");
    // Another command, another requester: a record each.
    h.report(5, 9);
    h.report(6, 29);
    EXPECT_EQ(request_records(testsupport::read_file(h.ctx.queue.path())).size(), 3u);

    // Numbers that name no report are refused: answered with the empty report, no record, logged.
    h.replies(5);
    for (std::int16_t none : {0, 45, 150, 32767, -1, -32768}) {
        h.report(5, none);
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u) << none;
        EXPECT_EQ(r[0].m_mesg[0], 3) << none;
        EXPECT_TRUE(logged(h, "Function 12 (report " + std::to_string(none) + ", 0) refused from address 5: "
                                  "no report of that number"))
            << none;
    }
    EXPECT_EQ(request_records(testsupport::read_file(h.ctx.queue.path())).size(), 3u);

    // After a restart the records are found again, not written anew.
    const long next = h.ctx.queue.next_free;
    h.doc->request_records = queues::RequestRecords{};
    clock.advance(60);
    h.report(5, 29, 8);
    h.report(6, 29, 8);
    EXPECT_EQ(h.ctx.queue.next_free, next);
    records = request_records(testsupport::read_file(h.ctx.queue.path()));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].substr(51, 5), "00008");
}

// The last records of the queue are the day's orders': no request's record goes there.
TEST(FsCommandRecords, NoRequestTakesTheRoomKeptForOrders) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    h.report(5, 29);
    const long kept = h.ctx.queue.next_free;
    h.ctx.queue.next_free = queues::kLastRequestRecord + 1;
    h.report(6, 29);
    h.report(5, 9);
    EXPECT_EQ(h.ctx.queue.next_free, queues::kLastRequestRecord + 1);
    EXPECT_TRUE(logged(h, "Function 12 (report 29) from address 6: no control record, the rest of ORDER.QUE is kept "
                          "for orders"));
    EXPECT_FALSE(h.replies(6).empty()) << "the report itself is still served";
    // The record already kept for terminal 5's report 29 is still rewritten in its place.
    clock.advance(60);
    h.report(5, 29, 3);
    EXPECT_EQ(h.ctx.queue.next_free, queues::kLastRequestRecord + 1);
    std::uint8_t r[kQueueRecordBytes];
    ASSERT_EQ(h.ctx.queue.read_order_que(kept - 1, r), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r) + 51, 5), "00003");
}

// Checksum requests (function 18) of files whose sums differ tell which request was served when.
std::vector<std::uint8_t> checksum_of(std::uint8_t source, const std::string& name) {
    std::vector<std::uint8_t> m(name.begin(), name.end());
    m.push_back(0);
    return type2(source, 18, 0, 0, m);
}

TEST(FsRequestTurns, SendersTakeTurnsAndTheTerminalServersRequestsWaitForWhatCameBefore) {
    ProgramHarness h;
    const std::vector<std::string> names = {"5a", "5b", "5c", "5d", "6a", "1x", "6b"};
    std::map<std::uint16_t, std::string> by_sum;
    for (const std::string& n : names) {
        h.site.write("C/Pos/" + n + ".txt", "contents of " + n);
        by_sum[file_crc(platform::default_fs(), h.site.path() / ("C/Pos/" + n + ".txt"))] = n;
    }
    ASSERT_EQ(by_sum.size(), names.size());
    // All in one read of the link, in this order.
    for (const std::string& n : names) {
        const std::uint16_t addr = static_cast<std::uint16_t>(n[0] - '0');
        h.link->incoming.push_back(frame(addr, checksum_of(static_cast<std::uint8_t>(addr), n + ".txt")));
    }
    h.doc->ReadSocketMessages();
    h.doc->ProcessMessages();
    std::vector<std::string> served;
    for (const frames::CTermMsg& m : h.non_display_frames()) {
        if (m.m_length >= 8 && m.m_mesg[2] == 18) served.push_back(by_sum[frames::get_u16(m.m_mesg + 5)]);
    }
    // Terminal 6 is served after terminal 5's first, not after its fourth; each sender's own order
    // is kept; the terminal server's request comes after everything before it.
    EXPECT_EQ(served, (std::vector<std::string>{"5a", "6a", "5b", "5c", "5d", "1x", "6b"}));
}

}  // namespace
}  // namespace pos::fs::testing
