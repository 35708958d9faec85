// The simulator as it runs for a site: the site's names of its ports while it runs and after,
// one simulator per site, and the tickets shown and kept in files as they arrive.
#include "tools/printersim/printer_site.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "common/serial/serial_line_bridge.h"
#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/testsupport/temp_site.h"

namespace pos::tools {
namespace {

using platform::kPortsKey;

std::optional<std::string> reg(const std::string& name) {
    return platform::Registry::machine().read_string(kPortsKey, name);
}

struct NamingCase {
    const char* what;
    std::optional<std::string> before;        // "COM1" of the site before the simulator runs
    std::optional<std::string> lines_before;  // "COM1 Lines"
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.what;
}

class PrinterSiteNaming : public ::testing::TestWithParam<NamingCase> {
  protected:
    testsupport::TempSiteRoot site;
};

TEST_P(PrinterSiteNaming, ThePortsAreTheSimulatorsWhileItRunsAndTheSitesOwnAfter) {
    const NamingCase& c = GetParam();
    auto& r = platform::Registry::machine();
    if (c.before) {
        ASSERT_TRUE(r.write_string(kPortsKey, "COM1", *c.before));
    }
    if (c.lines_before) {
        ASSERT_TRUE(r.write_string(kPortsKey, "COM1 Lines", *c.lines_before));
    }
    {
        PrinterSite sim({{"COM1", 2, {}}}, {});
        std::ostringstream out;
        ASSERT_TRUE(sim.start(out)) << sim.error();
        EXPECT_EQ(reg("COM1"), "run/printersim-COM1.tty");
        EXPECT_EQ(reg("COM1 Lines"), "run/printersim-COM1.lines");
        // The site's name of the device leads to the simulator's pseudo-terminal.
        EXPECT_EQ(std::filesystem::canonical(*platform::serial_device_path("COM1")),
                  std::filesystem::canonical(sim.simulator().port("COM1")->device_path()));
        EXPECT_EQ(serial::line_bridge_socket("COM1"), (site.path() / "run/printersim-COM1.lines").string());
        EXPECT_NE(out.str().find("COM1: multiplexer of 2 channels, device /dev/pts/"), std::string::npos)
            << out.str();
        sim.stop(out);
    }
    EXPECT_EQ(reg("COM1"), c.before);
    EXPECT_EQ(reg("COM1 Lines"), c.lines_before);
    // No device is left under the site's names: a site that names them has no port until a
    // simulator runs again.
    EXPECT_FALSE(std::filesystem::exists(site.path() / "run/printersim-COM1.tty"));
    if (c.before == "run/printersim-COM1.tty") {
        EXPECT_FALSE(platform::serial_port_present("COM1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, PrinterSiteNaming,
                         ::testing::Values(NamingCase{"NoMapping", std::nullopt, std::nullopt},
                                           NamingCase{"TheDemoSitesNames", "run/printersim-COM1.tty",
                                                      "run/printersim-COM1.lines"},
                                           NamingCase{"ARealDevice", "/dev/ttyUSB0", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.what); });

class PrinterSiteTest : public ::testing::Test {
  protected:
    testsupport::TempSiteRoot site;
};

TEST_F(PrinterSiteTest, OneSimulatorRunsForASite) {
    PrinterSite first({{"COM1", 0, {}}}, {});
    std::ostringstream out;
    ASSERT_TRUE(first.start(out)) << first.error();
    PrinterSite second({{"COM2", 0, {}}}, {});
    EXPECT_FALSE(second.start(out));
    EXPECT_EQ(second.error(), "printersim is already running for the site " + site.path().string());
    second.stop(out);
    // The refused one took nothing of the first's.
    EXPECT_EQ(reg("COM1"), "run/printersim-COM1.tty");
    EXPECT_EQ(reg("COM2"), std::nullopt);
    first.stop(out);
    PrinterSite third({{"COM2", 0, {}}}, {});
    EXPECT_TRUE(third.start(out)) << third.error();
}

// A file server's port (opened here through the site's names, as TKV_FS opens it) prints two
// tickets and the start of a third on a type-16 printer alone on COM2.
TEST_F(PrinterSiteTest, EachTicketIsShownOnceWhenCutAndKeptInThePrintersFilesAtOnce) {
    const auto paper = site.path() / "printers";
    PrinterSite sim({{"COM2", 0, {{0, 16}}}}, paper);
    std::ostringstream out;
    ASSERT_TRUE(sim.start(out)) << sim.error();
    serial::CSerialPort port;
    ASSERT_EQ(port.Open(2, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone), 1);
    auto write = [&](const std::string& bytes) {
        ASSERT_EQ(port.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())), bytes.size());
    };
    const std::string cut =
        "\x1b"
        "d1";  // type 16's end of ticket
    write("\r\nFIRST\r\n" + cut);
    std::ostringstream shown;
    sim.look(shown);
    EXPECT_EQ(shown.str(), "==== COM2 channel 0 ====\nFIRST\n-------- cut --------\n");
    EXPECT_EQ(testsupport::read_file(paper / "COM2-00.txt"), "FIRST\n-------- cut --------\n");
    EXPECT_EQ(testsupport::read_file(paper / "COM2-00.bin"), "\r\nFIRST\r\n" + cut);
    sim.look(shown);
    EXPECT_EQ(shown.str(), "==== COM2 channel 0 ====\nFIRST\n-------- cut --------\n");

    write("SECOND\r\n" + cut + "THIRD");
    shown.str("");
    sim.look(shown);
    EXPECT_EQ(shown.str(), "==== COM2 channel 0 ====\nSECOND\n-------- cut --------\n");
    EXPECT_EQ(testsupport::read_file(paper / "COM2-00.txt"),
              "FIRST\n-------- cut --------\nSECOND\n-------- cut --------\n");
    EXPECT_EQ(testsupport::read_file(paper / "COM2-00.bin"),
              "\r\nFIRST\r\n" + cut + "SECOND\r\n" + cut + "THIRD");

    // What was not cut yet is shown and kept when the simulator quits.
    port.Close();
    shown.str("");
    sim.stop(shown);
    EXPECT_EQ(shown.str(), "==== COM2 channel 0 (not cut) ====\nTHIRD\n");
    EXPECT_EQ(testsupport::read_file(paper / "COM2-00.txt"),
              "FIRST\n-------- cut --------\nSECOND\n-------- cut --------\nTHIRD\n");

    // The next run adds to the same paper.
    PrinterSite next({{"COM2", 0, {{0, 16}}}}, paper);
    ASSERT_TRUE(next.start(out)) << next.error();
    ASSERT_EQ(port.Open(2, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone), 1);
    write("FOURTH\r\n" + cut);
    next.look(shown);
    EXPECT_EQ(testsupport::read_file(paper / "COM2-00.txt"),
              "FIRST\n-------- cut --------\nSECOND\n-------- cut --------\nTHIRD\nFOURTH\n-------- cut "
              "--------\n");
    port.Close();
}

}  // namespace
}  // namespace pos::tools
