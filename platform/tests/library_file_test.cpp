/*
 * Checks how library_file() turns a library name into a path, using entries written to the machine
 * registry under Libraries.
 */
#include "platform/library_file.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

TEST(LibraryFile, TheSiteNamesTheFileAbsoluteOrBelowItsRoot) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    ASSERT_TRUE(r.write_string("Libraries", "ptCoreSDK.dll", "C/Pos/libptcore.so"));
    // Written in capitals here, yet found like the other entries, so the section's case does not
    // matter.
    ASSERT_TRUE(r.write_string("LIBRARIES", "aiplib32.dll", "/opt/pos/aiplib32.so"));
    ASSERT_TRUE(r.write_string("Libraries", "MSPOS_USB.dll", ""));

    // A relative value is joined to the site root; an absolute one is returned as it stands.
    EXPECT_EQ(library_file("ptCoreSDK.dll"), site.path() / "C/Pos/libptcore.so");
    EXPECT_EQ(library_file("PTCORESDK.DLL"), site.path() / "C/Pos/libptcore.so");
    EXPECT_EQ(library_file("aiplib32.dll"), std::filesystem::path("/opt/pos/aiplib32.so"));
    // Named empty or not named at all: the library is missing.
    EXPECT_EQ(library_file("MSPOS_USB.dll"), std::filesystem::path());
    EXPECT_EQ(library_file("other.dll"), std::filesystem::path());
}

}  // namespace
}  // namespace pos::platform
