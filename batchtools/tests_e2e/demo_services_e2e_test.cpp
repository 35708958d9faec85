// The demo site's own credit settings, as its script lays them out, switched from one processor to
// the next: each service's deposit writer takes a day with one approved card sale and writes a
// batch that holds it (exit code 0). A writer that refuses one of the demo's settings (an industry
// code without a layout, say) ends with 1 and leaves the site without a deposit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "batchtools/tests_e2e/chain_site.h"
#include "platform/registry.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch::demo_services {
namespace {

namespace fs = std::filesystem;

const std::string kMain = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

// CHARGE.QUE of the day: its header record (counter at 5, the queue's name at 10), one approved
// Visa sale of 23.54, and the fill record that ends the data.
std::string DayChargeFile() {
    std::string header(126, ' ');
    e2e::put(header, 5, "00003");
    e2e::put(header, 10, "CHARGE  QUE");
    header += "\r\n";
    const std::string sale = e2e::card_line("001004", "4005550000000019", "    0.00", "   23.54", "654321");
    return header + sale + std::string(128, '\x1A');
}

TEST(DemoSiteServices, EachProcessorsWriterTakesTheDemosCardSale) {
    testsupport::TempSiteRoot site;
    ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
    ::unsetenv("POS_ROOT");
    platform::Registry registry(site.path() / "registry");
    for (const char* service : {"VISA Net", "Paymentech", "CES", "NDC", "NOVA"}) {
        SCOPED_TRACE(service);
        ASSERT_TRUE(registry.write_string(kMain, "Service", service));
        const fs::path work = site.path() / "work" / service;
        fs::create_directories(work);
        {
            std::ofstream(work / "CHARGE.QUE", std::ios::binary) << DayChargeFile();
        }
        testsupport::SpawnOptions o;
        o.args = {"CHARGE.QUE"};
        o.env_extra = {"POS_ROOT=" + site.path().string()};
        o.cwd = work;
        o.output = work / "zelkant.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        testsupport::SpawnedProgram zelkant;
        ASSERT_TRUE(zelkant.start(testsupport::built_path("batchtools/zelkant/Zelkant"), o));
        EXPECT_EQ(zelkant.wait_exit(e2e::kProgramLimitMs), 0) << testsupport::read_file(work / "zelkant.out");
        EXPECT_NE(testsupport::read_file(work / "Credit.Dat").find("4005550000000019"), std::string::npos)
            << testsupport::read_file(work / "Credit.Dat");
    }
}

}  // namespace
}  // namespace pos::batch::demo_services
