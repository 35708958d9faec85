/*
 * Exercises the registry store both through its calls and through the exact text of
 * registry/HKLM.reg under the site root. Each test makes its own TempSiteRoot before it touches
 * Registry::machine(), so that shared store starts empty and one test's keys can't reach the next.
 * Some tests put a hand-made file in place with site.write and expect the next call to pick it up,
 * then compare the file after a write with the expected bytes. The last group forks writers that
 * share the parent's store and watches it from the parent, reading the results only after the
 * children have been reaped.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

using Names = std::vector<std::string>;

// The spelling used here is the one the first create_key stores, so the later listings must show
// it whatever case other calls use.
const std::string kCredit = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

TEST(Registry, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    // Starts as true so that the false expected below can only have come from the call.
    bool existed = true;
    ASSERT_TRUE(r.create_key(kCredit, &existed));
    EXPECT_FALSE(existed);
    // Differs in case and ends in a backslash; both must still lead to the key made above.
    ASSERT_TRUE(r.create_key("SOFTWARE\\tolvan kestrane corporation\\CREDIT AUTHORIZATION\\", &existed));
    EXPECT_TRUE(existed);
    // The parents are found despite the lower-case "software", so only Ports is new. A second
    // top-level key would show up in the subkeys("") check below.
    ASSERT_TRUE(r.create_key("software\\Tolvan Kestrane Corporation\\Ports", &existed));
    EXPECT_FALSE(existed);

    ASSERT_TRUE(r.write_string(kCredit, "Next Batch Nbr", "0012"));
    // Key and value name both differ in case from the line above, so this must replace "0012"
    // rather than add a second value. The name keeps the spelling of its first write.
    ASSERT_TRUE(r.write_string("SOFTWARE\\TOLVAN KESTRANE CORPORATION\\credit authorization",
                               "NEXT BATCH NBR", "0013"));
    EXPECT_EQ(r.read_string("software\\tolvan kestrane corporation\\credit authorization", "next batch nbr"),
              "0013");
    EXPECT_EQ(r.value_names(kCredit), Names{"Next Batch Nbr"});
    EXPECT_EQ(r.subkeys("SOFTWARE"), Names{"Tolvan Kestrane Corporation"});
    EXPECT_EQ(r.subkeys("Software\\Tolvan Kestrane Corporation"), (Names{"Credit Authorization", "Ports"}));
    // The empty path stands for the root, whose subkeys are the top-level keys.
    EXPECT_EQ(r.subkeys(""), Names{"Software"});

    // A missing value and a missing key give the same nullopt; key_exists is what tells them
    // apart.
    EXPECT_EQ(r.read_string(kCredit, "Missing"), std::nullopt);
    EXPECT_EQ(r.read_string("Software\\Missing", "Next Batch Nbr"), std::nullopt);
    EXPECT_TRUE(r.key_exists("software"));
    EXPECT_FALSE(r.key_exists("Software\\Missing"));

    // Key paths that a "[path]" line could not carry are refused by every call.
    for (const std::string& bad :
         {std::string("Software\\\\X"), std::string("Soft\nware"), std::string("A\x01")}) {
        // The three paths hold an empty component between two backslashes, a line feed, and a
        // control byte. A line feed, for one, would split the key line in two when the store is
        // written.
        EXPECT_FALSE(r.create_key(bad)) << bad;
        EXPECT_FALSE(r.write_string(bad, "v", "x")) << bad;
        EXPECT_FALSE(r.key_exists(bad)) << bad;
        EXPECT_FALSE(Registry::valid_key(bad)) << bad;
    }
}

TEST(Registry, EnumerationKeepsTheOrderOfFirstWriting) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    // The order B, a, C is neither byte order (B, C, a) nor order without case (a, B, C), so an
    // enumeration that sorts either way fails. Zeta, alpha, Mid below is chosen the same way.
    for (const char* k : {"B", "a", "C"}) ASSERT_TRUE(r.create_key(std::string("Order\\") + k));
    for (const char* v : {"Zeta", "alpha", "Mid"}) ASSERT_TRUE(r.write_string("Order", v, v));
    ASSERT_TRUE(r.write_string("Order", "ALPHA", "again"));  // a rewrite keeps its place
    EXPECT_EQ(r.value_names("Order"), (Names{"Zeta", "alpha", "Mid"}));
    EXPECT_EQ(r.subkeys("Order"), (Names{"B", "a", "C"}));

    ASSERT_TRUE(r.delete_value("Order", "zeta"));
    ASSERT_TRUE(r.write_string("Order", "Zeta", "back"));  // deleted and written again: last
    EXPECT_EQ(r.value_names("Order"), (Names{"alpha", "Mid", "Zeta"}));
    // Deleted through the lower-case spelling; created again, B loses its first place and goes
    // behind C.
    ASSERT_TRUE(r.delete_key("order\\b"));
    ASSERT_TRUE(r.create_key("Order\\B"));
    EXPECT_EQ(r.subkeys("Order"), (Names{"a", "C", "B"}));
}

TEST(Registry, DeleteValuesAndKeysWithEverythingBelow) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    // Writing a value creates the key and its missing parents, so no create_key is needed first.
    ASSERT_TRUE(r.write_string("Software\\X\\Y", "deep", "1"));
    ASSERT_TRUE(r.write_string("Software\\X", "v", "1"));
    ASSERT_TRUE(r.write_string("Software\\XY", "sibling", "1"));  // shares a prefix, not a parent

    EXPECT_FALSE(r.delete_value("Software\\X", "missing"));
    EXPECT_FALSE(r.delete_value("Software\\Nope", "v"));
    // Deleting matches key and value name without regard to case. The second delete, two lines
    // below, returns false because nothing is left to remove.
    EXPECT_TRUE(r.delete_value("SOFTWARE\\x", "V"));
    EXPECT_EQ(r.read_string("Software\\X", "v"), std::nullopt);
    EXPECT_FALSE(r.delete_value("Software\\X", "v"));

    // The root can't be deleted; the empty path is refused just like a missing key.
    EXPECT_FALSE(r.delete_key(""));
    EXPECT_FALSE(r.delete_key("Software\\Nope"));
    // Takes X\Y along with X. XY must survive, so what lies below a key has to be decided by whole
    // path components and not by comparing leading characters.
    EXPECT_TRUE(r.delete_key("software\\x"));
    EXPECT_FALSE(r.key_exists("Software\\X"));
    EXPECT_FALSE(r.key_exists("Software\\X\\Y"));
    EXPECT_EQ(r.read_string("Software\\X\\Y", "deep"), std::nullopt);
    EXPECT_EQ(r.read_string("Software\\XY", "sibling"), "1");
    EXPECT_EQ(r.subkeys("Software"), Names{"XY"});
}

TEST(Registry, StoreFileIsTheDocumentedTextAndKeepsWhatItDoesNotKnow) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    // Puts into one value what the text format has to escape: a quote and a backslash in the name,
    // and CR, LF, tab and a control byte in the data. The byte E9 is expected in the file as it
    // is, while 01 becomes the four characters \x01.
    ASSERT_TRUE(r.write_string("Software\\A", "Quote\"Back\\slash", "line1\r\nline2\t\x01\xE9"));
    // A value with an empty name is written as @ instead of a quoted empty string.
    ASSERT_TRUE(r.write_string("Software\\A", "", "default"));
    // Written last, yet expected first in the file: the root's section "[]" comes before the other
    // keys. [Software] also has a line of its own, though it exists only as the parent of A.
    ASSERT_TRUE(r.write_string("", "Top", "x"));
    EXPECT_EQ(site.read("registry/HKLM.reg"),
              "POS registry 1\n"
              "[]\n"
              "\"Top\"=\"x\"\n"
              "[Software]\n"
              "[Software\\A]\n"
              "\"Quote\\\"Back\\\\slash\"=\"line1\\r\\nline2\\t\\x01\xE9\"\n"
              "@=\"default\"\n");
    // Reads the value back through the escaped text, so escaping and unescaping must undo each
    // other exactly.
    EXPECT_EQ(r.read_string("Software\\A", "quote\"back\\SLASH"), "line1\r\nline2\t\x01\xE9");

    // A store mended by hand: CR LF lines, a comment, a value of another type, a key whose
    // parents have no line of their own.
    site.write("registry/HKLM.reg",
               "POS registry 1\r\n"
               "[Software\\B\\C]\r\n"
               "; set by the installer\r\n"
               "\"Flags\"=dword:00000001\r\n"
               "\"Name\"=\"old\"\r\n");
    // A value of another type has no string to read but still counts as a value, so value_names
    // lists it.
    EXPECT_EQ(r.read_string("Software\\B\\C", "Flags"), std::nullopt);
    EXPECT_EQ(r.value_names("Software\\B\\C"), (Names{"Flags", "Name"}));
    // B is listed although the file names only Software\B\C; missing parents are implied by the
    // deeper key.
    EXPECT_EQ(r.subkeys("Software"), Names{"B"});
    // One write brings the whole file into the store's own form: line ends become LF and the
    // parents get their lines. The comment and the dword line pass through unchanged.
    ASSERT_TRUE(r.write_string("Software\\B\\C", "Name", "new"));
    EXPECT_EQ(site.read("registry/HKLM.reg"),
              "POS registry 1\n"
              "[Software]\n"
              "[Software\\B]\n"
              "[Software\\B\\C]\n"
              "; set by the installer\n"
              "\"Flags\"=dword:00000001\n"
              "\"Name\"=\"new\"\n");
    ASSERT_TRUE(r.write_string("Software\\B\\C", "flags", "7"));  // becomes a string
    EXPECT_EQ(r.read_string("Software\\B\\C", "Flags"), "7");
}

// The store is looked up under the current site root, so a nested TempSiteRoot hides the outer
// store and its end brings that store back.
TEST(Registry, FollowsTheSiteRootAndFailsWhereItCannotWrite) {
    testsupport::TempSiteRoot first;
    ASSERT_TRUE(Registry::machine().write_string("K", "v", "first"));
    {
        testsupport::TempSiteRoot second;
        EXPECT_EQ(Registry::machine().read_string("K", "v"), std::nullopt);
        ASSERT_TRUE(Registry::machine().write_string("K", "v", "second"));
        EXPECT_EQ(Registry::machine().read_string("K", "v"), "second");
    }
    EXPECT_EQ(Registry::machine().read_string("K", "v"), "first");

    // The directory "missing" was never created, so the store has no place to write its file.
    // Writes then return false, and a read gives nullopt as for an empty store.
    Registry nowhere(first.path() / "missing" / "registry");
    EXPECT_FALSE(nowhere.write_string("K", "v", "x"));
    bool existed = true;
    EXPECT_FALSE(nowhere.create_key("K", &existed));
    EXPECT_EQ(nowhere.read_string("K", "v"), std::nullopt);
    EXPECT_EQ(Registry::machine().read_string("K", "v"), "first");
}

// A store damaged on disk or mended badly by hand: at the next write every line is still there,
// in its place, and nothing under a damaged key line is read as a value of another key.
TEST(Registry, LinesItCannotReadAreKeptInTheirPlaceAtTheNextWrite) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    // The length is given because a string built from the bare literal would stop at the first NUL
    // and be empty.
    const std::string nul_line("\0\0\0\0", 4);
    // Mixes three damaged key lines (an empty component, a control byte, no closing bracket) with
    // damaged value lines inside the sound key A. A damaged key line ends the key before it; a
    // damaged value line doesn't.
    const std::string damaged = "POS registry 1\n"
                                "[Bad\\\\Start]\n"
                                "\"early\"=\"0\"\n"
                                "[A]\n"
                                "\"x\"=\"1\"\n"
                                "\"unterminated\n"
                                "@junk\n"
                                "=no name\n" +
                                nul_line + "\n" +
                                "\"Port\"=\"COM1\"\n"
                                "[Soft\x01ware\\B]\n"
                                "\"y\"=\"2\"\n"
                                "; under the damaged key\n"
                                "[no close\n"
                                "[C]\n"
                                "\"z\"=\"3\"\n";
    site.write("registry/HKLM.reg", damaged);

    EXPECT_EQ(r.read_string("A", "y"), std::nullopt) << "a value under a damaged key line belongs to no key";
    EXPECT_EQ(r.read_string("", "early"), std::nullopt);
    // Port follows four unreadable lines but still belongs to A, since none of them is a key line.
    EXPECT_EQ(r.read_string("A", "Port"), "COM1");
    EXPECT_EQ(r.value_names("A"), (Names{"x", "Port"}));
    EXPECT_EQ(r.subkeys(""), (Names{"A", "C"}));

    // The new value goes to the end of A's own lines, after Port and before the damaged key line.
    // Appended any later, it would fall under that line and belong to no key.
    ASSERT_TRUE(r.write_string("A", "w", "4"));
    ASSERT_TRUE(r.write_string("C", "z", "5"));
    std::string expected = "POS registry 1\n"
                           "[Bad\\\\Start]\n"
                           "\"early\"=\"0\"\n"
                           "[A]\n"
                           "\"x\"=\"1\"\n"
                           "\"unterminated\n"
                           "@junk\n"
                           "=no name\n" +
                           nul_line + "\n" +
                           "\"Port\"=\"COM1\"\n"
                           "\"w\"=\"4\"\n"
                           "[Soft\x01ware\\B]\n"
                           "\"y\"=\"2\"\n"
                           "; under the damaged key\n"
                           "[no close\n"
                           "[C]\n"
                           "\"z\"=\"5\"\n";
    EXPECT_EQ(site.read("registry/HKLM.reg"), expected);
    ASSERT_TRUE(r.delete_key("A"));
    EXPECT_EQ(r.subkeys(""), Names{"C"});
    // The damaged key line and its value directly follow A's section, so deleting A must stop
    // short of them.
    EXPECT_NE(site.read("registry/HKLM.reg").find("[Soft\x01ware\\B]\n\"y\"=\"2\"\n"), std::string::npos);
}

// A value given twice keeps both lines; the later one is read, written and deleted, and
// deleting it does not bring the earlier one back.
TEST(Registry, AValueNamedTwiceKeepsBothLines) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    site.write("registry/HKLM.reg",
               "POS registry 1\n[Ports]\n\"COM1\"=\"/dev/ttyS0\"\n\"Other\"=\"x\"\n\"com1\"=\"/dev/ttyUSB0\"\n");
    // Names match without case, so "COM1" finds both lines and the later one, com1, decides.
    EXPECT_EQ(r.read_string("Ports", "COM1"), "/dev/ttyUSB0");
    // The pair is listed once, with the later line's spelling and place; by the earlier line it
    // would come before Other.
    EXPECT_EQ(r.value_names("Ports"), (Names{"Other", "com1"}));
    ASSERT_TRUE(r.write_string("Ports", "Other", "y"));
    EXPECT_EQ(site.read("registry/HKLM.reg"),
              "POS registry 1\n[Ports]\n\"COM1\"=\"/dev/ttyS0\"\n\"Other\"=\"y\"\n\"com1\"=\"/dev/ttyUSB0\"\n");
    ASSERT_TRUE(r.write_string("Ports", "COM1", "/dev/ttyS3"));
    EXPECT_EQ(r.read_string("Ports", "COM1"), "/dev/ttyS3");
    // Both lines have to go. Removing only the later one would make /dev/ttyS0 the value again,
    // which the file check below rules out.
    ASSERT_TRUE(r.delete_value("Ports", "COM1"));
    EXPECT_EQ(r.read_string("Ports", "COM1"), std::nullopt);
    EXPECT_EQ(site.read("registry/HKLM.reg"), "POS registry 1\n[Ports]\n\"Other\"=\"y\"\n");
}

// Two processes write 200 values each into one key at the same time while this one reads: none
// is lost, and no read ever sees a store that is shorter than one seen before.
TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    ASSERT_TRUE(r.create_key("Load"));
    constexpr int kPerProcess = 200;
    // Start gate: both children block on the read end until the parent closes its write end, so
    // their writes overlap instead of running one after the other.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char c;
            // No byte is ever sent; read returns 0 once no process holds the write end, which is
            // why each child closes its own copy first. A negative result, such as an interrupted
            // call, is tried again.
            while (::read(go[0], &c, 1) < 0) {
            }  // released when the parent closes its end
            // Failures are counted and passed on as the exit status, because an EXPECT failing in
            // the child would be recorded only in the child's copy of the test.
            int failures = 0;
            for (int i = 0; i < kPerProcess; ++i) {
                std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
                failures +=
                    !Registry::machine().write_string("Load", name, name + "=" + std::to_string(i * 7));
            }
            ::_exit(failures > 0 ? 1 : 0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);

    std::size_t seen = 0;
    bool shrank = false;
    for (int done = 0; done < 2;) {
        std::size_t n = r.value_names("Load").size();
        // Compares with the largest count so far. If one writer replaced the file from an outdated
        // copy, the other's values would vanish and the count would drop.
        shrank |= n < seen;
        seen = std::max(seen, n);
        for (pid_t& pid : children) {
            int status = 0;
            // WNOHANG returns 0 while the child still runs, so the loop goes on reading. A reaped
            // child's entry is set to 0 and skipped, since waitpid(0) would wait for any child in
            // the process group.
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = 0;
                ++done;
            }
        }
    }
    EXPECT_FALSE(shrank);
    auto names = r.value_names("Load");
    // Checked after both children have ended: 2 times 200 gives 400 names, and the loop below
    // compares each one's data, such as "P1-3=21".
    ASSERT_EQ(names.size(), 2u * kPerProcess);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
            EXPECT_EQ(r.read_string("Load", name), name + "=" + std::to_string(i * 7));
        }
    }
}

// Replacing a key's values: every value goes (another type's and the earlier line of a value named
// twice too), the new ones come in their order, lines that are no values and other keys stay.
TEST(Registry, ReplaceValuesSwapsAKeysValuesWhole) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    site.write("registry/HKLM.reg",
               "POS registry 1\n"
               "[Hosts]\n"
               "; hosts of the credit program\n"
               "\"Host 1\"=\"FS1\"\n"
               "\"Flags\"=dword:00000001\n"
               "\"host 1\"=\"FS1B\"\n"
               "\"Host 2\"=\"FS2\"\n"
               "[Hosts\\Below]\n"
               "\"keep\"=\"1\"\n");
    // Four lines go: both spellings of Host 1, Flags and Host 2. The key is found as HOSTS but its
    // line keeps the spelling "[Hosts]".
    ASSERT_TRUE(r.replace_values("HOSTS", {{"Host 1", "NEW1"}, {"Host 3", "NEW3"}}));
    EXPECT_EQ(site.read("registry/HKLM.reg"),
              "POS registry 1\n"
              "[Hosts]\n"
              "; hosts of the credit program\n"
              "\"Host 1\"=\"NEW1\"\n"
              "\"Host 3\"=\"NEW3\"\n"
              "[Hosts\\Below]\n"
              "\"keep\"=\"1\"\n");

    // An empty list leaves the key without values but doesn't touch the subkey.
    ASSERT_TRUE(r.replace_values("Hosts", {}));
    EXPECT_EQ(r.value_names("Hosts"), Names{});
    EXPECT_EQ(r.read_string("Hosts\\Below", "keep"), "1");

    // A missing key is created; a name given twice keeps its later data.
    ASSERT_TRUE(r.replace_values("New\\Key", {{"a", "1"}, {"A", "2"}}));
    // As with single writes, the first spelling stays while the later data wins.
    EXPECT_EQ(r.value_names("New\\Key"), Names{"a"});
    EXPECT_EQ(r.read_string("New\\Key", "a"), "2");
    EXPECT_FALSE(r.replace_values("Bad\\\\Key", {{"a", "1"}}));
}

// While another process replaces a key's three values again and again, a reader sees three values
// every time, never none or part of them.
TEST(Registry, ReplaceValuesIsOneChangeForReaders) {
    testsupport::TempSiteRoot site;
    Registry& r = Registry::machine();
    // Fills the key before the fork, so even the first read must see three values.
    ASSERT_TRUE(r.replace_values("List", {{"1", "a"}, {"2", "b"}, {"3", "c"}}));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int failures = 0;
        // The rounds run from 0 to 299, so "299" is the data that must remain at the end.
        for (int i = 0; i < 300; ++i) {
            std::string t = std::to_string(i);
            failures += !Registry::machine().replace_values("List", {{"1", t}, {"2", t}, {"3", t}});
        }
        ::_exit(failures > 0 ? 1 : 0);
    }
    bool partial = false;
    int reads = 0;
    for (;;) {
        // Catches a replacement done in steps: a store written after the removal, or after the
        // first or second new value, would give a count other than 3.
        partial |= r.value_names("List").size() != 3;
        ++reads;
        int status = 0;
        // The child is polled after each read, so at least one read takes place however quickly it
        // finishes.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            break;
        }
    }
    EXPECT_FALSE(partial) << reads << " reads";
    EXPECT_EQ(r.read_string("List", "3"), "299");
}

}  // namespace
}  // namespace pos::platform
