// Kitchen printing benchmark.
//   formatter: orders of three lines (two printers) through the ticket formatter into the spool,
//              tickets per second;
//   printing:  the real TKV_TS starts the real TKV_FS on a site whose kitchen printers are the
//              printer simulator's (COM1: a multiplexer with the grill on channel 1 and the pizza
//              station on channel 2; COM2: the bar). Each printer takes 960 bytes a second behind
//              CTS, as a printer on a 9600-baud line. Terminals send orders through TKV_TS; the
//              delay from an order's last line leaving the terminal to the first byte of each of
//              its tickets reaching its printer, for 1 terminal (an order a second) and for 29 at
//              once (terminals 4 to 32, an order every 5 s each: a busy site; the routing rows
//              reach terminal 30, so the last two send unticketed orders). A third of the orders
//              have a pizza line.
// A printer prints its tickets one after the other: a ticket that finds its printer busy waits for
// the ones ahead of it, which is the printer's time, not the system's. Beside the delays from the
// order, each ticket's delay less that queue is given (from the later of the order's last line and
// the moment its printer could take the ticket's first byte, worked out from the bytes' arrival
// times and the printer's pace). The figures of 29 terminals are given as ratios to those of 1
// terminal through TKV_TS in the same run (what the load adds), and to an order posted alone in
// this process (the printing path without the servers: the multiplexer's channel switch and the
// serial line, which every ticket pays).
// Usage: kitchen_bench [seconds per phase, default 10]   (KITCHEN_BENCH_DEBUG=1: each ticket's delay)
// Exits 1 when an order is not sent or a ticket never comes out.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/site_servers.h"
#include "fileserver/business/kitchen/kitchen_printing.h"
#include "fileserver/service/document/later_routines_recorder.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"
#include "tools/printersim/mux_simulator.h"

namespace {

namespace fsys = std::filesystem;
using pos::bench::percentile;
using pos::platform::monotonic_ms;
using Terminal = pos::frames::FramePeer;

constexpr int kFirstTerminal = 4;
// How long a reply is waited for: only a server that never answers runs into it.
constexpr int kAnswerLimitMs = 60000;
constexpr int kTerminals = 29;           // every terminal address TKV_TS serves, 4 to 32
constexpr int kLastRoutedTerminal = 30;  // routing rows exist for terminals 2 to 30
// The status word of an open's reply when the order or its operator is held by another terminal.
constexpr std::uint16_t kHeldElsewhere = 2;
// Where the title of a type-13 ticket starts: ESC ! SP, CR, 38 blanks, CR LF, ESC ! 0x30.
constexpr std::size_t kTitleOffset = 47;

// POS-R with the location record, the terminals with their routing rows, the printers and the
// categories: burgers (items 1..) to the grill (printer 2), pizza (2..) to the pizza station
// (printer 3), drinks (5..) to the bar (printer 4).
bool make_site(const fsys::path& root) {
    fsys::create_directories(root / "C" / "Pos");
    fsys::create_directories(root / "C" / "TDRIVE");
    fsys::create_directories(root / "run");
    setenv("POS_ROOT", root.c_str(), 1);
    pos::bench::SiteDataBase db(root / "C" / "Pos", 4000);
    if (!db.made()) return false;
    auto add = [&](const std::string& key, const std::vector<std::pair<std::size_t, std::uint16_t>>& words,
                   char fill) {
        pos::bench::SiteRecord rec(key, fill);
        for (auto [at, v] : words) rec.u16(at, v);
        db.add(rec);
    };
    add("001600", {{234, 0}}, ' ');
    add("001601", {{144, 7}, {146, 7}, {198, 10000}, {202, 1000}, {204, 1}, {210, 400}}, 0);
    add("170001", {{96, 13}, {98, 13}, {100, 13}, {136, 1}, {138, 1}, {140, 2}, {176, 1}, {178, 2}, {180, 0}},
        0);
    add("170000", {{94, 1}, {96, 1}, {114, 2}, {116, 2}, {134, 5}, {136, 5}}, 0);
    std::vector<std::pair<std::size_t, std::uint16_t>> row;
    for (std::size_t at = 174; at < 246; at += 2) row.push_back({at, 0});
    for (auto [at, v] : std::vector<std::pair<std::size_t, std::uint16_t>>{
             {174, 1}, {176, 2}, {182, 2}, {184, 3}, {190, 5}, {192, 4}})
        for (auto& w : row)
            if (w.first == at) w.second = v;
    for (int t = kFirstTerminal; t < kFirstTerminal + kTerminals; ++t)
        add("17" + std::to_string(1000 + t).substr(1), t <= kLastRoutedTerminal ? row : decltype(row){}, ' ');
    return true;
}

std::vector<std::uint8_t> line_of(const std::string& order, int terminal, const char* item,
                                  const char* name) {
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 9, "061524", 6);
    char t[8];
    std::snprintf(t, sizeof t, "%02d", terminal % 100);
    std::memcpy(l.data() + 16, t, 2);
    std::memcpy(l.data() + 18, "42", 2);
    std::memcpy(l.data() + 20, order.data(), 6);
    std::memcpy(l.data() + 30, item, std::strlen(item));
    std::memcpy(l.data() + 36, name, std::strlen(name));
    std::memcpy(l.data() + 60, "    1.00", 8);
    std::memcpy(l.data() + 69, "    8.95", 8);
    l[79] = 'i';
    std::memcpy(l.data() + 90, "0042", 4);
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

// ---- the formatter and the spool, in this process ----

// The file server's kitchen printing over the site's data base, as TKV_FS holds it.
struct Kitchen {
    Kitchen() {
        keyed.set_resolver([this](const char* name) { return ctx.resolve(name); });
        int status = 1;
        keyed.copfd(0, "POS-R      ", ctx.pos_r_fcb, &status);
        keyed.copfx(1, 0, "POS-R   XXX", &status);
        ctx.keyed = &keyed;
        ctx.trace = nullptr;
        std::memset(ctx.order.header, ' ', 128);
        kitchen.load_printer_routing();
        kitchen.spool().prepare();
    }
    ~Kitchen() {
        kitchen.stop_routing_worker();
        int status = 0;
        keyed.cclfx(1, &status);
        keyed.cclfd(ctx.pos_r_fcb, &status);
    }
    // Posts an order's kitchen lines as posting does: the grill and the bar, the pizza station too;
    // its tickets reach the spool when the request is done, as the file server releases them. (The
    // order is not noted in the ticket dues: the bench has no ORDER.QUE to route owed ones again.)
    void post(const std::string& order, int terminal, bool pizza) {
        std::int16_t count = 0;
        const auto burger = line_of(order, terminal, "101", "CLASSIC ");
        const auto cola = line_of(order, terminal, "501", "COLA    ");
        kitchen.route_order_to_printers(0, count, burger.data());
        kitchen.route_order_to_printers(0, count, cola.data());
        if (pizza) {
            const auto margherita = line_of(order, terminal, "201", "MARGHER ");
            kitchen.route_order_to_printers(0, count, margherita.data());
        }
        kitchen.route_order_to_printers(1, count, ctx.order.header);
        kitchen.release_tickets();
    }

    pos::queues::ServerContext ctx;
    pos::kdb::KeyedFiles keyed;
    pos::fs::LaterRoutinesRecorder later{ctx};
    pos::biz::BizShared shared{ctx, later};
    pos::biz::KitchenPrinting kitchen{shared};
};

void formatter_phase(int seconds) {
    Kitchen k;
    long orders = 0;
    std::uint64_t bytes = 0;
    double busy_ms = 0;
    const auto end = monotonic_ms() + seconds * 1000;
    while (monotonic_ms() < end) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) k.post("001042", 4, false);
        busy_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        orders += 100;
        for (int p : {2, 4}) {
            bytes += k.kitchen.spool().pending(p);
            k.kitchen.spool().discard(p);  // as the worker would have printed it
        }
    }
    std::printf(
        "formatter + spool: %ld orders, %.0f tickets/s (%.0f orders/s), %.1f bytes a ticket, %.1f us an "
        "order\n",
        orders, 2.0 * static_cast<double>(orders) / (busy_ms / 1000.0),
        static_cast<double>(orders) / (busy_ms / 1000.0),
        static_cast<double>(bytes) / (2.0 * static_cast<double>(orders)),
        busy_ms * 1000.0 / static_cast<double>(orders));
}

// ---- the printing: TKV_TS + TKV_FS + the simulator ----

struct Sent {
    std::string order;
    std::int64_t at_ms;
    bool pizza;
    bool routed;
    std::int64_t posted_ms = -1;  // when the terminal first saw it posted ('G')
};

class Terminals {
  public:
    explicit Terminals(std::uint16_t port) : port_(port) {}

    // Each terminal sends an order every `period_ms` (staggered) for `seconds`.
    void run(int terminals, int seconds, int period_ms) {
        std::vector<std::thread> threads;
        const auto end = monotonic_ms() + seconds * 1000;
        for (int c = 0; c < terminals; ++c)
            threads.emplace_back(
                [=, this] { terminal(kFirstTerminal + c, end, period_ms, c * period_ms / terminals); });
        for (auto& t : threads) t.join();
    }
    std::vector<Sent> sent() {
        std::lock_guard lock(mu_);
        return sent_;
    }
    int failures() const { return failures_; }

  private:
    static std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
        std::vector<std::uint8_t> b = {':', ':', ':', ':', 0, 0, 0, 0};
        pos::frames::put_u16(b.data() + 4, lcode);
        pos::frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(8 + payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    }
    // The next reply of the given marker and data length.
    static bool reply(Terminal& t, std::uint8_t marker, std::uint16_t length, pos::frames::CTermMsg* m) {
        const auto deadline = monotonic_ms() + kAnswerLimitMs;
        while (monotonic_ms() < deadline) {
            if (!t.receive(*m, kAnswerLimitMs)) return false;
            if (pos::frames::is_type1(*m) &&
                pos::frames::type1_lcode(*m) == pos::frames::LCODE_STATUS_DISPLAY)
                continue;
            if (m->m_length >= 5 && m->m_mesg[0] == marker && pos::frames::get_u16(m->m_mesg + 3) == length)
                return true;
        }
        return false;
    }
    void terminal(int addr, std::int64_t end, int period_ms, int stagger_ms) {
        Terminal t;
        if (!t.connect(port_)) {
            ++failures_;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(stagger_ms));
        const auto a = static_cast<std::uint16_t>(addr);
        pos::frames::CTermMsg m;
        for (int n = 0; monotonic_ms() < end; ++n) {
            const auto next = monotonic_ms() + period_ms;
            if (!t.send(a, type1(8, {})) || !reply(t, 3, 6, &m)) return void(++failures_);
            const std::string order(reinterpret_cast<char*>(m.m_mesg + 5), 6);
            std::vector<std::uint8_t> open(order.begin(), order.end());
            // Each terminal its own operator: the file server refuses an operator's open while
            // another terminal holds an order of that operator's (not yet sent), which terminals
            // whose orders overlap on a loaded machine would run into.
            char op[8];
            std::snprintf(op, sizeof op, "%04d", addr % 10000);
            open.insert(open.end(), op, op + 4);
            if (!t.send(a, type1(3, open)) || !reply(t, 3, 132, &m)) return void(++failures_);
            // Refused as held elsewhere, the header carries no record of the order: a terminal
            // sends nothing under it (an order sent so is posted under a record its poll never
            // names, and is answered '?' for good).
            if (pos::frames::get_u16(m.m_mesg + 7) == kHeldElsewhere) {
                std::fprintf(stderr, "kitchen_bench: terminal %d: order %s held elsewhere\n", addr,
                             order.c_str());
                return void(++failures_);
            }
            std::vector<std::uint8_t> header(m.m_mesg + 9, m.m_mesg + 137);
            // A third of the orders, whatever the terminal and however few orders it sends.
            const bool pizza = (n + addr) % 3 == 0;
            std::vector<std::vector<std::uint8_t>> lines = {line_of(order, addr, "101", "CLASSIC "),
                                                            line_of(order, addr, "501", "COLA    ")};
            if (pizza) lines.push_back(line_of(order, addr, "201", "MARGHER "));
            char counts[10];
            std::snprintf(counts, sizeof counts, "%03zu000%03zu", lines.size(), lines.size());
            std::memcpy(header.data() + 99, counts, 9);
            std::memcpy(header.data() + 26, "102", 3);
            header[110] = '1';
            t.send(a, type1(4, header));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(i == 0                  ? 2
                                                                         : i + 1 == lines.size() ? 1
                                                                                                 : 0),
                                               0, 0, 134, 0};
                pos::frames::put_u16(b.data() + 1, static_cast<std::uint16_t>(i + 1));
                b.insert(b.end(), lines[i].begin(), lines[i].end());
                b.push_back(' ');
                t.send(a, b);
            }
            const std::int64_t sent_at = monotonic_ms();
            // Polled until posted, as a terminal does; given up only after the time any answer
            // is given, not after a number of polls (on a loaded machine 200 polls passed before
            // a posting that was on its way).
            std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
            char letter = 0;
            const auto posted_by = monotonic_ms() + kAnswerLimitMs;
            while (letter != 'G' && monotonic_ms() < posted_by) {
                t.send(a, type1(14, id));
                if (!reply(t, 3, 1, &m)) return void(++failures_);
                letter = static_cast<char>(m.m_mesg[5]);
                if (letter != 'G') std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (letter != 'G') ++failures_;
            {
                std::lock_guard lock(mu_);
                sent_.push_back({order, sent_at, pizza, addr <= kLastRoutedTerminal, monotonic_ms()});
            }
            const auto left = next - monotonic_ms();
            if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
        }
    }

    std::uint16_t port_;
    std::mutex mu_;
    std::vector<Sent> sent_;
    std::atomic<int> failures_{0};
};

constexpr int kPrinterBytesPerSecond = 960;  // a 9600-baud line
constexpr int kPrinterBufferBytes = 256;

// Where a ticket starts on its printer's channel: the index of its first byte among the bytes the
// printer received, -1 when its title is not there.
long ticket_index(const std::string& received, const std::string& order) {
    const std::size_t at = received.find("\x1B!0" + order + " ");
    if (at == std::string::npos || at + 3 < kTitleOffset) return -1;
    return static_cast<long>(at + 3 - kTitleOffset);
}

// When the printer could first take byte `index` (so the time of its own queue ahead of it): the
// byte before it had arrived, and of what had come until then no more than its buffer waited to be
// printed (CTS on again). The printer prints kPrinterBytesPerSecond from what it received.
double printer_free_ms(const std::vector<std::int64_t>& arrivals, long index) {
    if (index <= 0) return 0;
    double backlog = 0;
    std::int64_t at = arrivals[0];
    for (long i = 0; i < index; ++i) {
        const std::int64_t t = arrivals[static_cast<std::size_t>(i)];
        backlog = std::max(0.0, backlog - static_cast<double>(t - at) * kPrinterBytesPerSecond / 1000.0) + 1;
        at = t;
    }
    const double over = backlog - kPrinterBufferBytes;
    return static_cast<double>(at) + (over > 0 ? over * 1000.0 / kPrinterBytesPerSecond : 0.0);
}

// The p99s of one phase: from each order's time to the first byte of its first ticket, and for
// every ticket the time that was the system's own (from the later of the order's time and the
// moment its printer could take it).
struct Delays {
    double first_p99 = 0;
    double own_p99 = 0;
};

// Waits for every ticket of the orders to come out, then prints the delays from each order's time
// to the first byte of its first ticket and of each ticket, and each ticket's delay less its
// printer's own queue ahead of it. False in `all_out` when a ticket never came out.
Delays report(pos::tools::MuxSimulator& sim, const std::vector<Sent>& sent, const char* from, bool* all_out) {
    auto& com1 = *sim.port("COM1");
    auto& com2 = *sim.port("COM2");
    std::vector<double> first, all, own;
    int missing = 0;
    const auto deadline = monotonic_ms() + 60000;
    for (;;) {
        first.clear();
        all.clear();
        own.clear();
        missing = 0;
        struct Channel {
            std::string received;
            std::vector<std::int64_t> arrivals;
        };
        const Channel grill{com1.received(1), com1.arrivals(1)}, pizza{com1.received(2), com1.arrivals(2)},
            bar{com2.received(0), com2.arrivals(0)};
        for (const Sent& s : sent) {
            if (!s.routed) continue;
            std::vector<const Channel*> printers = {&grill, &bar};
            if (s.pizza) printers.push_back(&pizza);
            std::int64_t earliest = -1;
            std::vector<std::int64_t> starts;
            for (const Channel* c : printers) {
                const long i = ticket_index(c->received, s.order);
                if (i < 0) {
                    ++missing;
                    continue;
                }
                const std::int64_t st = c->arrivals[static_cast<std::size_t>(i)];
                starts.push_back(st);
                all.push_back(static_cast<double>(st - s.at_ms));
                own.push_back(static_cast<double>(st) -
                              std::max(static_cast<double>(s.at_ms), printer_free_ms(c->arrivals, i)));
                if (earliest < 0 || st < earliest) earliest = st;
            }
            if (earliest >= 0) first.push_back(static_cast<double>(earliest - s.at_ms));
            if (std::getenv("KITCHEN_BENCH_DEBUG") && missing == 0)
                for (auto st : starts)
                    std::fprintf(stderr, "order %s pizza %d: %lld ms\n", s.order.c_str(), s.pizza,
                                 static_cast<long long>(st - s.at_ms));
        }
        if (missing == 0 || monotonic_ms() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (missing) std::printf("    %d tickets never came out!\n", missing);
    if (missing) *all_out = false;
    std::printf("    %s to the first byte of its first ticket: p50 %4.0f ms, p99 %4.0f ms, max %4.0f ms\n",
                from, percentile(first, 0.5), percentile(first, 0.99), percentile(first, 1.0));
    std::printf(
        "    %s to the first byte of every ticket:     p50 %4.0f ms, p99 %4.0f ms, max %4.0f ms (%zu "
        "tickets)\n",
        from, percentile(all, 0.5), percentile(all, 0.99), percentile(all, 1.0), all.size());
    std::printf(
        "    every ticket less its printer's queue ahead of it: p50 %4.0f ms, p99 %4.0f ms, max %4.0f ms\n",
        percentile(own, 0.5), percentile(own, 0.99), percentile(own, 1.0));
    return {percentile(first, 0.99), percentile(own, 0.99)};
}

// Orders posted in this process, as TKV_FS posts them, with the routing worker printing them:
// `orders_per_second` from `terminals` terminals in turn for `seconds`.
Delays posting_phase(bool* all_out, pos::tools::MuxSimulator& sim, int terminals, double orders_per_second,
                     int seconds) {
    for (auto* p : sim.ports()) p->clear_received();
    Kitchen k;
    k.kitchen.start_routing_worker();
    std::vector<Sent> sent;
    const auto period = std::chrono::duration<double>(1.0 / orders_per_second);
    auto next = std::chrono::steady_clock::now();
    const auto end = monotonic_ms() + seconds * 1000;
    for (int n = 0; monotonic_ms() < end; ++n) {
        char order[12];
        std::snprintf(order, sizeof order, "%06d", 100000 + n % 900000);
        const int terminal =
            kFirstTerminal + n % std::min(terminals, kLastRoutedTerminal - kFirstTerminal + 1);
        const bool pizza = n % 3 == 0;
        k.post(order, terminal, pizza);
        sent.push_back({order, monotonic_ms(), pizza, true});
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
    std::printf("posted in TKV_FS's way, %2d terminal%s, %.1f orders/s: %zu orders\n", terminals,
                terminals == 1 ? " " : "s", orders_per_second, sent.size());
    return report(sim, sent, "posting", all_out);
}

// Orders sent by terminals through TKV_TS: each terminal an order every `period_ms` (staggered).
// False in `all_out` when an order was not sent or a ticket never came out.
Delays terminal_phase(bool* all_out, pos::tools::MuxSimulator& sim, std::uint16_t port, int terminals,
                      int seconds, int period_ms) {
    for (auto* p : sim.ports()) p->clear_received();
    Terminals t(port);
    t.run(terminals, seconds, period_ms);
    const auto sent = t.sent();
    const auto routed = std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return s.routed; });
    std::printf(
        "sent through TKV_TS, %2d terminal%s, an order every %d ms each: %zu orders (%ld from routed "
        "terminals)%s\n",
        terminals, terminals == 1 ? " " : "s", period_ms, sent.size(), static_cast<long>(routed),
        t.failures() ? "  (orders failed!)" : "");
    std::vector<double> posting;
    for (const Sent& s : sent) posting.push_back(static_cast<double>(s.posted_ms - s.at_ms));
    std::printf("    last line sent to seen posted ('G'): p50 %4.0f ms, p99 %4.0f ms\n",
                percentile(posting, 0.5), percentile(posting, 0.99));
    if (t.failures()) *all_out = false;
    return report(sim, sent, "last line sent", all_out);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    char tmpl[] = "/tmp/kitchen_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fsys::path root = tmpl;
    if (!make_site(root)) {
        std::fprintf(stderr, "kitchen_bench: cannot make the site\n");
        return 1;
    }
    formatter_phase(std::min(seconds, 3));

    // The printers: 960 bytes a second each, a 256-byte buffer behind CTS.
    pos::tools::MuxSimulator sim;
    auto& reg = pos::platform::Registry::machine();
    struct Wiring {
        const char* name;
        int channels;
        std::vector<int> printers;
    };
    for (const Wiring& w : {Wiring{"COM1", 2, {1, 2}}, Wiring{"COM2", 0, {0}}}) {
        auto& p = sim.add_port(w.name, w.channels);
        for (int ch : w.printers) {
            pos::tools::SimPrinter printer;
            printer.bytes_per_second = kPrinterBytesPerSecond;
            printer.buffer_bytes = kPrinterBufferBytes;
            p.set_printer(ch, printer);
        }
        p.keep_arrival_times(true);
        const std::string socket = (root / "run" / (std::string(w.name) + ".lines")).string();
        if (!p.serve_lines(socket)) return 1;
        reg.write_string("Ports", w.name, p.device_path());
        reg.write_string("Ports", std::string(w.name) + " Lines", socket);
    }
    sim.start();
    std::printf("printers at 960 bytes/s (9600 baud) behind CTS on the simulator, %d s a phase\n", seconds);
    // One order at a time on idle printers, then 29 terminals' worth: an order every 5 s each.
    bool all_out = true;
    const Delays alone = posting_phase(&all_out, sim, 1, 1.0, seconds);
    posting_phase(&all_out, sim, kTerminals, kTerminals / 5.0, seconds);
    fsys::remove(root / "C" / "TDRIVE" / "Remotes.Spl");

    fsys::create_symlink(POS_TKV_FS, root / "C" / "Pos" / "TKV_FS");
    pos::bench::TerminalServerRun ts;
    if (!ts.start(POS_TKV_TS, root)) return 1;
    const std::uint16_t port = ts.port();
    // Ready once an order number is answered through the terminal server.
    const bool ready = ts.answers({':', ':', ':', ':', 8, 0, 8, 0}, 11, 60000);
    if (ready) {
        const Delays one = terminal_phase(&all_out, sim, port, 1, seconds, 1000);
        const Delays busy = terminal_phase(&all_out, sim, port, kTerminals, seconds, 5000);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf(
            "29 terminals through TKV_TS, p99 from the last line to the first ticket's first byte: %.0f ms,\n"
            "    %.2fx that of 1 terminal through TKV_TS, %.2fx that of an order posted alone in this "
            "process;\n"
            "    every ticket less its printer's queue, p99 %.0f ms: %.2fx that of 1 terminal through "
            "TKV_TS\n",
            busy.first_p99, ratio(busy.first_p99, one.first_p99), ratio(busy.first_p99, alone.first_p99),
            busy.own_p99, ratio(busy.own_p99, one.own_p99));
    } else {
        std::fprintf(stderr, "kitchen_bench: the file server never answered\n");
    }
    ts.stop();
    sim.stop();
    fsys::remove_all(root);
    return ready && all_out ? 0 : 1;
}
