// The writer's frame: what it does with a charge file it cannot read, a layout it does not have,
// a deposit file it cannot write, charges appended while it runs, and long batches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batchtools/visanet/tests/visanet_test_support.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::batch::visanet_test {
namespace {

TEST(VisaNetFrame, FailuresLeaveNoDepositFile) {
    struct FailCase {
        const char* name;
        bool charge_file;
        const char* industry;
        bool fail_rename;
    } cases[] = {
        {"charge file missing", false, "R", false},
        {"industry code without a layout", true, "X", false},
        {"deposit file not written", true, "R", true},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FaultFileSystem fs;
        fs.fail_rename(c.fail_rename);
        WriterRun w(fs);
        w.run.config.visanet.industry_code = c.industry;
        if (c.charge_file)
            w.WriteCharges(Bytes(
                {QueueHeader(), NoSearch(Charge("4111111111111111", "   12.50", "    0.00", "123456"))}));
        EXPECT_EQ(w.Write(), -1);
        EXPECT_EQ(w.run.transaction_count, -1);
        EXPECT_FALSE(w.DepositExists());
    }
}

// The older batch goes too: a caller that missed the exit code must not post it again.
TEST(VisaNetFrame, WriteFailingMidFileLeavesNoDepositFile) {
    testsupport::FaultFileSystem fs;
    WriterRun w(fs);
    w.WriteCharges(
        Bytes({QueueHeader(), NoSearch(Charge("4111111111111111", "   12.50", "    0.00", "123456"))}));
    std::filesystem::path old = w.deposit_path();
    {
        std::FILE* f = std::fopen(old.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old batch\r\n", f);
        std::fclose(f);
    }
    fs.fail_after_bytes(100);  // the header and part of the parameter record
    EXPECT_EQ(w.Write(), -1);
    EXPECT_EQ(w.run.transaction_count, -1);
    EXPECT_FALSE(std::filesystem::exists(old));
}

// A file system on which the file server appends a charge to the charge file as soon as the writer
// has read it and closed it, and which notes whether that came before the deposit file was written.
class AppendingFileSystem : public platform::FileSystem {
  public:
    explicit AppendingFileSystem(std::string appended) : appended_(std::move(appended)) {}
    void watch(std::filesystem::path charges) { charges_ = std::move(charges); }

    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms) override {
        if (path == charges_) return std::make_unique<AppendOnClose>(base_.open(path, mode, perms), *this);
        if (mode != platform::OpenMode::kRead && !appended) deposit_written_first = true;
        return base_.open(path, mode, perms);
    }
    bool exists(const std::filesystem::path& path) override { return base_.exists(path); }
    bool remove(const std::filesystem::path& path) override { return base_.remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return base_.rename(from, to);
    }

    bool appended = false;
    bool deposit_written_first = false;

  private:
    class AppendOnClose : public platform::RandomFile {
      public:
        AppendOnClose(std::unique_ptr<platform::RandomFile> f, AppendingFileSystem& fs)
            : f_(std::move(f)), fs_(fs) {}
        ~AppendOnClose() override {
            f_.reset();
            auto w = fs_.base_.open(fs_.charges_, platform::OpenMode::kReadWrite);
            const long long end = w ? w->size() : -1;
            fs_.appended = end >= 0 && w->write_at(end, fs_.appended_.data(), fs_.appended_.size());
        }
        long read_at(std::uint64_t o, void* b, std::size_t n) override { return f_->read_at(o, b, n); }
        bool write_at(std::uint64_t o, const void* b, std::size_t n) override {
            return f_->write_at(o, b, n);
        }
        long long size() override { return f_->size(); }
        bool truncate(std::uint64_t s) override { return f_->truncate(s); }
        bool sync() override { return f_->sync(); }

      private:
        std::unique_ptr<platform::RandomFile> f_;
        AppendingFileSystem& fs_;
    };

    platform::FileSystem& base_ = platform::default_fs();
    std::filesystem::path charges_;
    std::string appended_;
};

TEST(VisaNetFrame, ChargeAppendedAfterTheReadIsInNoLineAndNoTotal) {
    const Rec late = NoSearch(Charge("5500000000000004", "   40.00", "    0.00", "222222"));
    AppendingFileSystem fs(late.b);
    WriterRun w(fs);
    fs.watch(w.charge_path());
    w.WriteCharges(
        Bytes({QueueHeader(), NoSearch(Charge("4111111111111111", "   12.50", "    0.00", "123456"))}));

    EXPECT_EQ(w.Write(), 1);
    ASSERT_TRUE(fs.appended);
    EXPECT_FALSE(fs.deposit_written_first);
    EXPECT_EQ(testsupport::read_file(w.charge_path()).size(), 3u * 128);
    const std::string file = w.Deposit();
    EXPECT_EQ(file.find("5500000000000004"), std::string::npos);
    // One detail; the trailer's count and totals hold the 12.50 sale only.
    EXPECT_NE(file.find("K1.ZT@@@@0315007        4000000000000125000000000000000000000000000001250\r\n"),
              std::string::npos);
    EXPECT_EQ(w.run.sales_total, 1250);
}

// A check keyed at the terminal keeps NUL bytes where a card's expiry would stand (102-105); a
// charge may hold NUL in another field too (its index value, 98-101). Each is read whole: a
// detail line with its card data, and the count and sales total of a cashier's sum,
// 12.50 + 19.97 = 32.47.
TEST(VisaNetFrame, ChargesWithNulBytesInAFieldAreDepositedWhole) {
    for (std::size_t at : {102u, 98u}) {
        SCOPED_TRACE(at);
        Rec keyed = NoSearch(Charge("4005550000000019", "   19.97", "    0.00", "654321"));
        keyed.at(at, std::string(4, '\0'));
        WriterRun w;
        w.WriteCharges(Bytes(
            {QueueHeader(), NoSearch(Charge("4111111111111111", "   12.50", "    0.00", "123456")), keyed}));
        EXPECT_EQ(w.Write(), 2);
        EXPECT_EQ(w.run.sales_total, 3247);
        const std::string file = w.Deposit();
        EXPECT_NE(file.find("4005550000000019"), std::string::npos) << file;
        EXPECT_NE(file.find("654321"), std::string::npos) << file;
        EXPECT_EQ(file.find('\0'), std::string::npos) << "a NUL in the text lines of the deposit";
    }
}

TEST(VisaNetFrame, TenThousandthDetailTakesSequenceOne) {
    std::vector<Rec> recs{QueueHeader()};
    for (int i = 0; i < 10000; ++i)
        recs.push_back(NoSearch(Charge("4111111111111111", "    1.00", "    0.00", "123456")));
    WriterRun w;
    w.WriteCharges(Bytes(recs));
    ASSERT_EQ(w.Write(), 10000);

    std::vector<std::string> lines;
    const std::string file = w.Deposit();
    for (std::size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(file.substr(at, end - at));
    ASSERT_EQ(lines.size(), 10003u);
    // lines[0] header, [1] parameter, [2] detail 1 ... [10001] detail 10000, [10002] trailer.
    EXPECT_EQ(lines[2].substr(38, 4), "   1");
    EXPECT_EQ(lines[10000].substr(38, 4), "9999");
    EXPECT_EQ(lines[10001], J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E",
                              "   1", "  ", "123456", "0314", "1402", "00", "0", "000000000000000", "    ",
                              " ", "00", "0", "000000000100", "000000000000"));
    EXPECT_EQ(lines[10002], J("K1.ZT@@@@", "0315", "007", "    10003", "0000000001000000", "0000000000000000",
                              "0000000001000000"));
}

}  // namespace
}  // namespace pos::batch::visanet_test
