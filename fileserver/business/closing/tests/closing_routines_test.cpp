// The closing's routines alone, on a temporary site with a keyed data base: the archive cycle's
// files and log, the plan of its renames, the employee accountability clear (built, not run by a
// closing) and the terminal program download against a terminal that drives its rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "fileserver/business/closing/archive_cycle.h"
#include "fileserver/business/closing/closing_cycles.h"
#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/closing/program_download.h"
#include "fileserver/business/shared/tests/biz_test_db.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::biz {
namespace {

using testing::Rec;

// Both the charge queue's header record and a block of the download are measured in this size, so
// the program files below are sized in multiples of it.
constexpr std::size_t kRecord = 128;

// A site whose data base is open for as long as the object lives. The context's trace keeps a
// pointer to this object, so a Site must stay where it was built: a copy would go on logging into
// the first one's log.
struct Site {
    // The list is taken by value because two records of the site's own are added to the caller's
    // before the data base is made and opened.
    explicit Site(std::vector<Rec> records = {}) {
        site.mkdir("C/Pos");
        records.push_back(Rec("001600"));
        records.push_back(testing::location_record());
        testing::make_data_base(records);
        testing::open_data_base(keyed, ctx);
        ctx.trace = [this](std::string_view line) { log.emplace_back(line); };
    }
    // This body runs before the members are destroyed, so the key file and the data file are
    // closed while the temporary folder still exists.
    ~Site() {
        int status = 0;
        keyed.cclfx(1, &status);
        keyed.cclfd(ctx.pos_r_fcb, &status);
    }
    std::string file(const std::string& name) { return testsupport::read_file(ctx.resolve(name)); }
    bool exists(const std::string& name) { return std::filesystem::exists(ctx.resolve(name)); }
    // The 256 bytes of the record with this key, or an empty string when the key is not found or
    // the read fails. The key is filled up with blanks to 32 bytes, so "191001" asks for the key
    // with nothing after the number; a key longer than 32 characters would overrun the probe.
    std::string record(const std::string& key) {
        std::uint8_t probe[32];
        std::memset(probe, ' ', sizeof probe);
        std::memcpy(probe, key.data(), key.size());
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        if (!keyed.cfind(1, 1, probe, &n, &tag, &found)) return {};
        std::uint8_t r[256];
        // A status of 1 beforehand makes a read that never sets it count as failed.
        int status = 1;
        keyed.crdbk(ctx.pos_r_fcb, n, r, &status);
        return status == 0 ? std::string(reinterpret_cast<char*>(r), 256) : std::string();
    }
    // The lines come back in the order they were logged, which lets a test check the first and the
    // last step.
    std::vector<std::string> lines_with(const std::string& part) const {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

    // 15 March 2001, 03:00:01. The stamps expected below follow from it: date 031501, time 030001.
    testsupport::PinnedClock clock{2001, 3, 15, 3, 0, 1};
    testsupport::TempSiteRoot site;
    queues::ServerContext ctx;
    kdb::KeyedFiles keyed;
    std::vector<std::string> log;
};

TEST(ArchiveCycleTest, JournalsChargeQueueAndLogsOfOneCycle) {
    Site s;
    s.site.write("C/Pos/OrderQ.Seq", "the day's journal");
    // OrderQ1 and OrderQ2 are left out on purpose: a gap in the generations must not keep an older
    // file from moving on, here from 3 to 4.
    s.site.write("C/Pos/OrderQ3.Seq", "three days ago");
    s.site.write("C/Pos/COMMUN.LOG", "today's statistics");
    s.site.write("C/Pos/Commun1.Log", "yesterday's");
    s.site.write("C/Pos/Commun3.Log", "the oldest");
    s.site.write("C/Pos/Charge.Que", "the day's charges");
    DataBaseBackups backups(s.ctx);
    ArchiveCycle cycle(s.ctx, backups);
    CycleSettings settings;
    // Hours and minutes as one number: 300 is 03:00 and ends up as the last four digits of the
    // stamp 0315010300.
    settings.closing_time = 300;
    settings.last_order_number = 1234;
    cycle.set_settings(settings);
    // ORDER.QUE has to exist before the checks at the end, which compare its stamp and order
    // number with those of the charge queue's header.
    ASSERT_TRUE(cycle.write_new_order_queue());
    std::int16_t status = 0;
    cycle.stofd2(status);
    EXPECT_EQ(status, 1);

    // The order journal: one removal line and seven renames, logged also for absent sources.
    const auto journal = s.lines_with("Transaction File: OrderQ");
    // The oldest file goes first and the day's journal moves last, so a rename finds its target's
    // name already freed by the step before it.
    ASSERT_EQ(journal.size(), 8u);
    EXPECT_EQ(journal.front(), "[stofd2] Removing Transaction File: OrderQ7.Seq");
    EXPECT_EQ(journal.back(), "[stofd2] Renaming Transaction File: OrderQ.Seq To: OrderQ1.Seq");
    EXPECT_EQ(s.file("OrderQ1.Seq"), "the day's journal");
    EXPECT_EQ(s.file("OrderQ4.Seq"), "three days ago");
    // The charge queue: the day's one is charge1, the new one is its header record alone, with
    // the last order number as the new ORDER.QUE carries it.
    EXPECT_EQ(s.file("Charge1.que"), "the day's charges");
    const std::string charge = s.file("Charge.Que");
    ASSERT_EQ(charge.size(), kRecord);
    // The expected header is a blank record with fields put over it. Each replacement is as long
    // as what it replaces, so the length stays 128: time at 30, date at 40, date with closing time
    // at 80, order number at 100, line end at 126.
    std::string want(kRecord, ' ');
    want.replace(0, 4, "0001").replace(5, 5, "CLOSE").replace(10, 11, "ORDER   QUE");
    want.replace(30, 6, "030001").replace(40, 6, "031501").replace(80, 10, "0315010300").replace(100, 4, "1234");
    want.replace(126, 2, "\r\n");
    EXPECT_EQ(charge, want);
    EXPECT_EQ(s.file("order.que").substr(80, 10), "0315010300");
    EXPECT_EQ(s.file("order.que").substr(100, 4), "1234");
    EXPECT_EQ(s.file("Commun1.Log"), "today's statistics");
    EXPECT_EQ(s.file("Commun2.Log"), "yesterday's");
    // The oldest log is dropped even though no Commun2.Log was there to take its place, and the
    // day's log is moved rather than copied.
    EXPECT_FALSE(s.exists("Commun3.Log"));
    EXPECT_FALSE(s.exists("COMMUN.LOG"));
}

// Each case runs the cycle on a site of its own, without settings or a new order queue, so that
// what becomes of Fuel1.que depends on the two fuel files alone.
TEST(ArchiveCycleTest, FuelQueueCopy) {
    struct Case {
        const char* name;
        const char* fuel;   // FUEL.QUE, nullptr: none
        const char* fuel1;  // Fuel1.que before
        const char* after;  // Fuel1.que after, nullptr: none
    } cases[] = {
        {"copied over the old copy", "300 bytes of counters", "yesterday", "300 bytes of counters"},
        {"no FUEL.QUE leaves the copy", nullptr, "yesterday", "yesterday"},
        {"none at all", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site s;
        if (c.fuel) s.site.write("C/Pos/FUEL.QUE", c.fuel);
        if (c.fuel1) s.site.write("C/Pos/Fuel1.que", c.fuel1);
        DataBaseBackups backups(s.ctx);
        ArchiveCycle cycle(s.ctx, backups);
        std::int16_t status = 0;
        cycle.stofd2(status);
        // No file of this name may stay behind, whether or not there was anything to copy.
        EXPECT_FALSE(s.exists("Fuel1.que.new"));
        EXPECT_EQ(s.exists("Fuel1.que"), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(s.file("Fuel1.que"), c.after);
        }
        // A line about the fuel file is logged exactly when there is one to copy, unlike the order
        // journal, whose steps are logged for absent sources too.
        EXPECT_EQ(s.lines_with("Fuel").empty(), c.fuel == nullptr);
    }
}

// The result is an errno value, 0 for a rename that was done. After both refusals the two files
// must still hold their own contents.
TEST(CyclePlanTest, ARenameNeverReplacesAFile) {
    Site s;
    s.site.write("C/Pos/a.que", "a");
    s.site.write("C/Pos/b.que", "b");
    // The target differs from the existing b.que in case alone, so this also shows that the check
    // for a taken name ignores case, as the terminals' file system does.
    EXPECT_EQ(rename_refusing_target(s.ctx, "a.que", "B.QUE"), EEXIST);
    EXPECT_EQ(rename_refusing_target(s.ctx, "missing.que", "c.que"), ENOENT);
    EXPECT_EQ(s.file("a.que"), "a");
    EXPECT_EQ(s.file("b.que"), "b");
    EXPECT_EQ(rename_refusing_target(s.ctx, "a.que", "c.que"), 0);
    EXPECT_EQ(s.file("c.que"), "a");
}

TEST(CyclePlanTest, APlanTakenAgainFromItsMarksEndsWhereTheWholeRunEnds) {
    // Three generations moved on: each action's source is an earlier action's target.
    const std::vector<CycleAction> actions = {
        plan_step(CycleAction::kDelete, "g3.que"),
        plan_step(CycleAction::kRename, "g2.que", "g3.que"),
        plan_step(CycleAction::kRename, "g1.que", "g2.que"),
        plan_step(CycleAction::kRename, "new.que", "g1.que"),
    };
    // Each pass breaks the plan off after a different action and lets finish_interrupted_cycle do
    // the rest. Doing an action twice would show: a second delete of g3.que after the first rename
    // would lose "two".
    for (std::size_t stop = 0; stop < actions.size(); ++stop) {
        SCOPED_TRACE(stop);
        Site s;
        s.site.write("C/Pos/g1.que", "one");
        s.site.write("C/Pos/g2.que", "two");
        s.site.write("C/Pos/g3.que", "three");
        s.site.write("C/Pos/new.que", "new");
        CyclePlan plan(s.ctx, "[test] ");
        ASSERT_TRUE(plan.begin(actions));
        // The run ends when the callback returns false. With stop at 0 it ends at the first action
        // and the mark loaded below is 1; with stop at 3 all four are marked and the plan is still
        // pending.
        plan.run([stop](std::size_t done) { return done != stop; });
        ASSERT_TRUE(plan.pending());
        std::vector<CycleAction> loaded;
        std::size_t done = 0;
        ASSERT_TRUE(plan.load(&loaded, &done));
        EXPECT_EQ(done, stop + 1);
        ASSERT_EQ(loaded.size(), actions.size());
        EXPECT_EQ(loaded[1].from, "g2.que");
        EXPECT_EQ(loaded[1].to, "g3.que");
        // The call gets the context alone, not the plan object, so it has to find the pending plan
        // by itself, as after a restart.
        EXPECT_TRUE(finish_interrupted_cycle(s.ctx));
        EXPECT_FALSE(plan.pending());
        // Every file has moved on by one generation: "three" is deleted, "two" is now g3, "one" g2
        // and "new" g1, wherever the run was broken off.
        EXPECT_EQ(s.file("g1.que"), "new");
        EXPECT_EQ(s.file("g2.que"), "one");
        EXPECT_EQ(s.file("g3.que"), "two");
        EXPECT_FALSE(s.exists("new.que"));
        EXPECT_FALSE(finish_interrupted_cycle(s.ctx)) << "nothing left to finish";
    }
}

TEST(EmployeeAccountabilityTest, ClearsTheAccountabilityRecordsOnly) {
    // The full key has 22 characters: 19, the employee number 1001, twelve blanks and the kind
    // 0002. The next two keys each differ in one part, the kind or the missing number, and their
    // records must be left alone.
    const std::string account = "191001" + std::string(12, ' ') + "0002";
    const std::string other_kind = "191001" + std::string(12, ' ') + "0003";
    const std::string no_number = "19" + std::string(16, ' ') + "0002";
    // In the accountability record KEPT overwrites the last letter of LAST BYTES: bytes 130-138
    // lie at the end of the part to be cleared, and byte 139 is the first one to be kept.
    Site s({Rec("191001").text(46, "SMITH JOHN").u16(54, 3).text(60, "MAIN DATA").u16(74, 1),
            Rec(account).u16(54, 3).text(60, "ACCOUNT DATA").text(130, "LAST BYTES").text(139, "KEPT"),
            Rec(other_kind).text(60, "OTHER KIND"), Rec(no_number).text(60, "NO NUMBER")});
    const std::string main_before = s.record("191001"), other_before = s.record(other_kind),
                      blank_before = s.record(no_number), account_before = s.record(account);
    EXPECT_EQ(cycle_employee_accountability(s.ctx), 1);
    const std::string after = s.record(account);
    ASSERT_EQ(after.size(), 256u);
    // Two parts become zero, bytes 54-55 and 60-138. The checks after this compare everything
    // around them, including the four bytes 56-59 between the two, with the record as it was.
    EXPECT_EQ(after.substr(54, 2), std::string(2, '\0'));
    EXPECT_EQ(after.substr(60, 79), std::string(79, '\0'));
    EXPECT_EQ(after.substr(0, 54), account_before.substr(0, 54));
    EXPECT_EQ(after.substr(56, 4), account_before.substr(56, 4));
    EXPECT_EQ(after.substr(139), account_before.substr(139));
    // The main record has the same employee number and data at the same places, yet stays whole
    // because its key ends in blanks.
    EXPECT_EQ(s.record("191001"), main_before);
    EXPECT_EQ(s.record(other_kind), other_before);
    EXPECT_EQ(s.record(no_number), blank_before);
}

// A terminal that drives the download: each answer it gets is followed by its next request,
// the next block after a block, the end after the end.
class DrivingTerminal : public queues::TerminalTransport, public queues::StatusDisplay {
public:
    explicit DrivingTerminal(int address) : address_(address) {}
    // Sending drives the exchange: the answer is kept for the checks and the terminal's next
    // request is queued at once, so the routine finds it at its next receive and no thread is
    // needed.
    bool send_to_terminal(int address, const std::uint8_t* data, std::size_t length) override {
        answers.emplace_back(data, data + length);
        // A message for another address, or of another length, is kept among the answers but
        // brings no request.
        if (address != address_ || length != download::kMessageBytes) return true;
        std::vector<std::uint8_t> next(download::kMessageBytes, 0);
        next[download::kRequester] = static_cast<std::uint8_t>(address_);
        next[download::kBlockCode] = data[download::kBlockCode];
        // Kind 2 is neither start nor end and so asks for the next block; an end is answered with
        // an end.
        next[download::kKind] = data[download::kKind] == download::kEnd ? download::kEnd : 2;
        // Asking for record 1 again and again plays a terminal that makes no progress; otherwise
        // the request carries the record number of the answer it follows.
        if (ask_first_again) {
            platform::put_u16(next.data() + download::kRecordNumber, 1);
        } else {
            std::memcpy(next.data() + download::kRecordNumber, data + download::kRecordNumber, 2);
        }
        if (!stop_answering) requests.push_back(next);
        return true;
    }
    // An empty queue gives -1 at once, whatever wait was asked for, so a silent terminal costs the
    // test no time. What does not fit the caller's buffer is dropped with the request.
    long receive_from_terminal(int, std::uint8_t* buffer, std::size_t capacity, int) override {
        if (requests.empty()) return -1;
        const std::size_t n = std::min(capacity, requests.front().size());
        std::memcpy(buffer, requests.front().data(), n);
        requests.pop_front();
        return static_cast<long>(n);
    }
    void display_terminal_line(int, int, int, std::string_view text) override { shown.emplace_back(text); }
    void display_pane_text(std::string_view) override {}
    void display_error_text(std::string_view) override {}

    std::deque<std::vector<std::uint8_t>> requests;
    std::vector<std::vector<std::uint8_t>> answers;
    // Lines shown for the terminal, oldest first; pane and error texts are not kept.
    std::vector<std::string> shown;
    bool stop_answering = false;
    bool ask_first_again = false;  // a terminal that never moves on

private:
    int address_;
};

// Puts a start request into the shared message buffer, cleared first so that nothing of an earlier
// message is left. The name must have 11 characters, padded with blanks and without a point:
// "MEPLOD  COM" is MEPLOD.COM.
void start_request(queues::ServerContext& ctx, int address, std::uint8_t code, const char* name11) {
    std::memset(ctx.message, 0, sizeof ctx.message);
    ctx.message[download::kRequester] = static_cast<std::uint8_t>(address);
    ctx.message[download::kBlockCode] = code;
    ctx.message[download::kKind] = download::kStart;
    platform::put_u16(ctx.message + download::kRecordNumber, 1);
    std::memcpy(ctx.message + download::kName, name11, download::kNameBytes);
}

// Terminal 5's download of `name` through the routine, `terminal` answering its rounds; the
// routine's status.
std::int16_t serve_download(Site& s, DrivingTerminal& terminal, std::uint8_t code, const char* name) {
    s.ctx.transport = &terminal;
    s.ctx.status = &terminal;
    start_request(s.ctx, 5, code, name);
    // Starting from 1, a 0 at the end can only have been set by the routine.
    std::int16_t status = 1;
    download_terminal_program(s.ctx, 5, status);
    // The terminal belongs to the caller and may be gone before the site is, so the context must
    // not keep pointers to it.
    s.ctx.transport = nullptr;
    s.ctx.status = nullptr;
    return status;
}

TEST(ProgramDownloadTest, ATerminalsRoundsGetTheWholeFileThenLoaded) {
    struct Case {
        const char* name;
        std::uint8_t code;
        std::size_t bytes;        // the program file's size
        // With eight records a block holds 1024 bytes, so 20 x 128 + 44 = 2604 bytes take three
        // blocks, the last one partly filled. With one record, 384 bytes take three full blocks.
        std::size_t data_rounds;  // answers of kind 1
    } cases[] = {
        {"eight records a block, 2.5 blocks", download::kEightRecords, 20 * kRecord + 44, 3},
        {"one record a block", download::kOneRecord, 3 * kRecord, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site s({Rec("17005").text(70, "POSPROG ")});
        std::string image(c.bytes, '\0');
        // The letters repeat every 26 bytes and neither block size is a multiple of 26, so a block
        // that is repeated or out of place changes the text received.
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>('A' + i % 26);
        s.site.write("C/Pos/POSPROG.COM", image);
        DrivingTerminal terminal(5);
        const std::int16_t status = serve_download(s, terminal, c.code, "PROGRAM COM");
        EXPECT_EQ(status, 0);
        // One answer more than the data blocks: the end message.
        ASSERT_EQ(terminal.answers.size(), c.data_rounds + 1);
        std::string received;
        for (std::size_t i = 0; i < c.data_rounds; ++i) {
            const auto& a = terminal.answers[i];
            EXPECT_EQ(a[download::kKind], download::kData);
            EXPECT_EQ(a[download::kAddress], 5);
            const std::size_t per = c.code == download::kEightRecords ? 8 : 1;
            // Whole blocks are put together, the last one with its filling, so that the check
            // below can look at the bytes after the program's end.
            received.append(reinterpret_cast<const char*>(a.data() + download::kRecords), per * kRecord);
        }
        EXPECT_EQ(terminal.answers.back()[download::kKind], download::kEnd);
        EXPECT_EQ(received.substr(0, c.bytes), image);
        // For the first case 3072 bytes are received for a file of 2604, which leaves 468 bytes of
        // 0x1A; the second case leaves none.
        EXPECT_EQ(received.substr(c.bytes), std::string(received.size() - c.bytes, '\x1a'));
        EXPECT_EQ(terminal.shown.front(), "Loading: POSPROG.COM");
        EXPECT_EQ(terminal.shown.back(), "Loaded: POSPROG.COM");
    }
}

// Where the expected program is empty, the download itself is run as well, to show that the
// refusal reaches the terminal's line and that nothing is sent.
TEST(ProgramDownloadTest, OnlyPlainNamesOfThePosFolderAreSent) {
    struct Case {
        const char* name;
        int address;
        const char* record_name;  // the terminal record's bytes 70-77, nullptr: no record
        const char* asked;
        const char* program;      // empty: refused
    } cases[] = {
        {"default", 5, nullptr, "MEPLOD  COM", "MEPLOD.COM"},
        {"address 2", 2, nullptr, "PROGRAM COM", "TORWIX.COM"},
        {"the record's name", 5, "POSPROG ", "PROGRAM COM", "POSPROG.COM"},
        {"a blank record name", 5, "        ", "PROGRAM COM", "MEPLOD.COM"},
        {"a parent folder", 5, "..\\ETC  ", "PROGRAM COM", ""},
        {"a drive", 5, "C:PROG  ", "PROGRAM COM", ""},
        {"a folder", 5, "BIN/SH  ", "PROGRAM COM", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rec> records;
        // The address takes two digits in the key, so address 5 is looked up as 17005.
        if (c.record_name) records.push_back(Rec("170" + std::string(c.address < 10 ? "0" : "") + std::to_string(c.address)).text(70, c.record_name));
        Site s(records);
        start_request(s.ctx, c.address, download::kEightRecords, c.asked);
        // The test writes no program files: the name comes from the request, the address and the
        // terminal's record alone.
        EXPECT_EQ(download_program_name(s.ctx, c.address, s.ctx.message), c.program);
        if (std::string(c.program).empty()) {
            DrivingTerminal terminal(c.address);
            s.ctx.transport = &terminal;
            s.ctx.status = &terminal;
            std::int16_t status = 1;
            download_terminal_program(s.ctx, c.address, status);
            // A refusal leaves the status as it was, sends no answer at all and shows exactly one
            // line.
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(terminal.answers.empty());
            EXPECT_EQ(terminal.shown, std::vector<std::string>{"Data Err"});
            s.ctx.transport = nullptr;
            s.ctx.status = nullptr;
        }
    }
}

TEST(ProgramDownloadTest, ATerminalThatStopsAskingEndsTheRoutine) {
    Site s;
    // Forty records are five blocks of eight, so there is still a lot to send when the terminal
    // falls silent after the first.
    s.site.write("C/Pos/MEPLOD.COM", std::string(40 * kRecord, 'x'));
    DrivingTerminal terminal(5);
    terminal.stop_answering = true;
    const std::int16_t status = serve_download(s, terminal, download::kEightRecords, "MEPLOD  COM");
    EXPECT_EQ(status, 1);
    // The first block is sent once; waiting in vain for the next request does not send it again.
    EXPECT_EQ(terminal.answers.size(), 1u);
    EXPECT_EQ(terminal.shown.back(), "Rx Error");
}

TEST(ProgramDownloadTest, ATerminalThatNeverMovesOnIsServedABoundedNumberOfRounds) {
    Site s;
    s.site.write("C/Pos/MEPLOD.COM", std::string(16 * kRecord, 'x'));
    DrivingTerminal terminal(5);
    terminal.ask_first_again = true;
    const std::int16_t status = serve_download(s, terminal, download::kEightRecords, "MEPLOD  COM");
    EXPECT_EQ(status, 1);
    // Sixteen records, two rounds' worth: after the start, one round a record and a few more.
    EXPECT_GE(terminal.answers.size(), 3u);
    // The bound for sixteen records is 1 + 16 + 2 + 4 = 23 answers. Without one, this terminal
    // would keep the routine, and the test, running for ever.
    EXPECT_LE(terminal.answers.size(), 1u + 16 + 2 + download::kErrorLimit);
}

}  // namespace
}  // namespace pos::biz
