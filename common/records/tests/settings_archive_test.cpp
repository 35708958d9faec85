/*
 * Checks the byte format of Archive and how LoadOrCreateIni keeps a settings object in a file
 * named after its runtime_class_name(). An object's Serialize handles both directions, and the
 * archive's mode decides which one runs. The second argument of LoadOrCreateIni is 0 to store and
 * 1 to load; it returns 1 on success and 0 on failure. The optional third argument is a file
 * system, which the last test uses to make a store fail part of the way.
 */
#include "common/records/settings_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "common/records/archive.h"
#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shared {

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error. Zeros are kept as
// ordinary characters, which a C string literal would cut off.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

TEST(Archive, NumbersAreRawLittleEndian) {
    Archive ar = Archive::for_storing();
    ar << std::uint8_t{0x12} << std::uint16_t{0x3456} << std::int32_t{-2} << std::uint32_t{0x89ABCDEF}
       << std::int16_t{-1} << 1.0 << 1.0f << 'A';
    // The low byte comes first: 0x3456 is stored as 56 34 and the 32-bit -2 as FE FF FF FF. There
    // are no type tags or padding, so a load must name the same types in the same order.
    EXPECT_EQ(ar.bytes(),
              bytes({0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0xFF, 0xFF,
                     0,    0,    0,    0,    0,    0,    0xF0, 0x3F, 0x00, 0x00, 0x80, 0x3F, 'A'}));

    Archive in = Archive::for_loading(ar.bytes());
    std::uint8_t b;
    std::uint16_t w;
    std::int32_t l;
    std::uint32_t dw;
    std::int16_t s;
    double d;
    float f;
    char c;
    in >> b >> w >> l >> dw >> s >> d >> f >> c;
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(c, 'A');
    in >> b;
    // A read past the end clears ok() and sets its target to 0; b does not keep the 0x12 it held.
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(b, 0);
}

TEST(Archive, StringLengthPrefixBoundaries) {
    struct Boundary {
        std::size_t length;
        std::string prefix;
    };
    // Lengths up to 254 take one byte. From 255 an FF comes before a 16-bit length, and from
    // 0xFFFE on FF FF FF comes before a 32-bit one. 0xFFFE cannot use the 16-bit form, because
    // that would give FF FE FF, the mark of a UTF-16 string in the next test.
    const Boundary boundaries[] = {
        {0, bytes({0x00})},
        {254, bytes({0xFE})},
        {255, bytes({0xFF, 0xFF, 0x00})},
        {0xFFFD, bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x10000, bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const auto& b : boundaries) {
        std::string text(b.length, 'x');
        if (!text.empty()) text.back() = '\xE9';  // single-byte text, bytes above 0x7F kept
        Archive ar = Archive::for_storing();
        ar << text;
        EXPECT_EQ(ar.bytes(), b.prefix + text) << b.length;

        // The extra "Z" shows that a load takes exactly the prefix and the text; a wrong length
        // would put another byte in `after`.
        Archive in = Archive::for_loading(ar.bytes() + "Z");
        std::string back;
        char after = 0;
        in >> back >> after;
        EXPECT_TRUE(in.ok()) << b.length;
        EXPECT_EQ(back, text) << b.length;
        EXPECT_EQ(after, 'Z') << b.length;
    }
}

TEST(Archive, DamagedStringsFailWithoutReadingPastTheEnd) {
    const std::string damaged[] = {
        bytes({0x05, 'a', 'b'}),                                 // shorter than its prefix says
        bytes({0xFF, 0x00}),                                     // prefix cut
        bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),  // 2 GB promised
        bytes({0xFF, 0xFE, 0xFF, 0x01, 'a', 0x00}),              // a UTF-16 string
    };
    for (const auto& d : damaged) {
        Archive in = Archive::for_loading(d);
        std::string s = "old";
        in >> s;
        EXPECT_FALSE(in.ok());
        // A failed read empties the string: neither "old" nor the characters that were there may
        // remain.
        EXPECT_EQ(s, "");
    }
}

// A settings object as a program's would be: a port, a name and a rate.
class PortSettings : public SettingsObject {
  public:
    std::string runtime_class_name() const override { return "CPortSettings"; }
    // The archive holds no member names, so both branches must list the same members in the same
    // order. Moving or adding one changes the layout, and files already stored no longer match it.
    void Serialize(Archive& ar) override {
        if (ar.is_storing())
            ar << port << name << rate << flag;
        else
            ar >> port >> name >> rate >> flag;
    }

    std::int32_t port = 1;
    std::string name = "COM1";
    double rate = 9600.0;
    std::uint8_t flag = 0;
};

// The document of the file server writes nothing.
class EmptyDocument : public SettingsObject {
  public:
    std::string runtime_class_name() const override { return "CDrovik32Doc"; }
    // Storing gives zero bytes and loading asks for none, so an empty archive is a complete one
    // for this class.
    void Serialize(Archive&) override {}
};

// The site is built anew for each test, so no archive is carried over from another.
class SettingsArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override { site.mkdir("C/Pos"); }
    testsupport::TempSiteRoot site;
};

TEST_F(SettingsArchiveTest, StoredArchiveHasTheFrameworkBytesAndLoadsBack) {
    PortSettings out;
    out.port = 3;
    out.name = "COM3";
    out.rate = 2400.0;
    out.flag = 1;
    ASSERT_EQ(LoadOrCreateIni(out, 0), 1);
    // "C:\POS\" finds the existing C/Pos folder.
    EXPECT_EQ(site.read("C/Pos/CPortSettings.Ini"),
              bytes({0x03, 0, 0, 0, 0x04, 'C', 'O', 'M', '3', 0, 0, 0, 0, 0, 0xC0, 0xA2, 0x40, 0x01}));

    PortSettings in;
    ASSERT_EQ(LoadOrCreateIni(in, 1), 1);
    EXPECT_EQ(in.port, 3);
    EXPECT_EQ(in.name, "COM3");
    EXPECT_EQ(in.rate, 2400.0);
    EXPECT_EQ(in.flag, 1);
}

TEST_F(SettingsArchiveTest, AnArchiveWrittenElsewhereLoads) {
    site.write("C/Pos/CPortSettings.Ini",
               bytes({0x02, 0, 0, 0, 0x04, 'C', 'O', 'M', '2', 0, 0, 0, 0, 0, 0xC0, 0xB2, 0x40, 0x00}));
    PortSettings s;
    // The rate's bytes make 0x40B2C00000000000, which is 4096 * 1.171875 = 4800.0.
    ASSERT_EQ(LoadOrCreateIni(s, 1), 1);
    EXPECT_EQ(s.port, 2);
    EXPECT_EQ(s.name, "COM2");
    EXPECT_EQ(s.rate, 4800.0);
}

TEST_F(SettingsArchiveTest, MissingOrDamagedArchiveReturns0AndLeavesTheObject) {
    PortSettings s;
    s.port = 7;
    s.name = "COM7";
    EXPECT_EQ(LoadOrCreateIni(s, 1), 0);
    EXPECT_EQ(s.port, 7);
    EXPECT_EQ(s.name, "COM7");

    // The port and a name that is cut short: the port must not be taken over.
    site.write("C/Pos/CPortSettings.Ini", bytes({0x09, 0, 0, 0, 0x04, 'C', 'O'}));
    // Port 9 is complete, but the name promises four characters and has two. Serialize reads
    // straight into the members, so the load has to keep or restore the earlier values when it
    // fails.
    EXPECT_EQ(LoadOrCreateIni(s, 1), 0);
    EXPECT_EQ(s.port, 7);
    EXPECT_EQ(s.name, "COM7");
    EXPECT_EQ(s.rate, 9600.0);
}

TEST_F(SettingsArchiveTest, TheDocumentsArchiveIsEmpty) {
    EmptyDocument doc;
    ASSERT_EQ(LoadOrCreateIni(doc, 0), 1);
    // The file must exist even with nothing in it: loading a missing archive returns 0, loading an
    // empty one returns 1.
    ASSERT_TRUE(std::filesystem::exists(site.path() / "C/Pos/CDrovik32Doc.Ini"));
    EXPECT_EQ(site.read("C/Pos/CDrovik32Doc.Ini"), "");
    EXPECT_EQ(LoadOrCreateIni(doc, 1), 1);
}

TEST_F(SettingsArchiveTest, AFailedStoreKeepsTheOldArchiveWhole) {
    PortSettings s;
    ASSERT_EQ(LoadOrCreateIni(s, 0), 1);
    std::string before = site.read("C/Pos/CPortSettings.Ini");

    s.name = "A LONGER NAME THAN BEFORE";
    testsupport::FaultFileSystem full;
    // The new archive takes 4 + 1 + 25 + 8 + 1 = 39 bytes, so a limit of 5 falls right after the
    // name's length byte.
    full.fail_after_bytes(5);
    EXPECT_EQ(LoadOrCreateIni(s, 0, full), 0);
    EXPECT_EQ(site.read("C/Pos/CPortSettings.Ini"), before);

    testsupport::FaultFileSystem no_rename;
    no_rename.fail_rename(true);
    EXPECT_EQ(LoadOrCreateIni(s, 0, no_rename), 0);
    EXPECT_EQ(site.read("C/Pos/CPortSettings.Ini"), before);
    // No temporary file is left beside it.
    int files = 0;
    // Each regular file adds 1, so a leftover from either failed store would make the sum more
    // than 1.
    for (auto& e : std::filesystem::directory_iterator(site.path() / "C/Pos")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace pos::shared
