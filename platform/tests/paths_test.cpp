/*
 * Checks how Windows-style names turn into local paths below a temporary site, and which names are
 * refused. Site lays out files in mixed letter case and sets the environment variables that the
 * mapping depends on; the tests then ask for those files in other spellings and compare the
 * results with paths below the root. Environment and working folder belong to the whole process,
 * so scoped objects change them and put them back in reverse order of declaration. Later tests
 * cover links that lead out of a folder, wildcards, and the check that a finished local path lies
 * inside the site.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

namespace fs = std::filesystem;

// Sets (or unsets, with nullptr) an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copies the old value before the variable changes, because the pointer from getenv() may
        // not stay valid after setenv().
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Kept as a pointer, not copied, so the name has to outlive the object; a string literal does.
    const char* name_;
    // Without a value when the variable was not set, which is different from set but empty.
    std::optional<std::string> old_;
};

// Changes the working folder for its own lifetime. The old folder is read in the initializer,
// before the body moves away from it. Declared after a Site, it goes back before the site's root
// is destroyed.
class ScopedCwd {
  public:
    explicit ScopedCwd(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
    ~ScopedCwd() { fs::current_path(old_); }

  private:
    fs::path old_;
};

// A site whose files are spelled as an installation leaves them, not as the programs name them.
struct Site {
    // First member, so it is built before the variables below are set and destroyed after they are
    // restored.
    testsupport::TempSiteRoot root;
    ScopedEnv shares{"POS_SHARES", nullptr};
    // Makes \\posserver another name for this machine, in any letter case, so its C share leads to
    // drive C of the site.
    ScopedEnv server{"POS_SERVER_NAME", "PosServer"};
    ScopedEnv drive_f{"POS_DRIVE_F", nullptr};
    Site() {
        root.write("C/pos/order.que", "queue");
        root.write("C/pos/RP051201", "report");
        root.write("C/pos/POS-R", "db");
        root.write("C/pos/Mixed.Dat", "");
        root.write("C/tdrive/Trans05", "");
        root.write("C/pos/Help/HELP.RTF", "");
        root.write("C/pos/Help/readme.rtf", "");
        root.write("C/pos/Help/notes.txt", "");
        root.write("shares/server2/c/pos/orderw.que", "");
    }
    fs::path operator/(const std::string& rel) const { return root.path() / rel; }
};

// Each part of a name is matched against what exists, and from the first missing part on the given
// spelling stays. "C:\POS\New Dir\Sub\X.DAT " finds "pos", finds no "New Dir", and so ends as
// C/pos/New Dir/Sub/X.DAT, with the trailing blank dropped.
TEST(Paths, WindowsNamesFindWhatExistsAndKeepTheCaseOfWhatDoesNot) {
    Site site;
    struct Case {
        std::string windows;
        std::string local;  // below the root; "" for no path at all
    } cases[] = {
        {"C:\\Pos\\ORDER.QUE", "C/pos/order.que"},
        {"c:/POS/Order.Que", "C/pos/order.que"},
        {"C:\\Pos\\RP051201   ", "C/pos/RP051201"},
        {"C:\\POS\\POS-R.", "C/pos/POS-R"},
        {"C:\\POS\\mIXED.dAT", "C/pos/Mixed.Dat"},  // neither upper nor lower: found by a scan
        {"\\Pos\\order.que", "C/pos/order.que"},    // no drive: drive C
        {"C:\\Pos\\.\\Help\\..\\order.que", "C/pos/order.que"},
        {"C:\\..\\..\\Pos\\ORDER.QUE", "C/pos/order.que"},  // ".." stops at the drive's root
        {"C:\\Pos\\NewFile.Dat", "C/pos/NewFile.Dat"},
        {"C:\\POS\\New Dir\\Sub\\X.DAT ", "C/pos/New Dir/Sub/X.DAT"},
        {"C:", "C"},
        {"D:\\Data\\x", "D/Data/x"},
        {"F:\\POS\\ORDER.QUE", "C/pos/order.que"},  // on the server F: is its own C: share
        {"\\\\?\\C:\\Pos\\ORDER.QUE", "C/pos/order.que"},
        {"\\\\localhost\\C\\POS\\Order.Que", "C/pos/order.que"},
        {"\\\\LOCALHOST\\c$\\Pos\\order.que", "C/pos/order.que"},
        {"\\\\posserver\\C\\POS\\ORDER.QUE", "C/pos/order.que"},  // the site's server name
        {"\\\\SERVER2\\C\\POS\\Orderw.Que", "shares/server2/c/pos/orderw.que"},
        {"\\\\Server3\\C\\POS\\Orderw.Que", "shares/Server3/C/POS/Orderw.Que"},
        {"\\\\SERVER2\\C\\..\\..\\secret", "shares/server2/c/secret"},
        // A server or share name of ".." would lead out of the shares' folder into the site root.
        {"\\\\..\\registry\\HKLM.reg", ""},
        {"\\\\..\\C\\Pos\\ORDER.QUE", ""},
        {"\\\\.\\registry\\HKLM.reg", ""},
        {"\\\\. .\\registry\\HKLM.reg", ""},
        {"\\\\SERVER2\\..\\..\\registry\\HKLM.reg", ""},
        {"\\\\?\\UNC\\..\\registry\\HKLM.reg", ""},
        {"", ""},
        {"\\\\.\\COM1", ""},
        {"\\\\localhost", ""},
        {"\\\\localhost\\Printer\\x", ""},
        {std::string("C:\\Pos\\order.que\0/../../x", 25), ""},
    };
    // The last case is built with an explicit length of 25: 16 characters of name, a NUL and 8
    // more. The NUL is thus really part of the string, and the name is refused as a whole, not cut
    // short at the NUL.
    for (const auto& c : cases) {
        // An empty local name has to give an empty path; joined to the site it would give the
        // root.
        fs::path want = c.local.empty() ? fs::path() : site / c.local;
        EXPECT_EQ(resolve_path(c.windows), want) << c.windows;
    }

    // The real name of this machine counts like localhost. It differs from host to host, so it
    // cannot stand in the table.
    std::string self = this_machine_name();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(resolve_path("\\\\" + self + "\\C\\Pos\\ORDER.QUE"), site / "C/pos/order.que");
    EXPECT_EQ(testsupport::read_file(resolve_path("C:\\Pos\\ORDER.QUE")), "queue");
}

TEST(Paths, NewFileIsCreatedWithTheCaseGivenAndFoundAgainInAnyCase) {
    Site site;
    fs::path p = resolve_path("C:\\POS\\NewFile.Dat");
    std::ofstream(p) << "new";
    EXPECT_TRUE(fs::exists(site / "C/pos/NewFile.Dat"));
    // The existing folder "pos" was used for "POS"; no second folder came into being beside it.
    EXPECT_FALSE(fs::exists(site / "C/POS"));
    EXPECT_EQ(resolve_path("c:\\pos\\NEWFILE.DAT"), site / "C/pos/NewFile.Dat");
}

TEST(Paths, RelativeNamesResolveAgainstTheWorkingFolder) {
    Site site;
    ScopedCwd cwd(site / "C/pos");
    // Read back after the change, since the system may spell the folder differently from the
    // site's path, for instance with links resolved.
    fs::path here = fs::current_path();
    EXPECT_EQ(resolve_path("ORDER.QUE"), here / "order.que");
    EXPECT_EQ(resolve_path("POS-R."), here / "POS-R");
    EXPECT_EQ(resolve_path("..\\TDRIVE\\TRANS05"), here.parent_path() / "tdrive/Trans05");
    EXPECT_EQ(resolve_path("Help\\Readme.RTF"), here / "Help/readme.rtf");
    // On a drive of the site ".." stops at the drive's root, as it does on Windows.
    EXPECT_EQ(resolve_path("..\\..\\..\\registry\\HKLM.reg"), site / "C/registry/HKLM.reg");
    // A relative name is held to the whole drive that the working folder lies on, not to the
    // working folder itself.
    EXPECT_EQ(mapped_folder("..\\x"), site / "C");
}

// Each name stays in the folder it is mapped to: a drive's folder, a share's folder. A link that
// leads out of it is not followed for a name from outside.
TEST(Paths, NoNameLeavesTheFolderItIsMappedTo) {
    Site site;
    // The target exists, so a refusal below comes from the link and not from a missing file.
    site.root.write("registry/HKLM.reg", "registry");
    fs::create_directory_symlink(site / "registry", site / "C/pos/reg");
    // This link stays inside the site but leaves the share, which shows that the limit is the
    // mapped folder and not the site root.
    fs::create_directory_symlink(site / "C/pos", site / "shares/server2/c/pos2");
    struct Case {
        std::string windows;
        std::string folder;  // mapped folder below the root
        std::string inside;  // resolve_inside_mapping below the root; "" for none
    } cases[] = {
        {"C:\\Pos\\ORDER.QUE", "C", "C/pos/order.que"},
        {"D:\\Data\\x", "D", "D/Data/x"},
        {"\\\\SERVER2\\C\\POS\\Orderw.Que", "shares/server2/c", "shares/server2/c/pos/orderw.que"},
        {"\\\\SERVER2\\C\\..\\..\\x", "shares/server2/c", "shares/server2/c/x"},
        {"C:\\Pos\\reg\\HKLM.reg", "C", ""},              // a link out of drive C:
        {"\\\\SERVER2\\C\\pos2\\order.que", "shares/server2/c", ""},  // out of the share
        {"\\\\..\\registry\\HKLM.reg", "", ""},
    };
    for (const Case& c : cases) {
        // mapped_folder() goes by the drive or share alone, so a path through a link out still
        // reports its folder. resolve_inside_mapping() follows the link and gives an empty path.
        EXPECT_EQ(mapped_folder(c.windows), c.folder.empty() ? fs::path() : site / c.folder) << c.windows;
        EXPECT_EQ(resolve_inside_mapping(c.windows), c.inside.empty() ? fs::path() : site / c.inside) << c.windows;
    }
}

TEST(Paths, DriveFFollowsPosDriveF) {
    Site site;
    site.root.write("mnt/server/C/POS/Orderw.que", "");
    // Hides the unset POS_DRIVE_F of Site until the end of the test. Drive C keeps its own folder,
    // as the last check shows.
    ScopedEnv f("POS_DRIVE_F", (site / "mnt/server/C").c_str());
    EXPECT_EQ(resolve_path("F:\\Pos\\ORDERW.QUE"), site / "mnt/server/C/POS/Orderw.que");
    EXPECT_EQ(resolve_path("C:\\Pos\\ORDER.QUE"), site / "C/pos/order.que");
}

TEST(Paths, SiteRootDefaultsToSiteInTheWorkingFolder) {
    Site site;
    ScopedCwd cwd(site.root.path());
    ScopedEnv unset("POS_ROOT", nullptr);
    EXPECT_EQ(site_root(), fs::current_path() / "site");
    // Nested in the object above: at the end this one restores "unset", and that one then restores
    // the site's root. The value "a/../b/" is tidied by its text to "b", though no folder "a"
    // exists.
    ScopedEnv relative("POS_ROOT", "a/../b/");
    EXPECT_EQ(site_root(), fs::current_path() / "b");
}

// The patterns follow Windows habits: "*.*" also matches a name without a dot, "*." matches names
// without an extension, and "POS-R.*" matches plain "POS-R".
TEST(Paths, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.RTF", "HELP.RTF", true},
        {"*.rtf", "HELP.RTF", true},
        {"*.RTF", "help.rtf.bak", false},
        {"TRANS*", "trans05", true},
        {"TRANS*", "xtrans05", false},
        {"ORD*.DAT", "Order1.dat", true},
        {"ORD*.DAT", "ORDER.QUE", false},
        {"ORD?.DAT", "ORD1.DAT", true},
        {"ORD?.DAT", "ORD12.DAT", false},
        {"RPT?\?-?\?.DAT", "rpt01-02.dat", true},
        {"*", "anything", true},
        {"*.*", "README", true},
        {"*.", "README", true},
        {"*.", "A.TXT", false},
        {"POS-R.*", "POS-R", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"x*", "", false},
        {"**", "", true},
    };
    // The pattern with many stars against a long run of "a" has no match, which a matcher that
    // retries every split would take very long to find out.
    for (const auto& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;

    Site site;
    // The comparison depends on order: HELP.RTF comes before readme.rtf. notes.txt lies in the
    // same folder and must not appear.
    std::vector<fs::path> want{site / "C/pos/Help/HELP.RTF", site / "C/pos/Help/readme.rtf"};
    EXPECT_EQ(match_wildcard("C:\\Pos\\Help\\*.RTF"), want);
    EXPECT_EQ(match_wildcard("c:\\POS\\HELP\\*.rtf"), want);
    // A folder that does not exist gives an empty list.
    EXPECT_EQ(match_wildcard("C:\\Pos\\Nowhere\\*.RTF"), std::vector<fs::path>{});
    EXPECT_EQ(match_wildcard("C:\\TDRIVE\\TRANS*"), std::vector<fs::path>{site / "C/tdrive/Trans05"});
    ScopedCwd cwd(site / "C/pos/Help");
    EXPECT_EQ(match_wildcard("*.TXT"), std::vector<fs::path>{fs::current_path() / "notes.txt"});
}

TEST(Paths, InsideSiteRootRefusesEscapes) {
    Site site;
    testsupport::TempSiteRoot outside_holder;  // a second folder outside the site
    fs::path outside = outside_holder.path();
    // TempSiteRoot set POS_ROOT to the second folder; put it back.
    ScopedEnv root("POS_ROOT", site.root.path().c_str());
    // Three kinds of link: "out" leads to a real folder elsewhere, "in" leads back into the site,
    // and "dangling" points outside to a target that does not exist.
    fs::create_directory_symlink(outside, site / "C/out");
    fs::create_directory_symlink(site / "C/pos", site / "C/in");
    fs::create_symlink("/nonexistent/x", site / "C/dangling");

    struct Case {
        fs::path p;
        bool inside;
    } cases[] = {
        {site / "C/pos/order.que", true},
        {site / "C/pos/missing/new.dat", true},
        {site / "C/in/order.que", true},
        {site.root.path(), true},
        {site / "C/../../etc/passwd", false},
        {"/etc/passwd", false},
        {site / "C/out/x", false},
        {site / "C/out/../pos", false},  // ".." after a link leaves from where the link leads
        {site / "C/dangling", false},
        {fs::path(site.root.path().string() + "x/file"), false},
        {resolve_path("C:\\..\\..\\..\\etc\\passwd"), true},
        {"", false},
    };
    // The path made of the root plus "x/file" begins with the same characters as the root but is a
    // neighbour of it, so the check has to compare whole path components. A missing file still
    // counts as inside when its place is.
    for (const auto& c : cases) EXPECT_EQ(inside_site_root(c.p), c.inside) << c.p;

    ScopedCwd cwd(site / "C/pos");
    EXPECT_TRUE(inside_site_root("order.que"));
    // From C/pos the first ".." gives C, the second the root, and the third leaves the site.
    EXPECT_FALSE(inside_site_root("../../../x"));
}

}  // namespace
}  // namespace pos::platform
