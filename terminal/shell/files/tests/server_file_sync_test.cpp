// Keeping the terminal's data files, help texts, key pictures and backup archives in step with
// the server's: which copies are taken by the times and sizes, and that program files are not.
#include "terminal/shell/files/server_file_sync.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/shell/files/key_bitmaps.h"
#include "terminal/shell/files/tests/file_ops_fixture.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;
using testing::set_mtime;

// The value itself does not matter: the server's time is set relative to it, and the rules look at
// the difference.
constexpr std::time_t kLocalTime = 1100000000;
// false marks a PC that is not the server. The cases below that pass true expect nothing to be
// copied.
const SyncSite kTerminal{"SERVER1", false};

class SyncTest : public testing::FileOpsTest {
  protected:
    // The server's file and the local one, `newer` seconds apart.
    void pair(const std::string& server_rel, const std::string& server_text, const std::string& local_rel,
              const std::string& local_text, std::time_t newer) {
        // The time is set after the write, because writing stamps the file with the current time.
        set_mtime(site.write("shares/SERVER1/C/" + server_rel, server_text), kLocalTime + newer);
        set_mtime(site.write("C/" + local_rel, local_text), kLocalTime);
    }
};

struct TimeCase {
    const char* name;
    std::time_t newer;  // the server's copy's time less the local one's
    bool same_size;
    bool copied;
};

TEST_F(SyncTest, ADataFileIsCopiedWhenMissingOrMuchNewerAndOfAnotherSize) {
    const TimeCase cases[] = {
        {"4000 s newer, another size", 4000, false, false},
        {"6000 s newer, the same size", 6000, true, false},
        {"6000 s newer, another size", 6000, false, true},
        {"6000 s older, another size", -6000, false, false},
    };
    FileOpsEnv e = env();
    for (const auto& c : cases) {
        // "server" and "locals" both have six characters, so the sizes match while the text still
        // shows whether a copy was made; "server copy" has eleven. Both files are rewritten for
        // each case, so nothing carries over from the one before.
        pair("POS/S_DSCNT.DAT", c.same_size ? "server" : "server copy", "POS/S_DSCNT.DAT", "locals", c.newer);
        SyncProgramFile(e, kTerminal, "S_DSCNT.DAT");
        EXPECT_EQ(site.read("C/POS/S_DSCNT.DAT") != "locals", c.copied) << c.name;
    }
    // The last case left the server's file 6000 seconds older than the local one. It is copied all
    // the same, since a missing local file overrides the time rule.
    fs::remove(site.path() / "C/POS/S_DSCNT.DAT");
    SyncProgramFile(e, kTerminal, "S_DSCNT.DAT");
    EXPECT_EQ(site.read("C/POS/S_DSCNT.DAT"), "server copy");
    // On the server PC itself nothing is copied.
    fs::remove(site.path() / "C/POS/S_DSCNT.DAT");
    SyncProgramFile(e, SyncSite{"SERVER1", true}, "S_DSCNT.DAT");
    EXPECT_FALSE(fs::exists(site.path() / "C/POS/S_DSCNT.DAT"));
}

TEST_F(SyncTest, TheSyncListKeepsTheDataFilesAndNeverCopiesAProgram) {
    site.mkdir("C/POS");
    site.write("shares/SERVER1/C/POS/S_DSCNT.DAT", "discounts");
    site.write("shares/SERVER1/C/POS/TKV_Prompts2.txt", "0001 prompts");
    // The programs do exist on the server, so their absence from the local folder shows that they
    // are left out and not merely unavailable.
    for (const char* program : {"TKV_CR.exe", "TKV_Fs.exe", "TKV_Ts.exe", "TKV_UpFile.exe", "TKV_View.exe",
                                "3DABM5.OCX", "MSCAL.OCX"}) {
        site.write(std::string("shares/SERVER1/C/POS/") + program, "program");
    }
    FileOpsEnv e = env();
    SyncServerFiles(e, kTerminal);
    std::vector<std::string> local;
    for (const auto& f : fs::directory_iterator(site.path() / "C/POS")) local.push_back(f.path().filename());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(local.begin(), local.end());
    EXPECT_EQ(local, (std::vector<std::string>{"S_DSCNT.DAT", "TKV_Prompts2.txt"}));
    // One pause serves the whole run, however many files are copied.
    EXPECT_EQ(clock.sleeps, (std::vector<int>{kSyncSettleMs}));
}

TEST_F(SyncTest, HelpTextsFollowTheThousandSecondRuleBothWays) {
    // Unlike the data files, a help text that is 1100 seconds newer is copied even at the same
    // size, and one that is 2000 seconds older is copied if its size differs. At 900 seconds
    // newer, another size is not enough.
    const TimeCase cases[] = {
        {"2000 s older, another size", -2000, false, true},
        {"2000 s older, the same size", -2000, true, false},
        {"900 s newer", 900, false, false},
        {"1100 s newer, the same size", 1100, true, true},
    };
    FileOpsEnv e = env();
    for (const auto& c : cases) {
        pair("POSHelp/Menu.RTF", c.same_size ? "server" : "server copy", "POSHelp/Menu.RTF", "locals",
             c.newer);
        // The result is 1 even in the cases where nothing is copied, so it does not tell whether
        // the local text was replaced.
        EXPECT_EQ(SyncHelpTexts(e, kTerminal), 1) << c.name;
        EXPECT_EQ(site.read("C/POSHelp/Menu.RTF") != "locals", c.copied) << c.name;
    }
    // A read-only local copy is taken over.
    pair("POSHelp/Menu.RTF", "newest", "POSHelp/Menu.RTF", "locals", 5000);
    // The permission is taken away after pair has run, because pair itself has to write the local
    // file.
    fs::permissions(site.path() / "C/POSHelp/Menu.RTF", fs::perms::owner_read);
    SyncHelpTexts(e, kTerminal);
    EXPECT_EQ(site.read("C/POSHelp/Menu.RTF"), "newest");
    EXPECT_EQ(SyncHelpTexts(e, SyncSite{"SERVER1", true}), 0);
    // SERVER2 has no folder in the site, so a server without help texts gives the same 0 as
    // running on the server PC.
    EXPECT_EQ(SyncHelpTexts(e, SyncSite{"SERVER2", false}), 0);
}

TEST_F(SyncTest, KeyPicturesSkipShortNamesAndBackupsOnlyFillTheGaps) {
    site.mkdir("C/POS BitMaps");
    site.write("shares/SERVER1/C/POS BitMaps/Burger.7", "picture 7");
    // 12 is a valid key number, so the extension cannot be the reason why this picture is skipped.
    site.write("shares/SERVER1/C/POS BitMaps/A.12", "short name");
    FileOpsEnv e = env();
    EXPECT_EQ(SyncKeyBitmaps(e, kTerminal), 1);
    EXPECT_EQ(site.read("C/POS BitMaps/Burger.7"), "picture 7");
    EXPECT_FALSE(fs::exists(site.path() / "C/POS BitMaps/A.12"));

    site.write("shares/SERVER1/C/BDrive/ZBack/day1.zip", "server day 1");
    site.write("shares/SERVER1/C/BDrive/ZBack/day2.ZIP", "server day 2");
    // The local day1.zip differs from the server's in text and size, yet it stays: for backups
    // only a missing file leads to a copy. day2.ZIP also shows that an upper-case extension is
    // accepted.
    site.write("C/BDrive/ZBack/day1.zip", "local day 1");
    SyncZipBackups(e, kTerminal);
    EXPECT_EQ(site.read("C/BDrive/ZBack/day1.zip"), "local day 1");
    EXPECT_EQ(site.read("C/BDrive/ZBack/day2.ZIP"), "server day 2");
}

TEST_F(SyncTest, AKeyPicturesExtensionNamesItsKey) {
    EXPECT_EQ(key_bitmap_slot("Burger.7"), 7);
    EXPECT_EQ(key_bitmap_slot("Fries.100"), 100);
    // Keys run from 1 to 100, so 101 and 0 fall just outside. The whole extension must be a
    // number: "7a" is refused and not read as 7.
    EXPECT_EQ(key_bitmap_slot("Fries.101"), std::nullopt);
    EXPECT_EQ(key_bitmap_slot("Fries.0"), std::nullopt);
    EXPECT_EQ(key_bitmap_slot("Fries.bmp"), std::nullopt);
    EXPECT_EQ(key_bitmap_slot("Fries.7a"), std::nullopt);
    EXPECT_EQ(key_bitmap_slot("Fries"), std::nullopt);
    // Without the folder there is no result at all, which a caller can tell apart from a folder
    // that holds no pictures.
    EXPECT_FALSE(scan_key_bitmaps().has_value());
    site.write("C/POS Bitmaps/Burger.7", "p");
    site.write("C/POS Bitmaps/readme.txt", "not a picture");
    auto names = scan_key_bitmaps();
    ASSERT_TRUE(names.has_value());
    // The names are indexed by the key number itself, with no shift to 0. Keys without a picture
    // hold an empty string, so the count below finds one name and readme.txt has no place.
    EXPECT_EQ((*names)[7], "Burger.7");
    EXPECT_EQ(std::count_if(names->begin(), names->end(), [](const std::string& n) { return !n.empty(); }),
              1);
}

}  // namespace
}  // namespace pos::shell
