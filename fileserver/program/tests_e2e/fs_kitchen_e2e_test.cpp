// The demo site with its kitchen printers on the printer simulator's pseudo-terminals: an order
// a terminal sends through TKV_TS comes out of TKV_FS as readable tickets on the right printers.
// The decoded tickets are kept in the build folder (test-artifacts/kitchen-tickets.txt).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/registry.h"
#include "tools/printersim/mux_simulator.h"
#include "platform/testsupport/demo_site.h"
#include "tools/printersim/printer_decoder.h"

namespace pos::fs::e2e {
namespace {

// Runs an order through real server processes and simulated printers. SetUp builds a site in a
// temporary folder, opens one simulated port per COM name and writes each port's device path and
// line socket to the registry; a test then spawns TKV_TS, which is given the port number the
// terminal link connects to. The test sends a header and numbered order lines over that link,
// polls until the order is answered with 'G', and then waits for a paper cut on each printer it
// expects to print before reading the decoded text. The registry entries have to be in place
// before the servers start, so the wiring belongs in SetUp and the spawning in the test body.
class KitchenOnTheDemoSite : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fsys::exists(built_path("termserver/program/TKV_TS"))) GTEST_SKIP() << "TKV_TS is not built";
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
        // The demo's printers: a multiplexer on COM1 (grill on channel 1, pizza on channel 2),
        // the bar alone on COM2.
        auto& reg = platform::Registry::machine();
        struct Wiring {
            const char* name;
            int channels;
            std::vector<std::pair<int, int>> printers;  // channel, type
        };
        // COM2 has 0 channels, so its single printer sits on channel 0; COM1's printers sit on
        // channels 1 and 2. The tests read the tickets back by these same channel numbers and pick
        // the cut commands by these same types, so a change here has to be repeated there.
        for (const Wiring& w : {Wiring{"COM1", 2, {{1, 13}, {2, 22}}}, Wiring{"COM2", 0, {{0, 16}}}}) {
            auto& p = sim.add_port(w.name, w.channels);
            ASSERT_TRUE(p.ok());
            for (auto [channel, type] : w.printers) {
                tools::SimPrinter printer;
                printer.type = type;
                p.set_printer(channel, printer);
            }
            const std::string socket = (site.path() / "run" / (std::string(w.name) + ".lines")).string();
            ASSERT_TRUE(p.serve_lines(socket));
            // The pseudo-terminal's path is known only once the port is open, so it is written
            // here for each run.
            ASSERT_TRUE(reg.write_string("Ports", w.name, p.device_path()));
            ASSERT_TRUE(reg.write_string("Ports", std::string(w.name) + " Lines", socket));
        }
        // Started once both ports have their printers, sockets and registry entries.
        sim.start();
    }
    // GoogleTest calls TearDown even when SetUp skipped or failed, so stop() can run on a
    // simulator that was never started.
    void TearDown() override { sim.stop(); }

    // The default limit is a full minute; the polling loops pass 500 or 2000 ms instead, so that a
    // missed answer leads to the request being sent again within the loop's own 30 seconds.
    bool reply(Link& link, std::uint8_t marker, std::uint16_t data_length, frames::CTermMsg* out,
               int limit_ms = 60000) {
        return await_reply(link, marker, data_length, out, limit_ms);
    }

    // Both servers started in the test mode (they keep their trace logs, which a failure shows),
    // and `terminal` linked as terminal `addr` once the file server answers its first read.
    void start_servers_and_link(Spawned& ts, Link& terminal, std::uint8_t addr) {
        const fsys::path pos_dir = site.path() / "C" / "Pos";
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {"-TEST"}, pos_dir, {"POS_PORT=" + std::to_string(port)},
                             site.path() / "ts.out"));
        ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));
        frames::CTermMsg m;
        // The link can be accepted before the file server answers, so the read is sent again on
        // each round, with half a second to answer. A failed ASSERT leaves only this helper, which
        // is why the tests check HasFatalFailure() right after calling it.
        ASSERT_TRUE(poll_for(
            [&] {
                terminal.send(addr, read_request("1811001"));
                return reply(terminal, 2, 263, &m, 500);
            },
            30000))
            << testsupport::read_file(site.path() / "ts.out");
    }

    // Members are destroyed in reverse order, so the simulator goes before the site folder that
    // holds its sockets.
    testsupport::TempSiteRoot site;
    tools::MuxSimulator sim;
    std::uint16_t port = 0;
};

std::vector<std::uint8_t> transaction(std::uint8_t irc, std::uint16_t ntrn,
                                      const std::vector<std::uint8_t>& line) {
    // Five bytes go before the line, with ntrn stored over bytes 1 and 2, and one blank goes after
    // it. For a 128-byte line that makes 5 + 128 + 1 = 134, the fixed value in byte 3, so a line
    // of another length would no longer agree with it.
    std::vector<std::uint8_t> b = {irc, 0, 0, 134, 0};
    frames::put_u16(b.data() + 1, ntrn);
    b.insert(b.end(), line.begin(), line.end());
    b.push_back(' ');
    return b;
}

// A line of a terminal's order (terminal 5's unless said) as the terminal sends it.
std::vector<std::uint8_t> order_line(const std::string& order, const std::string& item,
                                     const std::string& name, const char* quantity = "    1.00",
                                     int terminal = 5) {
    // Fields left unset stay blank. The order number must have at least 6 characters and the
    // quantity 8, because those counts are copied whatever the length. Item and name are copied
    // whole: an item over 6 characters would run into the name at 36, a name over 24 into the
    // quantity at 60.
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 9, "061524", 6);
    // Two digits, so the terminal must be 0 to 99: terminal 5 gives '0' and '5'.
    l[16] = static_cast<std::uint8_t>('0' + terminal / 10);
    l[17] = static_cast<std::uint8_t>('0' + terminal % 10);
    std::memcpy(l.data() + 18, "42", 2);
    std::memcpy(l.data() + 20, order.data(), 6);
    std::memcpy(l.data() + 30, item.data(), item.size());
    std::memcpy(l.data() + 36, name.data(), name.size());
    std::memcpy(l.data() + 60, quantity, 8);
    std::memcpy(l.data() + 69, "    8.95", 8);
    l[79] = 'i';
    std::memcpy(l.data() + 90, "0042", 4);
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

TEST_F(KitchenOnTheDemoSite, AnOrderComesOutAsTicketsOnItsPrinters) {
    const fsys::path pos_dir = site.path() / "C" / "Pos";
    Spawned ts;
    Link terminal;
    start_servers_and_link(ts, terminal, 5);
    if (HasFatalFailure()) return;
    frames::CTermMsg m;

    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    std::memcpy(header.data() + 26, "102", 3);
    std::memcpy(header.data() + 45, "   36.80    2.94", 16);
    // Six lines sent and six of them new, matching the six entries of `lines` below; adding or
    // removing a line means changing both counts.
    std::memcpy(header.data() + 99, "006000006", 9);
    header[110] = '1';

    // Carries the item number of the dish before it but a blank name and quantity; its text goes
    // at 45 and its kind at 79 is 'm' instead of 'i'.
    auto modifier = order_line(order, "101", "        ", "        ");
    std::memcpy(modifier.data() + 45, "NO ONION", 8);
    modifier[79] = 'm';
    auto voided = order_line(order, "102", "CHEESE  ");
    // Byte 29 lies just before the item number. The line is still sent and counted, yet CHEESE
    // must not appear on the grill's ticket.
    voided[29] = 'V';
    const std::vector<std::vector<std::uint8_t>> lines = {order_line(order, "101", "CLASSIC ", "    2.00"),
                                                          modifier,
                                                          order_line(order, "401", "FRIES   "),
                                                          order_line(order, "201", "MARGHER "),
                                                          order_line(order, "501", "COLA    "),
                                                          voided};
    terminal.send(5, type1(4, header));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line carries 2, the last 1 and those between 0, so these six go out as 2, 0,
        // 0, 0, 0, 1. The first-line test wins, so a lone line would get 2 and no line would carry
        // the closing 1.
        std::uint8_t irc = i == 0 ? 2 : i + 1 == lines.size() ? 1 : 0;
        terminal.send(5, transaction(irc, static_cast<std::uint16_t>(i + 1), lines[i]));
    }
    // The order is asked about by the first 26 bytes of its own header.
    std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
    char letter = 0;
    // Both 'G' and '?' end the wait, and any other letter means asking again. Stopping on '?' lets
    // the ASSERT_EQ below fail at once instead of after 30 seconds.
    ASSERT_TRUE(poll_for(
        [&] {
            terminal.send(5, type1(14, id));
            if (!reply(terminal, 3, 1, &m, 2000)) return false;
            letter = static_cast<char>(m.m_mesg[5]);
            return letter == 'G' || letter == '?';
        },
        30000));
    ASSERT_EQ(letter, 'G');

    auto& com1 = *sim.port("COM1");
    auto& com2 = *sim.port("COM2");
    // The bytes of a cut depend on the printer type, so the type has to be the one wired to that
    // channel in SetUp.
    auto cut = [](tools::SimulatedPort& p, int channel, int type) {
        return tools::count_cuts(p.received(channel), tools::command_set_for_type(type)) >= 1;
    };
    // The cut ends a ticket, so text read before it could be incomplete. This is an EXPECT, so a
    // timeout still lets the artifact file be written with whatever was printed.
    EXPECT_TRUE(poll_for([&] { return cut(com1, 1, 13) && cut(com1, 2, 22) && cut(com2, 0, 16); }, 30000))
        << testsupport::read_file(pos_dir / "TKV_FS.Log");
    const std::string grill = com1.text(1), pizza = com1.text(2), bar = com2.text(0);

    // Without the variable the artifacts go under the current directory.
    const char* dir = std::getenv("POS_TEST_BINARY_DIR");
    const fsys::path artifacts = fsys::path(dir ? dir : ".") / "test-artifacts";
    fsys::create_directories(artifacts);
    std::ofstream(artifacts / "kitchen-tickets.txt") << "==== grill: COM1 channel 1, type 13 ====\n"
                                                     << grill << "==== pizza: COM1 channel 2, type 22 ====\n"
                                                     << pizza << "==== bar: COM2, type 16 ====\n"
                                                     << bar;
    std::cout << "decoded tickets kept in " << (artifacts / "kitchen-tickets.txt").string() << "\n";

    const std::string title = order + " ";
    // rfind with position 0 matches only at the very start, so the ticket must open with the
    // order's number.
    EXPECT_EQ(grill.rfind(title, 0), 0u) << grill;
    EXPECT_NE(grill.find("42s "), std::string::npos) << grill;
    // A quantity of 2 is printed before the name, while a quantity of 1 leaves two blanks there,
    // as for FRIES. The surrounding newlines make the match cover the whole printed line.
    EXPECT_NE(grill.find("\n2 CLASSIC\n"), std::string::npos) << grill;
    EXPECT_NE(grill.find("\n       NO ONION\n"), std::string::npos) << grill;
    EXPECT_NE(grill.find("\n  FRIES\n"), std::string::npos) << grill;
    EXPECT_EQ(grill.find("MARGHER"), std::string::npos) << grill;
    EXPECT_EQ(grill.find("CHEESE"), std::string::npos) << grill;
    EXPECT_NE(pizza.find("\n  MARGHER\n"), std::string::npos) << pizza;
    EXPECT_EQ(pizza.find("CLASSIC"), std::string::npos) << pizza;
    EXPECT_NE(bar.find("\n  COLA\n"), std::string::npos) << bar;
    for (const std::string* t : {&grill, &pizza, &bar}) {
        // The first cut line must also be the last thing printed, followed by a single character,
        // so each printer gave exactly one ticket. With a 10-character cut line and 100 characters
        // of text it has to be found at 100 - 10 - 1 = 89.
        EXPECT_EQ(t->find(tools::kCutLine), t->size() - std::string(tools::kCutLine).size() - 1) << *t;
    }

    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Sends an order of the terminal at `address`: its lines (two or more: item, short name), and waits until
// it is posted ('G'). The order's number is returned, empty when it was not posted.
std::string send_order(Link& terminal, int address, const std::vector<std::pair<std::string, std::string>>& items) {
    std::string order;
    std::vector<std::uint8_t> header;
    if (!open_order(terminal, order, header, address)) return {};
    // The lines sent and the lines new with this send.
    char counts[10];
    // Two items give "002000002". The remainder keeps each count to three digits, so the nine
    // characters and the terminating zero fit the buffer exactly; only the nine are copied into
    // the header.
    std::snprintf(counts, sizeof counts, "%03zu000%03zu", items.size() % 1000, items.size() % 1000);
    std::memcpy(header.data() + 99, counts, 9);
    header[110] = '1';
    terminal.send(address, type1(4, header));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Same marking as in the test above, and the reason at least two items are needed: a
        // single one would be sent with 2 and never with the closing 1.
        std::uint8_t irc = i == 0 ? 2 : i + 1 == items.size() ? 1 : 0;
        terminal.send(address, transaction(irc, static_cast<std::uint16_t>(i + 1),
                                           order_line(order, items[i].first, items[i].second, "    1.00", address)));
    }
    std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
    frames::CTermMsg m;
    char letter = 0;
    const bool answered = poll_for(
        [&] {
            terminal.send(address, type1(14, id));
            if (!await_reply(terminal, 3, 1, &m, 2000)) return false;
            letter = static_cast<char>(m.m_mesg[5]);
            return letter == 'G' || letter == '?';
        },
        30000);
    // A '?' answer and a timeout both come back as an empty string, so callers check for that
    // before using the number.
    return answered && letter == 'G' ? order : std::string();
}

// The entries of Remotes.Due for `order`: whether one is noted and whether its printers are.
struct DueNotes {
    bool noted = false, printers_noted = false;
};
DueNotes due_notes(const fsys::path& file, const std::string& order) {
    DueNotes d;
    std::istringstream in(testsupport::read_file(file));
    std::string line, id;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, n, header, number;
        words >> kind >> n;
        // A D line holds an entry number, one more word and the order number; a T line belongs to
        // it by repeating the entry number. For order 000123, "D 7 x 000123" followed by "T 7 ..."
        // sets both flags. A T line standing before its D line is not counted, since `id` is still
        // empty then.
        if (kind == "D" && (words >> header >> number) && number == order) {
            d.noted = true;
            id = n;
        } else if (kind == "T" && !id.empty() && n == id) {
            d.printers_noted = true;
        }
    }
    return d;
}

// Terminal 6 serves the tables: its dishes go to the kitchen as the counter's do. Terminal 7's
// record names no routing at all: a dish of its order is told as not printed, and the order still
// owes its tickets.
TEST_F(KitchenOnTheDemoSite, TheTablesDishesReachTheGrillAndAnUnroutedOrderIsAlertedAndStaysOwed) {
    const fsys::path pos_dir = site.path() / "C" / "Pos";
    Spawned ts;
    Link terminal;
    // One link serves both terminals: it is brought up as terminal 6, and send_order puts the
    // address of 6 or 7 on each message.
    start_servers_and_link(ts, terminal, 6);
    if (HasFatalFailure()) return;

    // This order has to be sent first. The wait below watches only the table's tickets, so with
    // the two sends swapped the checks that nothing was printed for this order could pass simply
    // because it had not been handled yet.
    const std::string unrouted = send_order(terminal, 7, {{"101", "CLASSIC "}, {"401", "FRIES   "}});
    ASSERT_FALSE(unrouted.empty()) << testsupport::read_file(pos_dir / "TKV_FS.Log");
    const std::string table = send_order(terminal, 6, {{"101", "CLASSIC "}, {"501", "COLA    "}});
    ASSERT_FALSE(table.empty()) << testsupport::read_file(pos_dir / "TKV_FS.Log");

    // Posted one after the other: once the table's ticket is cut, terminal 7's order has been
    // routed whole.
    auto& com1 = *sim.port("COM1");
    auto& com2 = *sim.port("COM2");
    EXPECT_TRUE(poll_for(
        [&] {
            return tools::count_cuts(com1.received(1), tools::command_set_for_type(13)) >= 1 &&
                   tools::count_cuts(com2.received(0), tools::command_set_for_type(16)) >= 1;
        },
        30000))
        << testsupport::read_file(pos_dir / "TKV_FS.Log");
    const std::string grill = com1.text(1), bar = com2.text(0);
    EXPECT_EQ(grill.rfind(table + " ", 0), 0u) << grill;
    EXPECT_NE(grill.find("\n  CLASSIC\n"), std::string::npos) << grill;
    EXPECT_NE(bar.find("\n  COLA\n"), std::string::npos) << bar;
    // Only the order's number can tell the tickets apart here, because both orders contain
    // CLASSIC.
    EXPECT_EQ(grill.find(unrouted), std::string::npos) << grill;
    EXPECT_EQ(com1.text(2).find(unrouted), std::string::npos) << com1.text(2);

    // Read once without polling, relying on the wait above; the same text serves the check at the
    // end that the printed order raised no alert.
    const std::string events = testsupport::read_file(pos_dir / "EVENT0.LOG");
    EXPECT_NE(events.find("Order " + unrouted), std::string::npos) << testsupport::read_file(pos_dir / "TKV_FS.Log");
    const fsys::path dues = site.path() / "C" / "TDRIVE" / "Remotes.Due";
    const DueNotes owed = due_notes(dues, unrouted);
    EXPECT_TRUE(owed.noted) << testsupport::read_file(dues);
    EXPECT_FALSE(owed.printers_noted) << testsupport::read_file(dues);
    const DueNotes printed = due_notes(dues, table);
    // A printed order keeps its D entry; what sets it apart from the owed one is the T line.
    EXPECT_TRUE(printed.noted && printed.printers_noted) << testsupport::read_file(dues);
    EXPECT_EQ(events.find("Order " + table), std::string::npos);

    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
