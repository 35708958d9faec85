// Crash safety of posting: a child process posts a stream of orders and is killed with SIGKILL
// at random points; after each kill the start-up rebuild runs, and every order whose posting
// was acknowledged must be in ORDER.QUE once, whole, with nothing left beyond the first empty
// record. The child is this test program run again with a flag, caught before main.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

using namespace pos::kdb;

namespace {

using testing::card_line;
using testing::item_line;
using testing::order_header;
using testing::Rec;

constexpr char kChildFlag[] = "--queue-crash-child=";
constexpr int kOrdersPerChild = 3000;

std::string order_number(int k) {
    char s[16];
    std::snprintf(s, sizeof s, "%06d", 100000 + k);
    return s;
}

// A disk whose writes take a while, so that kills land between the writes of one posting as
// well as between postings.
class SlowFile : public platform::RandomFile {
public:
    explicit SlowFile(std::unique_ptr<platform::RandomFile> f) : f_(std::move(f)) {}
    long read_at(std::uint64_t offset, void* buf, std::size_t n) override { return f_->read_at(offset, buf, n); }
    bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        return f_->write_at(offset, buf, n);
    }
    long long size() override { return f_->size(); }
    bool truncate(std::uint64_t size) override { return f_->truncate(size); }
    bool sync() override { return f_->sync(); }

private:
    std::unique_ptr<platform::RandomFile> f_;
};

class SlowFileSystem : public platform::FileSystem {
public:
    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms) override {
        auto f = platform::default_fs().open(path, mode, perms);
        return f ? std::make_unique<SlowFile>(std::move(f)) : nullptr;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return platform::default_fs().rename(from, to);
    }
};

// The child: start-up, then orders k = start, start + 1, ...; every fourth posting is a second
// send of the order before it. After each posting that succeeded it appends "order total\n" to
// the acknowledgement file.
int run_child(int start) {
    static SlowFileSystem slow;
    ServerContext ctx(slow);
    ctx.trace = [](std::string_view) {};
    KeyedFiles kf;
    kf.set_resolver([](const char* name) { return platform::resolve_path(std::string("C:\\Pos\\") + name); });
    int status = 1;
    kf.copfd(0, "POS-R      ", ctx.pos_r_fcb, &status);
    kf.copfx(1, 0, "POS-R   XXX", &status);
    ctx.keyed = &kf;
    if (!load_queue_settings(ctx)) return 3;
    rebuild_from_order_que(ctx);
    open_order_files(ctx);
    int acks = ::open(platform::resolve_path("C:\\Pos\\acks.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (acks < 0) return 4;
    std::map<std::string, int> totals;
    for (int k = start; k < start + kOrdersPerChild; ++k) {
        bool resend = k % 4 == 3 && k > start;
        std::string order = order_number(resend ? k - 1 : k);
        Rec header = order_header(order, resend ? 2 : 3);
        std::vector<Rec> lines = {item_line(order, "12345"), item_line(order, "120  ")};
        if (!resend) lines.push_back(card_line(order));
        std::string bytes = header.str();
        for (const Rec& l : lines) bytes += l.str();
        std::ofstream(platform::resolve_path("C:\\TDRIVE\\trans04"), std::ios::binary | std::ios::trunc) << bytes;
        TransactionSpool spool;
        if (open_transaction_spool(ctx, 4, ctx.order.header, &spool) != 1) return 5;
        ctx.requesting_address = 4;
        if (rcvtrmf(ctx, std::move(spool), 4) < 0) return 6;
        totals[order] += static_cast<int>(lines.size());
        std::string ack = order + " " + std::to_string(totals[order]) + "\n";
        if (::write(acks, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 7;
    }
    ::close(acks);
    return 0;
}

struct ChildEntry {
    ChildEntry() {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string arg;
        while (std::getline(in, arg, '\0')) {
            if (arg.rfind(kChildFlag, 0) == 0) ::_exit(run_child(std::stoi(arg.substr(sizeof kChildFlag - 1))));
        }
    }
} child_entry;

std::vector<std::string> read_lines(const std::filesystem::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct QueueCheck {
    std::map<std::string, int> headers;  // order -> headers found
    std::map<std::string, int> chained;  // order -> lines reached from its header
    std::map<std::string, int> lines;    // order -> lines in the file
    int highest_order = -1;
    long first_empty = 0;
    bool tail_empty = true;
};

QueueCheck check_queue(const std::string& q) {
    QueueCheck c;
    const long held = static_cast<long>(q.size() / 128);
    auto rec = [&](long n) { return q.substr(static_cast<std::size_t>(n - 1) * 128, 128); };
    long n = 2;
    while (n <= held && rec(n)[0] != '\x1a') ++n;
    c.first_empty = n;
    for (long m = n; m <= held; ++m) c.tail_empty = c.tail_empty && rec(m)[0] == '\x1a';
    for (long m = 2; m < n; ++m) {
        std::string r = rec(m);
        std::string order = r.substr(20, 6);
        c.highest_order = std::max(c.highest_order, std::stoi(order) - 100000);
        if (r[8] == '1') ++c.lines[order];
        if (r[8] != '0') continue;
        ++c.headers[order];
        int count = 0;
        for (long at = std::stol(r.substr(116, 5)); at > 0 && at < n && count <= 10000; ++count) {
            std::string l = rec(at);
            if (l[8] != '1' || l.substr(20, 6) != order || std::stol(l.substr(116, 5)) != m) break;
            at = std::stol(l.substr(111, 5));
        }
        c.chained[order] = count;
    }
    return c;
}

TEST(QueueCrash, KilledPostingsKeepEveryAcknowledgedOrderOnce) {
    testing::QueueSite site;
    site.create_db();
    site.kf.reset();
    site.ctx->keyed = nullptr;
    const std::filesystem::path acks = site.root.path() / "C/Pos/acks.txt";
    std::mt19937 rng(20240314);
    int start = 0;
    std::size_t acked_before = 0;
    for (int round = 0; round < 20; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string flag = kChildFlag + std::to_string(start);
            ::execl("/proc/self/exe", "queue_crash_child", flag.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Let it acknowledge a few orders, then kill it somewhere in the middle of one.
        std::size_t want = acked_before + 3 + rng() % 20;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        bool exited = false;
        while (read_lines(acks).size() < want && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(exited) << "the child stopped by itself with " << WEXITSTATUS(status);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        site.restart();
        site.start_up();
        site.ctx->queue.close_order_que();
        close_order_index(*site.ctx);
        QueueCheck c = check_queue(site.file("ORDER.QUE"));
        EXPECT_TRUE(c.tail_empty) << "round " << round << ": a record beyond the first empty one";
        std::map<std::string, int> expected;
        std::vector<std::string> ack_lines = read_lines(acks);
        for (const std::string& line : ack_lines) {
            std::istringstream in(line);
            std::string order;
            int total = 0;
            in >> order >> total;
            expected[order] = std::max(expected[order], total);
        }
        for (auto& [order, total] : expected) {
            EXPECT_EQ(c.headers[order], 1) << "round " << round << " order " << order;
            // A posting cut short after it was written but before it was acknowledged adds its
            // two lines whole, never some of them.
            int extra = c.chained[order] - total;
            EXPECT_TRUE(extra == 0 || extra == 2) << "round " << round << " order " << order << ": " << c.chained[order]
                                                  << " lines, " << total << " acknowledged";
        }
        for (auto& [order, count] : c.lines) {
            EXPECT_EQ(count, c.chained[order]) << "round " << round << " order " << order << ": a line off its chain";
        }
        site.kf.reset();
        site.ctx->keyed = nullptr;
        acked_before = ack_lines.size();
        start = c.highest_order + 1;
    }
    EXPECT_GE(acked_before, 20u * 3);
}

}  // namespace
}  // namespace pos::queues
