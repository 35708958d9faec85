// The terminal's first fetch of the order queue and the data base copies, right after the first
// sign-on, on the real Pelmora: the demo site's server makes no SKU copy, so the fetch looks for
// one for ten seconds. The order number touched meanwhile opens the order at once, and the fetch
// is still looking afterwards. The picture of the opened order is kept as
// pelmora_x_first_fetch_order_open.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

namespace fs = std::filesystem;

bool file_comes(const fs::path& p, int limit_ms) {
    return testsupport::poll_for([&] { return fs::exists(p); }, limit_ms);
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using FirstFetchOnX = PelmoraOnDemoSite;

// The fetch copies POS-B and then asks for SKU-B, which never comes on this site. While it looks,
// the operator opens order 12. Only then does an SKU copy turn up on the server's share: a fetch
// that is still looking takes it. A fetch that held the window thread through its looks would
// have given up before the order's touches were even read, and the copy would never be taken.
TEST_F(FirstFetchOnX, TheOrderNumberTouchedWhileTheFetchLooksForTheSkuCopyOpensTheOrder) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    // The order number begun at once: a prompt left empty for 15 s would sign the operator off
    // while the fetch is still on its way to the SKU copy on a busy machine.
    ASSERT_TRUE(driver->type("1")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "1?????"); })) << diagnostics();
    const fs::path run_dir = site.path() / "C" / "RunDir";
    ASSERT_TRUE(file_comes(run_dir / "POS-R.XXX", 90000)) << "no first fetch\n" << diagnostics();
    ASSERT_FALSE(fs::exists(run_dir / "SKU-R"));
    ASSERT_TRUE(driver->type("2")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "12????"); })) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Enter")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.key(s.items.front()) != nullptr;
    })) << diagnostics();
    // The copy goes up at once, the picture after it: the fetch's ten seconds of looks began
    // before the order's number was typed.
    write_file(pos_dir / "SKU-B", std::string(256, 's'));
    write_file(pos_dir / "SKU-B.XXX", std::string(128, 'i'));
    keep_screenshot("pelmora_x_first_fetch_order_open");
    EXPECT_TRUE(file_comes(run_dir / "SKU-R", kScreenLimitMs))
        << "the fetch was over when the order opened\n" << diagnostics();
    EXPECT_TRUE(file_comes(run_dir / "SKU-R.XXX", kScreenLimitMs)) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
