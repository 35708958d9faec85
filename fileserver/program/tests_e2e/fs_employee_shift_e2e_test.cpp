// TKV_FS against a test peer: a terminal's writes of an employee's time record through one shift.
// The day's order queue gets one time record for the shift, however often the clock-out is
// written and whatever is edited in the off-shift record afterwards.
#include "fileserver/program/tests_e2e/fs_e2e_harness.h"

namespace pos::fs::e2e {

namespace {

using biz::testing::Rec;

// The kind-'2' records of employee `number` in the order queue file, each as its 128 bytes.
std::vector<std::string> shift_records(const fsys::path& queue, const std::string& number) {
    const std::string bytes = testsupport::read_file(queue);
    std::vector<std::string> out;
    for (std::size_t at = 128; at + 128 <= bytes.size(); at += 128) {
        std::string r = bytes.substr(at, 128);
        if (r[8] == '2' && r.substr(17, 4) == number) out.push_back(r);
    }
    return out;
}

TEST_F(AloneTest, AShiftWrittenByATerminalIsJournaledOnce) {
    Spawned fs;
    start_fs(fs);
    Link peer = accept_fs();
    register_fs(peer);
    frames::CTermMsg m;

    // A new employee, clocked in at 09:00 on 12/24.
    Rec in("190077");
    in.text(22, "BAKER ANN" + std::string(15, ' ')).text(46, "BAKER ANN   ").text(58, "KITCHEN    ");
    in.u16(82, 0).u16(84, 4).u16(238, 0).u16(240, 0).u16(242, 0);
    in.u16(244, 900).u16(246, 0).u16(248, 1224).u16(250, 0);
    peer.send(4, write_request(in, 0));
    ASSERT_TRUE(peer.answer(m));
    EXPECT_EQ(body(m), (std::vector<std::uint8_t>{0, 0}));
    peer.send(4, read_request("190077"));
    ASSERT_TRUE(peer.answer(m));
    ASSERT_EQ(m.m_length, 263);
    const auto number = static_cast<std::int16_t>(frames::get_u16(m.m_mesg + 261));

    // Out at 17:30: the shift 08:30, the week 08:30 as the terminal counted it. Written three
    // times (a terminal that verifies its write writes again), then Wednesday's schedule
    // 10:00-18:00 is edited into the off-shift record.
    Rec out = in;
    out.u16(82, 1).u16(84, 0).u16(246, 1730).u16(250, 1224).u16(242, 830).u16(240, 830).u16(238, 830);
    Rec edited = out;
    edited.u16(104, 1000).u16(106, 1800);
    for (const Rec* r : {&out, &out, &out, &edited}) {
        peer.send(4, write_request(*r, number));
        ASSERT_TRUE(peer.answer(m));
        EXPECT_EQ(body(m), (std::vector<std::uint8_t>{0, 0}));
    }
    // Each write was answered after it was served; the queue file is read once the server has
    // answered a read after them.
    peer.send(4, read_request("190077"));
    ASSERT_TRUE(peer.answer(m));
    ASSERT_EQ(m.m_length, 263);
    EXPECT_EQ(std::memcmp(m.m_mesg + 5, edited.b, 256), 0);

    const std::vector<std::string> records = shift_records(pos_dir / "order.que", "0077");
    ASSERT_EQ(records.size(), 1u);
    const std::string& r = records[0];
    EXPECT_EQ(r.substr(4, 4), "1730");
    EXPECT_EQ(r.substr(9, 4), "1224");
    EXPECT_EQ(r.substr(21, 23), "KITCHEN    BAKER ANN   ");
    // In, out, in date, out date, week hours, shift.
    EXPECT_EQ(r.substr(74, 30), "  900 1730 1224 1224  830  830");
    EXPECT_EQ(r.substr(126, 2), "\r\n");
}

}  // namespace
}  // namespace pos::fs::e2e
