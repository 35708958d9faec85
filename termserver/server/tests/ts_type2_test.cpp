// The Type 2 file and command requests served from the terminal server's own disk, each answer
// compared with its layout written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/testsupport/fault_fs.h"
#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;
namespace fsys = std::filesystem;

// Since 13 shares no factor with 256, each run of 256 bytes holds every byte value once. Seed 1
// starts 1, 14, 27 and has a NUL at index 59 (59 * 13 + 1 = 768), so code that stops at a NUL or
// treats the data as text would fail the comparison.
std::string pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + seed) % 256);
    return s;
}

// The 8-byte header of an answer: dest and source exchanged (the terminal is the dest).
std::string answer_head(int terminal, int fun, int subfun, int flag, int rec_no, int msg_length) {
    // The record number takes two bytes, low byte first: record 300 becomes 44, 1. The last byte
    // is the length of the name or text in the request, not of the data that follows the header;
    // the failure answers of some functions carry 0 there.
    return bytes({terminal, 1, fun, subfun, flag, rec_no & 0xFF, rec_no >> 8, msg_length});
}

// A file outside the site root, as a link or a mounted share can lead to.
struct OutsideFile {
    OutsideFile() {
        // mkdtemp writes the finished name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/ts_outside_XXXXXX";
        dir = mkdtemp(tmpl);
        file = dir / "secret.txt";
        // The stream is a temporary that closes at the end of this statement, so the contents are
        // on disk before a test uses the file.
        std::ofstream(file) << "secret";
    }
    ~OutsideFile() { fsys::remove_all(dir); }
    fsys::path dir, file;
};

// Sets an environment variable for one scope and puts the earlier state back on destruction. Only
// the pointer to the name is kept, so the name must outlive the object, as a string literal does.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned. had_ tells a variable that was unset from one that was set to an
        // empty string, so the destructor knows whether to restore or to unset.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class Type2Test : public DocTest {
  protected:
    // Terminals 5 and 6 are the site's control terminals: they may store and delete files and
    // stop the site (what others may not is ts_site_access_test.cpp's).
    void SetUp() override {
        // The access list is filled in before the base set-up runs, so that it is already there
        // for what the base makes.
        access = parse_site_access("", "5 6");
        DocTest::SetUp();
    }
    // Lists what is directly in C/Pos, so a leftover temporary shows up as an extra name.
    // Directory order is unspecified, hence the sort before comparing.
    std::vector<std::string> pos_files() {
        std::vector<std::string> names;
        for (const auto& e : fsys::directory_iterator(site.path() / "C/Pos")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Block n starts at (n - 1) * 512. The 1300 bytes give 512, 512 and 276; flag 1 means more follows
// and flag 2 marks the last block. Block 4 starts exactly at the end and is answered as an empty
// last block, still with name length 8, which tells it from a failure. The request's upper-case
// name finds the lower-case file.
TEST_F(Type2Test, SendFileInBlocksOf512) {
    const std::string file = pattern(1300, 1);
    site.write("C/Pos/menu.dat", file);
    auto t5 = terminal(5);
    struct Case {
        int rec_no, flag;
        std::size_t offset, count;
    } cases[] = {{1, 1, 0, 512}, {2, 1, 512, 512}, {3, 2, 1024, 276}, {4, 2, 1300, 0}};
    for (const auto& c : cases) {
        t5->send(t2req(5, FUN_SEND_FILE, 0, 0, c.rec_no, "MENU.DAT"));
        CTermMsg a = expect_frame(*t5);
        EXPECT_EQ(a.m_addr, 5);
        EXPECT_EQ(body_of(a), answer_head(5, 12, 0, c.flag, c.rec_no, 8) + file.substr(c.offset, c.count))
            << "block " << c.rec_no;
    }
}

TEST_F(Type2Test, NamesOutsideTheSiteAndRecordZeroGetTheFailureAnswerAtOnce) {
    OutsideFile elsewhere;
    ScopedEnv shares("POS_SHARES", elsewhere.dir.c_str());
    site.write("C/Pos/menu.dat", "menu");
    // The link lies inside the site and its target exists, so the failure answer cannot come from
    // a missing file: it is where the link leads that counts.
    fsys::create_symlink(elsewhere.file, site.path() / "C/Pos/outside");
    auto t5 = terminal(5);
    struct Case {
        std::string name;
        int rec_no;
    } cases[] = {
        {"\\\\OTHERPC\\C\\secret.txt", 1},
        {"outside", 1},
        {"menu.dat", 0},
    };
    // Record numbers start at 1, so record 0 fails even though menu.dat is there. The failure
    // answer has flag 2 and length 0, with no data.
    for (const auto& c : cases) {
        t5->send(t2req(5, FUN_SEND_FILE, 0, 0, c.rec_no, c.name));
        CTermMsg a = expect_frame(*t5);
        EXPECT_EQ(body_of(a), answer_head(5, 12, 0, 2, c.rec_no, 0)) << c.name;
    }
    // The clock was not moved, and nothing was queued: these requests do not get the one-second
    // wait that a missing file gets.
    EXPECT_TRUE(doc->pending().empty());
}

TEST_F(Type2Test, AMissingFileIsWaitedForOneSecondWithoutHoldingUpOthers) {
    auto t5 = terminal(5);
    auto t6 = terminal(6);
    t5->send(t2req(5, FUN_SEND_FILE, 0, 0, 1, "later.dat"));
    t5->send(t2req(5, FUN_ECHO, 0, 0, 0, "after"));
    // Both requests of terminal 5 are held: the echo could be answered at once, but it must not
    // overtake the file request sent before it.
    EXPECT_TRUE(pump_until([&] { return doc->pending().size() == 2; }));
    // Terminal 6 is served while terminal 5's request waits.
    expect_nothing_before_echo(*t6, 6);

    // At 999 ms the wait is not over, so there is no answer yet. The file is then written and
    // found on the next look, at 1499 ms; a file that is there by then is sent even though more
    // than a second has passed.
    clock_ms += 999;
    ticks(1);
    CTermMsg none;
    EXPECT_FALSE(t5->poll_frame(none));
    site.write("C/Pos/later.dat", "it came");
    clock_ms += 500;
    ticks(1);
    // Length 9 is that of "later.dat". The seven bytes of data are less than a full block, so the
    // first block already carries flag 2.
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 12, 0, 2, 1, 9) + "it came");
    // The echo sent after it comes after it.
    EXPECT_EQ(expect_frame(*t5).m_mesg[type2::kFun], FUN_ECHO);

    t5->send(t2req(5, FUN_SEND_FILE, 0, 0, 1, "never.dat"));
    EXPECT_TRUE(pump_until([&] { return doc->pending().size() == 1; }));
    // Exactly 1000 ms is enough to end the wait. Length 0 in the answer marks the failure.
    clock_ms += 1000;
    ticks(1);
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 12, 0, 2, 1, 0));
}

TEST_F(Type2Test, ReceiveFileInBlocksLeavesTheWholeFileAndNoTemporary) {
    const std::string file = pattern(1124, 7);
    site.write("C/Pos/upload.dat", "the old contents");
    auto t5 = terminal(5);
    struct Block {
        int rec_no, flag;
        std::size_t offset, count;
    } blocks[] = {{1, 1, 0, 512}, {2, 1, 512, 512}, {3, 2, 1024, 100}};
    for (const auto& b : blocks) {
        // The trailing blank is not part of the file's name, yet the answer counts it: length 11
        // for the ten characters of UPLOAD.DAT and the blank.
        t5->send(t2req(5, FUN_RECEIVE_FILE, 0, b.flag, b.rec_no, "UPLOAD.DAT ", file.substr(b.offset, b.count)));
        CTermMsg a = expect_frame(*t5);
        EXPECT_EQ(a.m_length, 8);
        EXPECT_EQ(body_of(a), answer_head(5, 13, 0, b.flag, b.rec_no, 11));
        // Until the block with flag 2 arrives the old file must stay whole, so a transfer that
        // breaks off costs nothing.
        if (b.flag == 1) {
            EXPECT_EQ(site.read("C/Pos/upload.dat"), "the old contents");
        }
    }
    EXPECT_EQ(site.read("C/Pos/upload.dat"), file);
    EXPECT_EQ(pos_files(), std::vector<std::string>{"upload.dat"});
}

TEST_F(Type2Test, AFullBlockOfTheWrongSizeIsNotAnswered) {
    auto t5 = terminal(5);
    // Flag 1 promises a full block of 512 bytes, but only 100 are sent. The message shows the data
    // length 100, the whole body 117 (8 header + 9 name + 100 data) and the name length 9.
    t5->send(t2req(5, FUN_RECEIVE_FILE, 0, 1, 1, "short.dat", std::string(100, 's')));
    // A terminal takes an answer to mean the block was stored, so a refused block gets none; the
    // echo's answer must be the next frame to arrive.
    expect_nothing_before_echo(*t5, 5);
    EXPECT_EQ(doc->view().line(ViewBox::kTitle, 1), "Rcv block length error 100 117 9");
    EXPECT_FALSE(fsys::exists(site.path() / "C/Pos/short.dat"));
}

TEST_F(Type2Test, AFileThatCouldNotBeRenamedIsNotAnsweredAsStored) {
    testsupport::FaultFileSystem faults;
    // The faulty file system is put in place before make_doc builds the document again, so that
    // the new document works through it.
    fs = &faults;
    make_doc();
    site.write("C/Pos/upload.dat", "the old contents");
    auto t5 = terminal(5);
    t5->send(t2req(5, FUN_RECEIVE_FILE, 0, 1, 1, "upload.dat", std::string(512, 'u')));
    EXPECT_EQ(expect_frame(*t5).m_length, 8);
    // Renames fail only from here on: the first block is accepted normally, and the fault hits the
    // step that puts the finished file under its name. Afterwards the old contents remain and the
    // temporary is gone.
    faults.fail_rename(true);
    t5->send(t2req(5, FUN_RECEIVE_FILE, 0, 2, 2, "upload.dat", "end"));
    expect_nothing_before_echo(*t5, 5);
    EXPECT_EQ(site.read("C/Pos/upload.dat"), "the old contents");
    EXPECT_EQ(pos_files(), std::vector<std::string>{"upload.dat"});
}

// Terminal 6 starts and finishes while terminal 5 is halfway through the same name. Each upload is
// gathered apart from the other, so the file is first all of 6's and then, when 5 finishes, all of
// 5's: the last to finish wins.
TEST_F(Type2Test, TwoTerminalsSendingTheSameFileNeverMixTheirBlocks) {
    auto t5 = terminal(5);
    auto t6 = terminal(6);
    t5->send(t2req(5, FUN_RECEIVE_FILE, 0, 1, 1, "shared.dat", std::string(512, '5')));
    expect_frame(*t5);
    t6->send(t2req(6, FUN_RECEIVE_FILE, 0, 1, 1, "shared.dat", std::string(512, '6')));
    expect_frame(*t6);
    t6->send(t2req(6, FUN_RECEIVE_FILE, 0, 2, 2, "shared.dat", "66"));
    expect_frame(*t6);
    EXPECT_EQ(site.read("C/Pos/shared.dat"), std::string(512, '6') + "66");
    t5->send(t2req(5, FUN_RECEIVE_FILE, 0, 2, 2, "shared.dat", "55"));
    expect_frame(*t5);
    EXPECT_EQ(site.read("C/Pos/shared.dat"), std::string(512, '5') + "55");
}

TEST_F(Type2Test, DeleteFile) {
    OutsideFile elsewhere;
    site.write("C/Pos/old.rpt", "x");
    fsys::create_symlink(elsewhere.file, site.path() / "C/Pos/keep.rpt");
    auto t5 = terminal(5);
    t5->send(t2req(5, FUN_DELETE_FILE, 0, 0, 0, "OLD.RPT"));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 14, 0, 0, 0, 7));
    EXPECT_FALSE(fsys::exists(site.path() / "C/Pos/old.rpt"));

    // The link's name is inside the site but its target is not, so the delete is refused with flag
    // 2, where the successful one above had flag 0.
    t5->send(t2req(5, FUN_DELETE_FILE, 0, 0, 0, "KEEP.RPT"));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 14, 0, 2, 0, 8));
    // exists follows links, so this holds only while both the link and its target are there.
    EXPECT_TRUE(fsys::exists(site.path() / "C/Pos/keep.rpt"));
    EXPECT_TRUE(fsys::exists(elsewhere.file));
}

TEST_F(Type2Test, FilesTheServersHoldOpenAreNeitherDeletedNorReplaced) {
    site.write("C/Pos/ORDER.QUE", "the day's orders");
    site.write("C/Pos/POS-R", "the data base");
    // This is the path that spool_windows_path builds for terminal 5, the file in which a set of
    // transactions waits for the file server.
    site.write("C/tdrive/trans05", "a spool");
    auto t5 = terminal(5);
    // The same files are named in other ways: another case, a path through "..", a trailing dot
    // and a full drive path. The check has to work on the file a name leads to, not on the text of
    // the name.
    struct Case {
        std::string name, file, contents;
    } cases[] = {
        {"order.que", "C/Pos/ORDER.QUE", "the day's orders"},
        {"..\\Pos\\ORDER.QUE", "C/Pos/ORDER.QUE", "the day's orders"},
        {"POS-R.", "C/Pos/POS-R", "the data base"},
        {"C:\\TDRIVE\\TRANS05", "C/tdrive/trans05", "a spool"},
    };
    for (const auto& c : cases) {
        t5->send(t2req(5, FUN_DELETE_FILE, 0, 0, 0, c.name));
        EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 14, 0, 2, 0, static_cast<int>(c.name.size())))
            << c.name;
        // Record 1 with flag 2 is a complete one-block upload, so it would replace the file at
        // once if it were let through. A refused delete is answered with flag 2, but a refused
        // upload is not answered at all.
        t5->send(t2req(5, FUN_RECEIVE_FILE, 0, 2, 1, c.name, "replaced"));
        expect_nothing_before_echo(*t5, 5);
        EXPECT_EQ(site.read(c.file), c.contents) << c.name;
    }
}

TEST_F(Type2Test, CommandRequestsStartAPosProgramWithAnArgumentListNeverAShell) {
    site.write("C/Pos/report.exe", "");
    // The file is really there, so the refusals of cmd.exe below are due to where it lies and not
    // to its absence.
    site.write("C/Windows/cmd.exe", "");
    auto t5 = terminal(5);
    const std::string text = "report.exe -x 12 ;rm -rf / $(reboot)";
    t5->send(t2req(5, FUN_COMMAND_REQUEST, 0, 0, 0, text));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 17, 0, 0, 0, static_cast<int>(text.size())));
    ASSERT_EQ(runner.detached.size(), 1u);
    EXPECT_EQ(runner.detached[0].program, "C:\\Pos\\report.exe");
    EXPECT_EQ(runner.detached[0].working_dir, "C:\\Pos\\");
    // The text is split at blanks and nothing else, so ";rm" and "$(reboot)" reach the program as
    // plain arguments.
    EXPECT_EQ(runner.detached[0].args,
              (std::vector<std::string>{"-x", "12", ";rm", "-rf", "/", "$(reboot)"}));

    // Only a bare name of a program present in C:\Pos may start. Paths, an absent file, empty or
    // blank text and a name with "&" attached get flag 2, with the length of the text as sent.
    for (std::string refused : {"..\\Windows\\cmd.exe", "C:\\Windows\\cmd.exe", "sub/report.exe", "missing.exe",
                                "", "   ", "report.exe&del"}) {
        t5->send(t2req(5, FUN_COMMAND_REQUEST, 0, 0, 0, refused));
        EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 17, 0, 2, 0, static_cast<int>(refused.size())))
            << refused;
    }
    EXPECT_EQ(runner.detached.size(), 1u);

    // The programs the site starts itself, with the argument lists of its own start-up, are never
    // a terminal's to start, however they are spelled.
    for (const char* own : {"C/Pos/TKV_FS", "C/Pos/TKV_TS", "C/Pos/TKV_CR", "C/Pos/YY.Bat"}) {
        const fsys::path p = site.write(own, "#!/bin/sh\n");
        // The execute bit is set so that a refusal below cannot be put down to a file that could
        // not be run.
        fsys::permissions(p, fsys::perms::owner_exec, fsys::perm_options::add);
    }
    // Case, an added .exe and a trailing dot make no difference: tkv_ts.exe is refused although
    // the file on disk is TKV_TS. The notice checked below gives the name as the terminal wrote
    // it.
    for (std::string own : {"TKV_FS -ADDR 3 -PORT 7001 -IP 10.0.0.9", "tkv_ts.exe -TEST", "TKV_CR.EXE", "yy.bat",
                            "YY.BAT."}) {
        t5->send(t2req(5, FUN_COMMAND_REQUEST, 0, 0, 0, own));
        EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 17, 0, 2, 0, static_cast<int>(own.size()))) << own;
    }
    EXPECT_EQ(runner.detached.size(), 1u);
    EXPECT_TRUE(std::any_of(host.notices.begin(), host.notices.end(), [](const std::string& n) {
        return n.find("Command request refused from terminal 5: tkv_ts.exe is started by the site only") !=
               std::string::npos;
    })) << ::testing::PrintToString(host.notices);
}

TEST_F(Type2Test, SendOrderReadsTheTerminalsOwnOrderFile) {
    std::string records;
    for (char c : {'a', 'b', 'c'}) {
        std::string r(128, c);
        // The order number is the six characters at offset 20 of each 128-byte record.
        r.replace(20, 6, "001234");
        records += r;
    }
    site.write("C/TDrive/ORD05.DAT", records);
    site.write("C/TDrive/ORD06.DAT", std::string(384, 'x'));
    auto t5 = terminal(5);
    // The source byte names terminal 6, but this is terminal 5's connection.
    CTermMsg request = t2req(5, FUN_SEND_ORDER, 0, 0, 1, "001234");
    request.m_mesg[type2::kSource] = 6;
    t5->send(request);
    CTermMsg a = expect_frame(*t5);
    ASSERT_EQ(a.m_length, 520);
    // The answer goes back to address 6, as the source byte asked, but the records are from
    // ORD05.DAT: the connection decides whose orders are read. The last byte is the number of
    // records sent, 3, and the body always has room for four (8 + 4 * 128 = 520).
    EXPECT_EQ(body_of(a).substr(0, 8), bytes({6, 1, 22, 0, 0, 1, 0, 3}));
    EXPECT_EQ(body_of(a).substr(8, 384), records);

    // An order number that is not in the file gives flag 1; a start record past the end, 4 of 3
    // below, gives flag 2. Both report 0 records.
    t5->send(t2req(5, FUN_SEND_ORDER, 0, 0, 1, "009999"));
    a = expect_frame(*t5);
    EXPECT_EQ(body_of(a).substr(0, 8), answer_head(5, 22, 0, 1, 1, 0));

    t5->send(t2req(5, FUN_SEND_ORDER, 0, 0, 4, "001234"));  // past the end
    EXPECT_EQ(body_of(expect_frame(*t5)).substr(0, 8), answer_head(5, 22, 0, 2, 4, 0));
}

TEST_F(Type2Test, SendTimeQueueFindsARecordByItsNumber) {
    // A record's number is the four characters at offset 17. "  57" is padded with blanks instead
    // of zeros and must still match 57.
    auto record = [](const char* number, char fill) {
        std::string r(128, fill);
        r.replace(17, 4, number);
        return r;
    };
    const std::string file = record("0001", 'h') + record("0012", 'i') + record("  57", 'j') + record("0058", 'k') +
                             std::string(1, '\x1A') + std::string(127, 'z') + record("0077", 'm');
    site.write("C/Pos/TQ.DAT", file);
    auto t5 = terminal(5);
    auto ask = [&](std::int16_t number, int rec_no) {
        // The explicit length keeps the NUL in the name; without it the string would stop at six
        // characters.
        CTermMsg m = t2req(5, FUN_SEND_TIME_QUEUE, 0, 0, static_cast<std::uint16_t>(rec_no), std::string("TQ.DAT\0", 7));
        // For this function bytes 3 and 4 of the request hold the wanted number, low byte first,
        // where other requests have the subfunction and the flag.
        m.m_mesg[3] = static_cast<std::uint8_t>(number & 0xFF);
        m.m_mesg[4] = static_cast<std::uint8_t>((number >> 8) & 0xFF);
        t5->send(m);
        return expect_frame(*t5);
    };
    CTermMsg a = ask(0, 1);
    ASSERT_EQ(a.m_length, 136);
    // Number 0 asks for no particular record: with record number 1 the answer is record 2, bytes
    // 128 to 255 of the file. The answer's own record number says which one was found.
    EXPECT_EQ(body_of(a), bytes({5, 1, 23, 0, 0, 2, 0, 7}) + file.substr(128, 128));
    a = ask(57, 1);
    EXPECT_EQ(body_of(a), bytes({5, 1, 23, 57, 0, 3, 0, 7}) + file.substr(256, 128));
    // A name padded to its field with blanks, as the terminal sends it.
    CTermMsg padded = t2req(5, FUN_SEND_TIME_QUEUE, 0, 0, 1, std::string("TQ.DAT     \0", 12));
    padded.m_mesg[3] = 57;
    t5->send(padded);
    EXPECT_EQ(body_of(expect_frame(*t5)), bytes({5, 1, 23, 57, 0, 3, 0, 12}) + file.substr(256, 128));
    // Record 6 does hold 0077, but record 5 begins with the end mark 0x1A, so the search must stop
    // there and answer with a bare header and flag 2.
    a = ask(77, 2);  // the end mark at record 5 ends the search
    EXPECT_EQ(a.m_length, 8);
    EXPECT_EQ(a.m_mesg[type2::kFlag], 2);
}

TEST_F(Type2Test, ReceiveTimeQueueStoresARecordOfAnExistingFile) {
    site.write("C/Pos/TQ.DAT", std::string(256, '.'));
    auto t5 = terminal(5);
    // The name fills a fixed field of 20 bytes, here 6 characters and 14 NULs, and the record's
    // 128 bytes follow it. The second request pads with blanks first and must reach the same file.
    std::string name = std::string("TQ.DAT") + std::string(14, '\0');
    t5->send(t2req(5, FUN_RECEIVE_TIME_QUEUE, 0, 0, 2, name, std::string(128, 'R')));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 24, 0, 0, 2, 20));
    // Record numbers start at 1 here: record 2 replaces bytes 128 to 255 and leaves the first
    // record alone.
    EXPECT_EQ(site.read("C/Pos/TQ.DAT"), std::string(128, '.') + std::string(128, 'R'));
    t5->send(t2req(5, FUN_RECEIVE_TIME_QUEUE, 0, 0, 1, std::string("TQ.DAT     ") + std::string(9, '\0'),
                   std::string(128, 'S')));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 24, 0, 0, 1, 20));
    EXPECT_EQ(site.read("C/Pos/TQ.DAT"), std::string(128, 'S') + std::string(128, 'R'));

    std::string missing = std::string("NONE.DAT") + std::string(12, '\0');
    t5->send(t2req(5, FUN_RECEIVE_TIME_QUEUE, 0, 0, 1, missing, std::string(128, 'R')));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer_head(5, 24, 0, 2, 1, 20));
    // Storing a record never creates the file; a missing one is refused with flag 2.
    EXPECT_FALSE(fsys::exists(site.path() / "C/Pos/NONE.DAT"));
}

TEST_F(Type2Test, ProgramImageBlocksOf1024FromRecordsOf128) {
    const std::string image = pattern(2100, 3);
    site.write("C/Pos/QUELTAR.COM", image);
    auto t5 = terminal(5);
    // The record number counts units of 128 bytes although each answer carries 1024: record 9
    // starts at 8 * 128 = 1024, and record 17 at 2048, where only 52 bytes remain and the rest is
    // filled with 0x1A.
    struct Case {
        int rec_no, flag;
        std::string data;
    } cases[] = {
        {9, 1, image.substr(1024, 1024)},
        {17, 1, image.substr(2048) + std::string(1024 - 52, '\x1A')},
    };
    for (const auto& c : cases) {
        // The request asks for PROGRAM.COM in blank-padded form, and the answer is read from
        // QUELTAR.COM.
        t5->send(t2req(5, FUN_READ_PROGRAM, 10, 0, c.rec_no, " PROGRAM COM"));
        CTermMsg a = expect_frame(*t5);
        ASSERT_EQ(a.m_length, 1032);
        EXPECT_EQ(body_of(a), answer_head(5, 10, 10, c.flag, c.rec_no, 12) + c.data) << c.rec_no;
    }
    // Record 18 would start at 17 * 128 = 2176, past the 2100 bytes, so the answer has flag 3 and
    // nothing but fill.
    t5->send(t2req(5, FUN_READ_PROGRAM, 10, 0, 18, " PROGRAM COM"));
    CTermMsg past = expect_frame(*t5);
    EXPECT_EQ(body_of(past), answer_head(5, 10, 10, 3, 18, 12) + std::string(1024, '\x1A'));
    // A name that is not there: nothing read, the name given back.
    t5->send(t2req(5, FUN_READ_PROGRAM, 10, 0, 1, " NOSUCH  COM"));
    EXPECT_EQ(body_of(expect_frame(*t5)).substr(0, 19), answer_head(5, 10, 10, 3, 1, 12) + std::string("NOSUCH.COM\0", 11));
}

TEST_F(Type2Test, ATerminalsShutdownRequestIsSentBackAndClosesLater) {
    auto t5 = terminal(5);
    const CTermMsg request = t2req(5, FUN_READ_PROGRAM, 6, 0, 0, "bye");
    t5->send(request);
    CTermMsg a = expect_frame(*t5);
    ASSERT_EQ(a.m_length, 1032);
    // The request comes back unchanged, filled with NULs to the 1032 bytes that a program block
    // also has.
    EXPECT_EQ(body_of(a), body_of(request) + std::string(1032 - request.m_length, '\0'));
    EXPECT_TRUE(doc->shutdown_requested());
    // The document keeps running for 50 more ticks and stops on the next one, so the stop does not
    // take effect in the moment the request is answered.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(doc->Tick());
    EXPECT_FALSE(doc->Tick());
}

TEST_F(Type2Test, FunctionsOfTheFileServerAreForwarded) {
    // This local hides the fixture's fs, the file system pointer that the rename test sets; here
    // it is the connection playing the file server.
    auto fs = file_server();
    auto t5 = terminal(5);
    // 99 stands for a function number this server does not handle itself: it is passed on with its
    // body unchanged rather than refused.
    for (int fun : {15, 16, 18, 19, 20, 99}) {
        const CTermMsg request = t2req(5, static_cast<std::uint8_t>(fun), 0, 0, 1, "X");
        t5->send(request);
        EXPECT_EQ(body_of(expect_frame(*fs)), body_of(request)) << fun;
    }
}

}  // namespace
}  // namespace pos::ts
