// PLUFILE.DAT from the PLU pointer records, and the item counts of the item records.
#include <gtest/gtest.h>

#include "fileserver/service/queues/plu_file.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::DbRecord;
using testing::fixture_records;
using testing::QueueSite;

// A PLU pointer record whose fields are told apart by their bytes.
DbRecord plu_record(const std::string& code) {
    // The key is the prefix "18" and the code; build() drops the fixture's records by the same two
    // bytes.
    DbRecord r("18" + code);
    std::string desc = "DESC-" + code;
    // Cut or filled to 24 bytes, the description ends at byte 45, right before the twelve letters
    // at 46.
    desc.resize(24, '.');
    // Two different words show their order in the entry: it ends with 04 03 02 01 before the fill
    // character, so the word from byte 72 comes ahead of the one from byte 70.
    r.text(22, desc).text(46, "ABCDEFGHIJKL").u16(70, 0x0102).u16(72, 0x0304);
    r.text(74, "x").text(82, "y").text(84, "z");
    // The letters stand on every second byte, 86 to 100 here and 102 to 116 below, while the entry
    // holds them side by side. A builder that copied the bytes straight through would fail the
    // comparison.
    for (int i = 0; i < 8; ++i) r.b[86 + 2 * i] = static_cast<std::uint8_t>('a' + i);
    for (int i = 0; i < 8; ++i) r.b[102 + 2 * i] = static_cast<std::uint8_t>('i' + i);
    r.text(122, "PRICE-TEXT-FOR-THE-TERMINAL-FORTY-CHARS.");
    return r;
}

// The entry of the layout table, byte by byte.
std::string expected_entry(std::string code, char fill, int group_item = 0) {
    code.resize(5, ' ');
    // A short code is cut at its first blank. "12345" has none, so find returns npos and substr
    // takes the whole code.
    std::string desc = "DESC-" + code.substr(0, code.find(' '));
    desc.resize(24, '.');
    std::string e = code + desc + "ABCDEFGHIJKL" + code + "xyz" + "abcdefgh" + "ijklmnop" +
                    "PRICE-TEXT-FOR-THE-TERMINAL-FORTY-CHARS." + std::string("\x04\x03\x02\x01", 4) + fill;
    // Zero leaves the letters as they are. Otherwise the item number replaces the 'j' and 'k' at
    // offsets 58 and 59, low byte first. The entry is 110 bytes long in both cases.
    if (group_item) {
        e[58] = static_cast<char>(group_item & 0xFF);
        e[59] = static_cast<char>(group_item >> 8);
    }
    return e;
}

// Low byte first, as the file stores its words: 445 becomes BD 01.
std::string u16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

class PluFileTest : public ::testing::Test {
protected:
    void build(const std::vector<std::string>& codes) {
        std::vector<DbRecord> records = fixture_records();
        // Without the fixture's own PLU pointer records, the item numbers follow from the codes of
        // the test alone.
        records.erase(std::remove_if(records.begin(), records.end(), [](const DbRecord& r) { return r.b[0] == '1' && r.b[1] == '8'; }),
                      records.end());
        for (const std::string& c : codes) records.push_back(plu_record(c));
        site.create_db(records);
        ASSERT_TRUE(build_plu_file(*site.ctx));
        file = testsupport::read_file(site.root.path() / "C/TDRIVE/PLUFILE.DAT");
    }
    QueueSite site;
    std::string file;
};

TEST_F(PluFileTest, FiveItemsGiveOneFullBlockAndALastBlockWithTheFifth) {
    build({"1", "12", "120", "12345", "92000"});
    // The position table takes 650 bytes: 640 of data in two blocks with a 5-byte head each. An
    // item block is 5 + 4 x 110 = 445 bytes, so five items need two of them.
    ASSERT_EQ(file.size(), 650u + 2 * 445);

    std::string table(640, '\0');
    table.replace(0, 10, u16(5) + u16(1) + u16(1) + u16(1) + u16(5));
    table.replace(10, 2, u16(1));
    table.replace(30, 2, u16(2));
    table.replace(200, 2, u16(3));
    // The length is given because the string starts with a zero byte, which would otherwise end
    // it. The word at the end of the head counts the head itself: 445 is 5 + 440, and 205 in the
    // second block is 5 + 200.
    EXPECT_EQ(file.substr(0, 5), std::string("\x00\xff\xff", 3) + u16(445));
    EXPECT_EQ(file.substr(5, 440), table.substr(0, 440));
    EXPECT_EQ(file.substr(445, 5), std::string("\x02\xfe\xff", 3) + u16(205));
    EXPECT_EQ(file.substr(450, 200), table.substr(440));

    // In the head of an item block, the word after the first byte is the number of its first item:
    // 1 here and 5 in the block at 1095, whose first byte is 3 because it is the last.
    EXPECT_EQ(file.substr(650, 5), "\x02" + u16(1) + u16(445));
    EXPECT_EQ(file.substr(655, 110), expected_entry("1", '0'));
    EXPECT_EQ(file.substr(765, 110), expected_entry("12", '0'));
    EXPECT_EQ(file.substr(875, 110), expected_entry("120", '0', 3));
    EXPECT_EQ(file.substr(985, 110), expected_entry("12345", '0', 3));
    EXPECT_EQ(file.substr(1095, 5), "\x03" + u16(5) + u16(445));
    EXPECT_EQ(file.substr(1100, 110), expected_entry("92000", ':'));
    // The three unused places of the last block, 3 x 110 bytes, are filled with colons up to the
    // end of the file.
    EXPECT_EQ(file.substr(1210), std::string(330, ':'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(site.ctx->plu_positions.data()), 640), table);
}

// Four items fill a block exactly, yet it is still marked 2. The closing block marked 3 follows
// with the next number, 5, and nothing but filler.
TEST_F(PluFileTest, FourItemsAreFollowedByAnEmptyLastBlock) {
    build({"1", "12", "120", "12345"});
    ASSERT_EQ(file.size(), 650u + 2 * 445);
    EXPECT_EQ(file[650], '\x02');
    EXPECT_EQ(file.substr(1095, 5), "\x03" + u16(5) + u16(445));
    EXPECT_EQ(file.substr(1100), std::string(440, ':'));
}

// Item 11 lies at (11 - 1) / 4 = block 2, counted from 0, with remainder 2 as its entry. Dropping
// out of the list must not move it in the file.
TEST_F(PluFileTest, ItemOfAFullListKeepsItsPlace) {
    std::vector<std::string> codes;
    for (char c = 'A'; c <= 'K'; ++c) codes.emplace_back(1, c);
    build(codes);
    EXPECT_EQ(file.substr(5, 4), u16(11) + u16(10)) << "eleven items, ten listed";
    // Item 11 is entry 2 of block 2.
    EXPECT_EQ(file.substr(650 + 2 * 445 + 5 + 2 * 110, 5), "K    ");
}

TEST_F(PluFileTest, RebuildReplacesTheFileWhole) {
    build({"1", "12"});
    // The old content is longer than the 1095 bytes of the new file, so writing over it in place
    // would leave a tail of 'z' and a wrong size.
    site.root.write("C/TDRIVE/PLUFILE.DAT", std::string(5000, 'z'));
    ASSERT_TRUE(build_plu_file(*site.ctx));
    EXPECT_EQ(testsupport::read_file(site.root.path() / "C/TDRIVE/PLUFILE.DAT").size(), 650u + 445);
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(site.root.path() / "C/TDRIVE"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"PLUFILE.DAT"}) << "no temporary file left";
    remove_plu_file(*site.ctx);
    EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/TDRIVE/PLUFILE.DAT"));
}

class ItemCountTest : public ::testing::Test {
protected:
    void SetUp() override { site.create_db(); }
    // The item record of a key, and its count.
    bool item(const std::string& key, std::string* record) {
        std::uint8_t k[32];
        std::memset(k, ' ', sizeof k);
        std::memcpy(k, key.data(), key.size());
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        if (!site.kf->cfind(1, 1, k, &n, &tag, &found)) return false;
        std::uint8_t buf[256];
        // Starts as a failure, so the read counts as good only if crdbk sets it to 0.
        int status = 1;
        site.kf->crdbk(site.ctx->pos_r_fcb, n, buf, &status);
        record->assign(reinterpret_cast<const char*>(buf), 256);
        return status == 0;
    }
    // The count is four bytes at 134, low byte first. They are put together unsigned and then
    // turned signed, so FE FF FF FF reads as -2.
    static std::int32_t count_of(const std::string& r) {
        std::uint32_t u = 0;
        for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(r[134 + i]);
        return static_cast<std::int32_t>(u);
    }
    QueueSite site;
};

// The steps build on each other: 0 - 2 = -2, then -2 + 5 = 3, and mode 0 sets 40 whatever was
// there before.
TEST_F(ItemCountTest, ModesSubtractSetAndAdd) {
    std::string r;
    update_item_count(*site.ctx, -1, "12345", 2);
    ASSERT_TRUE(item("1212345", &r));
    EXPECT_EQ(count_of(r), -2);
    EXPECT_EQ(r.substr(22, 6), "BURGER") << "the existing record is kept";
    update_item_count(*site.ctx, 1, "12345", 5);
    ASSERT_TRUE(item("1212345", &r));
    EXPECT_EQ(count_of(r), 3);
    update_item_count(*site.ctx, 0, "12345", 40);
    ASSERT_TRUE(item("1212345", &r));
    EXPECT_EQ(count_of(r), 40);
}

TEST_F(ItemCountTest, MissingItemGetsANewRecord) {
    update_item_count(*site.ctx, -1, "55555", 2);
    std::string r;
    ASSERT_TRUE(item("1255555", &r));
    EXPECT_EQ(r.substr(0, 22), testing::padded_key("1255555"));
    EXPECT_EQ(r.substr(22, 3), "???");
    EXPECT_EQ(r.substr(94, 3), "???");
    EXPECT_EQ(r.substr(25, 69), std::string(69, ' '));
    EXPECT_EQ(count_of(r), -2);
}

// The first seven digits, 0212345, stay and the last five become zeros, so differently weighed
// packs of one item share a count.
TEST_F(ItemCountTest, WeighedCodeCountsUnderItsItemPart) {
    update_item_count(*site.ctx, -1, "021234567890", 1);
    std::string r;
    ASSERT_TRUE(item("12021234500000", &r));
    EXPECT_EQ(count_of(r), -1);
}

}  // namespace
}  // namespace pos::queues
