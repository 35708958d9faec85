/*
 * Tests the text form from single escapes up to the posdb commands. The file tests load text into
 * a temporary directory, dump it back and compare the two texts, and where that proves too little
 * they read records through DataFileControl or compare whole files. One test builds its data base
 * through KeyedFiles instead, to get deleted, moved and shared records that a fresh load would not
 * produce. Refused input is checked for its message and for leaving no files behind.
 */
#include "tools/dbtool/db_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "common/keyeddb/keyed_files.h"
#include "platform/testsupport/temp_site.h"
#include "tools/dbtool/posdb.h"

namespace pos::tools {

namespace {

// Cuts as well as fills: a string longer than n loses its tail.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// The pointer borrows the string's bytes. A temporary such as u8(pad(...)) lasts until the end of
// the full expression, which covers the call it is passed to but not a pointer kept for later.
const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(DbText, EscapesEverythingOutsidePrintableText) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The second case gives its length because a plain literal would end at the NUL. In the last,
    // 0x7F is the first byte past '~', and 0x80 and 0xFF are negative where char is signed, so
    // they catch a hex conversion that forgets to go through unsigned.
    const Case cases[] = {
        {"AB 12~", "AB 12~"},
        {std::string("\t\n\r\0", 4), "\\x09\\x0A\\x0D\\x00"},
        {"a\\b", "a\\\\b"},
        {"\x7F\x80\xFF", "\\x7F\\x80\\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape_bytes(c.bytes), c.text);
        std::string back;
        ASSERT_TRUE(unescape_bytes(c.text, &back));
        EXPECT_EQ(back, c.bytes);
    }
    std::string out;
    // In turn: a lone backslash, one hex digit instead of two, digits that are not hex, and an
    // unknown letter.
    for (const char* bad : {"\\", "\\x4", "\\xZZ", "\\q"}) EXPECT_FALSE(unescape_bytes(bad, &out)) << bad;
    // Lower-case hex digits are read as well, though escape_bytes writes upper case.
    ASSERT_TRUE(unescape_bytes("\\x4a", &out));
    EXPECT_EQ(out, "J");
}

class DbTextFiles : public ::testing::Test {
protected:
    std::filesystem::path p(const std::string& name) const { return site_.path() / name; }

    std::string dump(const std::string& data, const std::string& index) {
        std::ostringstream out;
        std::string error;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. After a failure the caller still gets whatever text was written.
        EXPECT_TRUE(dump_data_base(env_, p(data), p(index), out, &error)) << error;
        return out.str();
    }
    bool load(const std::string& text, const std::string& data, const std::string& index, std::string* error) {
        std::istringstream in(text);
        return load_data_base(env_, in, p(data), p(index), error);
    }

    // The fixture is built anew for each test, so the same file names can be used in several
    // tests.
    testsupport::TempSiteRoot site_;
    kdb::KfEnv env_;
};

TEST_F(DbTextFiles, HandWrittenTextLoadsAndDumpsBackTheSame) {
    // Key size 4 to keep the lines short: each record is the key and 252 more bytes.
    std::string filler(247, ' ');
    std::string text = "#posdb 1 keysize 4 maxkeys 7 datapages 1 indexpages 1\n";
    // The data is what follows the 4-byte key in a 256-byte record: "COLA " is 5 bytes and the
    // filler 247, together 252.
    text += "12AB\t5\t0\tCOLA " + filler + "\n";
    // The four escapes stand for 4 bytes, and 248 more make 252. The leading '!' has to be \x21,
    // or the field would be taken for a whole record.
    text += "12CD\t9\t3\t\\x21\\x00\\x09\\\\" + std::string(248, 'x') + "\n";
    text += "12ZZ\t9\t9\t\n";  // an alternate key: record 9 is 12CD's
    // This record does not begin with its key, so all 256 bytes follow the '!'. The line comes
    // last because the dump is in key order and must equal this text.
    text += "19\\xFF\\x01\t7\t0\t!" + pad("EMPLOYEE", 256) + "\n";
    std::string error;
    ASSERT_TRUE(load(text, "DB", "DB.XXX", &error)) << error;
    EXPECT_EQ(dump("DB", "DB.XXX"), text);
    // The records sit where the lines put them.
    kdb::KfEnv env;
    auto data = kdb::DataFileControl::open(env, p("DB"));
    ASSERT_TRUE(data);
    std::uint8_t rec[256];
    ASSERT_EQ(data->read(7, rec), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 256), pad("EMPLOYEE", 256));
    ASSERT_EQ(data->read(9, rec), 1);
    // The length is given because the expected bytes contain a NUL.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 8), std::string("12CD!\0\t\\", 8));
    // Records 5, 7 and 9 should count 1 each; no line names 11, which should add nothing.
    EXPECT_EQ(data->check_map(5) + data->check_map(7) + data->check_map(9) + data->check_map(11), 3);
    EXPECT_EQ(data->close(), 1);
}

TEST_F(DbTextFiles, DumpOfABusyDataBaseRoundTripsByteForByte) {
    // A data base the way the file server leaves it: records of every byte value, deleted keys,
    // reused records, an alternate key, and a key moved to a new record.
    auto kf = std::make_unique<kdb::KeyedFiles>();
    auto dir = site_.path();
    kf->set_resolver([dir](const char* name) { return dir / name; });
    int status = 1;
    ASSERT_EQ(kf->ccrfd(0, "POS-R      ", 3000, 0, &status), 0);
    ASSERT_EQ(kdb::IndexControlBlock::create(kf->env(), p("POS-R.XXX"), 22, 10, 3000), 1);
    char fcb[12];
    ASSERT_EQ(kf->copfd(0, "POS-R      ", fcb, &status), 0);
    ASSERT_EQ(kf->copfx(1, 0, "POS-R   XXX", &status), 0);
    // A fixed seed gives the same keys and records on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, std::uint16_t>> keys;
    for (int i = 0; i < 600; ++i) {
        std::string key = pad((i % 2 ? "12" : "19") + std::to_string(rng() % 100000), 22);
        std::uint16_t n = 0;
        std::uint8_t flag, tag, found;
        // cfind takes a writable key, so it gets a copy and the original stays intact for caddk
        // and the record.
        std::string probe = key;
        if (kf->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found)) continue;
        kf->cgetr(fcb, &n, &flag);
        ASSERT_EQ(kf->caddk(1, u8(key), n, 0, &status), 0);
        std::string rec = key;
        // The 22-byte key opens the record and random bytes fill positions 22 to 255, so tabs,
        // line ends and backslashes turn up in the data and have to survive escaping.
        for (int b = 22; b < 256; ++b) rec.push_back(static_cast<char>(rng()));
        ASSERT_EQ(kf->cwrbk(fcb, n, u8(rec), &status), 0);
        keys.push_back({key, n});
    }
    for (int i = 0; i < 100; ++i) {  // deletes, as the file server makes them
        // Takes keys 0, 5, 10 up to 495, so at least 496 must have been added. Keys 1, 2 and 3 are
        // not touched and stay live for the special cases below.
        auto [key, n] = keys[static_cast<std::size_t>(i) * 5];
        std::uint8_t old[256], done;
        kf->cgivr(fcb, n);
        ASSERT_EQ(kf->crdbk(fcb, n, old, &status), 0);
        ASSERT_EQ(kf->cmdky(1, u8(key), n, kdb::kDeletedTag, &done), 1);
        // Only the first byte is cleared; the other 255 are written back as read, so the file
        // keeps remains of deleted records that no dump line carries.
        old[0] = 0;
        ASSERT_EQ(kf->cwrbk(fcb, n, old, &status), 0);
    }
    std::uint8_t done;
    ASSERT_EQ(kf->caddk(1, u8(pad("12ALTERNATE", 22)), keys[1].second, 9, &status), 0);
    std::string odd = pad("ODD RECORD", 256);  // a record that does not begin with its key
    ASSERT_EQ(kf->cwrbk(fcb, keys[2].second, u8(odd), &status), 0);
    std::uint16_t moved = 0;
    std::uint8_t flag;
    kf->cgetr(fcb, &moved, &flag);
    // The key now leads to the new record. Its former record is not given back here, so it stays
    // behind without a key of its own.
    ASSERT_EQ(kf->cmdky(1, u8(keys[3].first), moved, 0, &done), 1);
    ASSERT_EQ(kf->cwrbk(fcb, moved, u8(pad(keys[3].first + "MOVED", 256)), &status), 0);
    kf.reset();

    std::string first = dump("POS-R", "POS-R.XXX");
    // Tag 9 followed by an empty data field: the record itself is on the line of keys[1].
    EXPECT_NE(first.find("\t9\t\n"), std::string::npos);   // the alternate key's line
    EXPECT_NE(first.find("\t!ODD RECORD"), std::string::npos);
    std::string error;
    ASSERT_TRUE(load(first, "B", "B.XXX", &error)) << error;
    std::string second = dump("B", "B.XXX");
    EXPECT_EQ(second, first);
    // Every record that a key names is the same in both.
    kdb::KfEnv env;
    auto a = kdb::DataFileControl::open(env, p("POS-R"));
    auto b = kdb::DataFileControl::open(env, p("B"));
    ASSERT_TRUE(a && b);
    std::istringstream lines(first);
    std::string line;
    std::getline(lines, line);
    int compared = 0;
    while (std::getline(lines, line)) {
        // The first tab ends the key, because a tab inside a key is written as \x09. stoul then
        // stops at the tab after the number.
        std::size_t t1 = line.find('\t');
        auto n = static_cast<std::uint16_t>(std::stoul(line.substr(t1 + 1)));
        std::uint8_t ra[256], rb[256];
        ASSERT_EQ(a->read(n, ra), 1);
        ASSERT_EQ(b->read(n, rb), 1);
        ASSERT_EQ(std::memcmp(ra, rb, 256), 0) << "record " << n;
        ++compared;
    }
    // Up to 600 keys less 100 deleted plus the alternate leave about 500 lines; the bound keeps
    // the loop from passing with little or nothing compared.
    EXPECT_GT(compared, 400);
    a->close();
    b->close();
    // Loading the same text again makes the same files, byte for byte.
    ASSERT_TRUE(load(second, "C", "C.XXX", &error)) << error;
    // Both pairs come from load. POS-R is left out of this comparison because it still holds bytes
    // of deleted records, which the text does not carry.
    EXPECT_EQ(testsupport::read_file(p("B")), testsupport::read_file(p("C")));
    EXPECT_EQ(testsupport::read_file(p("B.XXX")), testsupport::read_file(p("C.XXX")));
}

TEST_F(DbTextFiles, DumpLeavesTheFilesOfARunningServerAlone) {
    std::string text = "#posdb 1 keysize 4 maxkeys 7 datapages 1 indexpages 1\n12AB\t5\t0\t" + std::string(252, 'a') + "\n";
    std::string error;
    ASSERT_TRUE(load(text, "DB", "DB.XXX", &error)) << error;
    // Another program has them open: both open flags set.
    kdb::KfEnv other;
    auto data = kdb::DataFileControl::open(other, p("DB"));
    auto index = kdb::IndexControlBlock::open(other, p("DB.XXX"));
    ASSERT_TRUE(data && index);
    // Taken after both opens, so the bytes include the open flags; a dump that cleared them in the
    // originals would show up below.
    std::string data_bytes = testsupport::read_file(p("DB")), index_bytes = testsupport::read_file(p("DB.XXX"));
    EXPECT_EQ(dump("DB", "DB.XXX"), text);
    EXPECT_EQ(testsupport::read_file(p("DB")), data_bytes);
    EXPECT_EQ(testsupport::read_file(p("DB.XXX")), index_bytes);
}

TEST_F(DbTextFiles, BadTextIsRefusedAndLeavesNoFiles) {
    const std::string head = "#posdb 1 keysize 4 maxkeys 7 datapages 1 indexpages 1\n";
    const std::string data(252, 'd');
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"#posdb 2 keysize 4 maxkeys 7 datapages 1 indexpages 1\n", "line 1: not a posdb header"},
        {head + "12A\t5\t0\t" + data + "\n", "line 2: the key is not 4 bytes"},
        {head + "12AB\t6\t0\t" + data + "\n", "line 2: bad record number"},
        {head + "12AB\t5\t255\t" + data + "\n", "line 2: bad tag"},
        {head + "12AB\t5\t0\t" + data + "x\n", "line 2: the data is not 252 bytes"},
        {head + "12AB\t5\t0\t\\xG0" + data + "\n", "line 2: bad escape in the data"},
        {head + "12AB\t5\t0\t" + data + "\n12AB\t7\t0\t" + data + "\n", "line 3: the key appears twice"},
        {head + "12AB\t5\t0\t\n", "line 2: no line carries record 5"},
        {"#posdb 1 keysize 4 maxkeys 80 datapages 1 indexpages 1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string error;
        EXPECT_FALSE(load(c.text, "DB", "DB.XXX", &error));
        // An empty expected text means that the refusal is checked but not its wording.
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        // The next case relies on this too: a load refuses files that exist, so leftovers would
        // make it fail for the wrong reason.
        EXPECT_FALSE(std::filesystem::exists(p("DB")));
        EXPECT_FALSE(std::filesystem::exists(p("DB.XXX")));
    }
    // Existing files are never overwritten.
    std::string error;
    // A header alone is a complete text and makes a data base without keys. The text loaded next
    // is well formed, so the existing files are what makes it fail.
    ASSERT_TRUE(load(head, "DB", "DB.XXX", &error));
    std::string before = testsupport::read_file(p("DB"));
    EXPECT_FALSE(load(head + "12AB\t5\t0\t" + data + "\n", "DB", "DB.XXX", &error));
    EXPECT_EQ(testsupport::read_file(p("DB")), before);
}

TEST_F(DbTextFiles, CommandLine) {
    std::string text = "#posdb 1 keysize 4 maxkeys 7 datapages 1 indexpages 1\n12AB\t5\t0\t" + std::string(252, 'a') +
                       "\n12XY\t5\t0\t\n";
    {
        // The inner block closes the stream, so the text is on disk before posdb reads it.
        std::ofstream f(p("in.txt"));
        f << text;
    }
    auto run = [](std::vector<std::string> args, std::string* out, std::string* err) {
        std::vector<const char*> argv{"posdb"};
        for (auto& a : args) argv.push_back(a.c_str());
        std::ostringstream o, e;
        int rc = posdb_main(static_cast<int>(argv.size()), argv.data(), o, e);
        *out = o.str();
        *err = e.str();
        return rc;
    };
    std::string out, err;
    EXPECT_EQ(run({"load", p("in.txt"), p("DB"), p("DB.XXX")}, &out, &err), 0) << err;
    EXPECT_EQ(run({"dump", p("DB"), p("DB.XXX")}, &out, &err), 0) << err;
    EXPECT_EQ(out, text);
    EXPECT_EQ(run({"dump", p("DB"), p("DB.XXX"), p("out.txt")}, &out, &err), 0) << err;
    EXPECT_EQ(testsupport::read_file(p("out.txt")), text);
    // 12XY names 12AB's record without a tag of its own: check reports it.
    EXPECT_EQ(run({"check", p("DB"), p("DB.XXX")}, &out, &err), 0) << out;
    // Record 5 begins with 12AB, so 12XY counts as an alternate key and not as a problem, and the
    // exit code stays 0.
    EXPECT_EQ(out, "2 keys (1 alternate), 0 problems\n");
    EXPECT_EQ(run({"load", p("in.txt"), p("DB"), p("DB.XXX")}, &out, &err), 1);
    EXPECT_NE(err.find("may exist already"), std::string::npos) << err;
    // The command is known but has no file arguments, so no branch takes it and the result is the
    // usage code 2, not 1.
    EXPECT_EQ(run({"dump"}, &out, &err), 2);
    // Searching back from position 0 can match only at the start, so nothing may come before the
    // usage text.
    EXPECT_EQ(err.rfind("usage: posdb", 0), 0u);
}

}  // namespace
}  // namespace pos::tools
