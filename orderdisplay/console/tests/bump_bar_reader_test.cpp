// The bump bar on a pseudo-terminal that the site's "Ports" names as its COM port: what a read
// brings, the port that does not open or is no serial line, and a bar that goes away.
#include "orderdisplay/console/bump_bar_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::od {
namespace {

class BumpBarReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(bar.ok()) << bar.error(); }
    // COM`n` of the site is `device`.
    static void name_port(int n, const std::string& device) {
        ASSERT_TRUE(platform::Registry::machine().write_string("Ports", "COM" + std::to_string(n), device));
    }

    testsupport::TempSiteRoot site;
    testsupport::PtyPair bar;
    std::vector<std::string> boxes;
    CBumpBarReader reader{[this](std::string_view text) { boxes.emplace_back(text); }};
};

TEST_F(BumpBarReaderTest, AReadBringsTheWordsThatCameAsOneText) {
    name_port(7, bar.slave_path());
    ASSERT_TRUE(reader.Open(7));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.Open(7));  // already open

    ASSERT_TRUE(bar.write("bump"));
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.Text(), "bump");
    reader.Clear();
    EXPECT_EQ(reader.Text(), "");

    // Two keys that came before the read: one text, which matches no word.
    ASSERT_TRUE(bar.write("2"));
    ASSERT_TRUE(bar.write("bump"));
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.Text(), "2bump");

    // At most 16 bytes a read; the rest waits for the next one.
    reader.Clear();
    ASSERT_TRUE(bar.write("recallrecallrecall"));
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.Text(), "recallrecallreca");
    reader.Clear();
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.Text(), "ll");
    EXPECT_TRUE(boxes.empty());

    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Read());
}

// Nothing came: the read ends on its time-out with no bytes and an empty text.
TEST_F(BumpBarReaderTest, AnIdleReadBringsNothing) {
    name_port(3, bar.slave_path());
    ASSERT_TRUE(reader.Open(3));
    reader.Clear();
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.Text(), "");
}

// The bar's port is 9600 baud, 8 data bits, no parity, one stop bit.
TEST_F(BumpBarReaderTest, TheLineIsSetForTheBar) {
    name_port(5, bar.slave_path());
    ASSERT_TRUE(reader.Open(5));
    reader.Close();
    serial::CSerialPort look;
    // The device keeps the line as the reader set it.
    ASSERT_EQ(look.OpenByName("COM5"), 1);
    platform::LineSettings s;
    ASSERT_TRUE(look.GetLineSettings(&s));
    EXPECT_EQ(s.baud, 9600u);
    EXPECT_EQ(s.data_bits, 8);
    EXPECT_EQ(s.parity, platform::Parity::kNone);
    EXPECT_EQ(s.stop_bits, platform::StopBits::kOne);
}

struct UnopenedCase {
    const char* what;
    int port;
    const char* device;  // below the site; empty: the port is not named
};

// A port that does not open: the reader stays closed for good and reads bring nothing.
TEST_F(BumpBarReaderTest, APortThatDoesNotOpenLeavesTheBarClosedForGood) {
    const std::vector<UnopenedCase> cases = {
        {"no such device", 7, "missing/ttyX"},
        {"a folder", 6, "folder"},
        {"port 0", 0, ""},
    };
    site.mkdir("folder");
    for (const UnopenedCase& c : cases) {
        SCOPED_TRACE(c.what);
        CBumpBarReader r([this](std::string_view text) { boxes.emplace_back(text); });
        if (*c.device) name_port(c.port, (site.path() / c.device).string());
        EXPECT_FALSE(r.Open(c.port));
        EXPECT_FALSE(r.IsOpen());
        EXPECT_FALSE(r.Read());
        EXPECT_EQ(r.Text(), "");
        // Named to a working bar afterwards, the port is not tried again.
        if (c.port > 0) name_port(c.port, bar.slave_path());
        EXPECT_FALSE(r.Open(c.port));
        EXPECT_FALSE(r.IsOpen());
    }
    EXPECT_TRUE(boxes.empty());
}

// A plain file named as the port opens and keeps its settings, but it has no lines to raise:
// the first read throws the port's error.
TEST_F(BumpBarReaderTest, APlainFileAsThePortFailsAtTheFirstRead) {
    name_port(7, site.write("plain.txt", "not a serial line\n").string());
    ASSERT_TRUE(reader.Open(7));
    try {
        reader.Read();
        FAIL() << "no exception";
    } catch (const serial::CSerialException& e) {
        EXPECT_FALSE(e.GetErrorMessage().empty());
    }
}

// The bar unplugged (its device gone) while the console reads it: the read throws the port's
// error, which the window shows.
TEST_F(BumpBarReaderTest, ABarThatGoesAwayThrowsOnTheRead) {
    name_port(7, bar.slave_path());
    ASSERT_TRUE(reader.Open(7));
    bar.close_master();
    EXPECT_THROW(reader.Read(), serial::CSerialException);
}

}  // namespace
}  // namespace pos::od
