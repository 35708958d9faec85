// The completion of a transfer against a scripted order server: order 12 is marked to go into
// order 13, and 13 is opened. 12's lines are fetched, stamped as lines of 13 and sent with 12's
// header, which closes it; 13's count and chain take them. A transfer over 800 lines is refused
// and nothing is sent.
#include "terminal/engine/orders/order_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

std::string five(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%05d", n);
    return text;
}

// A header at `record` with `posted` lines whose chain runs from record `first` to `last`
// (0: none).
std::string header(const std::string& number, int record, int posted_lines, int first, int last) {
    std::string h(128, ' ');
    const std::string link = five(record);
    h.replace(0, 4, link.substr(1));
    h[15] = link[0];
    h[8] = '0';
    h.replace(20, 6, number);
    h[26] = '1';
    h.replace(90, 4, "1001");
    h[41] = '0';
    char counts[16];
    std::snprintf(counts, sizeof counts, "000%03d000", posted_lines % 1000);
    h.replace(99, 9, counts);
    if (first > 0) h.replace(111, 5, five(first));
    if (last > 0) h.replace(116, 5, five(last));
    h.replace(126, 2, "\r\n");
    return h;
}

constexpr int kMarkedRecord = 2;
constexpr int kFirstMovedLine = 101;  // 12's lines are records 101, 102, ...

// The order server of a transfer: order 12 marked to go into 13, with `lines` lines.
class TransferPeer : public testing::OrderPeer {
  public:
    std::string opened;        // 13 as the server keeps it
    std::string marked_order;  // 12 as the server keeps it
    std::string closing;       // 12's header as it goes with its lines, closed by the transfer
    int lines = 0;
    std::vector<std::string> opened_by_number;  // fetches of 13 by its own number

    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override {
        const char* d = static_cast<const char*>(data);
        if (function == 25) return done(head, 0);
        // A header as it comes back alone is what the server keeps of it.
        if (function == 4 && length >= 128 && d[98] == 'A' && std::memcmp(d + 20, "000012", 6) == 0)
            closing.assign(d, 128);
        if (function == 4 && length >= 128 && std::memcmp(d + 99, "000", 3) == 0) {
            if (std::memcmp(d + 20, "000013", 6) == 0) opened.assign(d, 128);
            if (std::memcmp(d + 20, "000012", 6) == 0) marked_order.assign(d, 128);
        }
        if (function == 3 && length >= 10 && std::memcmp(d + 6, "STATUS", 6) != 0) {
            // The pair (13, 12) names the marked order; 13 by its number the opened one.
            const bool pair =
                length == 12 && std::memcmp(d, "000013", 6) == 0 && std::memcmp(d + 6, "000012", 6) == 0;
            const bool thirteen = !pair && std::memcmp(d, "000013", 6) == 0;
            if (thirteen) opened_by_number.emplace_back(d, 6);
            std::memset(reply, ' ', 132);
            platform::put_u16(reply, 0);
            platform::put_u16(reply + 2, pair || thirteen ? 0 : 1);
            std::memcpy(reply + 4, (pair ? marked_order : opened).data(), 128);
            functions.push_back(function);
            return done(head, 132);
        }
        return OrderPeer::request1(function, data, length, head, reply);
    }

    // 12's lines, chained from the first to the last (each names the one before it).
    std::uint16_t request8(const std::uint8_t* h, const void* data, std::uint16_t length,
                           std::uint8_t* reply_header, std::uint8_t* reply) override {
        if (h[2] != 22) return OrderPeer::request8(h, data, length, reply_header, reply);
        const int from = platform::get_u16(h + 5);
        std::memcpy(reply_header, h, 8);
        int n = 0;
        for (; n < 4 && from + n <= lines; ++n) {
            const int record = kFirstMovedLine + from + n - 1;
            std::string l(128, ' ');
            const std::string link = five(record);
            l.replace(0, 4, link.substr(1));
            l[15] = link[0];
            l[8] = '1';
            l.replace(20, 6, "000012");
            l.replace(30, 5, "11001");
            l.replace(36, 8, "CLASSIC ");
            l.replace(69, 8, "    8.95");
            l[80] = '1';
            l.replace(111, 5, five(record == kFirstMovedLine ? 0 : record - 1));
            l.replace(116, 5, five(kMarkedRecord));
            l.replace(126, 2, "\r\n");
            std::memcpy(reply + n * 128, l.data(), 128);
        }
        if (n == 0) {
            reply_header[4] = 2;  // the data ended
            return shell::kHostDone;
        }
        reply_header[7] = static_cast<std::uint8_t>(n);
        return shell::kHostDone;
    }

  private:
    static std::uint16_t done(std::uint8_t* head, std::uint16_t length) {
        head[0] = 3;
        platform::put_u16(head + 1, 1);
        platform::put_u16(head + 3, length);
        return shell::kHostDone;
    }
};

class OrderTransferTest : public EngineTest {
  protected:
    OrderTransferTest() {
        bridge.set_host(&peer);
        set_message(74, "800 Trans Limit over");
        std::memcpy(engine.state.order.employee_number, "1001", 4);
        // The accept screen's keys: "Accept Trs" is 1.
        engine.seams.run_soft_key_menu = [](Engine& e, std::int16_t, std::int16_t& out) {
            const std::uint8_t key = read_key(e);
            out = key >= '0' && key <= '9' ? static_cast<std::int16_t>(key - '0') : 0;
        };
    }

    // Order 13 (at `record`, with `posted` lines, its last line at record 60) opened as the
    // server gives it: 12 marked into it at 84-89, state 'P'. 12 holds `moved` lines; the
    // operator's choice on the accept screen is `choice` (1 accepts).
    std::int16_t complete(int posted, int moved, int record, const char* choice = "1") {
        peer.opened = header("000013", record, posted, posted > 0 ? 50 : 0, posted > 0 ? 60 : 0);
        peer.marked_order = header("000012", kMarkedRecord, moved, moved > 0 ? kFirstMovedLine : 0,
                                   moved > 0 ? kFirstMovedLine + moved - 1 : 0);
        peer.marked_order[98] = 'T';
        peer.marked_order.replace(84, 6, "000013");
        peer.lines = moved;
        std::string as_opened = peer.opened;
        as_opened[98] = 'P';
        as_opened.replace(84, 6, "000012");
        std::memcpy(engine.state.order.header, as_opened.data(), 128);
        bridge.type(choice);
        std::int16_t result = 9;
        transfer_order(engine, kTransferComplete, result);
        return result;
    }

    // The lines sent with 12's closing header (each marked 'A' at 121).
    std::vector<std::string> moved_lines() const {
        std::vector<std::string> out;
        for (const std::string& f : peer.frames)
            if (f.size() >= 5 + 128 && f[5 + 121] == 'A') out.push_back(f.substr(5, 128));
        return out;
    }

    TransferPeer peer;
};

TEST_F(OrderTransferTest, TheOpenedOrdersCountPlusTheMovedLinesMayReach800ButNotPassIt) {
    struct Row {
        int posted;
        int moved;
        bool accepted;
    } rows[] = {{797, 3, true}, {798, 3, false}, {0, 7, true}};
    int record = 3;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.posted) + " + " + std::to_string(r.moved));
        ++record;
        // Each row is another day's order 12: no send of it before.
        engine.state.orders.last_attempt = {};
        peer.frames.clear();
        peer.last_header.clear();
        peer.closing.clear();
        bridge.clear_calls();
        const std::int16_t result = complete(r.posted, r.moved, record);
        const std::vector<std::string> moved = moved_lines();
        std::string line1;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) line1 += c.text + "|";
        EXPECT_EQ(line1.find("800 Trans Limit over") != std::string::npos, !r.accepted) << line1;
        if (!r.accepted) {
            EXPECT_TRUE(moved.empty());
            EXPECT_EQ(result, kTransferFirstRestored);
            continue;
        }
        EXPECT_EQ(result, kTransferCompleted);
        // 12 closed: its header went with its lines, state 'A', closed at 39 at the time of the
        // transfer (the clock says 10:00), as the table status reads a closed order's end.
        ASSERT_GE(peer.last_header.size(), 128u);
        ASSERT_EQ(peer.closing.size(), 128u);
        EXPECT_EQ(peer.closing[39], '1');
        EXPECT_EQ(peer.closing.substr(122, 4), "1000");
        ASSERT_EQ(moved.size(), static_cast<std::size_t>(r.moved));
        // Every moved line is 13's: its number, its header record; the first of them follows
        // 13's last line (record 60, or none), the others keep their order.
        int following = 0;
        for (const std::string& l : moved) {
            EXPECT_EQ(l.substr(20, 6), "000013");
            EXPECT_EQ(l.substr(116, 5), five(record));
            const int previous = std::stoi(l.substr(111, 5));
            if (previous == (r.posted > 0 ? 60 : 0))
                ++following;
            else
                EXPECT_GE(previous, kFirstMovedLine);
        }
        EXPECT_EQ(following, 1);
        // 13 went back with its count grown, its chain ending at 12's last line, no transfer.
        ASSERT_GE(peer.opened.size(), 128u);
        EXPECT_EQ(peer.opened[98], ' ');
        EXPECT_EQ(peer.opened.substr(84, 6), "      ");
        EXPECT_EQ(std::stoi(peer.opened.substr(102, 3)), r.posted + r.moved);
        EXPECT_EQ(peer.opened.substr(116, 5), five(kFirstMovedLine + r.moved - 1));
        EXPECT_EQ(peer.opened.substr(111, 5), five(r.posted > 0 ? 50 : kFirstMovedLine));
        EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_4).find("TRNSFR Set complete:  000012 -> 000013"),
                  std::string::npos);
    }
}

// How a completion that moves nothing ends: a transfer the operator refuses (or one over 800
// lines) is over, and the marked order goes back to the server without its mark; one whose
// marked order brings no lines is tried again at the next open. Either way the opened order is
// fetched again by its number and goes on without the transfer in its header.
TEST_F(OrderTransferTest, ARefusedTransferLosesItsMarkAndOneNotDoneNowKeepsIt) {
    struct Row {
        const char* what;
        int posted;
        int moved;
        const char* choice;
        bool mark_dropped;
    } rows[] = {
        {"the operator refuses", 2, 3, "2", true},
        {"over 800 lines", 798, 3, "1", true},
        {"the marked order brings no lines", 2, 0, "1", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        peer.frames.clear();
        peer.last_header.clear();
        peer.opened_by_number.clear();
        bridge.clear_calls();
        EXPECT_EQ(complete(r.posted, r.moved, 5, r.choice), kTransferFirstRestored);
        EXPECT_TRUE(moved_lines().empty());
        if (r.mark_dropped) {
            // 12's header bytes 84-89 (the destination) and 98 (the state) blank, 43 '1' (to be
            // written back), sent alone with function 4.
            EXPECT_EQ(peer.marked_order.substr(84, 6), "      ");
            EXPECT_EQ(peer.marked_order[98], ' ');
            EXPECT_EQ(peer.marked_order[43], '1');
            EXPECT_EQ(peer.marked_order.substr(99, 3), "000");
        } else {
            EXPECT_EQ(peer.marked_order[98], 'T');
            EXPECT_EQ(peer.marked_order.substr(84, 6), "000013");
        }
        EXPECT_EQ(peer.opened_by_number, std::vector<std::string>{"000013"});
        EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000013");
        EXPECT_EQ(engine.state.order.header[98], ' ');
        EXPECT_EQ(std::string(engine.state.order.header + 84, 6), "      ");
    }
}

// The transfer list is the open-orders report: three heading lines, then a line an order with
// its order at 1-6, owner at 19-22, pending destination at 25-30 and count at 37-39.
class TransferListTest : public EngineTest {
  protected:
    void report(const std::vector<std::string>& lines) {
        int n = 0;
        for (std::string l : lines) {
            l.resize(40, ' ');
            l += "\r\n";
            l.resize(128, ' ');
            engine.state.tables.write(Role::kDocumentLines, ++n, l.data());
        }
        engine.state.reports.line_count = static_cast<std::int16_t>(n);
    }
    static std::string entry(const char* order, const char* owner, const char* to, const char* count) {
        std::string l(40, ' ');
        l.replace(1, 6, order);
        l.replace(8, 5, "SMITH");
        l.replace(19, 4, owner);
        l.replace(25, 6, to);
        l.replace(32, 4, "1000");
        l.replace(37, 3, count);
        return l;
    }
    std::string listed() const {
        std::string out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out += c.text.substr(1, 6) + "|";
        return out;
    }
};

TEST_F(TransferListTest, EntriesByFilterOwnerAndThreeDigitCount) {
    report({"         01 ORDERS     Now open", " Acct#  Server Nm  Srv#  Pendng HHMM Ts",
            " =======================================", entry("000012", "1001", "000013", "  7"),
            entry("000013", "1001", "      ", " 15"), entry("000014", "1002", "      ", "  3"),
            entry("000015", "1001", "      ", "  0"), entry("000016", "1001", "      ", "100")});
    std::memcpy(engine.state.order.employee_number, "1001", 4);
    struct Row {
        int filter;
        bool manager;
        const char* expected;
        std::int16_t empty;
    } rows[] = {
        {0, true, "000012|000013|000014|000016|", 0},
        {1, true, "000013|000014|000016|", 0},
        {2, true, "000012|", 0},
        {0, false, "000012|000013|000016|", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.filter) + (r.manager ? " manager" : " operator"));
        bridge.clear_calls();
        engine.state.orders.manager_mode = r.manager ? 9 : 0;
        std::int16_t empty = 9;
        const auto entries = list_transfers(engine, static_cast<std::int16_t>(r.filter), empty);
        EXPECT_EQ(listed(), r.expected);
        EXPECT_EQ(empty, r.empty);
        EXPECT_EQ(entries.size(), std::string(r.expected).size() / 7);
    }
    // The counts read whole: seven, fifteen and a hundred.
    const auto all = read_transfer_entries(engine);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].count, 7);
    EXPECT_EQ(all[1].count, 15);
    EXPECT_EQ(all[3].count, 100);

    // A pair: the from-order must be listed without a destination, the to-order be no one's
    // destination yet; a new number must not be a destination and the pair must stand.
    struct Pair {
        const char* from;
        const char* to;
        std::int16_t refused;
    } pairs[] = {
        {"000013", "000020", 0}, {"000012", "000020", 1}, {"000014", "000013", 1}, {"000099", "000020", 1}};
    for (const Pair& p : pairs) {
        std::int16_t result = 9;
        check_transfer_pair(engine, p.from, p.to, result);
        EXPECT_EQ(result, p.refused) << p.from << " -> " << p.to;
    }
    struct Change {
        const char* from;
        const char* to;
        const char* fresh;
        std::int16_t refused;
    } changes[] = {{"000012", "000013", "000030", 0},
                   {"000012", "000013", "000013", 1},
                   {"000012", "      ", "000030", 1},
                   {"000014", "000013", "000030", 1}};
    for (const Change& c : changes) {
        std::int16_t result = 9;
        check_new_order_number(engine, c.from, c.to, c.fresh, result);
        EXPECT_EQ(result, c.refused) << c.from << " " << c.to << " " << c.fresh;
    }
}

// The program's own messages say it: no site message file is needed.
TEST_F(TransferListTest, NothingToListSaysSoByTheFilter) {
    load_messages_495_898(engine);
    report({"h1", "h2", "h3", entry("000012", "1001", "      ", "  2")});
    engine.state.orders.manager_mode = 9;
    std::int16_t empty = 0;
    list_transfers(engine, 2, empty);
    EXPECT_EQ(empty, 1);
    report({"h1", "h2", "h3", entry("000012", "1001", "000013", "  2")});
    list_transfers(engine, 1, empty);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("[NO Order to -CHANGE-"), 0u)
        << texts_of(shell::REQ_TOP_FIELD_TEXT_1);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("[NO Order to Transfer"), std::string::npos);
}

}  // namespace
}  // namespace pos::engine
