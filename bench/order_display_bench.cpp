// order_display_bench [seconds]: how soon an order confirmed to the sending terminal shows on the
// order display, through the real TKV_TS and TKV_FS of the demo site on loopback. The display is
// the console's own logic (no window) as frame address 6, console 0 (every item concerns it), run
// on its two timers in one thread as the dialog runs them: timer 1 follows the journal 1000 ms
// after its last pass ended, timer 2 puts the oldest waiting order into a free tile every
// 1000 ms; when the five tiles are full the first is bumped ("1", then "bump") so that the next
// order always finds one free.
//
// With the bump bar (a simulated bar on COM7, idle): timer 3 reads it in the same thread, 500 ms
// after its last read ended, each idle read blocking the thread for its 1048 ms time-out, as the
// window's thread is blocked; timers 1 and 2 wait behind it.
//
// For each order: the time from its confirmed posting to the end of the pass that put it in the
// history, and to the tick that put it in a tile. For each pass: the records it applied and the
// lag it left (the journal's length less the applied position when the pass ends). Three runs of
// `seconds` each, one after the other on one site:
//   alone  the demo's terminal 4 sends a 5-line order every 2 to 3 s;
//   alone with the bump bar open: the same, the bar read on timer 3 (each of the two timer waits
//          can grow by one idle read);
//   (a)    terminals 8 to 32 send a 5-line order each every 60 s, their turns 2.4 s apart;
//   (b)    terminals 8 to 32 send 5-line orders without pause (until the day's queue is nearly
//          full); tiles take one order a second, so most orders wait, and with more than 100
//          waiting the history drops the oldest: those never take a tile. Reported only.
// Addresses 6 and 7 are the displays of the demo site, and TKV_TS serves none above 32.
// Usage: order_display_bench [seconds a run, default 180]   (run from any folder)
// Exits 1 when a send fails, when the console cannot connect, or when an order does not reach the
// history (any run) or a tile (alone and (a)) within a generous bound.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/demo_servers.h"
#include "bench/support/engine_terminal.h"
#include "bench/support/site_servers.h"
#include "common/records/field.h"
#include "common/records/order_queue_layout.h"
#include "orderdisplay/console/bump_bar_reader.h"
#include "orderdisplay/console/console_commands.h"
#include "orderdisplay/console/console_link.h"
#include "orderdisplay/console/item_ranges.h"
#include "orderdisplay/console/journal_link.h"
#include "orderdisplay/console/order_history.h"
#include "orderdisplay/console/recall_rows.h"
#include "orderdisplay/console/tile_board.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/records/record_table.h"
#include "tools/bumpbarsim/bump_bar_sim.h"

namespace fsys = std::filesystem;
using namespace pos;
namespace oq = pos::shared::oq;

namespace {

constexpr std::uint16_t kConsoleAddress = 6;
// The demo's other display address asks the journal's length when a pass ends, so that the
// console's own link carries only its own requests.
constexpr std::uint16_t kProbeAddress = 7;
constexpr int kReplyMax = 520;
constexpr int kConsoleNumber = 0;
constexpr char kWorkingDirectory[] = "C:\\Lorwen0";
constexpr int kAloneTerminal = 4;
constexpr int kFirstOther = 8;
constexpr int kLastOther = 32;
constexpr int kOthers = kLastOther - kFirstOther + 1;
constexpr int kOrderLines = 5;
// Order numbers of terminal a start at (kOrderBlockBase + a) * 10000 + 1, clear of the demo's own.
constexpr int kOrderBlockBase = 60;

constexpr std::int64_t kLinkIntervalMs = 1000;  // after the end of a pass
constexpr std::int64_t kTileIntervalMs = 1000;
// Alone: the pause after each send, stepped through a second so that orders meet the timers at
// every phase.
constexpr std::int64_t kAlonePauseMs = 2000;
constexpr std::int64_t kAlonePauseSpreadMs = 1000;
constexpr std::int64_t kEachEveryMs = 60000;  // (a)

// Beyond these an order counts as lost: far above the 2 s the timers allow. Without pause the
// journal grows faster than the follow-up applies it, and the wait for the history grows with the
// run: its bound leaves room for that.
constexpr std::int64_t kHistoryBoundMs = 120000;
constexpr std::int64_t kTileBoundMs = 60000;
constexpr std::int64_t kCopyBoundMs = 60000;

// The goals the figures are printed against; the benchmark does not fail on them.
constexpr double kAloneTileGoalMs = 2200;
// Each of the two timer waits can grow by one idle read of the bump bar: 3 ms a byte for 16 bytes
// plus 1000 ms.
constexpr double kIdleReadMs = 1048;
constexpr double kAloneWithBarTileGoalMs = kAloneTileGoalMs + 2 * kIdleReadMs;
constexpr std::int64_t kBumpBarIntervalMs = 500;  // after the end of a read
constexpr int kBumpBarPort = 7;
constexpr double kEachEveryTileGoalMs = 2500;

// A day's ORDER.QUE holds 64 999 records; an order takes its header, a record a line and one for
// what its posting notes. The margin leaves the demo's own records room.
constexpr long kQueueRecords = 64999;
constexpr long kQueueMargin = 2000;
constexpr long kRecordsPerOrder = kOrderLines + 2;

std::int64_t now_ms() {
    return platform::monotonic_ms();
}

void sleep_until_ms(std::int64_t t) {
    const std::int64_t left = t - now_ms();
    if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

bool ours(int order_number) {
    const int block = order_number / 10000 - kOrderBlockBase;
    return block == kAloneTerminal || (block >= kFirstOther && block <= kLastOther);
}

// The number of the order the terminal opened last, as its six digits read.
int last_order_number(const bench::EngineTerminal& t) {
    return t.order_block % 100 * 10000 + t.order % 10000;
}

int order_number_of(const od::OrderRecord& r) {
    return shared::field_to_int(reinterpret_cast<const char*>(r.data()) + oq::kOrderNumber.at,
                                oq::kOrderNumber.len);
}

// What is known of each order of ours, by order number: filled by the senders (posting) and by
// the console (history, tile), whichever comes first.
struct OrderTimes {
    std::int64_t posted = -1;
    std::int64_t history = -1;
    std::int64_t tile = -1;
    bool history_inferred = false;  // passed through a full history within one pass
};

class Ledger {
  public:
    void Posted(int number) { Set(number, &OrderTimes::posted, now_ms()); }
    void InHistory(int number, std::int64_t at) { Set(number, &OrderTimes::history, at); }
    void InTile(int number, std::int64_t at) { Set(number, &OrderTimes::tile, at); }
    std::map<int, OrderTimes> Snapshot() const {
        std::lock_guard lock(mu_);
        return orders_;
    }
    void Update(const std::function<void(std::map<int, OrderTimes>&)>& f) {
        std::lock_guard lock(mu_);
        f(orders_);
    }

  private:
    void Set(int number, std::int64_t OrderTimes::*field, std::int64_t at) {
        std::lock_guard lock(mu_);
        std::int64_t& v = orders_[number].*field;
        if (v < 0) v = at;
    }
    mutable std::mutex mu_;
    std::map<int, OrderTimes> orders_;
};

struct Pass {
    std::int64_t start = 0, end = 0;
    long applied = 0;  // journal records
    // The journal's length when the pass ended less the position it applied to; -1 when either
    // was not known.
    long lag = -1;
    // The pass applied the journal up to the length it asked for at its start: every order
    // confirmed before the pass started was handed to the history.
    bool complete = false;
    bool linked = true;
};

// The console's logic on its timers, in the calling thread: the journal, the tiles, and the bump
// bar once it is given one.
class Console {
  public:
    Console(std::uint16_t port, Ledger& ledger)
        : ledger_(ledger),
          port_(port),
          link_(od::ConsoleLinkEnv{platform::default_fs(), now_ms,
                                   [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
                                   port},
                od::ConsoleLinkSettings{"localhost", kConsoleAddress, kWorkingDirectory}, history_, recall_),
          copy_(platform::resolve_path(std::string(kWorkingDirectory) + "\\ORDER.QUE")) {}

    // The start-up connection; then the timers run until the copy is loaded, and the orders it
    // brought are marked shown, so that the runs start with every tile free and nothing waiting.
    bool Start() {
        probe_.set_address(kProbeAddress);
        if (!probe_.Connect("127.0.0.1", port_, 3000)) return false;
        link_.PrepareWorkingDirectory();
        if (!link_.ConnectFirst()) return false;
        next_link_ = next_tile_ = now_ms() + kLinkIntervalMs;
        if (!RunUntil([this] { return link_.follower().position() >= 0; }, now_ms() + kCopyBoundMs))
            return false;
        while (history_.TakeOldestWaiting()) {
        }
        return true;
    }

    // From now on timer 3 reads `bar` (open), or no bar when null.
    void UseBumpBar(od::CBumpBarReader* bar) {
        bar_ = bar;
        next_bump_ = now_ms() + kBumpBarIntervalMs;
    }
    // How long each read of the bar took, in ms.
    const std::vector<double>& bar_reads() const { return bar_reads_; }

    // Runs the timers until `done` holds after a tick, or until `deadline`; false at the deadline.
    bool RunUntil(const std::function<bool()>& done, std::int64_t deadline) {
        for (;;) {
            if (bar_ && now_ms() >= next_bump_) next_bump_ = BumpBarTick() + kBumpBarIntervalMs;
            const std::int64_t t = now_ms();
            if (t >= next_link_) {
                next_link_ = LinkPass() + kLinkIntervalMs;
                if (done()) return true;
            }
            if (now_ms() >= next_tile_) {
                TileTick();
                while (next_tile_ <= now_ms()) next_tile_ += kTileIntervalMs;
                if (done()) return true;
            }
            if (now_ms() >= deadline) return false;
            sleep_until_ms(std::min({next_link_, next_tile_, deadline, bar_ ? next_bump_ : deadline}));
        }
    }

    const std::vector<Pass>& passes() const { return passes_; }
    long bumps() const { return bumps_; }
    // The records of the local copy of the day's order queue.
    long CopyRecords() const {
        std::error_code ec;
        const auto size = fsys::file_size(copy_, ec);
        return ec ? 0 : static_cast<long>(size / oq::kRecordBytes);
    }
    // Orders taken from the history that filled no tile.
    long tileless() const { return tileless_; }

  private:
    // One read of the bar as timer 3 makes it; returns when it ended.
    std::int64_t BumpBarTick() {
        const std::int64_t start = now_ms();
        bar_->Clear();
        try {
            bar_->Read();
        } catch (const serial::CSerialException& e) {
            std::fprintf(stderr, "order_display_bench: the bump bar failed: %s\n", e.what());
            bar_ = nullptr;
        }
        if (bar_ && !bar_->Text().empty()) commands_.HandleBumpBarText(std::string(bar_->Text()));
        const std::int64_t end = now_ms();
        bar_reads_.push_back(static_cast<double>(end - start));
        return end;
    }

    // Returns when the pass ended.
    std::int64_t LinkPass() {
        Pass p;
        p.start = now_ms();
        const std::int64_t before = link_.follower().position();
        p.linked = link_.Tick() != od::LinkTick::kConnecting;
        p.end = now_ms();
        const std::int64_t after = link_.follower().position();
        if (before >= 0 && after >= before) p.applied = static_cast<long>(after - before);
        p.complete = after >= 0 && after == static_cast<std::int64_t>(link_.follower().length());
        std::uint8_t reply[kReplyMax];
        if (after >= 0 && od::JournalLinkSource(probe_).RequestLength(0, reply, kReplyMax) >= 4)
            p.lag = static_cast<long>(static_cast<std::int64_t>(platform::get_u32(reply)) - after);
        passes_.push_back(p);
        for (int k = 1; k <= history_.count(); ++k) {
            const int number = order_number_of(*history_.Entry(k));
            if (ours(number)) ledger_.InHistory(number, p.end);
        }
        return p.end;
    }

    void TileTick() {
        bool held[od::kTileCount + 1] = {};
        for (int k = 1; k <= od::kTileCount; ++k) held[k] = board_.tile(k).occupied;
        const bool took = board_.ShowNextWaitingOrder(history_, copy_);
        const std::int64_t at = now_ms();
        bool filled = false;
        for (int k = 1; k <= od::kTileCount; ++k) {
            if (held[k] || !board_.tile(k).occupied) continue;
            filled = true;
            if (ours(board_.tile(k).order_number)) ledger_.InTile(board_.tile(k).order_number, at);
        }
        if (took && !filled) ++tileless_;
        const std::tm local = platform::local_now();
        board_.UpdateTileHeaders(history_, local.tm_hour * 60 + local.tm_min);
        if (board_.AllOccupied()) {
            commands_.HandleBumpBarText("1");
            commands_.HandleBumpBarText("bump");
            ++bumps_;
        }
    }

    Ledger& ledger_;
    std::uint16_t port_;
    shell::CTSock probe_;
    shell::RecordTable tables_;
    od::OrderHistory history_{tables_};
    od::RecallRows recall_;
    od::ItemRanges ranges_;
    od::TileBoard board_{ranges_};
    od::ConsoleCommands commands_{board_};
    od::ConsoleLink link_;
    fsys::path copy_;
    std::int64_t next_link_ = 0, next_tile_ = 0, next_bump_ = 0;
    od::CBumpBarReader* bar_ = nullptr;
    std::vector<double> bar_reads_;
    std::vector<Pass> passes_;
    long bumps_ = 0;
    long tileless_ = 0;
};

enum class Load { kAlone, kEachEvery, kWithoutPause };

struct RunFigures {
    long sent = 0, failed = 0;
    std::vector<double> history_ms, tile_ms;
    long late_history = 0, late_tile = 0;  // beyond the bounds, or never
    long inferred = 0;
    long without_tile = 0;  // (b): still waiting, or dropped by the full history
    long room_out = 0;      // (b): sends not made for want of room in the day's queue
    std::vector<Pass> passes;
    double seconds = 0;
};

void print_spread(const char* what, const std::vector<double>& ms, const char* goal) {
    if (ms.empty()) {
        std::printf("  %-8s no order\n", what);
        return;
    }
    std::printf("  %-8s p50 %6.0f ms, p99 %6.0f ms, worst %6.0f ms (%zu orders)%s\n", what,
                bench::percentile(ms, 0.5), bench::percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()), ms.size(), goal);
}

class Bench {
  public:
    Bench(bench::EngineTerminal& alone, std::vector<std::unique_ptr<bench::EngineTerminal>>& others,
          Console& console, Ledger& ledger, std::int64_t run_ms)
        : alone_(alone), others_(others), console_(console), ledger_(ledger), run_ms_(run_ms) {}

    RunFigures Run(Load load) {
        RunFigures f;
        const std::size_t first_pass = console_.passes().size();
        const auto before = ledger_.Snapshot();
        std::atomic<long> sent{0}, failed{0}, room_out{0};
        std::atomic<int> active{0};
        std::atomic<std::int64_t> last_send_end{0};
        const std::int64_t start = now_ms();
        const std::int64_t end = start + run_ms_;
        auto send = [&](bench::EngineTerminal& t) {
            const long long took = t.timed_send(kOrderLines);
            if (took < 0) {
                ++failed;
                return;
            }
            ++sent;
            ledger_.Posted(last_order_number(t));
        };
        std::vector<std::thread> senders;
        auto spawn = [&](std::function<void()> body) {
            ++active;
            senders.emplace_back([body = std::move(body), &active, &last_send_end] {
                body();
                std::int64_t t = now_ms(), seen = last_send_end;
                while (t > seen && !last_send_end.compare_exchange_weak(seen, t)) {
                }
                --active;
            });
        };
        if (load == Load::kAlone) {
            spawn([&] {
                for (int k = 0; now_ms() < end; ++k) {
                    send(alone_);
                    sleep_until_ms(now_ms() + kAlonePauseMs + (k * 397) % kAlonePauseSpreadMs);
                }
            });
        } else if (load == Load::kEachEvery) {
            for (int i = 0; i < kOthers; ++i) {
                spawn([&, i] {
                    for (std::int64_t slot = start + i * kEachEveryMs / kOthers; slot < end;
                         slot += kEachEveryMs) {
                        sleep_until_ms(slot);
                        send(*others_[static_cast<std::size_t>(i)]);
                    }
                });
            }
        } else {
            for (int i = 0; i < kOthers; ++i) {
                spawn([&, i] {
                    while (now_ms() < end) {
                        if (room_.fetch_sub(kRecordsPerOrder) < kRecordsPerOrder) {
                            ++room_out;
                            return;
                        }
                        send(*others_[static_cast<std::size_t>(i)]);
                    }
                });
            }
        }
        // The console runs while the terminals send, then until each order sent has come through:
        // to the history in every run, to a tile alone and at (a), where no order waits long.
        const bool tiles = load != Load::kWithoutPause;
        console_.RunUntil([&] { return active == 0; }, end + kTileBoundMs);
        const std::int64_t sending_ended = active == 0 ? last_send_end.load() : now_ms();
        auto through = [&] {
            // Every order confirmed before the start of a pass that applied the journal to the
            // length it found was handed to the history.
            std::int64_t applied_from = -1;
            for (std::size_t i = first_pass; i < console_.passes().size(); ++i)
                if (console_.passes()[i].complete) applied_from = console_.passes()[i].start;
            for (const auto& [number, o] : ledger_.Snapshot()) {
                if (before.count(number) || o.posted < 0) continue;
                if ((o.history < 0 && o.posted > applied_from) || (tiles && o.tile < 0)) return false;
            }
            return true;
        };
        console_.RunUntil(through, sending_ended + (tiles ? kTileBoundMs : kHistoryBoundMs));
        for (auto& th : senders) th.join();
        f.seconds = static_cast<double>(sending_ended - start) / 1000.0;
        f.sent = sent;
        f.failed = failed;
        f.room_out = room_out;
        f.passes.assign(console_.passes().begin() + static_cast<std::ptrdiff_t>(first_pass),
                        console_.passes().end());
        // An order that came and went within one pass through a history already full of waiting
        // orders was in the history when the first pass that started after its posting was
        // confirmed had applied the journal to the length it found.
        ledger_.Update([&](std::map<int, OrderTimes>& orders) {
            for (auto& [number, o] : orders) {
                if (before.count(number) || o.posted < 0 || o.history >= 0) continue;
                for (const Pass& p : f.passes) {
                    if (p.start >= o.posted && p.complete) {
                        o.history = p.end;
                        o.history_inferred = true;
                        break;
                    }
                }
            }
        });
        for (const auto& [number, o] : ledger_.Snapshot()) {
            if (before.count(number) || o.posted < 0) continue;
            // The console may see an order in the pass that ends before the terminal has read its
            // confirmation: that counts as no time at all.
            if (o.history < 0 || o.history - o.posted > kHistoryBoundMs)
                ++f.late_history;
            else
                f.history_ms.push_back(static_cast<double>(std::max<std::int64_t>(0, o.history - o.posted)));
            f.inferred += o.history_inferred ? 1 : 0;
            if (o.tile >= 0)
                f.tile_ms.push_back(static_cast<double>(std::max<std::int64_t>(0, o.tile - o.posted)));
            if (o.tile < 0 || o.tile - o.posted > kTileBoundMs) {
                if (tiles)
                    ++f.late_tile;
                else if (o.tile < 0)
                    ++f.without_tile;
            }
        }
        return f;
    }

    void set_room(long records) { room_ = records; }

  private:
    bench::EngineTerminal& alone_;
    std::vector<std::unique_ptr<bench::EngineTerminal>>& others_;
    Console& console_;
    Ledger& ledger_;
    std::int64_t run_ms_;
    std::atomic<long> room_{0};
};

bool print_run(const char* title, const RunFigures& f, double tile_goal_ms, bool lag_goal) {
    std::printf("%s: %ld orders sent in %.1f s (%.1f a second), %ld failed\n", title, f.sent, f.seconds,
                f.seconds > 0 ? static_cast<double>(f.sent) / f.seconds : 0.0, f.failed);
    char goal[96] = "";
    if (tile_goal_ms > 0)
        std::snprintf(
            goal, sizeof goal, "   goal p99 under %.0f ms: %s", tile_goal_ms,
            !f.tile_ms.empty() && bench::percentile(f.tile_ms, 0.99) < tile_goal_ms ? "met" : "not met");
    print_spread("history", f.history_ms, "");
    print_spread("tile", f.tile_ms, goal);
    if (f.inferred)
        std::printf(
            "  %ld orders passed through the full history within one pass (their time: that pass's end)\n",
            f.inferred);
    if (f.without_tile)
        std::printf(
            "  %ld orders took no tile in the run (waiting at its end, or dropped from the full history)\n",
            f.without_tile);
    if (f.room_out) std::printf("  the terminals stopped at the end of the day's queue\n");
    long applied = 0, lagging = 0, max_lag = 0, unlinked = 0, unknown = 0;
    std::int64_t pass_ms = 0;
    std::vector<double> durations;
    for (const Pass& p : f.passes) {
        applied += p.applied;
        pass_ms += p.end - p.start;
        durations.push_back(static_cast<double>(p.end - p.start));
        if (p.lag < 0) ++unknown;
        if (p.lag != 0) ++lagging;
        max_lag = std::max(max_lag, p.lag);
        if (!p.linked) ++unlinked;
    }
    const std::int64_t span = f.passes.empty() ? 0 : f.passes.back().end - f.passes.front().start;
    std::printf(
        "  passes: %zu (p50 %.0f ms, worst %.0f ms), %ld journal records applied: %.0f a second of pass "
        "time, %.0f a second from the first pass's start to the last one's end\n",
        f.passes.size(), bench::percentile(durations, 0.5),
        durations.empty() ? 0.0 : *std::max_element(durations.begin(), durations.end()), applied,
        pass_ms > 0 ? 1000.0 * static_cast<double>(applied) / static_cast<double>(pass_ms) : 0.0,
        span > 0 ? 1000.0 * static_cast<double>(applied) / static_cast<double>(span) : 0.0);
    std::printf("  lag after a pass: 0 after %zu of %zu passes, worst %ld records%s\n",
                f.passes.size() - static_cast<std::size_t>(lagging), f.passes.size(), max_lag,
                lag_goal ? (lagging == 0 ? "   goal lag 0 after every pass: met"
                                         : "   goal lag 0 after every pass: not met")
                         : "");
    if (unlinked) std::printf("  %ld passes ended without a link\n", unlinked);
    if (unknown) std::printf("  %ld passes without the journal's length at their end\n", unknown);
    if (f.late_history)
        std::printf("  %ld orders not in the history within %lld ms\n", f.late_history,
                    static_cast<long long>(kHistoryBoundMs));
    if (f.late_tile)
        std::printf("  %ld orders not in a tile within %lld ms\n", f.late_tile,
                    static_cast<long long>(kTileBoundMs));
    return f.failed == 0 && f.late_history == 0 && f.late_tile == 0 && unlinked == 0 && unknown == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 180.0;
    fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    testsupport::TempSiteRoot site;
    if (!testsupport::make_demo_site(site.path(), build)) {
        std::fprintf(stderr, "order_display_bench: the site could not be made (%s)\n",
                     (site.path() / "make.out").c_str());
        return 1;
    }
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    bench::EngineTerminal alone(kAloneTerminal, kOrderBlockBase + kAloneTerminal);
    if (!bench::start_demo_servers(ts, site.path(), port) || !bench::demo_servers_answer(alone.link, port)) {
        std::fprintf(stderr, "order_display_bench: the servers did not answer (%s)\n",
                     (site.path() / "ts.out").c_str());
        return 1;
    }
    alone.connect(port, true);
    std::vector<std::unique_ptr<bench::EngineTerminal>> others;
    for (int a = kFirstOther; a <= kLastOther; ++a) {
        others.push_back(std::make_unique<bench::EngineTerminal>(a, kOrderBlockBase + a));
        if (!others.back()->connect(port)) {
            std::fprintf(stderr, "order_display_bench: terminal %d could not connect\n", a);
            return 1;
        }
    }
    Ledger ledger;
    Console console(port, ledger);
    if (!console.Start()) {
        std::fprintf(stderr, "order_display_bench: the console could not connect or take its copy\n");
        return 1;
    }
    Bench bench(alone, others, console, ledger, static_cast<std::int64_t>(seconds * 1000));
    std::printf(
        "order display (address %d, console %d) on the demo site's TKV_TS and TKV_FS, %d-line orders, "
        "%.0f s a run; times from the confirmed posting\n",
        kConsoleAddress, kConsoleNumber, kOrderLines, seconds);
    bool ok = true;
    char title[96];
    std::snprintf(title, sizeof title, "alone (terminal %d, an order every 2-3 s)", kAloneTerminal);
    ok = print_run(title, bench.Run(Load::kAlone), kAloneTileGoalMs, false) && ok;
    {
        // A bar that sends nothing: every read waits for its whole time-out.
        std::ostringstream sim_out;
        tools::BumpBarSim sim("COM" + std::to_string(kBumpBarPort));
        od::CBumpBarReader bar([](std::string_view text) {
            std::fprintf(stderr, "order_display_bench: %.*s\n", (int)text.size(), text.data());
        });
        if (!sim.start(sim_out) || !bar.Open(kBumpBarPort)) {
            std::fprintf(stderr, "order_display_bench: the bump bar could not be opened: %s\n",
                         sim.error().c_str());
            return 1;
        }
        console.UseBumpBar(&bar);
        std::snprintf(title, sizeof title, "alone with an idle bump bar open (COM%d)", kBumpBarPort);
        ok = print_run(title, bench.Run(Load::kAlone), kAloneWithBarTileGoalMs, false) && ok;
        console.UseBumpBar(nullptr);
        const std::vector<double>& reads = console.bar_reads();
        if (reads.empty()) {
            std::printf("  bump bar: no read\n");
            ok = false;
        } else {
            std::printf("  bump bar: %zu idle reads, p50 %.0f ms, worst %.0f ms\n", reads.size(),
                        bench::percentile(reads, 0.5), *std::max_element(reads.begin(), reads.end()));
        }
    }
    std::snprintf(title, sizeof title, "(a) %d terminals (%d-%d), each an order every 60 s", kOthers,
                  kFirstOther, kLastOther);
    ok = print_run(title, bench.Run(Load::kEachEvery), kEachEveryTileGoalMs, true) && ok;
    long used = 0;
    for (const auto& [number, o] : ledger.Snapshot()) used += o.posted >= 0 ? kRecordsPerOrder : 0;
    bench.set_room(kQueueRecords - kQueueMargin - used);
    std::snprintf(title, sizeof title, "(b) %d terminals (%d-%d) without pause (reported only)", kOthers,
                  kFirstOther, kLastOther);
    ok = print_run(title, bench.Run(Load::kWithoutPause), 0, false) && ok;
    std::printf(
        "bumps: %ld; orders taken without a tile: %ld; the day's ORDER.QUE ends at record %ld of %ld\n",
        console.bumps(), console.tileless(), console.CopyRecords(), kQueueRecords);
    ok = ok && console.tileless() == 0;
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    return ok ? 0 : 1;
}
