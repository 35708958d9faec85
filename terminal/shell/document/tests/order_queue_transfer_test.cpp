// The local order queue against a scripted server: the first run's place, the full fetch, the
// records placed by their own numbers, the ends of a transfer and the backup refresh.
#include "terminal/shell/files/order_queue_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include <sys/stat.h>

#include "terminal/shell/document/tests/files_fixture.h"

namespace pos::shell {
namespace {

using testing::FilesTest;
using testing::is_type1;
using testing::is_type2;
using testing::short_reply;
using testing::type2_reply;

std::vector<std::uint8_t> u32(std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    platform::put_u32(b.data(), v);
    return b;
}

// A journal record whose own number is `high` (its 16th character) and `low` (characters 1-4).
std::vector<std::uint8_t> journal_record(char high, const char* low, char mark) {
    std::vector<std::uint8_t> r(128, ' ');
    std::memcpy(r.data(), low, 4);
    r[15] = static_cast<std::uint8_t>(high);
    r[40] = static_cast<std::uint8_t>(mark);
    r[126] = '\r';
    r[127] = '\n';
    return r;
}

// "::::", function 12, length 12, command 98 and the sub-code.
std::vector<std::uint8_t> service_request(std::uint8_t sub) {
    return {':', ':', ':', ':', 12, 0, 12, 0, 98, 0, sub, 0};
}

class TransferTest : public FilesTest {
  protected:
    // The server: command 98 answered short, the journal's count and its records by number.
    void serve() {
        connect([this](const frames::CTermMsg& m) -> std::optional<std::vector<std::uint8_t>> {
            std::lock_guard lock(mutex);
            if (is_type1(m, 12)) {
                if (silent_services) return std::nullopt;
                return short_reply();
            }
            if (is_type2(m, 20, 52)) return type2_reply(m, u32(count));
            if (is_type2(m, 20, 50)) {
                if (short_records) return type2_reply(m, std::vector<std::uint8_t>(10, 'z'));
                const std::uint32_t n = platform::get_u32(m.m_mesg + 8);
                auto it = journal.find(n);
                if (it != journal.end()) return type2_reply(m, it->second);
                return type2_reply(m, std::vector<std::uint8_t>(128, 0x1A));
            }
            return std::nullopt;
        });
    }
    void set_count(std::uint32_t n) {
        std::lock_guard lock(mutex);
        count = n;
    }
    void put(std::uint32_t n, std::vector<std::uint8_t> record) {
        std::lock_guard lock(mutex);
        journal[n] = std::move(record);
    }
    // What the server was asked, as "fn/sub" of Type 2 and "98/sub" of command 98.
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const auto& b : server->bodies()) {
            if (b.size() >= 12 && b[0] == ':') {
                out.push_back("98/" + std::to_string(b[10]));
            } else if (b.size() >= 12) {
                out.push_back(std::to_string(b[2]) + "/" + std::to_string(b[3]) + " " +
                              std::to_string(platform::get_u32(b.data() + 8)));
            }
        }
        return out;
    }
    // The first run and the first transfer's full fetch, from a server at `first` records.
    void start_transfer(std::uint32_t first) {
        files().PrepareFolders();
        site.write("C/Pos/Orderw.Que", std::string(256, 'w'));
        site.write("C/Pos/ORDERQ.Seq", std::string(128, 's'));
        set_count(first);
        bool flag = true;
        ASSERT_EQ(files().order_queue().RunOrderQueueTask(flag, 0), 0);
    }
    // Runs the transfer until the full fetch under way is over, the clock moving `step_ms`
    // between runs; the last run's result.
    int fetch(bool& flag, int step_ms = 100) {
        OrderQueueTransfer& q = files().order_queue();
        int result = q.TransferOrderQueue(flag);
        for (int i = 0; q.fetching() && i < 10000; ++i) {
            clock.advance_ms(step_ms);
            result = q.TransferOrderQueue(flag);
        }
        EXPECT_FALSE(q.fetching());
        return result;
    }
    // Runs the task (on a busy terminal) until the backup refresh under way is over.
    void refresh() {
        OrderQueueTransfer& q = files().order_queue();
        bool flag = true;
        for (int i = 0; q.refreshing() && i < 10000; ++i) {
            clock.advance_ms(100);
            q.RunOrderQueueTask(flag, 0);
        }
        EXPECT_FALSE(q.refreshing());
    }
    // A trace line from line `from` on holds `part`.
    bool traced_since(std::size_t from, std::string_view part) const {
        const auto lines = trace.lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return true;
        return false;
    }
    std::string local_record(long n) const {
        return read("C/RunDir/ORDER.QUE").substr(static_cast<std::size_t>(n - 1) * 128, 128);
    }

    void restart() {
        doc.reset();
        server.reset();
        host.reset();
    }
    // Command 98 left unanswered, or answered again. The link's wait follows: short while the
    // services go unanswered (the count after a fetch is answered meanwhile, and nothing of the
    // fetch's outcome hangs on it), as long as a busy machine may need while everything is
    // answered.
    void set_silent_services(bool on) {
        silent_services = on;
        doc->main_link()->set_reply_wait_ms(on ? testing::kSilentReplyWaitMs : testing::kAnsweredReplyWaitMs);
    }

    std::mutex mutex;
    std::atomic<bool> short_records{false};
    std::atomic<bool> silent_services{false};
    std::uint32_t count = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> journal;
};

TEST_F(TransferTest, TheFirstRunStartsAtTheServersCountWithOneRequest) {
    serve();
    start_transfer(5);
    OrderQueueTransfer& q = files().order_queue();
    EXPECT_TRUE(q.transfer_active());
    EXPECT_EQ(q.position(), 0);
    EXPECT_EQ(q.next_record(), 5);
    // {destination 0, source 4, function 20, subfunction 52, four zero bytes} and the record 0.
    const auto bodies = server->bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], (std::vector<std::uint8_t>{0, 4, 20, 52, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Later runs wait for the terminal to be idle.
    bool flag = true;
    EXPECT_EQ(q.RunOrderQueueTask(flag, 399), 0);
    EXPECT_EQ(server->bodies().size(), 1u);
    bool off = false;
    EXPECT_EQ(q.RunOrderQueueTask(off, 400), 0);
    EXPECT_EQ(server->bodies().size(), 1u);
}

TEST_F(TransferTest, TheFirstTransferFetchesTheQueueAndTheCopiesThenPlacesRecordsByTheirOwnNumbers) {
    serve();
    start_transfer(5);
    site.write("C/Pos/POS-B", "pos data");
    site.write("C/Pos/POS-B.XXX", "pos index");
    site.write("C/Pos/SKU-B", "sku data");
    site.write("C/Pos/SKU-B.XXX", "sku index");
    set_count(7);
    // The record asked for as 5 says it is 12; 6 says 10007; 7 says 3.
    put(5, journal_record('0', "0012", 'a'));
    put(6, journal_record('1', "0007", 'b'));
    put(7, journal_record('0', "0003", 'c'));
    bool flag = false;
    EXPECT_EQ(fetch(flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(asked(), (std::vector<std::string>{"20/52 0", "98/7", "98/0", "98/1", "20/52 5", "20/50 5",
                                                 "20/50 6", "20/50 7"}));
    EXPECT_EQ(read("C/RunDir/POS-R"), "pos data");
    EXPECT_EQ(read("C/RunDir/POS-R.XXX"), "pos index");
    EXPECT_EQ(read("C/RunDir/SKU-R"), "sku data");
    EXPECT_EQ(read("C/RunDir/SKU-R.XXX"), "sku index");
    EXPECT_EQ(read("C/RunDir/ORDERQ.SEQ"), std::string(128, 's'));
    const std::string local = read("C/RunDir/ORDER.QUE");
    ASSERT_EQ(local.size(), 10007u * 128);
    EXPECT_EQ(local.substr(0, 256), std::string(256, 'w'));
    EXPECT_EQ(local_record(12)[40], 'a');
    EXPECT_EQ(local_record(10007)[40], 'b');
    EXPECT_EQ(local_record(3)[40], 'c');
    EXPECT_EQ(local_record(5)[40], '\0');
    EXPECT_EQ(files().order_queue().next_record(), 7);
    // The full fetch put the place back: the next task run takes it from the server again.
    EXPECT_EQ(files().order_queue().position(), -1);
    EXPECT_TRUE(files().order_queue().files_fetched());
}

// The local queue, its journal and the data base copy hold the day's card numbers and tracks:
// each is its owner's alone, also where an earlier copy was readable by others and is copied over
// (the full fetch, the backup refresh) or written into (the records of a later transfer).
TEST_F(TransferTest, TheCopiesWithCardDataAreTheOwnersAloneHoweverTheyWereBefore) {
    auto mode_of = [&](const char* rel) {
        struct stat st {};
        EXPECT_EQ(::stat((site.path() / rel).c_str(), &st), 0) << rel;
        return static_cast<unsigned>(st.st_mode & 07777);
    };
    const char* copies[] = {"C/RunDir/ORDER.QUE", "C/RunDir/ORDERQ.SEQ", "C/RunDir/POS-R", "C/RunDir/POS-R.XXX"};
    serve();
    files().PrepareFolders();
    for (const char* rel : copies) {
        site.write(rel, "an earlier copy");
        ASSERT_EQ(::chmod((site.path() / rel).c_str(), 0666), 0);
    }
    start_transfer(5);
    site.write("C/Pos/POS-B", "pos data");
    site.write("C/Pos/POS-B.XXX", "pos index");
    site.write("C/Pos/SKU-B", "sku data");
    site.write("C/Pos/SKU-B.XXX", "sku index");
    set_count(6);
    put(5, journal_record('0', "0009", 'a'));
    bool flag = false;
    EXPECT_EQ(fetch(flag), 0);
    for (const char* rel : copies) {
        EXPECT_NE(read(rel), "an earlier copy") << rel;
        EXPECT_EQ(mode_of(rel), 0600u) << rel;
    }
    // A later transfer writes its records into a queue that was made readable by others meanwhile.
    ASSERT_EQ(::chmod((site.path() / "C/RunDir/ORDER.QUE").c_str(), 0644), 0);
    set_count(7);
    put(6, journal_record('0', "0011", 'b'));
    EXPECT_EQ(files().order_queue().TransferOrderQueue(flag), 0);
    EXPECT_EQ(local_record(11)[40], 'b');
    EXPECT_EQ(mode_of("C/RunDir/ORDER.QUE"), 0600u);
    // The backup refresh copies the data base over a copy readable by others.
    for (const char* rel : {"C/RunDir/POS-R", "C/RunDir/POS-R.XXX"})
        ASSERT_EQ(::chmod((site.path() / rel).c_str(), 0644), 0);
    site.write("C/Pos/POS-B", "pos data 2");
    files().order_queue().RefreshBackupDataBase();  // starts the clock only
    clock.advance(600);
    files().order_queue().RefreshBackupDataBase();
    refresh();
    EXPECT_EQ(read("C/RunDir/POS-R"), "pos data 2");
    for (const char* rel : {"C/RunDir/POS-R", "C/RunDir/POS-R.XXX"}) EXPECT_EQ(mode_of(rel), 0600u) << rel;
}

// A record numbered 0 or 100000 (':' is one past '9'), or the fill byte, ends the transfer: the
// records before it are placed and the next transfer starts at the server's count.
TEST_F(TransferTest, ARecordOutsideOneTo99999OrTheFillByteEndsTheTransfer) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stopper;
    } cases[] = {
        {"number 0", journal_record('0', "0000", 'x')},
        {"number 100000", journal_record(':', "0000", 'x')},
        {"the fill byte", std::vector<std::uint8_t>(128, 0x1A)},
    };
    for (const auto& c : cases) {
        restart();
        serve();
        start_transfer(3);
        bool flag = true;
        fetch(flag);  // the full fetch; nothing new yet
        set_count(10);
        put(3, journal_record('0', "0001", 'f'));
        put(4, journal_record('0', "0004", 'g'));
        put(5, c.stopper);
        put(6, journal_record('0', "0006", 'h'));
        const std::size_t before = server->bodies().size();
        EXPECT_EQ(files().order_queue().TransferOrderQueue(flag), 0) << c.name;
        const std::vector<std::string> all = asked();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  (std::vector<std::string>{"20/52 3", "20/50 3", "20/50 4", "20/50 5"}))
            << c.name;
        EXPECT_EQ(local_record(1)[40], 'f') << c.name;
        EXPECT_EQ(local_record(4)[40], 'g') << c.name;
        EXPECT_EQ(read("C/RunDir/ORDER.QUE").size(), 4u * 128) << c.name;
        EXPECT_EQ(files().order_queue().next_record(), 10) << c.name;
    }
}

TEST_F(TransferTest, AReplyOfAnotherLengthLeavesTheNextRecordToBeAskedAgain) {
    serve();
    start_transfer(2);
    bool flag = true;
    fetch(flag);  // the full fetch
    set_count(4);
    short_records = true;
    EXPECT_EQ(files().order_queue().TransferOrderQueue(flag), 1);
    EXPECT_EQ(files().order_queue().next_record(), 2);
    short_records = false;
    put(2, journal_record('0', "0002", 'b'));
    put(3, journal_record('0', "0003", 'c'));
    put(4, journal_record('0', "0004", 'd'));
    EXPECT_EQ(files().order_queue().TransferOrderQueue(flag), 0);
    EXPECT_EQ(local_record(2)[40], 'b');
    EXPECT_EQ(local_record(3)[40], 'c');
    EXPECT_EQ(local_record(4)[40], 'd');
    EXPECT_EQ(files().order_queue().next_record(), 4);
}

// A busy site adds records faster than one round trip each can follow: a transfer copies one
// slice and stops, with the place kept, and the next ones go on from there until the count is
// reached; nothing is asked twice and nothing skipped.
TEST_F(TransferTest, ABacklogIsCopiedInSlicesThatGoOnWhereTheLastStopped) {
    serve();
    start_transfer(1);
    bool flag = true;
    OrderQueueTransfer& q = files().order_queue();
    fetch(flag);  // the full fetch; nothing new yet
    EXPECT_FALSE(q.behind());
    const int slice = OrderQueueTransfer::kRecordsPerSlice;
    const std::uint32_t last = 1 + 2 * slice + 5;
    set_count(last);
    for (std::uint32_t n = 1; n <= last; ++n) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04u", n);
        put(n, journal_record('0', digits, static_cast<char>('A' + n % 26)));
    }
    std::size_t before = server->bodies().size();
    std::vector<std::size_t> asked_per_run;
    std::vector<bool> behind;
    do {
        EXPECT_EQ(q.TransferOrderQueue(flag), 0);
        behind.push_back(q.behind());
        asked_per_run.push_back(server->bodies().size() - before);
        before = server->bodies().size();
    } while (q.behind() && behind.size() < 100);
    // Each run: the count, then at most one slice of records (fewer when the slice's time ran
    // out on a slow machine); behind until the last.
    ASSERT_GE(asked_per_run.size(), 3u);
    for (std::size_t run = 0; run < asked_per_run.size(); ++run) {
        EXPECT_LE(asked_per_run[run], 1u + slice) << run;
        EXPECT_GE(asked_per_run[run], 2u) << run;
        EXPECT_EQ(behind[run], run + 1 < asked_per_run.size()) << run;
    }
    std::vector<std::string> records;
    for (const std::string& a : asked())
        if (a.rfind("20/50 ", 0) == 0) records.push_back(a.substr(6));
    ASSERT_EQ(records.size(), last);
    for (std::uint32_t n = 1; n <= last; ++n) EXPECT_EQ(records[n - 1], std::to_string(n));
    for (std::uint32_t n = 1; n <= last; ++n) EXPECT_EQ(local_record(n)[40], static_cast<char>('A' + n % 26)) << n;
    EXPECT_EQ(q.next_record(), static_cast<long>(last));
    // Request 59 ends the transfer: nothing is left to follow.
    set_count(last + 40);
    for (std::uint32_t n = last + 1; n <= last + 40; ++n) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04u", n);
        put(n, journal_record('0', digits, 'z'));
    }
    q.TransferOrderQueue(flag);
    EXPECT_TRUE(q.behind());
    q.StopTransfer();
    EXPECT_FALSE(q.behind());
}

// The server's copy of the queue not found after it was asked for: an error box when the server
// answered the request, only a trace line when it did not answer (a stalled or lost server made no
// file, and the operator can do nothing about it); the local copy stays either way.
TEST_F(TransferTest, AQueueCopyMissingWhileTheServerDoesNotAnswerIsNoErrorBox) {
    struct Case {
        const char* name;
        bool silent;
        bool box;
    } cases[] = {{"the server answered", false, true}, {"the server did not answer", true, false}};
    const std::string box = "Unable to find File Orderw.que--File Status ERROR!";
    for (const auto& c : cases) {
        restart();
        window.calls.clear();
        serve();
        set_silent_services(false);
        files().PrepareFolders();
        site.write("C/RunDir/ORDER.QUE", std::string(128, 'L'));
        set_count(1);
        bool flag = true;
        ASSERT_EQ(files().order_queue().RunOrderQueueTask(flag, 0), 0);
        set_silent_services(c.silent);
        fetch(flag);
        const auto shown = messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), box), c.box ? 1 : 0) << c.name;
        if (!c.box) {
            EXPECT_TRUE(trace.contains("Orderw.que not found")) << c.name;
        }
        EXPECT_EQ(read("C/RunDir/ORDER.QUE"), std::string(128, 'L')) << c.name;
        set_silent_services(false);
    }
}

TEST_F(TransferTest, TheBackupIsRefreshedAtMostEveryTenMinutesAndAFailedCopyKeepsTheOldOne) {
    serve();
    start_transfer(1);
    site.write("C/RunDir/POS-R", "old data");
    site.write("C/RunDir/POS-R.XXX", "old index");
    site.write("C/Pos/POS-B", std::string(5000, 'D'));
    site.write("C/Pos/POS-B.XXX", std::string(3000, 'I'));
    OrderQueueTransfer& q = files().order_queue();
    const std::size_t before = server->bodies().size();
    q.RefreshBackupDataBase();  // starts the clock only
    clock.advance(599);
    q.RefreshBackupDataBase();
    EXPECT_EQ(server->bodies().size(), before);
    clock.advance(1);
    faults.fail_after_bytes(6000);
    q.RefreshBackupDataBase();
    ASSERT_EQ(server->bodies().size(), before + 1);
    EXPECT_EQ(server->bodies().back(), service_request(0));
    refresh();
    EXPECT_EQ(read("C/RunDir/POS-R"), "old data");
    EXPECT_EQ(read("C/RunDir/POS-R.XXX"), "old index");
    faults.heal();
    clock.advance(600);
    q.RefreshBackupDataBase();
    refresh();
    EXPECT_EQ(read("C/RunDir/POS-R"), std::string(5000, 'D'));
    EXPECT_EQ(read("C/RunDir/POS-R.XXX"), std::string(3000, 'I'));
    // No new file on the server: the terminal says so and keeps its copy.
    std::filesystem::remove(site.path() / "C/Pos/POS-B");
    clock.advance(600);
    q.RefreshBackupDataBase();
    refresh();
    EXPECT_EQ(read("C/RunDir/POS-R"), std::string(5000, 'D'));
    EXPECT_TRUE(trace.contains("POS\\POS-B did not come from the server: the local copy stays"));
}

// The first fetch waits for each of the server's copies by looking at it on the transfer's runs,
// by the clock, never by sleeping on the caller's thread: every run returns with the fetch still
// waiting until the copy is stable (two looks 500 ms apart with the same size, a missing file
// looked at again after 1000 ms, ten looks at most), and the outcomes are the ones a fetch in one
// piece has: the box only when the server answered, the local copy kept when nothing came.
TEST_F(TransferTest, TheFirstFetchWaitsForTheServersCopiesByTheClockWithoutSleeping) {
    struct Case {
        const char* name;
        std::function<std::size_t(std::int64_t)> queue_bytes;  // the share's Orderw.Que at a time, 0: none
        bool silent;
        std::int64_t over_at_ms;  // the Orderw.que wait, then 500 ms for each of POS-B and SKU-B
        std::string local_queue;
    };
    const auto at_once = [](std::int64_t) -> std::size_t { return 256; };
    const auto late_and_growing = [](std::int64_t t) -> std::size_t { return t < 1000 ? 0 : t < 1500 ? 100 : 300; };
    const auto never = [](std::int64_t) -> std::size_t { return 0; };
    const Case cases[] = {
        {"there at once, answered", at_once, false, 500 + 1000, std::string(256, 'w')},
        {"there at once, silent", at_once, true, 500 + 1000, std::string(256, 'w')},
        {"late and growing, answered", late_and_growing, false, 2000 + 1000, std::string(300, 'w')},
        {"late and growing, silent", late_and_growing, true, 2000 + 1000, std::string(300, 'w')},
        {"never, answered", never, false, 10000 + 1000, std::string(128, 'L')},
        {"never, silent", never, true, 10000 + 1000, std::string(128, 'L')},
    };
    const std::string box = "Unable to find File Orderw.que--File Status ERROR!";
    for (const auto& c : cases) {
        restart();
        window.calls.clear();
        const std::size_t traced = trace.lines().size();
        clock.sleeps.clear();
        serve();
        set_silent_services(false);
        files().PrepareFolders();
        std::filesystem::remove(site.path() / "C/Pos/Orderw.Que");
        site.write("C/RunDir/ORDER.QUE", std::string(128, 'L'));
        site.write("C/Pos/POS-B", "pos data");
        site.write("C/Pos/POS-B.XXX", "pos index");
        site.write("C/Pos/SKU-B", "sku data");
        site.write("C/Pos/SKU-B.XXX", "sku index");
        set_count(1);
        OrderQueueTransfer& q = files().order_queue();
        bool flag = true;
        ASSERT_EQ(q.RunOrderQueueTask(flag, 0), 0);
        set_silent_services(c.silent);
        const std::int64_t start = clock.elapsed_ms();
        std::int64_t over_at = -1;
        for (int run = 0; run < 1000 && over_at < 0; ++run) {
            const std::int64_t t = clock.elapsed_ms() - start;
            if (const std::size_t bytes = c.queue_bytes(t)) site.write("C/Pos/Orderw.Que", std::string(bytes, 'w'));
            EXPECT_EQ(q.TransferOrderQueue(flag), 0) << c.name;
            if (q.fetching()) {
                EXPECT_TRUE(q.behind()) << c.name << " at " << t;
                EXPECT_FALSE(q.files_fetched()) << c.name;
            } else {
                over_at = t;
            }
            clock.advance_ms(100);
        }
        set_silent_services(false);
        EXPECT_EQ(over_at, c.over_at_ms) << c.name;
        EXPECT_TRUE(clock.sleeps.empty()) << c.name;
        EXPECT_TRUE(q.files_fetched()) << c.name;
        EXPECT_FALSE(q.behind()) << c.name;
        // Each service asked once, in its order.
        const auto all = asked();
        EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.begin() + 4),
                  (std::vector<std::string>{"98/7", "98/0", "98/1"}))
            << c.name;
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& a) { return a[0] == '9'; }), 3)
            << c.name;
        const auto shown = messages();
        const bool box_due = c.local_queue[0] == 'L' && !c.silent;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), box), box_due ? 1 : 0) << c.name;
        EXPECT_EQ(traced_since(traced, "Orderw.que not found"), c.local_queue[0] == 'L' && c.silent) << c.name;
        EXPECT_TRUE(read("C/RunDir/ORDER.QUE") == c.local_queue) << c.name;
        EXPECT_EQ(read("C/RunDir/POS-R"), "pos data") << c.name;
        EXPECT_EQ(read("C/RunDir/SKU-R.XXX"), "sku index") << c.name;
    }
}

// A POS-B that never comes ends the fetch without the SKU copy; a SKU-B that never comes (a site
// without SKU data base) ends it after its ten looks. Neither is a box, and the records follow.
TEST_F(TransferTest, ADataBaseCopyThatNeverComesEndsTheFetchAfterItsLooksWithoutABox) {
    struct Case {
        const char* missing;
        std::vector<std::string> services;
        std::int64_t over_at_ms;
        const char* sku_local;
    } cases[] = {
        {"C/Pos/POS-B", {"98/7", "98/0"}, 500 + 10000, "old sku"},
        {"C/Pos/SKU-B", {"98/7", "98/0", "98/1"}, 500 + 500 + 10000, "old sku"},
    };
    for (const auto& c : cases) {
        restart();
        const std::size_t traced = trace.lines().size();
        window.calls.clear();
        serve();
        start_transfer(1);
        site.write("C/RunDir/SKU-R", "old sku");
        for (const char* f : {"C/Pos/POS-B", "C/Pos/POS-B.XXX", "C/Pos/SKU-B", "C/Pos/SKU-B.XXX"})
            site.write(f, "new copy");
        std::filesystem::remove(site.path() / c.missing);
        set_count(2);
        put(1, journal_record('0', "0001", 'r'));
        OrderQueueTransfer& q = files().order_queue();
        bool flag = true;
        const std::int64_t start = clock.elapsed_ms();
        int result = -1;
        for (int run = 0; run < 1000; ++run) {
            result = q.TransferOrderQueue(flag);
            if (!q.fetching()) break;
            clock.advance_ms(100);
        }
        EXPECT_EQ(clock.elapsed_ms() - start, c.over_at_ms) << c.missing;
        EXPECT_TRUE(clock.sleeps.empty()) << c.missing;
        std::vector<std::string> services;
        for (const auto& a : asked())
            if (a[0] == '9') services.push_back(a);
        EXPECT_EQ(services, c.services) << c.missing;
        EXPECT_TRUE(messages().empty()) << c.missing;
        const std::string share_name = std::string(c.missing + 2);  // "Pos/POS-B"
        EXPECT_TRUE(traced_since(traced, share_name.substr(4) + " did not come from the server")) << c.missing;
        EXPECT_EQ(read("C/RunDir/SKU-R"), c.sku_local) << c.missing;
        // The fetch over, the same run went on to the records.
        EXPECT_EQ(result, 0) << c.missing;
        EXPECT_EQ(local_record(1)[40], 'r') << c.missing;
    }
}

// Request 407 while the first fetch waits for a copy takes that fetch a step further when its
// pause has passed and returns at once; it never asks the server for a second copy, nor starts
// the backup refresh in between. A busy terminal's task runs go on with it as well.
TEST_F(TransferTest, Request407DuringTheFetchInStepsGoesOnWithItAndNeverStartsAnother) {
    serve();
    start_transfer(1);
    site.write("C/Pos/POS-B", "pos data");
    site.write("C/Pos/POS-B.XXX", "pos index");
    site.write("C/Pos/SKU-B", "sku data");
    site.write("C/Pos/SKU-B.XXX", "sku index");
    OrderQueueTransfer& q = files().order_queue();
    BridgeState state;
    state.order_queue_enabled = true;
    state.idle_poll_count = OrderQueueTransfer::kIdlePolls;
    files().RunOrderQueueTask(state);  // starts the backup's clock and the full fetch
    ASSERT_TRUE(q.fetching());
    EXPECT_EQ(asked(), (std::vector<std::string>{"20/52 0", "98/7"}));
    // Before the pause has passed: nothing asked, nothing looked at twice, nothing copied.
    EXPECT_EQ(files().TransferOrderQueue(state), 0);
    EXPECT_TRUE(q.fetching());
    EXPECT_EQ(asked(), (std::vector<std::string>{"20/52 0", "98/7"}));
    EXPECT_FALSE(exists("C/RunDir/ORDER.QUE"));
    // The backup is due meanwhile, but the fetch brings it.
    clock.advance(OrderQueueTransfer::kRefreshSeconds);
    EXPECT_EQ(files().TransferOrderQueue(state), 0);
    EXPECT_EQ(read("C/RunDir/ORDER.QUE"), std::string(256, 'w'));
    EXPECT_EQ(asked(), (std::vector<std::string>{"20/52 0", "98/7", "98/0"}));
    EXPECT_TRUE(q.fetching());
    // The terminal busy: the task goes on with the fetch all the same.
    state.idle_poll_count = 0;
    clock.advance_ms(500);
    files().RunOrderQueueTask(state);
    EXPECT_EQ(read("C/RunDir/POS-R"), "pos data");
    EXPECT_TRUE(q.behind());
    clock.advance_ms(500);
    files().RunOrderQueueTask(state);
    EXPECT_FALSE(q.fetching());
    EXPECT_TRUE(q.files_fetched());
    EXPECT_EQ(read("C/RunDir/SKU-R"), "sku data");
    EXPECT_EQ(asked(), (std::vector<std::string>{"20/52 0", "98/7", "98/0", "98/1", "20/52 1"}));
    EXPECT_TRUE(clock.sleeps.empty());
}

// Request 59 drops a fetch that waits for a copy: nothing more is looked at or asked for it, and
// the next first transfer fetches again from the start.
TEST_F(TransferTest, StoppingTheTransferDropsTheFetchInStepsAndTheNextTransferStartsItAgain) {
    serve();
    start_transfer(1);
    OrderQueueTransfer& q = files().order_queue();
    bool flag = true;
    q.TransferOrderQueue(flag);
    ASSERT_TRUE(q.fetching());
    q.StopTransfer();
    EXPECT_FALSE(q.fetching());
    EXPECT_FALSE(q.behind());
    clock.advance_ms(1000);
    EXPECT_EQ(q.TransferOrderQueue(flag), 1);
    EXPECT_FALSE(exists("C/RunDir/ORDER.QUE"));
    ASSERT_EQ(q.RunOrderQueueTask(flag, 0), 0);  // the first run again
    EXPECT_EQ(fetch(flag), 0);
    EXPECT_EQ(read("C/RunDir/ORDER.QUE"), std::string(256, 'w'));
    std::vector<std::string> services;
    for (const auto& a : asked())
        if (a[0] == '9') services.push_back(a);
    // The second fetch in full (no POS-B on this server: it ends there).
    EXPECT_EQ(services, (std::vector<std::string>{"98/7", "98/7", "98/0"}));
}

TEST_F(TransferTest, NothingMovesBeforeTheFirstRunOrWithoutALink) {
    unconnected();
    bool flag = true;
    EXPECT_EQ(files().order_queue().TransferOrderQueue(flag), 1);  // not active yet
    files().order_queue().RunOrderQueueTask(flag, 0);
    EXPECT_EQ(files().order_queue().TransferOrderQueue(flag), 0);  // no main link
    EXPECT_FALSE(files().order_queue().files_fetched());
}

}  // namespace
}  // namespace pos::shell
