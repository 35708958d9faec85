/*
 * Drives run_posreg in the test's own process, on a temporary site made anew for each test. The
 * posreg helper catches both output streams and the exit code, so a test can check all three. One
 * test takes values and keys through their life from creation to deletion; its steps build on each
 * other and must stay in order. The other runs a table of refused or failing commands.
 */
#include "tools/regtool/posreg.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::tools {
namespace {

struct Outcome {
    int code;
    std::string out, err;
};

Outcome posreg(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = run_posreg(args, out, err);
    return {code, out.str(), err.str()};
}

const std::string kCredit = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

TEST(Posreg, SetsListsGetsAndDeletes) {
    testsupport::TempSiteRoot site;
    // Writes once with the hive in front and once without; the listings below show both values
    // under the same key. The quotes in the second value are there to test escaping.
    EXPECT_EQ(posreg({"set", "HKLM\\" + kCredit, "Next Batch Nbr", "0012"}).code, kExitOk);
    EXPECT_EQ(posreg({"set", kCredit, "Host Phone", "555 \"0100\""}).code, kExitOk);
    // Reads past the command, straight from the registry, with the name in lower case: the command
    // and the library must reach the same store, whatever the case.
    EXPECT_EQ(platform::Registry::machine().read_string(kCredit, "next batch nbr"), "0012");

    Outcome get = posreg({"get", "hkey_local_machine\\" + kCredit, "NEXT BATCH NBR"});
    EXPECT_EQ(get.code, kExitOk);
    EXPECT_EQ(get.out, "0012\n");

    Outcome list = posreg({"list", "Software\\Tolvan Kestrane Corporation"});
    EXPECT_EQ(list.code, kExitOk);
    EXPECT_EQ(list.out,
              "[HKEY_LOCAL_MACHINE\\Software\\Tolvan Kestrane Corporation]\n"
              "Credit Authorization\\\n");

    Outcome tree = posreg({"list", "-r"});
    EXPECT_EQ(tree.code, kExitOk);
    // Values are expected in the order they were written, not sorted: "Next Batch Nbr" stands
    // before "Host Phone".
    EXPECT_EQ(tree.out,
              "[HKEY_LOCAL_MACHINE]\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tolvan Kestrane Corporation]\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tolvan Kestrane Corporation\\Credit Authorization]\n"
              "\"Next Batch Nbr\"=\"0012\"\n"
              "\"Host Phone\"=\"555 \\\"0100\\\"\"\n");

    Outcome create = posreg({"create", kCredit});
    EXPECT_EQ(create.out, "existed: HKEY_LOCAL_MACHINE\\" + kCredit + "\n");

    EXPECT_EQ(posreg({"delete", kCredit, "host phone"}).code, kExitOk);
    EXPECT_EQ(posreg({"get", kCredit, "Host Phone"}).code, kExitNotFound);
    // Deletes the parent, so the next check shows that the keys below it go as well.
    EXPECT_EQ(posreg({"delete-key", "Software\\Tolvan Kestrane Corporation"}).code, kExitOk);
    EXPECT_EQ(posreg({"list", kCredit}).code, kExitNotFound);

    Outcome where = posreg({"where"});
    EXPECT_EQ(where.out, (site.path() / "registry" / "HKLM.reg").string() + "\n");
}

TEST(Posreg, BadInputIsRefusedWithAReason) {
    testsupport::TempSiteRoot site;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    } cases[] = {
        {{}, kExitUsage, "no command"},
        {{"frob"}, kExitUsage, "unknown command: frob"},
        {{"--bogus", "list"}, kExitUsage, "unknown option: --bogus"},
        {{"--root"}, kExitUsage, "--root needs a folder"},
        {{"get", "Software"}, kExitUsage, "get takes 2 arguments"},
        {{"set", "A\\\\B", "n", "v"}, kExitUsage, "bad key name: A\\\\B"},
        {{"list", "A", "B"}, kExitUsage, "list takes one key"},
        {{"delete-key", "HKLM"}, kExitUsage, "cannot be deleted"},
        {{"get", "Software", "Nothing"}, kExitNotFound, "not found: HKEY_LOCAL_MACHINE\\Software\\Nothing"},
        {{"delete", "Software", "Nothing"}, kExitNotFound, "not found"},
        {{"delete-key", "Software\\Nothing"}, kExitNotFound, "not found"},
        {{"--root", (site.path() / "no" / "such").string(), "set", "K", "n", "v"},
         kExitStoreFailed,
         "cannot write the registry store"},
    };
    // The --root row has to stay last in the table: it changes POS_ROOT for the whole process, and
    // later rows would run against a folder that was never made.
    for (const auto& c : cases) {
        Outcome r = posreg(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Failures may write only to the error stream, so that a script reading the output does
        // not take a message for a value.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(posreg({"--help"}).code, kExitOk);
}

}  // namespace
}  // namespace pos::tools
