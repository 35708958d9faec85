/*
 * Loads the small helper library built for these tests, calls its C functions through typed
 * pointers, and checks what a failed lookup, a move and a close leave behind. A second test covers
 * opens that must fail and the reason they report. Without POS_TEST_DYNLIB the first test fails
 * instead of being skipped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dynlib.h"

namespace pos::platform {
namespace {

TEST(DynamicLibrary, LoadsAndCallsEntryPoints) {
#ifndef POS_TEST_DYNLIB
    GTEST_FAIL() << "test library not built (platform/tests/helpers)";
#else
    DynamicLibrary lib;
    ASSERT_TRUE(lib.open(POS_TEST_DYNLIB)) << lib.error();
    auto add = lib.function<int (*)(int, int)>("pos_test_add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    auto name = lib.function<const char* (*)()>("pos_test_name");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "test library");

    // The failed lookup leaves the library open: the move below still hands on an open one.
    EXPECT_EQ(lib.symbol("PosInitialize"), nullptr);
    EXPECT_NE(lib.error().find("PosInitialize"), std::string::npos) << lib.error();

    DynamicLibrary moved = std::move(lib);
    EXPECT_FALSE(lib.is_open());
    EXPECT_TRUE(moved.is_open());
    moved.close();
    EXPECT_EQ(moved.symbol("pos_test_add"), nullptr);
#endif
}

TEST(DynamicLibrary, MissingLibraryFailsWithItsReason) {
    DynamicLibrary lib;
    EXPECT_FALSE(lib.open("/nonexistent/aiplib32.so"));
    EXPECT_FALSE(lib.is_open());
    EXPECT_NE(lib.error().find("aiplib32"), std::string::npos) << lib.error();
    EXPECT_FALSE(lib.open(""));
    EXPECT_NE(lib.error(), "");
    // A bare name is a file in the working folder, never one from the loader's search path.
    EXPECT_FALSE(lib.open("libm.so.6"));
}

}  // namespace
}  // namespace pos::platform
