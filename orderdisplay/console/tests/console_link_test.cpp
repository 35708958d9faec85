// The console's main link against a loopback server standing for the terminal server and the file
// server, with a temporary site root as the console's C: drive and the server's share.
#include "orderdisplay/console/console_link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orderdisplay/console/tests/record_builder.h"
#include "platform/file.h"
#include "platform/socket.h"
#include "platform/testsupport/temp_site.h"
#include "common/records/record_table.h"
#include "common/hostlink/tests/link_peer.h"

namespace pos::od {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using shell::testing::frame_bytes;

// The server answers on this loopback address; nothing listens on kDeadHost.
constexpr char kServerHost[] = "127.0.0.2";
constexpr char kDeadHost[] = "127.0.0.3";

// Function 12 from frame address 6: address 6, length 12; "::::", function 12, length 4 + 8,
// command 98, service 7.
const Bytes kCopyRequest = {6, 0, 12, 0, ':', ':', ':', ':', 12, 0, 12, 0, 98, 0, 7, 0};

// Type 2 from address 6: address 6, length 12; destination 0, source 6, function 20, the
// sub-function, four zero bytes, then the u32.
Bytes Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes JournalRequest(std::uint8_t subfunction, std::uint32_t value) {
    Bytes b = {6, 0, 12, 0, 0, 6, 20, subfunction, 0, 0, 0, 0};
    const Bytes v = Le32(value);
    b.insert(b.end(), v.begin(), v.end());
    return b;
}

// The order queue file's own first record.
OrderRecord FileHeader() {
    return testing::build_record({1, {{0, "0001"}, {5, "OPEN "}, {10, "ORDER   QUE"}}});
}

// An order of one line: its header at `number` (1 line posted, none new), the line after it.
std::vector<OrderRecord> Order(int number, const char* order_no) {
    char low[8];
    std::snprintf(low, sizeof low, "%04d", number % 10000);
    char line_low[8];
    std::snprintf(line_low, sizeof line_low, "%04d", (number + 1) % 10000);
    return {testing::build_record({number,
                                   {{0, low},
                                    {4, "1130"},
                                    {8, "0"},
                                    {15, "0"},
                                    {20, order_no},
                                    {29, "CNTR 1"},
                                    {45, "    4.50"},
                                    {98, "E"},
                                    {102, "  1"},
                                    {105, "  0"}}}),
            testing::build_record(
                {number + 1, {{0, line_low}, {4, "1130"}, {8, "1"}, {15, "0"}, {20, order_no}}})};
}

std::string AsText(const std::vector<OrderRecord>& records) {
    std::string s;
    for (const auto& r : records) s.append(reinterpret_cast<const char*>(r.data()), r.size());
    return s;
}

// Stands for the terminal server with its file server at kServerHost: takes one connection at a
// time on a thread of its own and answers the console's requests. Command 98 service 7 writes the
// order queue's snapshot (and the journal) to the share before its two-zero-byte answer, as the
// file server does; sub-function 52 answers the journal's record count, 50 one journal record.
class FakeServer {
  public:
    explicit FakeServer(fs::path share, std::uint16_t port = 0) : share_(std::move(share)) {
        EXPECT_TRUE(listener_.listen(port, 5, kServerHost));
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeServer() {
        stop_ = true;
        Hangup();
        thread_.join();
    }

    std::uint16_t port() const { return listener_.local_port(); }

    // Records posted in the order of their numbers: into the queue and onto the journal.
    void Post(const std::vector<OrderRecord>& records) {
        std::lock_guard lock(mu_);
        for (const auto& r : records) {
            queue_.push_back(r);
            journal_.push_back(r);
        }
    }
    void ShortenJournal(std::size_t n) {
        std::lock_guard lock(mu_);
        journal_.resize(n);
    }
    void WriteSnapshots(bool on) {
        std::lock_guard lock(mu_);
        write_snapshot_ = on;
    }
    // Closes the connection of the moment; the server goes on listening.
    void Hangup() {
        std::lock_guard lock(mu_);
        if (conn_fd_ >= 0) ::shutdown(conn_fd_, SHUT_RDWR);
    }

    std::vector<Bytes> frames() const {
        std::lock_guard lock(mu_);
        return frames_;
    }
    int copy_requests() const {
        int n = 0;
        for (const auto& f : frames()) n += f == kCopyRequest ? 1 : 0;
        return n;
    }
    int connections() const {
        std::lock_guard lock(mu_);
        return connections_;
    }

  private:
    void Run() {
        while (!stop_) {
            bool readable = false;
            if (!listener_.wait(&readable, nullptr, 20) || !readable) continue;
            platform::TcpSocket conn;
            if (!listener_.accept(&conn)) continue;
            {
                std::lock_guard lock(mu_);
                conn_fd_ = conn.fd();
                ++connections_;
            }
            Serve(conn);
            std::lock_guard lock(mu_);
            conn_fd_ = -1;
            conn.close();
        }
    }

    bool ReadExact(platform::TcpSocket& s, std::uint8_t* out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            if (stop_) return false;
            bool readable = false;
            if (!s.wait(&readable, nullptr, 20)) {
                if (s.last_error() != 0) return false;
                continue;
            }
            if (!readable) continue;
            long r = s.recv(out + got, n - got);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

    void Serve(platform::TcpSocket& conn) {
        for (;;) {
            std::uint8_t head[4];
            if (!ReadExact(conn, head, sizeof head)) return;
            const std::uint16_t addr = static_cast<std::uint16_t>(head[0] | head[1] << 8);
            Bytes body(static_cast<std::size_t>(head[2] | head[3] << 8));
            if (!body.empty() && !ReadExact(conn, body.data(), body.size())) return;
            Bytes reply = Answer(Bytes(head, head + 4), body);
            Bytes out = frame_bytes(addr, reply);
            if (!conn.send_all(out.data(), out.size())) return;
        }
    }

    Bytes Answer(Bytes frame, const Bytes& body) {
        std::lock_guard lock(mu_);
        frame.insert(frame.end(), body.begin(), body.end());
        frames_.push_back(frame);
        if (frame == kCopyRequest) {
            if (write_snapshot_) {
                std::vector<OrderRecord> journal = journal_;
                fs::create_directories(share_ / "POS");
                std::FILE* f = std::fopen((share_ / "POS" / "Orderw.Que").c_str(), "wb");
                const std::string q = AsText(queue_);
                std::fwrite(q.data(), 1, q.size(), f);
                std::fclose(f);
                f = std::fopen((share_ / "POS" / "ORDERQ.Seq").c_str(), "wb");
                const std::string j = AsText(journal);
                std::fwrite(j.data(), 1, j.size(), f);
                std::fclose(f);
            }
            return {0, 0};
        }
        if (body.size() != 12 || body[2] != 20) return {0, 0};
        Bytes reply = {body[1], body[0], 20, body[3], 0, 0, 0, 0};
        const std::uint32_t value =
            static_cast<std::uint32_t>(body[8] | body[9] << 8 | body[10] << 16 | body[11] << 24);
        if (body[3] == 52) {
            const Bytes n = Le32(static_cast<std::uint32_t>(journal_.size()));
            reply.insert(reply.end(), n.begin(), n.end());
        } else if (body[3] == 50 && value >= 1 && value <= journal_.size()) {
            const OrderRecord& r = journal_[value - 1];
            reply.insert(reply.end(), r.begin(), r.end());
        }
        return reply;
    }

    fs::path share_;
    platform::TcpSocket listener_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mu_;
    int conn_fd_ = -1;
    int connections_ = 0;
    bool write_snapshot_ = true;
    std::vector<OrderRecord> queue_;
    std::vector<OrderRecord> journal_;
    std::vector<Bytes> frames_;
};

class ConsoleLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site.mkdir("C/pos");
        site.mkdir("C/Report");
    }

    fs::path Share(const char* host) const { return site.path() / "shares" / host / "C"; }

    std::unique_ptr<ConsoleLink> MakeLink(const std::string& server, std::uint16_t port,
                                          const std::string& working_directory = "C:\\Lorwen1") {
        ConsoleLinkEnv env{platform::default_fs(), [this] { return now; },
                           [this](int ms) {
                               pauses.push_back(ms);
                               if (on_pause) on_pause();
                           },
                           port};
        return std::make_unique<ConsoleLink>(
            std::move(env), ConsoleLinkSettings{server, 6, working_directory}, history, recall);
    }

    // The record numbers of the history, newest first.
    std::vector<int> HistoryNumbers() const {
        std::vector<int> numbers;
        for (int k = 1; k <= history.count(); ++k) numbers.push_back(record_number(*history.Entry(k)));
        return numbers;
    }

    // One timer-1 tick, a second after the last.
    LinkTick Tick(ConsoleLink& link) {
        now += 1000;
        return link.Tick();
    }

    testsupport::TempSiteRoot site;
    std::int64_t now = 0;
    std::vector<int> pauses;
    std::function<void()> on_pause;
    shell::RecordTable tables;
    OrderHistory history{tables};
    RecallRows recall;
};

TEST_F(ConsoleLinkTest, FirstConnectionFallsToTheListsSecondHostTakesTheCopyAndFollowsTheJournal) {
    site.write("shares/127.0.0.3/C/POS/F_S.Doc", "127.0.0.2\r\n");
    FakeServer server(Share(kServerHost));
    server.Post({FileHeader()});
    server.Post(Order(2, "000041"));
    server.Post(Order(4, "000042"));
    auto link = MakeLink(kDeadHost, server.port());

    ASSERT_TRUE(link->PrepareWorkingDirectory());
    EXPECT_TRUE(fs::is_directory(site.path() / "C" / "Lorwen1"));
    ASSERT_TRUE(link->ConnectFirst());
    // Host 0 refused, one pause, host 1 answered and became the server.
    EXPECT_EQ(pauses, std::vector<int>{1000});
    EXPECT_EQ(link->hosts(), (shell::HostSlots{"127.0.0.3", "127.0.0.2", "", ""}));
    EXPECT_EQ(link->server_name(), "127.0.0.2");
    EXPECT_EQ(link->share_prefix(), "\\\\127.0.0.2\\C\\");
    // The journal's length before the snapshot, then the snapshot.
    EXPECT_EQ(server.frames(), (std::vector<Bytes>{JournalRequest(52, 0), kCopyRequest}));
    EXPECT_EQ(history.count(), 0);

    // A second later the snapshot has kept its size: copied, loaded, the journal's length taken.
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    const std::string snapshot = AsText({FileHeader(), Order(2, "000041")[0], Order(2, "000041")[1],
                                         Order(4, "000042")[0], Order(4, "000042")[1]});
    EXPECT_EQ(site.read("C/Lorwen1/ORDER.QUE"), snapshot);
    EXPECT_EQ(site.read("C/Lorwen1/ORDERQ.SEQ"), snapshot);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{4, 2}));
    EXPECT_EQ((*history.Entry(1))[121], '0');
    EXPECT_EQ(recall.rows().size(), 2u);
    ASSERT_EQ(server.frames().size(), 3u);
    EXPECT_EQ(server.frames()[2], JournalRequest(52, 0));

    // An order journaled after the snapshot comes on the next tick, written at its number.
    server.Post(Order(6, "000043"));
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{6, 4, 2}));
    const std::string copy = site.read("C/Lorwen1/ORDER.QUE");
    ASSERT_EQ(copy.size(), 7u * 128);
    EXPECT_EQ(copy.substr(5 * 128), AsText(Order(6, "000043")));
    const auto frames = server.frames();
    EXPECT_EQ(std::vector<Bytes>(frames.begin() + 3, frames.end()),
              (std::vector<Bytes>{JournalRequest(52, 5), JournalRequest(50, 6), JournalRequest(50, 7)}));
}

// An order posted after the server wrote its snapshot and before the console copied it (the
// snapshot is taken once it keeps its size, a second later) is not in the copy: it comes from
// the journal on the next tick, and the snapshot's order shows once.
TEST_F(ConsoleLinkTest, AnOrderPostedWhileTheSnapshotIsCopiedIsShownAndNoOrderTwice) {
    FakeServer server(Share(kServerHost));
    server.Post({FileHeader()});
    server.Post(Order(2, "000041"));
    auto link = MakeLink(kServerHost, server.port());
    ASSERT_TRUE(link->PrepareWorkingDirectory());
    ASSERT_TRUE(link->ConnectFirst());
    server.Post(Order(4, "000042"));
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), std::vector<int>{2});
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{4, 2}));
    EXPECT_EQ(recall.rows().size(), 2u);
    const std::string copy = site.read("C/Lorwen1/ORDER.QUE");
    ASSERT_EQ(copy.size(), 5u * 128);
    EXPECT_EQ(copy.substr(3 * 128), AsText(Order(4, "000042")));
}

TEST_F(ConsoleLinkTest, ALostServerIsConnectedAgainTickByTickAndItsCopyAddsNoOrderTwice) {
    auto server = std::make_unique<FakeServer>(Share(kServerHost));
    const std::uint16_t port = server->port();
    server->Post({FileHeader()});
    server->Post(Order(2, "000041"));
    auto link = MakeLink(kServerHost, port);
    ASSERT_TRUE(link->PrepareWorkingDirectory());
    ASSERT_TRUE(link->ConnectFirst());
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    server->Post(Order(4, "000042"));
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{4, 2}));

    // The server ends: every tick makes one attempt, none answered.
    server.reset();
    EXPECT_EQ(Tick(*link), LinkTick::kConnecting);
    EXPECT_FALSE(link->linked());
    EXPECT_EQ(Tick(*link), LinkTick::kConnecting);

    // It starts again with an order taken while the console was away, and a journal rebuilt
    // from its queue: the copy is taken again, and only the new order is added.
    server = std::make_unique<FakeServer>(Share(kServerHost), port);
    server->Post({FileHeader()});
    server->Post(Order(2, "000041"));
    server->Post(Order(4, "000042"));
    server->Post(Order(6, "000043"));
    EXPECT_EQ(Tick(*link), LinkTick::kCopying);
    EXPECT_TRUE(link->linked());
    EXPECT_EQ(server->connections(), 1);
    ASSERT_GE(server->frames().size(), 2u);
    EXPECT_EQ(server->frames()[1], kCopyRequest);
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{6, 4, 2}));
    EXPECT_EQ(recall.rows().size(), 3u);

    // The server closes the link but keeps listening: a later tick connects again and the copy
    // is retaken, still without an order twice.
    server->Hangup();
    for (int tick = 0; tick < 5 && server->connections() < 2; ++tick) Tick(*link);
    EXPECT_EQ(server->connections(), 2);
    EXPECT_EQ(server->copy_requests(), 2);
    for (int tick = 0; tick < 3; ++tick) Tick(*link);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{6, 4, 2}));
    EXPECT_EQ(recall.rows().size(), 3u);
}

TEST_F(ConsoleLinkTest, AShorterJournalHasTheCopyTakenAgain) {
    FakeServer server(Share(kServerHost));
    server.Post({FileHeader()});
    server.Post(Order(2, "000041"));
    server.Post(Order(4, "000042"));
    auto link = MakeLink(kServerHost, server.port());
    ASSERT_TRUE(link->PrepareWorkingDirectory());
    ASSERT_TRUE(link->ConnectFirst());
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(server.copy_requests(), 1);

    // The file server started again and rebuilt its journal from the two records it still holds.
    server.ShortenJournal(2);
    server.Post(Order(6, "000043"));
    EXPECT_EQ(Tick(*link), LinkTick::kCopying);
    EXPECT_EQ(server.copy_requests(), 2);
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), (std::vector<int>{6, 4, 2}));
}

TEST_F(ConsoleLinkTest, ASnapshotThatNeverComesIsAskedForAgainAfterTheWatchGivesUp) {
    FakeServer server(Share(kServerHost));
    server.Post({FileHeader()});
    server.Post(Order(2, "000041"));
    server.WriteSnapshots(false);
    auto link = MakeLink(kServerHost, server.port());
    ASSERT_TRUE(link->PrepareWorkingDirectory());
    ASSERT_TRUE(link->ConnectFirst());

    // Ten looks a second apart (0 s to 9 s), the last pause waited out: the watch gives up at
    // 10 s, and nothing else is asked meanwhile.
    for (int second = 1; second <= 9; ++second) EXPECT_EQ(Tick(*link), LinkTick::kCopying) << second;
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(server.frames(), (std::vector<Bytes>{JournalRequest(52, 0), kCopyRequest}));
    EXPECT_FALSE(fs::exists(site.path() / "C" / "Lorwen1" / "ORDER.QUE"));
    EXPECT_EQ(history.count(), 0);

    // The next tick asks again; this time the snapshot comes.
    server.WriteSnapshots(true);
    EXPECT_EQ(Tick(*link), LinkTick::kCopying);
    EXPECT_EQ(server.copy_requests(), 2);
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(HistoryNumbers(), std::vector<int>{2});
}

TEST_F(ConsoleLinkTest, WithoutAWorkingDirectoryNoCopyIsAskedFor) {
    FakeServer server(Share(kServerHost));
    server.Post({FileHeader()});
    server.Post(Order(2, "000041"));
    auto link = MakeLink(kServerHost, server.port(), "C:\\missing\\Lorwen1");
    EXPECT_FALSE(link->PrepareWorkingDirectory());
    ASSERT_TRUE(link->ConnectFirst());
    EXPECT_TRUE(server.frames().empty());
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(Tick(*link), LinkTick::kLinked);
    EXPECT_EQ(server.copy_requests(), 0);
    EXPECT_EQ(history.count(), 0);
}

// Hosts "127.0.0.2" (the server, started during one of the pauses), "ab" (too short, not tried)
// and "127.0.0.3" (refused): attempts 1, 4, 7 ... go to host 0, at most 50, a second apart.
TEST_F(ConsoleLinkTest, TheFirstConnectionMakesAtMostFiftyAttemptsOverTheHostList) {
    struct Case {
        const char* what;
        int server_at_pause;  // 0: never
        bool connected;
        std::size_t pauses;
    };
    const Case cases[] = {
        {"nobody answers: 50 attempts, 49 pauses", 0, false, 49},
        {"up during pause 3: attempt 4 is host 0's", 3, true, 3},
        {"up during pause 4: attempts 5 and 6 go to the other slots, 7 to host 0", 4, true, 6},
        {"up during pause 48: attempt 49 is host 0's", 48, true, 48},
        {"up during pause 49: the 50th attempt falls on the short name", 49, false, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.write("shares/127.0.0.2/C/POS/F_S.Doc", "ab\r\n127.0.0.3\r\n");
        std::uint16_t port = 0;
        {
            FakeServer probe(Share(kServerHost));
            port = probe.port();
        }
        std::unique_ptr<FakeServer> server;
        pauses.clear();
        on_pause = [&] {
            if (static_cast<int>(pauses.size()) == c.server_at_pause)
                server = std::make_unique<FakeServer>(Share(kServerHost), port);
        };
        auto link = MakeLink(kServerHost, port);
        ASSERT_TRUE(link->PrepareWorkingDirectory());
        EXPECT_EQ(link->ConnectFirst(), c.connected);
        EXPECT_EQ(link->linked(), c.connected);
        EXPECT_EQ(pauses, std::vector<int>(c.pauses, 1000));
        EXPECT_EQ(link->hosts(), (shell::HostSlots{"127.0.0.2", "ab", "127.0.0.3", ""}));
        if (c.connected) {
            EXPECT_EQ(server->connections(), 1);
            EXPECT_EQ(server->copy_requests(), 1);
        }
        on_pause = nullptr;
    }
}

}  // namespace
}  // namespace pos::od
