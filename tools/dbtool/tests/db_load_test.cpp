// `posdb load` puts a data base in place whole or not at all: lines it cannot honour are refused
// before any file is made, and a load stopped at any file operation leaves either no data base
// or the whole new one, never one file without the other.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/testsupport/temp_site.h"
#include "tools/dbtool/posdb.h"

namespace pos::tools {

namespace {

// The real file system until the given number of changes (creates, writes, syncs, renames,
// removes) has been made; every later change fails and changes nothing, as after a kill.
class DyingFileSystem : public platform::FileSystem {
public:
    explicit DyingFileSystem(long changes_left = -1) : left_(changes_left) {}
    long changes() const { return changes_; }

    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms = 0644) override {
        bool creates = mode == platform::OpenMode::kCreate || mode == platform::OpenMode::kCreateTrunc;
        if (creates && !change()) return nullptr;
        auto f = platform::default_fs().open(path, mode, perms);
        return f ? std::make_unique<File>(*this, std::move(f)) : nullptr;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return change() && platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return change() && platform::default_fs().rename(from, to);
    }

private:
    bool change() {
        ++changes_;
        if (left_ < 0) return true;
        if (left_ == 0) return false;
        --left_;
        return true;
    }
    class File : public platform::RandomFile {
    public:
        File(DyingFileSystem& fs, std::unique_ptr<platform::RandomFile> f) : fs_(fs), f_(std::move(f)) {}
        long read_at(std::uint64_t o, void* b, std::size_t n) override { return f_->read_at(o, b, n); }
        bool write_at(std::uint64_t o, const void* b, std::size_t n) override { return fs_.change() && f_->write_at(o, b, n); }
        long long size() override { return f_->size(); }
        bool truncate(std::uint64_t n) override { return fs_.change() && f_->truncate(n); }
        bool sync() override { return fs_.change(); }  // durability is not what is tested here

    private:
        DyingFileSystem& fs_;
        std::unique_ptr<platform::RandomFile> f_;
    };

    long left_;
    long changes_ = 0;
};

class DbLoad : public ::testing::Test {
protected:
    std::string p(const std::string& name) const { return (site_.path() / name).string(); }

    void write_text(const std::string& text) {
        std::ofstream f(p("in.txt"), std::ios::binary);
        f << text;
    }

    int run(std::vector<std::string> args, platform::FileSystem& fs = platform::default_fs()) {
        std::vector<const char*> argv{"posdb"};
        for (auto& a : args) argv.push_back(a.c_str());
        std::ostringstream o, e;
        int rc = posdb_main(static_cast<int>(argv.size()), argv.data(), o, e, fs);
        out_ = o.str();
        err_ = e.str();
        return rc;
    }

    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(site_.path())) names.insert(e.path().filename().string());
        return names;
    }

    testsupport::TempSiteRoot site_;
    std::string out_, err_;
};

const std::string kHead = "#posdb 1 keysize 4 maxkeys 7 datapages 8 indexpages 1\n";

std::string line(const std::string& key, unsigned n, const std::string& data = std::string(252, 'd')) {
    return key + "\t" + std::to_string(n) + "\t0\t" + data + "\n";
}

TEST_F(DbLoad, LinesThatCannotBeHonouredAreRefusedAndLeaveNothingBehind) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {kHead + line("12AB", 5) + line("12CD", 7) + line("12EF", 5),
         "posdb: line 4: record 5 is already given by line 2\n"},
        {kHead + line("12AB", 5) + line("12CD", 40001), "posdb: line 3: record number 40001 is above 32767\n"},
        {kHead + line("12AB", 5) + line("12ZZ", 32769, ""), "posdb: line 3: record number 32769 is above 32767\n"},
        {kHead + line("12AB", 32767) + line("12CD", 65535), "posdb: line 3: record number 65535 is above 32767\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        write_text(c.text);
        EXPECT_EQ(run({"load", p("in.txt"), p("DB"), p("DB.XXX")}), 1);
        EXPECT_EQ(err_, c.error);
        EXPECT_EQ(files(), std::set<std::string>{"in.txt"});
    }
    // Record 32767 itself is a record like any other; an alternate key may share a record.
    write_text(kHead + line("12AB", 32767) + line("12ZZ", 32767, ""));
    EXPECT_EQ(run({"load", p("in.txt"), p("DB"), p("DB.XXX")}), 0) << err_;
    EXPECT_EQ(files(), (std::set<std::string>{"in.txt", "DB", "DB.XXX"}));
}

TEST_F(DbLoad, ALoadStoppedAtAnyChangeLeavesNoDataBaseOrTheWholeNewOne) {
    std::string text = "#posdb 1 keysize 4 maxkeys 7 datapages 1 indexpages 1\n";
    for (unsigned i = 0; i < 30; ++i) text += line("12" + std::to_string(10 + i), 5 + 2 * i);
    write_text(text);
    DyingFileSystem counting;
    ASSERT_EQ(run({"load", p("in.txt"), p("DB"), p("DB.XXX")}, counting), 0) << err_;
    ASSERT_EQ(run({"dump", p("DB"), p("DB.XXX")}), 0);
    ASSERT_EQ(out_, text);
    const long total = counting.changes();
    ASSERT_GT(total, 60);
    int none = 0, whole = 0, finished = 0;
    for (long at = 0; at <= total && !HasFatalFailure(); ++at) {
        SCOPED_TRACE("stopped after " + std::to_string(at) + " changes");
        std::filesystem::remove(p("DB"));
        std::filesystem::remove(p("DB.XXX"));
        DyingFileSystem dying(at);
        run({"load", p("in.txt"), p("DB"), p("DB.XXX")}, dying);
        // The next posdb command finds the files as the stop left them.
        int rc = run({"check", p("DB"), p("DB.XXX")});
        if (err_.find("finished the load") != std::string::npos) ++finished;
        if (files() == std::set<std::string>{"in.txt"}) {
            ++none;
            EXPECT_EQ(rc, 1);
            continue;
        }
        ASSERT_EQ(files(), (std::set<std::string>{"in.txt", "DB", "DB.XXX"}));
        EXPECT_EQ(rc, 0) << out_ << err_;
        EXPECT_EQ(out_, "30 keys (0 alternate), 0 problems\n");
        ASSERT_EQ(run({"dump", p("DB"), p("DB.XXX")}), 0);
        EXPECT_EQ(out_, text);
        ++whole;
    }
    // Stops before, inside and after the moment the load counts as done.
    EXPECT_GT(none, 0);
    EXPECT_GT(whole, 0);
    EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace pos::tools
