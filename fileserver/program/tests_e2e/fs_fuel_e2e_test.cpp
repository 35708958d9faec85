// The fuel data base on the demo site: TKV_TS starts TKV_FS, which makes FUEL.QUE; a terminal
// (a frame peer) works a pump through the pump list, posts an order with fuel lines, asks for
// the fuel reports and rolls the shift; the servers are stopped and started again.
#include <fstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/byte_order.h"

namespace pos::fs::e2e {

// Named: the tests of this folder are compiled together.
namespace fuel_e2e {

constexpr std::size_t kFuelQueBytes = 1221 * 128;

class FuelOnTheDemoSite : public DemoSiteTest {
protected:
    // The clock pinned inside the demo site's pump release window (06:00-22:00).
    void start_servers(Spawned& ts) {
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir,
                             {"POS_PORT=" + std::to_string(port), "POS_FAKE_TIME=2024-03-14 10:30:00"},
                             site.path() / "ts.out"));
    }
    std::string que() const { return testsupport::read_file(pos_dir / "FUEL.QUE"); }
    std::string que_record(int n) const { return que().substr(static_cast<std::size_t>(n - 1) * 128, 128); }

    // The frames that reach the terminal up to the one `last` takes, that one included.
    static std::vector<frames::CTermMsg> frames_until(Link& terminal, const std::function<bool(const frames::CTermMsg&)>& last) {
        std::vector<frames::CTermMsg> out;
        frames::CTermMsg m;
        while (terminal.answer(m)) {
            out.push_back(m);
            if (last(m)) return out;
        }
        ADD_FAILURE() << "the awaited frame never came";
        return out;
    }
    static bool pump_reply(const frames::CTermMsg& m) {
        return m.m_mesg[0] == 2 && (m.m_length == 6 || m.m_length == 133) &&
               frames::get_u16(m.m_mesg + 3) == m.m_length;
    }
    // A pump request (function 2, record type 20): mode word and the 128-byte sale entry image;
    // the reply word and length.
    std::pair<int, int> pump(Link& terminal, int mode, const std::string& image, frames::CTermMsg* out = nullptr) {
        std::vector<std::uint8_t> p(2, 0);
        frames::put_u16(p.data(), static_cast<std::uint16_t>(mode));
        p.insert(p.end(), image.begin(), image.end());
        terminal.send(5, type1(2, p));
        const auto got = frames_until(terminal, pump_reply);
        if (got.empty() || !pump_reply(got.back())) return {-1, -1};
        if (out) *out = got.back();
        return {frames::get_u16(got.back().m_mesg + 1), got.back().m_length};
    }
    // The lines of a report (function 12), and the number of frames it came in.
    std::vector<std::string> report(Link& terminal, int number, std::size_t* frame_count = nullptr) {
        terminal.send(5, type1(12, {static_cast<std::uint8_t>(number), 0, 0, 0}));
        const auto got = frames_until(terminal, [](const frames::CTermMsg& m) { return m.m_length == 134 && m.m_mesg[0] == 3; });
        std::vector<std::string> lines;
        std::size_t n = 0;
        for (const frames::CTermMsg& m : got) {
            if (m.m_length != 134) continue;
            ++n;
            if (m.m_mesg[0] == 3) continue;
            for (int i = 0; i < 3; ++i) lines.emplace_back(reinterpret_cast<const char*>(m.m_mesg + 5 + 40 * i), 40);
        }
        if (frame_count) *frame_count = n;
        return lines;
    }
    // Reads the pump list record; the frames that came before its reply must hold no pump reply.
    std::string read_pump_list(Link& terminal) {
        terminal.send(5, read_request("009991"));
        const auto got = frames_until(terminal, [](const frames::CTermMsg& m) {
            // Answers to the item reads of the link may still come before it.
            return m.m_mesg[0] == 2 &&
                   ((m.m_length == 263 && std::memcmp(m.m_mesg + 5, "009991", 6) == 0) || m.m_length == 18);
        });
        for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_FALSE(pump_reply(got[i])) << "a frame nobody asked for";
        return got.empty() ? std::string() : std::string(reinterpret_cast<const char*>(got.back().m_mesg), got.back().m_length);
    }
};

std::string entry_image(int pump, bool completed, const std::string& reference = "") {
    std::string r(128, ' ');
    char key[32];
    std::snprintf(key, sizeof key, "20%03dC   .000101031424", pump);
    r.replace(0, 22, key);
    if (completed) {
        r.replace(39, 20, "PUMP SALE COMPLETED ");
        r[77] = 'F';
    }
    if (!reference.empty()) r.replace(34, reference.size(), reference);
    r.replace(126, 2, "\r\n");
    return r;
}

std::vector<std::uint8_t> fuel_line(const std::string& order, int pump, int product, const char* amount7, const char* volume8) {
    std::vector<std::uint8_t> l(128, ' ');
    char p[8];
    std::snprintf(p, sizeof p, "%03d", pump);
    std::memcpy(l.data() + 4, "1030", 4);
    l[8] = '1';
    std::memcpy(l.data() + 20, order.data(), 6);
    l[28] = '1';
    std::memcpy(l.data() + 30, "0000", 4);
    l[34] = static_cast<std::uint8_t>('0' + product);
    std::memcpy(l.data() + 36, p, 3);
    std::memcpy(l.data() + 39, "FUEL ", 5);
    std::memcpy(l.data() + 45, amount7, 7);
    std::memcpy(l.data() + 69, volume8, 8);
    l[79] = 'F';
    std::memcpy(l.data() + 90, "0101", 4);
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

std::pair<std::int32_t, std::int16_t> counter(const std::string& r, std::size_t at) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(r.data() + at);
    return {platform::get_i32(p), platform::get_i16(p + 4)};
}

TEST_F(FuelOnTheDemoSite, PumpsPostingsReportsRollsAndARestart) {
    Spawned ts;
    start_servers(ts);
    Link terminal;
    frames::CTermMsg m;
    ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();

    // FUEL.QUE made whole at the start, the dispensers' setup in their product records.
    ASSERT_EQ(que().size(), kFuelQueBytes);
    EXPECT_EQ(que_record(10).substr(16, 4), "0201");
    EXPECT_EQ(que_record(12).substr(20, 6), std::string("\x03\x00\x9f\x0f\x19\x00", 6));  // 3, 3999, 25 %
    EXPECT_EQ(que_record(1).substr(20, 6), std::string("\x01\x00\x0f\x0e\x00\x00", 6));   // 1, 3599, 0
    // Until its first change the pump list read answers the date and time.
    EXPECT_EQ(read_pump_list(terminal).size(), 18u);

    // A sale on pump 2: opened, refused while open, completed into the previous entry.
    EXPECT_EQ(pump(terminal, 5, entry_image(2, false)), std::make_pair(1, 6));
    EXPECT_EQ(pump(terminal, 5, entry_image(2, false)), std::make_pair(2, 6));
    const std::string line_ref = std::string("002FUEL ") + " " + "  10.50";  // line bytes 36-51
    const std::string done = entry_image(2, true, line_ref);
    EXPECT_EQ(pump(terminal, 1, done), std::make_pair(1, 6));
    EXPECT_EQ(que_record(1123), done);
    EXPECT_EQ(que_record(1023), std::string(126, ' ') + "\r\n");
    EXPECT_EQ(pump(terminal, 6, entry_image(2, false), &m), std::make_pair(3, 133));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 5), 128), done.substr(0, 127) + " ");
    // Pump 95 only compacts and is remembered; 98 compacts without it; 120 is refused.
    EXPECT_EQ(pump(terminal, 1, entry_image(95, true)), std::make_pair(1, 6));
    std::string list = read_pump_list(terminal);
    ASSERT_EQ(list.size(), 263u);
    EXPECT_EQ(static_cast<unsigned char>(list[5 + 253]), 95);
    EXPECT_EQ(pump(terminal, 1, entry_image(98, true)), std::make_pair(1, 6));
    EXPECT_EQ(static_cast<unsigned char>(read_pump_list(terminal)[5 + 253]), 95);
    const std::string before_120 = que();
    EXPECT_EQ(pump(terminal, 5, entry_image(120, false)), std::make_pair(2, 6));
    EXPECT_TRUE(que() == before_120);

    // An order whose fuel is counted (header byte 35 '1'): pump 2's sale of 10.50 on product 3
    // (blend 25 %), a refund of 3.25 on product 2, 1 200.00 on product 1.
    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    header[35] = '1';
    header[39] = '1';
    std::memcpy(header.data() + 45, " 1207.25    0.00", 16);
    std::memcpy(header.data() + 99, "003000003", 9);
    header[110] = '1';
    terminal.send(5, type1(4, header));
    terminal.send(5, transaction(2, 1, fuel_line(order, 2, 3, "  10.50", "   4.125")));
    terminal.send(5, transaction(2, 2, fuel_line(order, 2, 2, "  -3.25", "  -1.300")));
    terminal.send(5, transaction(1, 3, fuel_line(order, 2, 1, "1200.00", " 480.000")));
    std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
    char letter = 0;
    ASSERT_TRUE(poll_for([&] {
        terminal.send(5, type1(14, id));
        const auto got = frames_until(terminal, [](const frames::CTermMsg& f) { return f.m_mesg[0] == 3 && frames::get_u16(f.m_mesg + 3) == 1; });
        for (const frames::CTermMsg& f : got) EXPECT_FALSE(pump_reply(f)) << "a frame nobody asked for";
        letter = got.empty() ? 0 : static_cast<char>(got.back().m_mesg[5]);
        return letter == 'G' || letter == '?';
    }, 30000));
    ASSERT_EQ(letter, 'G');
    using C = std::pair<std::int32_t, std::int16_t>;
    const std::string p3 = que_record(12), p2 = que_record(11), p1 = que_record(10);
    for (std::size_t at : {26u, 44u, 62u}) {
        EXPECT_EQ(counter(p3, at), C(10, 500));
        EXPECT_EQ(counter(p3, at + 6), C(7, 875));
        EXPECT_EQ(counter(p3, at + 12), C(2, 625));
        EXPECT_EQ(counter(p2, at), C(-3, -250));
        EXPECT_EQ(counter(p1, at), C(1200, 0));
    }
    for (std::size_t at : {98u, 104u, 110u}) EXPECT_EQ(counter(p3, at), C(1, 0));
    // The sale's entry cleared; inside the release window the pump is armed again.
    EXPECT_EQ(que_record(1123), std::string(126, ' ') + "\r\n");
    EXPECT_EQ(que_record(1023).substr(0, 22), "200020   .000101" + order);
    list = read_pump_list(terminal);
    EXPECT_EQ(static_cast<unsigned char>(list[5 + 238]), 2);  // the newest history cell

    // Stopped and started again: the replay leaves FUEL.QUE as it was and sends nothing.
    const std::string posted = que();
    terminal.close();
    ts.signal(SIGTERM);
    ASSERT_EQ(ts.wait_exit(40000), 0);
    Spawned again;
    start_servers(again);
    Link second;
    ASSERT_TRUE(link_terminal(second, &m)) << ts_out();
    EXPECT_TRUE(que() == posted);
    EXPECT_EQ(read_pump_list(second).size(), 18u);

    // Report 70: every dispenser's block, the last included, with the shift heading.
    std::size_t frames = 0;
    std::vector<std::string> lines = report(second, 70, &frames);
    EXPECT_EQ(frames, 1u + 72 * 14 / 3 + 1);
    ASSERT_GE(lines.size(), 3u + 72 * 14);
    EXPECT_EQ(lines[3 + 14 + 1], " DISPENSER # 02  Sales & Volume  SHIFT  ");
    EXPECT_EQ(lines[3 + 14 + 3], " 1 PRD1         1   1200.000     480.000");
    EXPECT_EQ(lines[3 + 14 + 5], " 3 PRD3  25     1     10.500       4.125");
    EXPECT_EQ(lines[3 + 71 * 14 + 1], " DISPENSER # 72  Sales & Volume  SHIFT  ");
    // Report 80: the three product sections.
    lines = report(second, 80);
    ASSERT_EQ(lines.size(), 3u + 45);
    EXPECT_EQ(lines[3 + 2], "       PRODUCT   Sales & Volume  SHIFT  ");
    EXPECT_EQ(lines[3 + 17], "       PRODUCT   Sales & Volume  DAY    ");
    EXPECT_EQ(lines[3 + 32], "       PRODUCT   Sales & Volume  To DATE");
    EXPECT_EQ(lines[3 + 14], "10              3   1207.250     482.825");
    // Numbers without a fuel report: the empty report.
    for (int number : {73, 85}) {
        EXPECT_TRUE(report(second, number, &frames).empty());
        EXPECT_EQ(frames, 1u) << number;
    }
    // 91 from a terminal is the server's own command: nothing rolls.
    const std::string unrolled = que();
    report(second, 91);
    EXPECT_TRUE(que() == unrolled);
    // 90 rolls the shift only and answers an empty report.
    EXPECT_TRUE(report(second, 90, &frames).empty());
    EXPECT_EQ(frames, 1u);
    const std::string rolled = que_record(12);
    EXPECT_EQ(counter(rolled, 26), C(0, 0));
    EXPECT_EQ(counter(rolled, 98), C(0, 0));
    EXPECT_EQ(counter(rolled, 44), C(10, 500));
    EXPECT_EQ(counter(rolled, 62), C(10, 500));
    EXPECT_EQ(counter(rolled, 110), C(1, 0));

    second.close();
    again.signal(SIGTERM);
    ASSERT_EQ(again.wait_exit(40000), 0);

    // 200 completed sale entries written by hand: the next start lists at most 72 of them.
    std::string q = que();
    for (int n = 1022; n <= 1221; ++n) {
        const int pump_number = n <= 1121 ? n - 1021 : n - 1121;
        q.replace(static_cast<std::size_t>(n - 1) * 128, 128, entry_image(pump_number, true));
    }
    std::ofstream(pos_dir / "FUEL.QUE", std::ios::binary | std::ios::trunc) << q;
    Spawned third;
    start_servers(third);
    Link last;
    ASSERT_TRUE(link_terminal(last, &m)) << ts_out();
    EXPECT_EQ(pump(last, 1, entry_image(98, true)), std::make_pair(1, 6));  // compacts: the list is loaded
    list = read_pump_list(last);
    ASSERT_EQ(list.size(), 263u);
    EXPECT_EQ(frames::get_u16(reinterpret_cast<const std::uint8_t*>(list.data()) + 5 + 254), 72);
    EXPECT_EQ(frames::get_u16(reinterpret_cast<const std::uint8_t*>(list.data()) + 5 + 94 + 2 * 71), 72);
    EXPECT_EQ(list.substr(5 + 22, 72), std::string(72, 't'));
    last.close();
    third.signal(SIGTERM);
    EXPECT_EQ(third.wait_exit(40000), 0);
}

}  // namespace fuel_e2e
}  // namespace pos::fs::e2e
