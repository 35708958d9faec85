// The charge, check and data file reports on the demo site as it runs: the real TKV_TS starts the
// real TKV_FS, the clock pinned; a terminal (address 5) posts an order with a card tender through
// the terminal server, then asks for the reports with function 12 and reads their frames, and
// the files they write are read back from C:\Pos. Lanes 4 and 5 of the demo data are lanes of the
// card tender summary.
#include <algorithm>
#include <fstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/paths.h"

namespace pos::fs::e2e {

namespace {

// A line of the order from lane 05 at 12:00: item, name, department, amount.
std::vector<std::uint8_t> lane_line(const std::string& order, const std::string& item, const std::string& name,
                                    const std::string& department, const char* amount) {
    std::vector<std::uint8_t> l = order_line(order, item, name, amount);
    std::memcpy(l.data() + 9, "031424", 6);
    std::memcpy(l.data() + 16, "05", 2);
    std::memcpy(l.data() + 98, department.data(), 4);
    std::memcpy(l.data() + 90, "00120101", 8);
    return l;
}

class ChargeReportsOnTheDemoSite : public DemoSiteTest {
protected:
    void start() {
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir,
                             {"POS_PORT=" + std::to_string(port), "POS_FAKE_TIME=2024-03-14 10:30:00"},
                             site.path() / "ts.out"));
        frames::CTermMsg m;
        ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();
    }
    void TearDown() override {
        terminal.close();
        if (ts.pid() > 0) {
            ts.signal(SIGTERM);
            EXPECT_EQ(ts.wait_exit(40000), 0);
        }
    }

    // A closed order of an item (department 1005) and a card tender of 10.00 (card letter V,
    // answer 'A', tip field "  V 0.00") posted through the terminal server. The card line is laid
    // out as the queue layout has it (the engine's tender entry is later work).
    void post_card_order() {
        std::string order;
        std::vector<std::uint8_t> header;
        ASSERT_TRUE(open_order(terminal, order, header));
        std::memcpy(header.data() + 4, "1030", 4);  // opened at 10:30
        header[39] = '1';
        std::memcpy(header.data() + 45, "    8.95    0.00", 16);
        std::memcpy(header.data() + 99, "002000002", 9);
        header[110] = '1';
        terminal.send(5, type1(4, header));
        auto item = lane_line(order, "101", "CLASSIC ", "1005", "    8.95");
        auto card = lane_line(order, "92100", "VISA    ", "9001", "   10.00");
        std::memcpy(card.data() + 45, "4111111111111234", 16);
        std::memcpy(card.data() + 61, "  V 0.00", 8);
        std::memcpy(card.data() + 82, "AUTH01", 6);
        card[79] = '6';
        card[88] = 'A';
        terminal.send(5, transaction(2, 1, item));
        terminal.send(5, transaction(1, 2, card));
        ASSERT_EQ(posted_status(terminal, header), 'G');
    }

    // The lines of a report's frames up to its end frame (which is counted in `frames`).
    std::vector<std::string> report(int number, int server, int* frame_count = nullptr) {
        terminal.send(5, type1(12, {static_cast<std::uint8_t>(number), 0, static_cast<std::uint8_t>(server & 0xFF),
                                    static_cast<std::uint8_t>(server >> 8)}));
        std::vector<std::string> lines;
        frames::CTermMsg m;
        int count = 0;
        while (terminal.answer(m)) {
            if (m.m_length != 134) continue;
            ++count;
            if (m.m_mesg[0] == 3) break;
            for (int i = 0; i < 3; ++i) lines.emplace_back(reinterpret_cast<char*>(m.m_mesg + 5 + 40 * i), 40);
        }
        if (frame_count) *frame_count = count;
        return lines;
    }
    // Writes the terminal's record "21005" (its record number asked first).
    void write_terminal_record(const biz::testing::Rec& r) {
        frames::CTermMsg m;
        terminal.send(5, read_request("21005"));
        std::int16_t number = 0;
        ASSERT_TRUE(poll_for([&] {
            if (!terminal.answer(m, 2000)) return false;
            if (m.m_length == 263 && std::memcmp(m.m_mesg + 5, "21005", 5) == 0) {
                number = static_cast<std::int16_t>(frames::get_u16(m.m_mesg + 261));
                return true;
            }
            return m.m_length < 263 && m.m_length >= 2 && m.m_mesg[0] == 2;  // not found
        }, 60000));
        terminal.send(5, write_request(r, number));
        ASSERT_TRUE(poll_for([&] { return terminal.answer(m, 2000) && m.m_length == 2; }, 60000));
    }
    // A file of C:\Pos, found without regard to case as the server finds it.
    std::string pos_file(const std::string& name) const {
        return testsupport::read_file(platform::resolve_path("C:\\Pos\\" + name));
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    Spawned ts;
    Link terminal;
};

TEST_F(ChargeReportsOnTheDemoSite, ChargeListingsAndTheCardTenderSummary) {
    start();
    post_card_order();

    // Report 23: the title, the tender with its card number masked, the group's total.
    std::vector<std::string> l = report(23, 0);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], " 23      All CHARGE Transactions        ");
    EXPECT_TRUE(has(l, " 0012 010105     ************1234 AUTH01")) << ::testing::PrintToString(l);
    EXPECT_TRUE(has(l, "6-CRCARD TOTALS   00001    10.00        ")) << ::testing::PrintToString(l);
    for (const std::string& line : l) EXPECT_EQ(line.find("4111"), std::string::npos) << line;
    // Report 25 for server 12 finds it; for server 13 it lists nothing.
    EXPECT_TRUE(has(report(25, 12), "6-CRCARD TOTALS   00001    10.00        "));
    EXPECT_FALSE(has(report(25, 13), "6-CRCARD TOTALS   00001    10.00        "));

    // Report 24 writes the listing of 23 to RP230314: 128-byte records, 0x1A after the last line.
    int frame_count = 0;
    report(24, 0, &frame_count);
    EXPECT_EQ(frame_count, 1);
    const std::string file = pos_file("RP230314");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.size() % 128, 0u);
    EXPECT_EQ(file.back(), '\x1a');
    EXPECT_NE(file.find(" 0012 010105     ************1234 AUTH01\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("4111"), std::string::npos);

    // Report 20 with server 0: Eft.Que with a line for lanes 4 and 5, 10.00 of kind 1 in lane 5.
    l = report(20, 0);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0], "    EFT Summary Report Generated        ");
    const std::string eft = pos_file("Eft.Que");
    const std::string lane4 = "ED:00000000 :00000000 :00000000 :00000000 :00000004 :00000000 :03/14/24:10:3";
    const std::string lane5 = "ED:00000000 :00001000 :00000000 :00000000 :00000005 :00000000 :03/14/24:10:3";
    ASSERT_EQ(eft.size(), 2 * 78u) << eft;
    EXPECT_EQ(eft.substr(0, lane4.size()), lane4);
    EXPECT_EQ(eft.substr(78, lane5.size()), lane5);
    EXPECT_FALSE(fsys::exists(pos_dir / "Eft.Que.tmp"));
    // With server 5: the listing, each line of Eft.Que as two report lines and a blank line.
    l = report(20, 5);
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[3], eft.substr(78, 40));
    EXPECT_EQ(l[4], eft.substr(118, 37) + "   ");
    EXPECT_EQ(l[5], std::string(40, ' '));
}

TEST_F(ChargeReportsOnTheDemoSite, SearchCopyDataFilesAndTheUserReport) {
    start();
    post_card_order();

    // Report 50 with the review's unchanged templates lists the order's header.
    biz::testing::Rec search("21005");
    search.u16(22, 1).text(25, "2").text(26, "0000009999990000999900000099999900009999");
    search.text(66, "0000999900990000099999");
    write_terminal_record(search);
    std::vector<std::string> l = report(50, 0);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].substr(0, 15), "03-14-24 10:30 ") << l[0];
    // An archive that does not exist: nothing.
    int frame_count = 0;
    EXPECT_TRUE(report(50, 3, &frame_count).empty());
    EXPECT_EQ(frame_count, 1);

    // Report 56: a record of kind '8' goes to the start of TREC05.DAT and TREC.DAT.
    biz::testing::Rec trec("21005");
    trec.text(24, "8").text(25, std::string(126, 'T'));
    const std::string before(200, 'x');
    std::ofstream(pos_dir / "TREC05.DAT", std::ios::binary) << before;
    std::ofstream(pos_dir / "TREC.DAT", std::ios::binary) << before;
    write_terminal_record(trec);
    report(56, 0, &frame_count);
    EXPECT_EQ(frame_count, 1);
    const std::string copied = std::string(126, 'T') + "\r\n" + std::string(72, 'x');
    EXPECT_EQ(pos_file("TREC05.DAT"), copied);
    EXPECT_EQ(pos_file("TREC.DAT"), copied);

    // Report 60 prints RPT60-05.DAT once and leaves it as RPT61-05.DAT.
    const std::string data = std::string(40, 'A') + "LAST";
    std::ofstream(pos_dir / "RPT60-05.DAT", std::ios::binary) << data;
    EXPECT_EQ(report(60, 0), (std::vector<std::string>{std::string(40, 'A'), "LAST" + std::string(36, ' '),
                                                       std::string(40, ' ')}));
    EXPECT_EQ(pos_file("RPT61-05.DAT"), data);
    EXPECT_FALSE(fsys::exists(pos_dir / "RPT60-05.DAT"));
    EXPECT_TRUE(report(60, 0).empty());

    // Report 21 from the site's RPT21.DAT: department 1005's sales of the order.
    std::ofstream(pos_dir / "RPT21.DAT", std::ios::binary) << "100201 1005 DEPT 1005\r\n";
    l = report(21, 0);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1], " " + std::string(39, '-'));
    EXPECT_EQ(l[2], " DEPT 1005        8.95" + std::string(18, ' '));
}

}  // namespace
}  // namespace pos::fs::e2e
