// The recall of a finished fuel sale on terminal 4 of the demo site, on the real Pelmora under an
// X server of its own. Another terminal of the site (a frame peer at address 5) posts orders with
// fuel lines through TKV_FS, which journals them in OrderQ.Seq; "*Gas" on the burgers page's other
// half lists those lines newest first. A touched row shows its sale; Cancel loads nothing, OK loads
// the touched sale's order into the check. Pictures: pelmora_x_fuel_recall_*.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testsupport/poll.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "common/frames/testsupport/frame_peer.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace fuel_recall_on_x {

constexpr int kThirdProgramKey = 1020;  // the page key: the page's other half
constexpr int kTransactionEdit = 1530;
constexpr int kPumpEdit = 1529;
constexpr int kAmountEdit = 1344;
constexpr int kOrders = 3;
constexpr int kLinesPerOrder = 10;

using Bytes = std::vector<std::uint8_t>;

// A type 1 message: its marker, function and length, then the payload.
Bytes type1(std::uint16_t function, const Bytes& payload) {
    Bytes b = {':', ':', ':', ':', 0, 0, 0, 0};
    frames::put_u16(b.data() + 4, function);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes read_request(const std::string& key) {
    Bytes p(2 + 22, ' ');
    frames::put_u16(p.data(), 1);
    std::memcpy(p.data() + 2, key.data(), key.size());
    return type1(2, p);
}

// A line of an order (function 4's transaction message): marker, line number, length 134.
Bytes transaction(std::uint8_t marker, std::uint16_t number, const Bytes& line) {
    Bytes b = {marker, 0, 0, 134, 0};
    frames::put_u16(b.data() + 1, number);
    b.insert(b.end(), line.begin(), line.end());
    b.push_back(' ');
    return b;
}

// A pump's sale as a terminal posts it: the sale amount at 46-52, the volume at 70-77, "F" at 80.
Bytes fuel_line(const std::string& order, int pump, int product, const char* amount7, const char* volume8) {
    Bytes l(128, ' ');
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

// A frame peer playing terminal 5 of the site.
class Terminal5 {
  public:
    bool link(std::uint16_t port) {
        if (!testsupport::poll_for([&] { return peer_.connect(port); }, 60000)) return false;
        frames::CTermMsg m;
        return testsupport::poll_for(
            [&] {
                peer_.send(5, read_request("1811001"));
                return reply(2, 263, &m, 500);
            },
            60000);
    }

    // An order opened for table 0042, its lines sent, the order posted: true once the file server
    // says it is ('G').
    bool post_order(const std::vector<Bytes>& lines_of, std::string& order) {
        frames::CTermMsg m;
        peer_.send(5, type1(8, {}));
        if (!reply(3, 6, &m)) return false;
        order.assign(reinterpret_cast<char*>(m.m_mesg + 5), 6);
        Bytes open(order.begin(), order.end());
        for (char c : std::string("0042")) open.push_back(static_cast<std::uint8_t>(c));
        peer_.send(5, type1(3, open));
        if (!reply(3, 132, &m)) return false;
        Bytes header(m.m_mesg + 9, m.m_mesg + 137);
        header[39] = '1';
        char counts[16];
        std::snprintf(counts, sizeof counts, "%03zu000%03zu", lines_of.size(), lines_of.size());
        std::memcpy(header.data() + 99, counts, 9);
        header[110] = '1';
        peer_.send(5, type1(4, header));
        std::uint16_t n = 0;
        for (const Bytes& line : lines_of) {
            Bytes l = line;
            std::memcpy(l.data() + 20, order.data(), 6);
            ++n;
            peer_.send(5, transaction(n == lines_of.size() ? 1 : 2, n, l));
        }
        const Bytes id(header.begin(), header.begin() + 26);
        char letter = 0;
        testsupport::poll_for(
            [&] {
                peer_.send(5, type1(14, id));
                if (!reply(3, 1, &m, 2000)) return false;
                letter = static_cast<char>(m.m_mesg[5]);
                return letter == 'G' || letter == '?';
            },
            60000);
        return letter == 'G';
    }

  private:
    // The next reply of the shape (marker, data length), other frames passed over.
    bool reply(std::uint8_t marker, std::uint16_t length, frames::CTermMsg* out, int limit_ms = 60000) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            const auto left = deadline - platform::monotonic_ms();
            if (left <= 0 || !peer_.receive(*out, static_cast<int>(left))) return false;
            if (frames::is_type1(*out) && frames::type1_lcode(*out) == frames::LCODE_STATUS_DISPLAY) continue;
            if (out->m_length >= 5 && out->m_mesg[0] == marker && frames::get_u16(out->m_mesg + 3) == length)
                return true;
        }
    }

    frames::FramePeer peer_;
};

const MapTarget* gas_key(const TouchMap& m) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find("*Gas") != std::string::npos) return &t;
    return nullptr;
}

// The rows of the sale list, top to bottom.
std::vector<const MapTarget*> sale_rows(const TouchMap& m) {
    std::vector<const MapTarget*> rows;
    for (const MapTarget& t : m.targets)
        if (t.kind == "row" && t.window == "Select Fuel transaction---Touch far left field")
            rows.push_back(&t);
    return rows;
}

std::string volume_of(int order, int line) {
    char v[16];
    std::snprintf(v, sizeof v, "%8.3f", order * 10 + line + 0.125);
    return v;
}

std::string amount_of(int order, int line) {
    char a[16];
    std::snprintf(a, sizeof a, "%7.2f", order * 100 + line + 0.5);
    return a;
}

}  // namespace fuel_recall_on_x

using namespace fuel_recall_on_x;

class FuelRecallOnX : public SharedDemoSite {
  protected:
    // "*Gas" touched on the page's other half: the map once the sale list shows its rows.
    std::optional<TouchMap> open_recall() {
        const auto page =
            touch_program_key(kThirdProgramKey, [](const TouchMap& m) { return gas_key(m) != nullptr; });
        if (!page || !driver->touch(*gas_key(*page))) return std::nullopt;
        return driver->wait_for([](const TouchMap& m) { return !sale_rows(m).empty(); });
    }
};

TEST_F(FuelRecallOnX, TheFuelSalesAreListedNewestFirstATouchAndOkLoadsTheSaleCancelLoadsNothing) {
    // Three orders of ten fuel lines each, from terminal 5.
    Terminal5 peer;
    ASSERT_TRUE(peer.link(port)) << console();
    std::vector<std::string> orders;
    for (int o = 1; o <= kOrders; ++o) {
        std::vector<Bytes> lines;
        for (int l = 1; l <= kLinesPerOrder; ++l)
            lines.push_back(
                fuel_line("000000", l % 2 + 1, 1, amount_of(o, l).c_str(), volume_of(o, l).c_str()));
        std::string order;
        ASSERT_TRUE(peer.post_order(lines, order)) << console();
        orders.push_back(order);
    }

    // The order opened empty: the recall refuses a check with lines.
    const SaleScript s{"1001", "51", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    auto list = open_recall();
    ASSERT_TRUE(list) << diagnostics();
    keep_screenshot("pelmora_x_fuel_recall_list");
    // Newest first: the last order's last line at the top.
    std::vector<std::string> shown;
    for (const MapTarget* r : sale_rows(*list)) shown.push_back(r->caption);
    ASSERT_GE(shown.size(), 3u) << driver->describe_map();
    for (std::size_t i = 0; i < 3; ++i) {
        const int line = kLinesPerOrder - static_cast<int>(i);
        EXPECT_NE(shown[i].find(volume_of(kOrders, line)), std::string::npos) << shown[i];
        EXPECT_NE(shown[i].find(line % 2 + 1 == 1 ? "| 001 |" : "| 002 |"), std::string::npos) << shown[i];
    }
    const std::string first_number = shown[0].substr(0, 5);

    // A touch shows the sale; Cancel loads nothing.
    ASSERT_TRUE(driver->touch(*sale_rows(*list)[1])) << diagnostics();
    const auto touched = driver->wait_for([&](const TouchMap& m) {
        return m.edit_shows(kTransactionEdit, shown[1].substr(0, 5)) && m.edit_shows(kPumpEdit, "002");
    });
    ASSERT_TRUE(touched) << driver->describe_map();
    EXPECT_TRUE(touched->edit_shows(kAmountEdit, volume_of(kOrders, kLinesPerOrder - 1)))
        << driver->describe_map();
    keep_screenshot("pelmora_x_fuel_recall_touched");
    ASSERT_TRUE(driver->touch_button("Cancel")) << diagnostics();
    const auto cancelled =
        driver->wait_for([](const TouchMap& m) { return sale_rows(m).empty() && gas_key(m); });
    ASSERT_TRUE(cancelled) << diagnostics();
    const MapTarget* check = cancelled->first("list");
    ASSERT_NE(check, nullptr) << driver->describe_map();
    EXPECT_EQ(check->caption.find("FUEL"), std::string::npos) << check->caption;
    keep_screenshot("pelmora_x_fuel_recall_cancelled");

    // A touch and OK: the sale's order comes into the check.
    list = driver->wait_for([](const TouchMap& m) { return gas_key(m) != nullptr; });
    ASSERT_TRUE(list && driver->touch(*gas_key(*list))) << diagnostics();
    list = driver->wait_for([](const TouchMap& m) { return !sale_rows(m).empty(); });
    ASSERT_TRUE(list) << diagnostics();
    ASSERT_TRUE(driver->touch(*sale_rows(*list)[0])) << diagnostics();
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) {
        return m.edit_shows(kTransactionEdit, first_number);
    })) << driver->describe_map();
    ASSERT_TRUE(driver->touch_button("OK")) << diagnostics();
    const auto loaded = driver->wait_for([](const TouchMap& m) {
        const MapTarget* l = m.first("list");
        return sale_rows(m).empty() && l && l->caption.find("FUEL") != std::string::npos;
    });
    keep_screenshot("pelmora_x_fuel_recall_loaded");
    ASSERT_TRUE(loaded) << driver->describe_map() << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
