// The Type 1 requests and order lines that the terminal server answers itself, against replies
// written out by hand from the layouts.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry.h"
#include "platform/testsupport/fault_fs.h"
#include "termserver/server/credit_settings.h"
#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;
namespace fsys = std::filesystem;

// Sends Type 1 frames to a live document from test terminals, a file server and a credit program,
// and checks whether each is answered on the spot or passed on. A reply is read on the sender's
// connection, a forwarded frame on the file server's. Order tests follow one sequence: a header
// opens a spool, each stored line is acknowledged, and the last line hands the order over. Replies
// are matched in the order they arrive, so each expected frame must be read before the next check.
// Settings that a document takes when it is made, such as fs and access, are changed before
// make_doc and before any connection.
class Type1Test : public DocTest {
  protected:
    // The function-4 request of an order header with its id and transaction count.
    static CTermMsg order_header(std::uint16_t addr, const std::string& id, const std::string& count) {
        std::string h(128, '.');
        h.replace(0, id.size(), id);
        // The count must be three characters long; any other length would change the 128-byte size
        // of the header.
        h.replace(99, 3, count);
        return t1req(addr, 4, h);
    }
    static CTermMsg order_line(std::uint16_t addr, int irc, int ntrn, char fill) {
        // The transaction number goes low byte first, so 3 becomes 03 00. With 5 bytes in front,
        // 128 of text and the closing "#", the body is 134 bytes. In these tests irc is 2 for the
        // first of several lines, 0 for a middle one and 1 for the last or only one.
        std::string body = bytes({irc, ntrn & 0xFF, ntrn >> 8, 0x86, 0x00}) + std::string(128, fill) + "#";
        return raw_frame(addr, body);
    }
    static std::string plu_file() {
        std::string f(650 + 445 * 3, '\0');
        // The pattern repeats every 251 bytes, and the block offsets used below fall at different
        // points of it, so a block read from a wrong one of them does not match.
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<char>((i * 7 + 3) % 251);
        return f;
    }
};

const std::string kOrderId = "ORDER 0005 TABLE 12 SEAT 1";  // 26 characters

TEST_F(Type1Test, ItemFileBlocksAreServedFromTheReadyMadeReplies) {
    const std::string plu = plu_file();
    site.write("C/TDRIVE/PLUFILE.DAT", plu);
    auto t5 = terminal(5);
    // The first 650 bytes come as two blocks of 445 and 205 under 0xFFFF and 0xFFFE. For the other
    // rows the offset is 650 + word1 / 5 * 445 in whole division: 4 gives 650, 5 gives 1095 and 12
    // gives 650 + 2 * 445 = 1540.
    struct Case {
        std::uint16_t word1;
        std::size_t offset, count;
    } cases[] = {
        {0xFFFF, 0, 445}, {0xFFFE, 445, 205}, {0, 650, 445}, {1, 650, 445},
        {4, 650, 445},    {5, 1095, 445},     {12, 1540, 445},
    };
    for (const auto& c : cases) {
        t5->send(t1req(5, 1, words({c.word1})));
        CTermMsg block = expect_frame(*t5);
        EXPECT_EQ(block.m_addr, 5);
        EXPECT_EQ(body_of(block), plu.substr(c.offset, c.count)) << "word 1 = " << c.word1;
    }
}

TEST_F(Type1Test, AShortItemFileSendsTheRequestOnToTheFileServer) {
    // 200 bytes do not even fill the first block of 445, so there is no ready reply and the
    // request travels on unchanged, still under the terminal's address.
    site.write("C/TDRIVE/PLUFILE.DAT", std::string(200, 'p'));
    auto fs = file_server();
    auto t5 = terminal(5);
    const CTermMsg request = t1req(5, 1, words({0xFFFF}));
    t5->send(request);
    CTermMsg got = expect_frame(*fs);
    EXPECT_EQ(got.m_addr, 5);
    EXPECT_EQ(body_of(got), body_of(request));
}

TEST_F(Type1Test, AMissingItemFileIsBuiltOnceAndTheTerminalServedWhenItAppears) {
    auto fs = file_server();
    auto t5 = terminal(5);
    auto t6 = terminal(6);
    t5->send(t1req(5, 1, words({0xFFFF})));
    CTermMsg build = expect_frame(*fs);
    // The build request goes out under address 1, not under that of the terminal that caused it.
    EXPECT_EQ(build.m_addr, 1);
    EXPECT_EQ(body_of(build), std::string("::::") + words({12, 4, 96, 0}));
    // More requests while it is missing: no second build request.
    t6->send(t1req(6, 1, words({5})));
    for (int i = 0; i < 5; ++i) {
        // The clock moves along with each tick, so a check that depends on elapsed time gets its
        // chance to run.
        clock_ms += kTickMs;
        ticks(1);
    }
    expect_nothing_before_echo(*fs, 3);

    const std::string plu = plu_file();
    site.write("C/TDRIVE/PLUFILE.DAT", plu);
    clock_ms += kTickMs;
    ticks(1);
    // One tick after the file appears both waiting terminals are served, each with the block it
    // asked for: word 5 gives offset 1095.
    EXPECT_EQ(body_of(expect_frame(*t5)), plu.substr(0, 445));
    EXPECT_EQ(body_of(expect_frame(*t6)), plu.substr(1095, 445));
}

TEST_F(Type1Test, AnOrderIsSpooledAndHandedToTheFileServerAfterItsLastLine) {
    auto fs = file_server();
    auto t5 = terminal(5);
    const CTermMsg header = order_header(5, kOrderId, "003");
    t5->send(header);
    // Two blanks are the acknowledgement, both for the header and for a stored line.
    EXPECT_EQ(body_of(expect_frame(*t5)), "  ");

    const CTermMsg lines[] = {order_line(5, 2, 1, 'a'), order_line(5, 0, 2, 'b'), order_line(5, 1, 3, 'c')};
    for (int i = 0; i < 2; ++i) {
        t5->send(lines[i]);
        EXPECT_EQ(body_of(expect_frame(*t5)), "  ");
        // While the order arrives, its status is answered here: 3, status 1, length 1, "X".
        t5->send(t1req(5, 14, kOrderId));
        EXPECT_EQ(body_of(expect_frame(*t5)), bytes({3, 1, 0, 1, 0}) + "X");
    }
    // The last line is kept out of the loop because it completes the order: what follows is the
    // hand-over, not another status answer from here.
    t5->send(lines[2]);
    CTermMsg handed = expect_frame(*fs);
    EXPECT_EQ(handed.m_addr, 5);
    ASSERT_EQ(handed.m_length, 134);
    // The hand-over replaces the first ten bytes of the last line with four colons and three
    // words, the third being the terminal's address. The other 124 bytes stay as sent, which keeps
    // the length at 134.
    EXPECT_EQ(body_of(handed), std::string("::::") + words({16, 20, 5}) + body_of(lines[2]).substr(10));

    const std::string spool = site.read("C/TDrive/trans05");
    // The spool holds bare 128-byte records, first the header and then the lines in order. The 8
    // bytes before the header text, the 5 before each line and the closing "#" are left out,
    // giving 4 * 128 = 512 bytes.
    EXPECT_EQ(spool, body_of(header).substr(8, 128) + std::string(128, 'a') + std::string(128, 'b') +
                         std::string(128, 'c'));
    // By the time of the hand-over the order stands under its final name, and no .new file
    // remains.
    EXPECT_FALSE(fsys::exists(site.path() / "C/TDrive/trans05.new"));

    // Handed over: the status now comes from the file server.
    const CTermMsg status = t1req(5, 14, kOrderId);
    t5->send(status);
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(status));
}

TEST_F(Type1Test, StatusOfAnotherOrderGoesToTheFileServer) {
    auto fs = file_server();
    auto t5 = terminal(5);
    t5->send(order_header(5, kOrderId, "002"));
    expect_frame(*t5);
    // This id differs from the spooled one in a single digit, so an open order from the same
    // terminal is not enough for an answer here; the id has to match too.
    const CTermMsg other = t1req(5, 14, "ORDER 0004 TABLE 12 SEAT 1");
    t5->send(other);
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(other));
}

TEST_F(Type1Test, AHeaderWithoutLinesGoesToTheFileServerAndSoDoLinesAfterIt) {
    auto fs = file_server();
    auto t5 = terminal(5);
    // With a count of 000 there are no lines to collect, so no spool is opened. The line sent
    // afterwards belongs to no set here and is passed on unchanged.
    const CTermMsg header = order_header(5, kOrderId, "000");
    t5->send(header);
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(header));
    const CTermMsg line = order_line(5, 1, 1, 'z');
    t5->send(line);
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(line));
    EXPECT_FALSE(fsys::exists(site.path() / "C/TDrive/trans05"));
}

TEST_F(Type1Test, ALineThatCouldNotBeSpooledIsNeverAcknowledged) {
    testsupport::FaultFileSystem faults;
    // Must come before make_doc, so that the new document writes through the faulty file system.
    fs = &faults;
    make_doc();
    // Named fsrv because fs is the fixture's file system member here; in other tests a local fs
    // hides it.
    auto fsrv = file_server();
    auto t5 = terminal(5);
    t5->send(order_header(5, kOrderId, "003"));
    EXPECT_EQ(body_of(expect_frame(*t5)), "  ");
    t5->send(order_line(5, 2, 1, 'a'));
    EXPECT_EQ(body_of(expect_frame(*t5)), "  ");
    // From here on the next write fails, so the second line cannot reach the spool. The silence
    // that follows keeps the terminal from taking the line as stored.
    faults.fail_after_writes(0);
    t5->send(order_line(5, 0, 2, 'b'));
    expect_nothing_before_echo(*t5, 5);
    // Writing works again, but the spool lacks the second line. Accepting the last one now would
    // hand over an order with a gap.
    faults.heal();
    // The set stays refused until a new header: no "X", no hand-over.
    t5->send(order_line(5, 1, 3, 'c'));
    expect_nothing_before_echo(*t5, 5);
    const CTermMsg status = t1req(5, 14, kOrderId);
    t5->send(status);
    EXPECT_EQ(body_of(expect_frame(*fsrv)), body_of(status));
    EXPECT_EQ(doc->view().line(ViewBox::kTitle, 1), "Cannot Write Trans Log File 5");
}

TEST_F(Type1Test, TwoTerminalsSpoolSeparately) {
    auto fs = file_server();
    auto t4 = terminal(4);
    auto t5 = terminal(5);
    t4->send(order_header(4, "ORDER 0004 ....", "001"));
    t5->send(order_header(5, kOrderId, "001"));
    expect_frame(*t4);
    expect_frame(*t5);
    // Terminal 5 finishes first although terminal 4 began first, so a spool shared between them
    // would mix the two orders.
    t5->send(order_line(5, 1, 1, '5'));
    // Word 1 follows the four colons and the words 16 and 20, and names the terminal whose spool
    // is complete.
    EXPECT_EQ(type1_word(expect_frame(*fs), 1), 5);
    t4->send(order_line(4, 1, 1, '4'));
    EXPECT_EQ(type1_word(expect_frame(*fs), 1), 4);
    EXPECT_EQ(site.read("C/TDrive/trans04").substr(128), std::string(128, '4'));
    EXPECT_EQ(site.read("C/TDrive/trans05").substr(128), std::string(128, '5'));
}

TEST_F(Type1Test, CommandsRunPosProgramsWithArgumentLists) {
    site.write("C/Pos/rpt51.exe", "");
    site.write("C/Pos/bat12.bat", "");
    auto fs = file_server();
    auto t5 = terminal(5);
    const std::string blanks(120, ' ');

    t5->send(t1req(5, 12, words({51})));
    CTermMsg a = expect_frame(*t5);
    ASSERT_EQ(a.m_length, 134);
    // The reply is padded to a fixed size: 4 bytes, the 0x0C, 120 blanks and 9 zero bytes make
    // 134.
    EXPECT_EQ(body_of(a), std::string("\x03:::\x0C") + blanks + std::string(9, '\0'));
    ASSERT_EQ(runner.detached.size(), 1u);
    EXPECT_EQ(runner.detached[0].program, "C:\\Pos\\rpt51.exe");
    EXPECT_EQ(runner.detached[0].args, (std::vector<std::string>{"5"}));

    // The second word carries two numbers: 312 is 3 * 100 + 12, so bat12.bat runs with 3 as its
    // second argument, after the terminal's address.
    t5->send(t1req(5, 12, words({98, 312})));
    a = expect_frame(*t5);
    EXPECT_EQ(body_of(a).substr(0, 6), "\x03:::\x0C ");
    ASSERT_EQ(runner.detached.size(), 2u);
    EXPECT_EQ(runner.detached[1].program, "C:\\Pos\\bat12.bat");
    EXPECT_EQ(runner.detached[1].args, (std::vector<std::string>{"5", "3"}));

    t5->send(t1req(5, 12, words({98, 313})));  // bat13.bat does not exist
    a = expect_frame(*t5);
    // The sixth byte is "1" instead of a blank when the program is missing. The literal is split
    // because "\x0C1" would be read as one longer hex escape.
    EXPECT_EQ(body_of(a).substr(0, 6), "\x03:::\x0C" "1");
    EXPECT_EQ(runner.detached.size(), 2u);

    // 12 has no hundreds part. It goes to the file server although bat12.bat exists, so the reason
    // is the number and not a missing program.
    const CTermMsg to_fs = t1req(5, 12, words({98, 12}));
    t5->send(to_fs);
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(to_fs));
}

TEST_F(Type1Test, AShutdownRequestClosesFiftyOneTicksLater) {
    access = parse_site_access("", "5");  // a control terminal of the site
    make_doc();
    auto t5 = terminal(5);
    t5->send(t1req(5, 12, words({100, 7})));
    CTermMsg a = expect_frame(*t5);
    EXPECT_EQ(a.m_length, 134);
    // The answer repeats the request's words 100 and 7, so the terminal gets its reply before the
    // ticks below run out.
    EXPECT_EQ(body_of(a).substr(0, 12), std::string("\x03:::") + words({12, 12, 100, 7}));
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(doc->Tick()) << "tick " << i;
    EXPECT_FALSE(doc->Tick());
    EXPECT_FALSE(doc->Tick());  // the timer stays stopped
}

TEST_F(Type1Test, CardVerificationAnswersTheCodeAndWhetherItIsAccepted) {
    platform::Registry::machine().write_string(kCreditKey, "Service", "VISA Net");
    platform::Registry::machine().write_string(kCreditKey, "Visa Accepted", "Yes");
    // The document already exists, so values written to the registry now take effect through this
    // call.
    doc->ReadCreditSettings();
    auto t5 = terminal(5);
    // A code and its acceptance are separate: the second brand is recognised as MC but has no
    // accepted setting here, so its flag is 0. Too short a number gives ER, and a blank ends the
    // number just as a zero byte does.
    struct Case {
        std::string payload;
        std::string data;  // accepted flag, code
    } cases[] = {
        {std::string("4111111111111111") + '\0', bytes({1}) + "VI"},
        {"4111111111111111 trailing", bytes({1}) + "VI"},
        {std::string("5500000000000004") + '\0', bytes({0}) + "MC"},
        {std::string("41111") + '\0', bytes({0}) + "ER"},
        {std::string(1024, '4'), bytes({0}) + "ER"},  // fills the payload: no end
    };
    for (const auto& c : cases) {
        t5->send(t1req(5, 30, c.payload));
        // The length 3 in the prefix counts the flag byte and the two letters of the code.
        EXPECT_EQ(body_of(expect_frame(*t5)), bytes({3, 1, 0, 3, 0}) + c.data) << c.payload.substr(0, 20);
    }
    // The trace belongs to the last row, where 1024 digits leave no room for an end mark.
    EXPECT_TRUE(host.traced("Credit Card Number Not Null Terminated"));
}

TEST_F(Type1Test, CardVerificationWithTheServiceOffAnswersErrorForEveryNumber) {
    // Lower case and a trailing blank still count as NONE. The accepted setting then has no
    // effect, and a number that gave VI in the test above gives ER.
    platform::Registry::machine().write_string(kCreditKey, "Service", "none ");
    platform::Registry::machine().write_string(kCreditKey, "Visa Accepted", "YES");
    doc->ReadCreditSettings();
    auto t5 = terminal(5);
    t5->send(t1req(5, 30, std::string("4111111111111111") + '\0'));
    EXPECT_EQ(body_of(expect_frame(*t5)), bytes({3, 1, 0, 3, 0, 0}) + "ER");
}

TEST_F(Type1Test, TerminalQueryTellsInUseAndUnconfiguredAddresses) {
    auto answer = [](int code, std::string name) {
        // The name is padded with zero bytes to 17. With the two-byte code in front of it that
        // makes the 19 given as length.
        name.resize(17, '\0');
        return bytes({3, 1, 0, 19, 0, code, 0}) + name;
    };
    auto t5 = terminal(5);
    t5->send(t1req(5, 31, ""));
    EXPECT_EQ(body_of(expect_frame(*t5)), answer(3, ""));  // no logon yet: not configured

    auto fs = file_server("0001111");
    t5->send(t1req(5, 31, ""));
    // The same terminal asks the same question as before; what changed its answer from 3 to 0 is
    // the file server's logon.
    EXPECT_EQ(body_of(expect_frame(*t5)), answer(0, ""));

    // Another machine on the same address: both stay, and the second is told of the first.
    auto second5 = terminal(5, "127.0.0.2");
    second5->send(t1req(5, 31, ""));
    // Code 1 comes with the address of the machine that was there first, not that of the one
    // asking.
    EXPECT_EQ(body_of(expect_frame(*second5)), answer(1, "127.0.0.1"));

    auto t2 = credit_program();
    t2->send(t1req(2, 31, ""));
    EXPECT_EQ(body_of(expect_frame(*t2)), answer(0, ""));
}

TEST_F(Type1Test, TheLocalOrderFileIsDeletedAndTheRequestGoesOn) {
    site.write("C/TDrive/Ord05.Dat", "old order");
    auto fs = file_server();
    auto t5 = terminal(5);
    const CTermMsg request = t1req(5, 25, std::string(128, 'h'));
    t5->send(request);
    // The forwarded frame shows that the request has been handled, so the file can be looked for
    // without a wait. Its mixed-case name must not save it from deletion.
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(request));
    EXPECT_FALSE(fsys::exists(site.path() / "C/TDrive/Ord05.Dat"));
}

TEST_F(Type1Test, StatusLinesOfTheCreditProgramAreShownAndAnsweredEmpty) {
    auto t2 = credit_program();
    DisplayRecord rec;
    rec.kind = kDisplayStatusField;
    rec.line = 3;
    rec.text = "[777] 1234";
    t2->send(make_status_display_frame(2, rec));
    EXPECT_EQ(body_of(expect_frame(*t2)), "  ");
    // The line number in the record picks the line of the left box, and the "[777]" in front of
    // the text is shown as "TR".
    EXPECT_EQ(doc->view().line(ViewBox::kLeft, 3), "TR 1234");
}

TEST_F(Type1Test, AFatalRecordStopsTheSiteOnlyOnceItsBoxIsClosedAndTheRelayGoesOnMeanwhile) {
    auto t5 = terminal(5);
    auto t6 = terminal(6);
    bool served_meanwhile = false;
    int boxes_open = 0;
    // Runs while the message box is open, so its checks see the document before the operator has
    // closed the box.
    host.on_box = [&] {
        // A further box would repeat the whole exchange and could spoil served_meanwhile, so just
        // the first is examined.
        if (++boxes_open > 1) return;
        EXPECT_FALSE(doc->shutdown_requested());
        // The loop runs while the box is open: another terminal is answered, the timer ticks.
        t6->send(t2req(6, FUN_ECHO, 0, 0, 0, "meanwhile"));
        CTermMsg m;
        served_meanwhile = receive(*t6, m);
        EXPECT_TRUE(doc->Tick());
        EXPECT_FALSE(doc->shutdown_requested());
    };
    DisplayRecord rec;
    rec.kind = kDisplayAlert;
    // The box must show this text letter for letter, odd spelling included.
    rec.text = "Listening Socket Memoryr Allocation Error";
    t5->send(make_status_display_frame(5, rec));
    EXPECT_EQ(body_of(expect_frame(*t5)), "  ");
    // The acknowledgement can arrive before the box opens, so the loop is run until the box has
    // been recorded.
    ASSERT_TRUE(pump_until([&] { return !host.boxes.empty(); }));
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Listening Socket Memoryr Allocation Error"});
    EXPECT_TRUE(served_meanwhile);
    EXPECT_TRUE(doc->shutdown_requested());
}

}  // namespace
}  // namespace pos::ts
