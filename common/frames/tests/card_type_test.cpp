// The card-type table in both of its readers: the file format, the built-in rows, the lookups
// and what a failing file does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

namespace pos::frames {

namespace {

// A file system whose files fail every read from a given offset on.
class FailingReadFs : public platform::FileSystem {
  public:
    explicit FailingReadFs(std::uint64_t fail_from) : fail_from_(fail_from) {}
    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& p, platform::OpenMode mode,
                                               unsigned perms) override {
        // The real file is opened and only its reads are altered, so tests write their content to
        // disk as usual. A missing file still gives null, which keeps "absent" apart from "fails
        // while reading".
        auto f = platform::default_fs().open(p, mode, perms);
        if (!f) return nullptr;
        return std::make_unique<File>(std::move(f), fail_from_);
    }
    bool exists(const std::filesystem::path& p) override { return platform::default_fs().exists(p); }
    bool remove(const std::filesystem::path& p) override { return platform::default_fs().remove(p); }
    bool rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
        return platform::default_fs().rename(a, b);
    }

  private:
    // Owns the wrapped file and copies the offset, so it does not depend on the FailingReadFs that
    // made it.
    struct File : platform::RandomFile {
        File(std::unique_ptr<platform::RandomFile> f, std::uint64_t fail_from)
            : f_(std::move(f)), fail_from_(fail_from) {}
        long read_at(std::uint64_t off, void* buf, std::size_t n) override {
            if (off >= fail_from_) return -1;
            // A read that would cross the limit is shortened instead of refused. With a limit of
            // 30, a read of 4096 bytes at offset 0 gives at most 30, and the next one at offset 30
            // fails, so the reader first receives real data and then the error.
            return f_->read_at(off, buf, std::min<std::size_t>(n, fail_from_ - off));
        }
        bool write_at(std::uint64_t off, const void* buf, std::size_t n) override {
            return f_->write_at(off, buf, n);
        }
        long long size() override { return f_->size(); }
        bool truncate(std::uint64_t s) override { return f_->truncate(s); }
        bool sync() override { return f_->sync(); }
        std::unique_ptr<platform::RandomFile> f_;
        std::uint64_t fail_from_;
    };
    std::uint64_t fail_from_;
};

// The type is checked for misses too, since a failed lookup also has to write a defined answer.
struct Lookup {
    const char* number;
    bool found;
    const char* type;
};

void expect_lookups(const CValidateCreditCard& t, std::initializer_list<Lookup> cases) {
    for (const auto& c : cases) {
        // Starts as a value no case expects, so a lookup that leaves the type untouched fails the
        // comparison.
        std::string type = "??";
        EXPECT_EQ(t.GetCardType(c.number, type), c.found) << "'" << c.number << "'";
        EXPECT_EQ(type, c.type) << "'" << c.number << "'";
    }
}

TEST(CardTypeTable, WithoutAFileTheThirteenBuiltInRowsInOrder) {
    testsupport::TempSiteRoot site;
    CValidateCreditCard t;
    // Compared as a sequence, so a changed order fails as well as a changed row. VI needs two rows
    // because a row holds a single length.
    const std::vector<CCardTypeEntry> expected = {
        {15, "340000", "349999", "AX"}, {15, "370000", "379999", "AX"}, {14, "39300000", "39499999", "CB"},
        {14, "300000", "305999", "DC"}, {14, "360000", "369999", "DC"}, {14, "380000", "389999", "DC"},
        {16, "601100", "601199", "DS"}, {16, "201400", "214999", "ER"}, {16, "500000", "559999", "MC"},
        {13, "400000", "499999", "VI"}, {16, "400000", "499999", "VI"}, {16, "308300", "334999", "JC"},
        {16, "352800", "358999", "JC"},
    };
    EXPECT_EQ(t.entries(), expected);
}

TEST(CardTypeTable, LookupsInTheBuiltInTable) {
    testsupport::TempSiteRoot site;
    CValidateCreditCard t;
    // Prefix and length must both fit. 39312345678901 has 14 digits and its first eight, 39312345,
    // lie between 39300000 and 39499999, so it is CB; a number starting with 4 is VI with 13 or 16
    // digits but not with 15. Texts starting with CK or CB in either letter case answer CK,
    // whatever follows. ER is both the code of a row and the answer for no match, so only the
    // returned flag tells the two apart.
    expect_lookups(t, {
                          {"4111111111111111", true, "VI"},
                          {"4111111111111", true, "VI"},
                          {"411111111111111", false, "ER"},
                          {"341234567890123", true, "AX"},
                          {"3412345678901234", false, "ER"},
                          {"36123456789012", true, "DC"},
                          {"39312345678901", true, "CB"},
                          {"2014123456789012", true, "ER"},
                          {"5500000000000004", true, "MC"},
                          {"6011000000000004", true, "DS"},
                          {"3530111333300000", true, "JC"},
                          {"CK", true, "CK"},
                          {"ck0001234", true, "CK"},
                          {"Cb99", true, "CK"},
                          {"cB", true, "CK"},
                          {"C", false, "ER"},
                          {"", false, "ER"},
                          {"    ", false, "ER"},
                          {"  4111111111111111  ", true, "VI"},
                          {"9999999999999999", false, "ER"},
                      });
    std::string type;
    // A null number is a permitted input and counts as no match.
    EXPECT_FALSE(t.GetCardType(nullptr, type));
    EXPECT_EQ(type, "ER");
}

TEST(CardTypeTable, LineParsing) {
    struct Case {
        const char* line;
        bool accepted;
        CCardTypeEntry entry;
    };
    // These cases fix the line format. Fields are separated by spaces, and a tab is not accepted
    // in their place. A prefix has at most 16 digits, and the code is exactly two letters, kept in
    // the case they were written. The length is taken from leading digits, so 16xyz gives 16,
    // while x16 or a missing field gives 0 without rejecting the line.
    const Case cases[] = {
        {"400000 499999 VI 16", true, {16, "400000", "499999", "VI"}},
        {"  400000   499999   VI   16xyz  ", true, {16, "400000", "499999", "VI"}},
        {"400000 499999 VI\r", true, {0, "400000", "499999", "VI"}},
        {"400000 499999 VI x16", true, {0, "400000", "499999", "VI"}},
        {"1 9 zz 5", true, {5, "1", "9", "zz"}},
        {"VI", true, {0, "", "", "VI"}},
        {"1234567890123456 1234567890123456 MC 19", true, {19, "1234567890123456", "1234567890123456", "MC"}},
        {"12345678901234567 2 MC 16", false, {}},
        {"1 12345678901234567 MC 16", false, {}},
        {"400000 499999 V 16", false, {}},
        {"400000 499999 VIS 16", false, {}},
        {"400000 499999 V1 16", false, {}},
        {"abc 499999 VI 16", false, {}},
        {"400000 VI 16", false, {}},  // "VI" is taken as the high prefix
        {"400000\t499999 VI 16", false, {}},
        {"", false, {}},
        {"   \t ", false, {}},
    };
    for (const auto& c : cases) {
        CCardTypeEntry e;
        // The entry is compared only for accepted lines; what a rejected line leaves in it is not
        // laid down here.
        ASSERT_EQ(parse_card_type_line(c.line, e), c.accepted) << "'" << c.line << "'";
        if (c.accepted) {
            EXPECT_EQ(e, c.entry) << "'" << c.line << "'";
        }
    }
}

TEST(CardTypeTable, FileWithValidLinesGivesOnlyThoseInFileOrder) {
    testsupport::TempSiteRoot site;
    // Six lines with mixed line endings, of which the blank one and the malformed one are skipped
    // without ending the read. The four others replace the built-in table completely; nothing is
    // merged.
    site.write("C/Pos/CardType.Dat",
               "601100 601199 DS 16\r\n"
               "\r\n"
               "bad line here\r\n"
               "400000 499999 VI 16\n"
               "1 9 zz 5\r\n"
               "340000 349999 AX\r\n");
    CValidateCreditCard t;
    const std::vector<CCardTypeEntry> expected = {{16, "601100", "601199", "DS"},
                                                  {16, "400000", "499999", "VI"},
                                                  {5, "1", "9", "zz"},
                                                  {0, "340000", "349999", "AX"}};
    EXPECT_EQ(t.entries(), expected);
    // The row "1 9 zz 5" shows how a short prefix works: 12345 has five digits and its first, 1,
    // lies between 1 and 9. 02345 fails on the prefix and 1234 on the length.
    expect_lookups(t, {
                          {"4111111111111111", true, "VI"},
                          {"4111111111111", false, "ER"},  // no 13-digit row in this file
                          {"12345", true, "zz"},           // answered as written
                          {"02345", false, "ER"},
                          {"1234", false, "ER"},
                          {"341234567890123", false, "ER"},  // three fields: length 0 never matches
                      });
}

TEST(CardTypeTable, FileWithNothingAcceptedGivesTheBuiltInRows) {
    testsupport::TempSiteRoot site;
    // Each line fails for its own reason: two are blank, one has letters for prefixes, and one has
    // a four-letter code. A file without a usable line counts the same as no file.
    site.write("C/Pos/CardType.Dat", "\r\n   \r\nXX YY ZZ 1\r\n400000 499999 VISA 16\r\n");
    CValidateCreditCard t;
    EXPECT_EQ(t.entries(), builtin_card_types(CardTableMode::kTerminalServer));
}

TEST(CardTypeTable, ReadErrorPartWayKeepsWholeLinesThenTheModesDiffer) {
    testsupport::TempSiteRoot site;
    const std::string text = "601100 601199 DS 16\r\n400000 499999 VI 16\r\n500000 559999 MC 16\r\n";
    site.write("C/Pos/CardType.Dat", text);
    // The first line with its line end takes bytes 0 to 20, so the error strikes nine bytes into
    // the second. That fragment must not become a row.
    FailingReadFs failing(30);  // inside the second line

    CValidateCreditCard ts(CardTableMode::kTerminalServer, failing);
    std::vector<CCardTypeEntry> expected = {{16, "601100", "601199", "DS"}};
    const auto& builtin = builtin_card_types(CardTableMode::kTerminalServer);
    // After a read error the terminal server keeps the row it got and appends all its built-in
    // rows, which makes 14 here.
    expected.insert(expected.end(), builtin.begin(), builtin.end());
    EXPECT_EQ(ts.entries(), expected);

    CValidateCreditCard cr(CardTableMode::kCreditProgram, failing);
    // The credit program keeps only what it read, without built-in rows, and stores length 0 in
    // place of 16.
    EXPECT_EQ(cr.entries(), (std::vector<CCardTypeEntry>{{0, "601100", "601199", "DS"}}));

    // Failing at byte 0 leaves no row at all, and only then does the credit program fall back to
    // its own built-in table.
    FailingReadFs at_once(0);
    EXPECT_EQ(CValidateCreditCard(CardTableMode::kCreditProgram, at_once).entries(),
              builtin_card_types(CardTableMode::kCreditProgram));
}

TEST(CardTypeTable, CreditProgramReaderAndLookup) {
    testsupport::TempSiteRoot site;
    CValidateCreditCard builtin(CardTableMode::kCreditProgram);
    // The credit program has its own built-in list: 12 rows against 13, and with a different CB
    // range.
    ASSERT_EQ(builtin.entries().size(), 12u);
    EXPECT_EQ(builtin.entries()[2], (CCardTypeEntry{0, "309500", "309599", "CB"}));
    struct Case {
        const char* number;
        const char* code;
    };
    // This lookup compares leading digits and ignores the total length, so 411111 is already VI,
    // while 41111 is too short for a six-digit prefix. No match gives an empty text instead of ER,
    // and CK gets no special treatment. For 2014999 the digits 201499 lie between 201400 and
    // 214999, which is a real ER row.
    for (Case c : {Case{"4111111111111111", "VI"}, Case{"411111111111111", "VI"}, Case{"411111", "VI"},
                   Case{"41111", ""}, Case{"3095001234", "CB"}, Case{"3931234567890", ""}, Case{"CK1234", ""},
                   Case{"2014999", "ER"}}) {
        EXPECT_EQ(builtin.FindPrefixCode(c.number), c.code) << c.number;
    }

    // The same four-field file serves both programs; the credit reader drops the length.
    site.write("C/Pos/CardType.Dat", "400000 499999 VI 16\r\nAX\r\n");
    CValidateCreditCard cr(CardTableMode::kCreditProgram);
    EXPECT_EQ(cr.entries(), (std::vector<CCardTypeEntry>{{0, "400000", "499999", "VI"}, {0, "", "", "AX"}}));
    EXPECT_EQ(cr.FindPrefixCode("4111"), "AX");  // a code-only line matches every number
    // Both rows match this number, and the earlier one in the file wins. With the two lines
    // exchanged, AX would answer for everything.
    EXPECT_EQ(cr.FindPrefixCode("41111111"), "VI");
    CValidateCreditCard ts(CardTableMode::kTerminalServer);
    // The terminal server does use the length from the same file: 16 digits match VI, while 4111
    // matches nothing, because the AX line has no length and so cannot match there.
    expect_lookups(ts, {{"4111111111111111", true, "VI"}, {"4111", false, "ER"}});
}

}  // namespace
}  // namespace pos::frames
