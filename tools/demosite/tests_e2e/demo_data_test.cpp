// The demo restaurant's data base as the site script builds it, read back record by record through
// the data base tool's text form and checked by the records' layout: the location's closing
// permission and name line, the receipt's header texts, and the kitchen routing and the kitchen
// displays' ranges, which take the dishes and drinks and none of the special-function keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/dbtool/db_text.h"

namespace pos::tools {
namespace {

namespace fsys = std::filesystem;

constexpr std::size_t kKeySize = 22;

// The records of the data base of the site at `root` by key (blanks at the key's end dropped),
// each as its 256-byte image: the key, then the data. Empty when it cannot be read.
std::map<std::string, std::string> data_base_records(const fsys::path& root) {
    std::map<std::string, std::string> records;
    const fsys::path pos = root / "C" / "Pos", text = root / "pos-r.txt";
    const std::string dump = testsupport::built_path("tools/dbtool/posdb").string() + " dump " +
                             (pos / "POS-R").string() + " " + (pos / "POS-R.XXX").string() + " " + text.string() +
                             " > /dev/null";
    if (std::system(dump.c_str()) != 0) return {};
    std::ifstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t'), last = line.rfind('\t');
        if (tab != kKeySize || last == std::string::npos) continue;
        std::string key = line.substr(0, kKeySize);
        std::string data;
        if (!tools::unescape_bytes(line.substr(last + 1), &data)) return {};
        std::string image = key + data;
        key.erase(key.find_last_not_of(' ') + 1);
        records[key] = image;
    }
    return records;
}

class DemoData : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path()))
            << testsupport::read_file(site.path() / "make.out");
        records = data_base_records(site.path());
        ASSERT_FALSE(records.empty());
    }
    const std::string& record(const std::string& key) {
        static const std::string none;
        auto it = records.find(key);
        EXPECT_NE(it, records.end()) << key;
        return it == records.end() ? none : it->second;
    }
    static int word(const std::string& r, std::size_t at) {
        if (r.size() < at + 2) return -1;
        return static_cast<int>(static_cast<std::uint8_t>(r[at]) | static_cast<std::uint8_t>(r[at + 1]) << 8);
    }
    static std::string text(const std::string& r, std::size_t at, std::size_t n) {
        if (r.size() < at + n) return {};
        std::string t = r.substr(at, n);
        for (char& c : t)
            if (c == '\0') c = ' ';
        return t;
    }

    testsupport::TempSiteRoot site;
    std::map<std::string, std::string> records;
};

// Any terminal may ask for the day's closing (the location's permission word at 204 is 9), and the
// location text's first 19 characters, the name line of receipts and printed reports, hold the
// name whole.
TEST_F(DemoData, TheLocationLetsAnyTerminalCloseAndItsNameLineHoldsTheName) {
    const std::string& location = record("001601");
    EXPECT_EQ(word(location, 204), 9);
    EXPECT_EQ(text(location, 22, 19), "DEMO BISTRO        ");
}

// The site's sales tax: the location's five tax rates (16-bit words from 180, ten-thousandths)
// are 8.25 % (825), then none; every item and modifier carries tax code 1 (the word at 82), the
// rate of 8.25 %, and the media ("189...": cash and the card media) none, so that a tender line
// takes nothing off what is taxed.
TEST_F(DemoData, TheLocationTaxesEveryItemAtEightAndAQuarterPercent) {
    const std::string& location = record("001601");
    EXPECT_EQ(word(location, 180), 825);
    for (std::size_t at : {182, 184, 186, 188}) EXPECT_EQ(word(location, at), 0) << at;
    int items = 0;
    for (const auto& [key, r] : records) {
        if (key.size() != 7 || key.compare(0, 2, "18") != 0) continue;
        EXPECT_EQ(word(r, 82), key.compare(0, 3, "189") == 0 ? 0 : 1) << key;
        ++items;
    }
    EXPECT_GT(items, 60);
}

// The receipt's four header texts of 24 characters from 22 of each terminal's print options, with
// their blank-line words from 162: the address, each line whole, no blank lines between.
TEST_F(DemoData, TheReceiptHeaderTextsCarryTheAddress) {
    for (const char* key : {"001606        04", "001606        05", "001606        06"}) {
        const std::string& options = record(key);
        EXPECT_EQ(text(options, 22, 24), "12 HARBOUR ROAD         ") << key;
        EXPECT_EQ(text(options, 46, 24), "PORTSEA                 ") << key;
        EXPECT_EQ(text(options, 70, 48), std::string(48, ' ')) << key;
        for (std::size_t at : {162, 164, 166, 168}) EXPECT_EQ(word(options, at), 0) << key << " " << at;
    }
}

// Terminal 6 serves tables (options word 204: 1) and recalls the previous day's orders (164: 1);
// its own preset set 7 (its terminal record's word 168) carries the split checks and previous-day
// order keys in row 4 (from 142), items 11028 and 11029 whose short names are "*Spl" and "*LOr",
// and beside them FISH SANDWICH (11009), an item with modifiers to divide among checks.
// Its table map's two floor plans are Windows bitmaps of 800 x 540 in the Pos folder.
TEST_F(DemoData, TerminalSixServesTablesWithItsOwnKeysAndFloorPlans) {
    const std::string& options = record("001602        06");
    EXPECT_EQ(word(options, 204), 1);
    EXPECT_EQ(word(options, 164), 1);
    EXPECT_EQ(word(options, 208), 1);
    EXPECT_EQ(word(record("001602        04"), 204), 0);
    EXPECT_EQ(word(record("17006"), 168), 7);
    const std::string& page = record("1407       1");
    EXPECT_EQ(word(page, 142), 11028);
    EXPECT_EQ(word(page, 146), 11029);
    EXPECT_EQ(word(page, 150), 11009);
    EXPECT_EQ(text(record("1811028"), 46, 4), "*Spl");
    EXPECT_EQ(text(record("1811029"), 46, 4), "*LOr");
    for (const char* name : {"TablePage0.bmp", "TablePage1.bmp"}) {
        const std::string bmp = testsupport::read_file(site.path() / "C" / "Pos" / name);
        ASSERT_GT(bmp.size(), 54u) << name;
        EXPECT_EQ(bmp.substr(0, 2), "BM") << name;
        EXPECT_EQ(word(bmp, 18), 800) << name;
        EXPECT_EQ(word(bmp, 22), 540) << name;
    }
}

// The kitchen categories ("170000": eight entries of 20 bytes from 94, a code and nine item
// numbers, each routing every item whose number it begins) route every dish, drink and modifier,
// and no item whose short name (8 characters at 46) begins with '*', a special-function key.
TEST_F(DemoData, TheKitchenRoutesTheDishesAndNoSpecialFunctionKey) {
    const std::string& categories = record("170000");
    std::vector<std::string> codes;
    for (std::size_t entry = 0; entry < 8; ++entry) {
        const std::size_t at = 94 + 20 * entry;
        if (word(categories, at) <= 0) continue;
        for (std::size_t i = 1; i <= 9; ++i) {
            const int n = word(categories, at + 2 * i);
            if (n > 0) codes.push_back(std::to_string(n));
        }
    }
    ASSERT_FALSE(codes.empty());
    auto routed = [&](const std::string& item) {
        for (const std::string& c : codes)
            if (item.rfind(c, 0) == 0) return true;
        return false;
    };
    int specials = 0, dishes = 0;
    for (const auto& [key, image] : records) {
        // Items: "18" and a five-character number (the group headers, "&", and the media, 9, aside).
        if (key.size() != 7 || key.rfind("18", 0) != 0 || key[2] == '9') continue;
        const std::string item = key.substr(2), name = text(image, 46, 8);
        if (name[0] == '&') continue;
        if (name[0] == '*') {
            ++specials;
            EXPECT_FALSE(routed(item)) << item << " " << name;
        } else if (item[0] >= '1' && item[0] <= '6') {
            // A dish, a drink, or a modifier, which prints under its dish.
            ++dishes;
            EXPECT_TRUE(routed(item)) << item << " " << name;
        }
    }
    EXPECT_GE(specials, 8);
    EXPECT_GE(dishes, 65);
}

// The kitchen displays' item ranges (VpluList.doc: a console, the lowest and the highest item
// number a line): each display sees the dishes its station cooks, the grill's (console 1) the
// burgers, the salads and the sides the grill's printer takes, the pizza oven's (console 2) the
// pizzas; no console sees a special-function key (a "*Dis" line on the grill's screen is nothing
// to cook).
TEST_F(DemoData, TheKitchenDisplaysShowTheDishesAndNoSpecialFunctionKey) {
    struct Range {
        int console, low, high;
    };
    std::vector<Range> ranges;
    std::ifstream in(site.path() / "C" / "Pos" / "VpluList.doc");
    for (std::string line; std::getline(in, line);) {
        Range r{};
        if (std::sscanf(line.c_str(), "%d,%d,%d", &r.console, &r.low, &r.high) == 3) ranges.push_back(r);
    }
    ASSERT_FALSE(ranges.empty());
    auto consoles_of = [&](int item) {
        std::vector<int> out;
        for (const Range& r : ranges)
            if (item >= r.low && item <= r.high) out.push_back(r.console);
        return out;
    };
    // The dishes by their menu group (an item number's first three digits) and the console of
    // the station that cooks them.
    struct Station {
        const char* group;
        const char* dishes;
        int console;
        int least;  // dishes the menu has at least
    } stations[] = {
        {"110", "burgers", 1, 10},
        {"310", "salads", 1, 9},
        {"410", "sides", 1, 10},
        {"210", "pizzas", 2, 5},
    };
    int specials = 0;
    std::map<std::string, int> dishes;
    for (const auto& [key, image] : records) {
        if (key.size() != 7 || key.rfind("18", 0) != 0 || key[2] == '9') continue;
        const std::string item = key.substr(2), name = text(image, 46, 8);
        if (name[0] == '&') continue;
        if (name[0] == '*') {
            ++specials;
            EXPECT_TRUE(consoles_of(std::stoi(item)).empty()) << item << " " << name;
            continue;
        }
        for (const Station& s : stations) {
            if (item.rfind(s.group, 0) != 0) continue;
            ++dishes[s.group];
            EXPECT_EQ(consoles_of(std::stoi(item)), std::vector<int>{s.console}) << s.dishes << ": " << item << " " << name;
        }
    }
    EXPECT_GE(specials, 8);
    for (const Station& s : stations) EXPECT_GE(dishes[s.group], s.least) << s.dishes;
}

// The media the tender screen offers beside cash (the item record's class word at 112, kind at
// 114, tender sub-kind at 116, group at 72, short name at 46): a check coded "912" with the check
// caption, a card and debit through the credit program, a local card whose group, the line's
// index value, is 9999, and a room charge. None takes more than the balance (class 3).
TEST_F(DemoData, TheCardMediaStandBesideCash) {
    struct Media {
        const char* key;
        const char* name;
        int kind;
        int group;
    } media[] = {{"1891201", "Check   ", 6, 9},    {"1891301", "Card    ", 6, 9},
                 {"1891302", "LocalCrd", 6, 9999}, {"1891401", "Debit   ", 4, 9},
                 {"1891501", "Room    ", 5, 9},    {"1897391", "GiftCard", 0, 9}};
    for (const Media& m : media) {
        const std::string& r = record(m.key);
        EXPECT_EQ(text(r, 46, 8), m.name) << m.key;
        EXPECT_EQ(word(r, 112), 3) << m.key;
        EXPECT_EQ(word(r, 114), m.kind) << m.key;
        EXPECT_EQ(word(r, 116), 0) << m.key;
        EXPECT_EQ(word(r, 72), m.group) << m.key;
        EXPECT_EQ(word(r, 154), 0) << m.key;
    }
    const std::string& cash = record("1891101");
    EXPECT_EQ(word(cash, 112), 1);
    EXPECT_EQ(word(cash, 114), 0);
    // Their keys: the fifth row of the burgers page (32-bit item numbers, the row at 182).
    const std::string& burgers = record("1401       1");
    const int keys[] = {91201, 91301, 91302, 91401, 91501};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t at = 182 + 4 * i;
        ASSERT_GE(burgers.size(), at + 4);
        const auto* p = reinterpret_cast<const unsigned char*>(burgers.data() + at);
        EXPECT_EQ(static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24), keys[i]) << at;
    }
}

// The card setting of the data base header (word 216), which the engine hands the card forms as
// the PIN pad's port, names COM5: the port terminal 5 leaves free (its scanner reads COM4, the
// option digit at 84 of its terminal record; its receipt printer is on COM3).
TEST_F(DemoData, TheDebitFormsPinPadIsOnAPortTerminalFiveLeavesFree) {
    EXPECT_EQ(word(record("001600"), 216), 5);
    EXPECT_EQ(text(record("17005"), 84, 1), "4");
    EXPECT_EQ(word(record("001602        05"), 174), 3);
    EXPECT_EQ(word(record("001602        05"), 188), 0);  // no scale
    EXPECT_EQ(word(record("001602        05"), 244), 0);  // no pole display
}

// The picture banner over the idle order screen shows key pictures 99 and 98 (the files of
// C:\POS Bitmaps whose extensions are those numbers): the demo lays them out, Windows bitmaps made
// from its own words, so that the banner shows what a site's would and not two empty frames.
TEST_F(DemoData, TheBannersTwoPicturesAreLaidOut) {
    const fsys::path folder = site.path() / "C" / "POS BitMaps";
    for (const char* number : {"99", "98"}) {
        std::string found;
        std::error_code ec;
        for (const auto& e : fsys::directory_iterator(folder, ec))
            if (e.path().extension() == std::string(".") + number) found = testsupport::read_file(e.path());
        ASSERT_GE(found.size(), 54u) << "no picture " << number << " in " << folder;
        EXPECT_EQ(found.substr(0, 2), "BM") << number;
        const auto u32 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(found[at])) |
                   static_cast<unsigned>(static_cast<unsigned char>(found[at + 1])) << 8 |
                   static_cast<unsigned>(static_cast<unsigned char>(found[at + 2])) << 16;
        };
        EXPECT_EQ(u32(2), found.size()) << number;  // the size the header gives
        EXPECT_GE(u32(18), 100u) << number;          // a picture a banner's frame can show
        EXPECT_GE(u32(22), 100u) << number;
    }
}

// Every terminal's program load reads the receipt message (TRAILER.DOC), the prompt file its
// options name (word 212: 1 to 5 reads TITLEx.DOC) and its pole display's idle lines (word 224:
// 1 to 5 reads MESAGEx.DOC) from the server's Pos folder. The terminal server waits a second for a
// file that is not there before it answers so: the demo site holds each one its terminals ask for,
// with lines in it, so that no terminal's start waits for a missing document.
TEST_F(DemoData, HoldsEveryDocumentItsTerminalsReadAtTheirStart) {
    const fsys::path pos = site.path() / "C" / "Pos";
    std::map<std::string, std::vector<std::string>> wanted;  // document -> the terminals asking for it
    int terminals = 0;
    for (const auto& [key, image] : records) {
        if (key.size() != 16 || key.rfind("001602", 0) != 0) continue;  // "001602        tt"
        const std::string terminal = key.substr(14);
        ++terminals;
        wanted["TRAILER.DOC"].push_back(terminal);
        struct Numbered {
            const char* stem;
            std::size_t word_at;
        };
        for (const Numbered& n : {Numbered{"TITLE", 212}, Numbered{"MESAGE", 224}}) {
            const int number = word(image, n.word_at);
            if (number >= 1 && number <= 5) wanted[n.stem + std::to_string(number) + ".DOC"].push_back(terminal);
        }
    }
    ASSERT_GE(terminals, 2);
    // Terminal 4 rotates the pole display's lines of mode 1.
    ASSERT_EQ(wanted.count("MESAGE1.DOC"), 1u);
    for (const auto& [document, asking] : wanted) {
        std::string who;
        for (const auto& t : asking) who += " " + t;
        const std::string text = testsupport::read_file(pos / document);
        EXPECT_NE(text.find("\r\n"), std::string::npos) << document << " (read by terminals" << who << ")";
    }
}

// Each test's site is a copy of the one the script laid out first: it holds what the script lays
// out on a root of its own, file for file (data base, registry, links to the built programs), and
// a second call on a site brings it up to date through the script, keeping a value somebody set.
TEST(DemoSiteCopy, HoldsWhatTheScriptLaysOutAndASecondCallKeepsWhatWasSet) {
    auto tree = [](const fsys::path& root) {
        std::map<std::string, std::string> files;
        for (const auto& e : fsys::recursive_directory_iterator(root)) {
            const std::string rel = fsys::relative(e.path(), root).string();
            if (rel == "make.out") continue;
            if (e.is_symlink())
                files[rel] = "-> " + fsys::read_symlink(e.path()).string();
            else if (e.is_regular_file())
                files[rel] = testsupport::read_file(e.path());
            else
                files[rel] = "folder";
        }
        return files;
    };
    testsupport::TempSiteRoot pinned, first, copied, by_script;
    // A test process with a pinned clock may have laid out its site first: that layout's day is
    // its own, and the sites copied without a pinned clock still hold today's.
    ::setenv("POS_FAKE_TIME", "2024-03-14 10:30:00", 1);
    const bool pinned_made = testsupport::make_demo_site(pinned.path());
    ::unsetenv("POS_FAKE_TIME");
    ASSERT_TRUE(pinned_made) << testsupport::read_file(pinned.path() / "make.out");
    ASSERT_TRUE(testsupport::make_demo_site(first.path()))
        << testsupport::read_file(first.path() / "make.out");
    ASSERT_TRUE(testsupport::make_demo_site(copied.path()))
        << testsupport::read_file(copied.path() / "make.out");
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
    const std::string lay = "BUILD_DIR='" + testsupport::built_path("").string() + "' bash '" + script +
                            "' '" + by_script.path().string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(lay.c_str()), 0);
    const auto expected = tree(by_script.path());
    EXPECT_GT(expected.size(), 20u);
    EXPECT_TRUE(expected.count("C/Pos/POS-R") && expected.count("registry/HKLM.reg"));
    EXPECT_EQ(tree(first.path()), expected);
    EXPECT_EQ(tree(copied.path()), expected);

    const std::string posreg = testsupport::built_path("tools/regtool/posreg").string() + " --root '" +
                               copied.path().string() + "' ";
    ASSERT_EQ(std::system((posreg + "set Ports COM1 /dev/ttyS9").c_str()), 0);
    ASSERT_TRUE(testsupport::make_demo_site(copied.path()))
        << testsupport::read_file(copied.path() / "make.out");
    EXPECT_NE(testsupport::read_file(copied.path() / "make.out").find("site ready"), std::string::npos);
    EXPECT_NE(testsupport::read_file(copied.path() / "registry/HKLM.reg").find("/dev/ttyS9"),
              std::string::npos);
}

// A start of the site lays it out again only where it is not as the script left it: a site laid
// out and not changed since is ready at once, with nothing rewritten, and a site that lost a
// setting, a program's link or its data base gets it back.
TEST(DemoSiteLayout, ASiteLaidOutAlreadyIsKeptAndOneChangedSinceIsLaidOutAgain) {
    struct Case {
        const char* what;
        std::string change;  // a shell command run in the site's root first ("" for none)
        bool kept;           // the script finds the site laid out already
        const char* file;    // a file of the site, and what it must hold after the script
        const char* holds;
    };
    const std::string posreg = testsupport::built_path("tools/regtool/posreg").string();
    const std::string kCredit = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
    const std::string kPelmoraSettings = "Software\\Local AppWizard-Generated Applications\\Pelmora\\Settings";
    const Case cases[] = {
        {"nothing changed", "", true, "registry/HKLM.reg", "\"COM1\"=\"run/printersim-COM1.tty\""},
        {"a port emptied", posreg + " --root . set Ports COM1 ''", false, "registry/HKLM.reg", "\"COM1\"=\"run/printersim-COM1.tty\""},
        {"the file server's link removed", "rm C/Pos/TKV_FS", false, "make.out", "site ready"},
        {"the data base removed", "rm C/Pos/POS-R", false, "make.out", "data base built"},
        // What the programs write there themselves in a run of the site is no change of its layout.
        {"the credit program's numbers and Pelmora's window place written",
         posreg + " --root . set '" + kCredit + "' 'Next Batch Nbr' 3 && " + posreg + " --root . set '" + kCredit +
             "' 'Next Transaction Nbr' 7 && " + posreg + " --root . set '" + kPelmoraSettings + "' X 202",
         true, "registry/HKLM.reg", "\"Next Transaction Nbr\"=\"7\""},
        // (A setting the layout gives only where none is set stays as the site set it.)
        {"a credit setting changed", posreg + " --root . set '" + kCredit + "' 'Deposit Device' COM9", false,
         "registry/HKLM.reg", "\"Deposit Device\"=\"COM9\""},
    };
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempSiteRoot site;
        const fsys::path root = site.path();
        ASSERT_TRUE(testsupport::make_demo_site(root)) << testsupport::read_file(root / "make.out");
        if (!c.change.empty()) {
            ASSERT_EQ(std::system(("cd '" + root.string() + "' && " + c.change).c_str()), 0);
        }
        const std::string registry_before = testsupport::read_file(root / "registry/HKLM.reg");
        const std::string lay = "BUILD_DIR='" + testsupport::built_path("").string() + "' bash '" + script + "' '" +
                                root.string() + "' > '" + (root / "make.out").string() + "' 2>&1";
        ASSERT_EQ(std::system(lay.c_str()), 0) << testsupport::read_file(root / "make.out");
        const std::string out = testsupport::read_file(root / "make.out");
        EXPECT_NE(out.find("site ready under " + root.string()), std::string::npos) << out;
        EXPECT_EQ(out.find("(laid out already)") != std::string::npos, c.kept) << out;
        if (c.kept) {
            EXPECT_EQ(testsupport::read_file(root / "registry/HKLM.reg"), registry_before);
        }
        EXPECT_NE(testsupport::read_file(root / c.file).find(c.holds), std::string::npos) << c.file;
        EXPECT_TRUE(fsys::exists(root / "C/Pos/TKV_FS") && fsys::exists(root / "C/Pos/POS-R"));
    }
}

// The servers on the clock (1001, 1002, 1003 and the manager) clocked in at 08:00 of the day of
// the last 08:00 before the site was laid out, with the clock pinned (POS_FAKE_TIME) as the
// programs read it: their time records hold that time in and that date in (MMDD), and neither a
// time out nor a date out, so that a time clock shows the day and the time worked since.
TEST(DemoSiteClock, TheServersOnTheClockClockedInAtTheLastEightOClockBeforeTheLayout) {
    struct Case {
        const char* laid_out;  // the pinned clock
        int date_in;           // MMDD
    };
    const Case cases[] = {
        {"2026-03-05 08:00:00", 305},   // at 08:00: that morning
        {"2026-03-05 17:30:00", 305},   // later that day
        {"2026-03-05 07:59:00", 304},   // before 08:00: the morning before
        {"2026-01-01 06:00:00", 1231},  // before 08:00 on New Year's day: the last day of the year
        {"2024-03-01 07:00:00", 229},   // the morning before the first of March in a leap year
    };
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laid_out);
        testsupport::TempSiteRoot site;
        const std::string lay = "POS_FAKE_TIME='" + std::string(c.laid_out) + "' BUILD_DIR='" +
                                testsupport::built_path("").string() + "' bash '" + script + "' '" +
                                site.path().string() + "' > '" + (site.path() / "make.out").string() + "' 2>&1";
        ASSERT_EQ(std::system(lay.c_str()), 0) << testsupport::read_file(site.path() / "make.out");
        const auto records = data_base_records(site.path());
        for (const char* key : {"191001", "191002", "191003", "199999"}) {
            const auto it = records.find(key);
            ASSERT_NE(it, records.end()) << key;
            const std::string& r = it->second;
            auto word = [&](std::size_t at) {
                return static_cast<int>(static_cast<std::uint8_t>(r[at]) | static_cast<std::uint8_t>(r[at + 1]) << 8);
            };
            EXPECT_EQ(word(244), 800) << key;  // time in
            EXPECT_EQ(word(248), c.date_in) << key;
            EXPECT_EQ(word(246), 0) << key;  // time out
            EXPECT_EQ(word(250), 0) << key;  // date out
            EXPECT_EQ(word(82), 0) << key;   // on shift
        }
    }
}

}  // namespace
}  // namespace pos::tools
