// credit_auth_bench [rounds] [burst] [--multi]: how long a terminal waits for its card answer on
// the demo site, from the write of its credit record to the answer readable in POS-R (status 2),
// through the real TKV_TS, which starts TKV_FS and TKV_CR; TKV_CR dials the modem simulator on
// COM6, run in this process, whose CES host approves every call. Each round times:
//   refused  a Diners card, which the site does not accept: answered without a call;
//   alone    a Visa card from terminal 4, approved through the host (one call);
//   burst    a Visa card from each of `burst` terminals (4 on, at most the 29 terminals 4-32 that
//            TKV_TS serves) written at once; the figure of the burst is its last answer after
//            its first write.
// Goals: one request answered within 0.6 s, the burst's last within 3.5 s (TKV_CR writes one
// answer back per 100 ms tick). Figures are p50 and the worst over the rounds; the terminals
// look at their records every 20 ms, so each time is up to 20 ms late. The approval alone is also
// split where its time goes, by what the modem saw: from the write to the credit program's first
// command to the modem, that command to the hang-up (the call), the hang-up to the answer
// readable; and the burst's by its calls: the last hang-up after the first write.
// The demo calls once a request ("Multi-Trans Capable" "NO"); --multi lets one call carry every
// request queued ("YES").
// Usage: credit_auth_bench [rounds, default 10] [burst, default 29] [--multi]   (run from the
// build folder's bench/). Exits 1 when a request is not answered, answered otherwise than
// expected, or a refusal dialled.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/site_servers.h"
#include "creditauth/exchange/credit_record.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/hostlink/ctsock.h"
#include "tools/creditpost/credit_post.h"
#include "tools/modemsim/modem_sim.h"

namespace fsys = std::filesystem;
using namespace pos;

namespace {

constexpr int kAloneTerminal = 4;
constexpr int kFirstBurstTerminal = 4;
constexpr int kLastBurstTerminal = 32;  // the highest terminal address TKV_TS serves
constexpr int kMostBurst = kLastBurstTerminal - kFirstBurstTerminal + 1;
constexpr int kLookEveryMs = 20;
constexpr int kAnswerLimitMs = 60000;
constexpr double kGoalAloneMs = 600;
constexpr double kGoalBurstMs = 3500;

constexpr const char* kCreditKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
constexpr const char* kAcceptedCard = "4111111111111111";  // Visa
constexpr const char* kRefusedCard = "30569309025904";     // Diners Club
constexpr const char* kExpiry = "1249";                    // MMYY
constexpr const char* kAmount = "25.00";

using Record = cr::RecordImage;

// A terminal on its own link, posting and reading its credit record "21ttt" as a card form does.
class Terminal {
  public:
    explicit Terminal(int number) : number_(number) { link_.set_address(static_cast<std::uint16_t>(number)); }

    int number() const { return number_; }

    bool connect(std::uint16_t port) {
        return testsupport::poll_for([&] { return link_.Connect("127.0.0.1", port, 500); }, 30000);
    }

    // The terminal's credit record; false when no whole record came back.
    bool read(Record& r) {
        std::uint8_t request[24];
        cr::put16(request, 1);
        const std::string key = cr::credit_record_key(number_);
        std::memcpy(request + 2, key.data(), key.size());
        std::uint8_t head[5] = {};
        std::uint8_t reply[400];
        // Notices of the servers that wait on the link would be taken for the reply.
        link_.FlushSocket();
        if (link_.FSRequest1(2, sizeof request, request, head, reply, sizeof reply) != cr::kRecordImageSize)
            return false;
        std::memcpy(r.data(), reply, r.size());
        return true;
    }

    // A keyed sale of `card`, laid over the record as read as the terminal's card tender lays it
    // (its record number kept, so that the file server raises the terminal's token); the time of
    // its write into `written_ms`.
    bool post(const char* card, std::int64_t& written_ms) {
        Record as_read;
        if (!read(as_read)) return false;
        creditpost::CardRequest request;
        request.terminal = number_;
        request.card = card;
        request.expiry = kExpiry;
        request.amount = kAmount;
        request.order = std::to_string(number_ * 10000 + ++orders_ % 10000);
        const Record r = creditpost::request_image(as_read, request);
        link_.FlushSocket();
        std::uint8_t head[5] = {};
        std::uint8_t reply[64];
        written_ms = platform::monotonic_ms();
        return link_.FSRequest1(9, cr::kRecordImageSize, r.data(), head, reply, sizeof reply) >= 0;
    }

    // Looks at the record every kLookEveryMs until it holds the answer (status 2); the time it
    // was first seen into `answered_ms`.
    bool await_answer(Record& r, std::int64_t& answered_ms) {
        const std::int64_t deadline = platform::monotonic_ms() + kAnswerLimitMs;
        while (platform::monotonic_ms() < deadline) {
            if (read(r) && cr::get16(r.data() + cr::rec::kStatus) == cr::kStatusAnswered) {
                answered_ms = platform::monotonic_ms();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
        }
        return false;
    }

  private:
    int number_;
    int orders_ = 0;
    shell::CTSock link_;
};

// One request from posting to answer; false (with the reason printed) when it was not answered
// with `code` ("AP", "ER").
bool timed_request(Terminal& t, const char* card, const char* code, std::int64_t& written_ms,
                   std::int64_t& answered_ms) {
    Record r;
    if (!t.post(card, written_ms)) {
        std::fprintf(stderr, "credit_auth_bench: terminal %d could not post its request\n", t.number());
        return false;
    }
    if (!t.await_answer(r, answered_ms)) {
        std::fprintf(stderr, "credit_auth_bench: terminal %d got no answer within %d s\n", t.number(),
                     kAnswerLimitMs / 1000);
        return false;
    }
    const std::string got(reinterpret_cast<const char*>(r.data() + cr::rec::kAnswerCode),
                          cr::rec::kAnswerCodeWidth);
    if (got != code) {
        const std::string text(reinterpret_cast<const char*>(r.data() + cr::rec::kMessage),
                               cr::rec::kMessageWidth);
        std::fprintf(stderr, "credit_auth_bench: terminal %d answered \"%s\" \"%s\", not \"%s\"\n",
                     t.number(), got.c_str(), text.c_str(), code);
        return false;
    }
    return true;
}

// When each command line reached the modem and each call ended, looked at every 5 ms.
class ModemWatch {
  public:
    explicit ModemWatch(modemsim::ModemSim& modem) : modem_(modem), thread_([this] { loop(); }) {}
    ~ModemWatch() {
        stop_ = true;
        thread_.join();
    }
    ModemWatch(const ModemWatch&) = delete;
    ModemWatch& operator=(const ModemWatch&) = delete;

    // The time the first command line after `after_ms` came, 0 when none has.
    std::int64_t first_command_after(std::int64_t after_ms) const {
        std::lock_guard lock(mu_);
        for (std::int64_t t : commands_)
            if (t >= after_ms) return t;
        return 0;
    }
    // The time the last call that ended so far ended, 0 when none has.
    std::int64_t last_hang_up() const {
        std::lock_guard lock(mu_);
        return ended_.empty() ? 0 : ended_.back();
    }
    std::size_t calls_ended() const {
        std::lock_guard lock(mu_);
        return ended_.size();
    }

  private:
    void loop() {
        while (!stop_) {
            const std::size_t commands = modem_.commands().size();
            std::size_t ended = 0;
            for (const modemsim::CallRecord& c : modem_.calls()) ended += c.ended ? 1 : 0;
            const std::int64_t now = platform::monotonic_ms();
            {
                std::lock_guard lock(mu_);
                commands_.resize(std::max(commands_.size(), commands), now);
                ended_.resize(std::max(ended_.size(), ended), now);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    modemsim::ModemSim& modem_;
    mutable std::mutex mu_;
    std::vector<std::int64_t> commands_, ended_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Figures {
    std::vector<double> ms;
    int failed = 0;
};

void report(const char* what, const Figures& f, const char* goal_text, double goal_ms) {
    if (f.ms.empty()) {
        std::printf("%-36s every request failed\n", what);
        return;
    }
    const double p50 = bench::percentile(f.ms, 0.5);
    const double worst = bench::percentile(f.ms, 1.0);
    std::printf("%-36s p50 %5.0f ms, max %5.0f ms (%zu, %d failed)", what, p50, worst, f.ms.size(), f.failed);
    if (goal_ms > 0) std::printf("  goal %s: %s", goal_text, worst <= goal_ms ? "met" : "MISSED");
    std::printf("\n");
}

// The burst: every terminal posts at once and waits for its answer; each one's time and the
// burst's span (first write to last answer) added to the figures.
void burst(std::vector<std::unique_ptr<Terminal>>& terminals, const ModemWatch& watch, Figures& each,
           Figures& span, Figures& calls_done) {
    const std::size_t n = terminals.size();
    std::vector<std::int64_t> written(n, 0), answered(n, 0);
    std::vector<char> ok(n, 0);
    std::latch start(static_cast<std::ptrdiff_t>(n));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            ok[i] = timed_request(*terminals[i], kAcceptedCard, "AP", written[i], answered[i]);
        });
    }
    for (auto& th : threads) th.join();
    std::int64_t first = 0, last = 0;
    bool all = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!ok[i]) {
            ++each.failed;
            all = false;
            continue;
        }
        each.ms.push_back(static_cast<double>(answered[i] - written[i]));
        first = first == 0 ? written[i] : std::min(first, written[i]);
        last = std::max(last, answered[i]);
    }
    if (all) {
        span.ms.push_back(static_cast<double>(last - first));
        calls_done.ms.push_back(static_cast<double>(watch.last_hang_up() - first));
    } else {
        ++span.failed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const bool multi = std::erase(words, "--multi") > 0;
    const int rounds = words.size() > 0 ? std::max(1, std::atoi(words[0].c_str())) : 10;
    const int burst_size =
        words.size() > 1 ? std::clamp(std::atoi(words[1].c_str()), 1, kMostBurst) : kMostBurst;
    const fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);

    testsupport::TempSiteRoot site;  // POS_ROOT while it lives: the modem simulator's site too
    if (!testsupport::make_demo_site(site.path(), build)) {
        std::fprintf(stderr, "credit_auth_bench: the site could not be made:\n%s",
                     testsupport::read_file(site.path() / "make.out").c_str());
        return 1;
    }
    // The refused card's kind, switched off whatever the demo says (TKV_CR reads it at its start).
    platform::Registry& registry = platform::Registry::machine();
    if (!registry.write_string(kCreditKey, "Diners Club Accepted", "No") ||
        !registry.write_string(std::string(kCreditKey) + "\\CES", "Multi-Trans Capable",
                               multi ? "YES" : "NO")) {
        std::fprintf(stderr, "credit_auth_bench: the site's registry cannot be written\n");
        return 1;
    }
    modemsim::ModemSim modem("COM6");
    if (!modem.start_for_site()) {
        std::fprintf(stderr, "credit_auth_bench: the modem simulator did not start: %s\n",
                     modem.error().c_str());
        return 1;
    }
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts(40000);
    testsupport::SpawnOptions o;
    o.cwd = site.path() / "C" / "Pos";
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.output = site.path() / "ts.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    if (!ts.start(o.cwd / "TKV_TS", o)) {
        std::fprintf(stderr, "credit_auth_bench: TKV_TS could not be started\n");
        return 1;
    }

    std::vector<std::unique_ptr<Terminal>> terminals;
    for (int n = kFirstBurstTerminal; n < kFirstBurstTerminal + burst_size; ++n) {
        terminals.push_back(std::make_unique<Terminal>(n));
        if (!terminals.back()->connect(port)) {
            std::fprintf(stderr, "credit_auth_bench: terminal %d could not connect\n", n);
            return 1;
        }
    }
    Terminal& alone = *terminals[kAloneTerminal - kFirstBurstTerminal];
    Record r;
    if (!testsupport::poll_for([&] { return alone.read(r); }, 60000)) {
        std::fprintf(stderr, "credit_auth_bench: the file server did not answer\n%s",
                     testsupport::read_file(site.path() / "ts.out").c_str());
        return 1;
    }
    // The credit program links to the terminal server some seconds after its start: a first
    // request, not timed, waits for it.
    std::int64_t written = 0, answered = 0;
    if (!timed_request(alone, kRefusedCard, "ER", written, answered)) {
        std::fprintf(stderr, "%s", testsupport::read_file(site.path() / "ts.out").c_str());
        return 1;
    }
    std::printf(
        "card requests through TKV_TS, TKV_FS and TKV_CR to the CES host on the simulated modem,\n"
        "%s, %d rounds, a burst of %d terminals (%d to %d); answers looked for every %d ms\n",
        multi ? "every request queued in one call" : "one call a request", rounds, burst_size,
        kFirstBurstTerminal, kFirstBurstTerminal + burst_size - 1, kLookEveryMs);

    Figures refused, one, to_modem, call, to_answer, each, span, calls_done;
    int dialled_for_refusals = 0;
    const std::size_t calls_before = modem.calls().size();
    ModemWatch watch(modem);
    for (int round = 0; round < rounds; ++round) {
        const std::size_t calls = modem.calls().size();
        if (timed_request(alone, kRefusedCard, "ER", written, answered))
            refused.ms.push_back(static_cast<double>(answered - written));
        else
            ++refused.failed;
        dialled_for_refusals += static_cast<int>(modem.calls().size() - calls);
        const std::size_t ended = watch.calls_ended();
        if (timed_request(alone, kAcceptedCard, "AP", written, answered)) {
            one.ms.push_back(static_cast<double>(answered - written));
            // The watch looks every 5 ms: the call's end is seen once the answer is.
            testsupport::poll_for([&] { return watch.calls_ended() > ended; }, 1000);
            const std::int64_t first_command = watch.first_command_after(written);
            const std::int64_t hang_up = watch.last_hang_up();
            if (first_command && watch.calls_ended() > ended) {
                to_modem.ms.push_back(static_cast<double>(first_command - written));
                call.ms.push_back(static_cast<double>(hang_up - first_command));
                to_answer.ms.push_back(static_cast<double>(answered - hang_up));
            }
        } else {
            ++one.failed;
        }
        burst(terminals, watch, each, span, calls_done);
    }
    const std::size_t calls = modem.calls().size() - calls_before;

    report("refused (Diners, not accepted)", refused, "", 0);
    report("one alone (approved by the host)", one, "within 0.6 s", kGoalAloneMs);
    report("  write to the first modem command", to_modem, "", 0);
    report("  first modem command to hang-up", call, "", 0);
    report("  hang-up to the answer readable", to_answer, "", 0);
    char what[64];
    std::snprintf(what, sizeof what, "burst of %d, each request", burst_size);
    report(what, each, "", 0);
    std::snprintf(what, sizeof what, "burst of %d, its last answer", burst_size);
    report(what, span, "within 3.5 s", kGoalBurstMs);
    std::snprintf(what, sizeof what, "  its last call's hang-up");
    report(what, calls_done, "", 0);
    std::printf("host calls: %zu for %d approvals; calls for refusals: %d\n", calls,
                rounds * (1 + burst_size), dialled_for_refusals);

    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    modem.stop();
    const bool failed = refused.failed || one.failed || each.failed || span.failed || dialled_for_refusals;
    return failed ? 1 : 0;
}
