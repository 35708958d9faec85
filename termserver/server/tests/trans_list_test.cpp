// The transaction spool: the file it leaves for the file server, the hand-over frame, and what
// happens when the disk fails at each step.
#include "termserver/server/trans_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/message_bodies.h"

namespace pos::ts {

using namespace pos::frames;

namespace {

namespace fs = std::filesystem;

// Keeps message lines and traces apart, so a test can demand that the operator's line stayed empty
// while traces were written. It also checks on each call that messages start at column 0.
struct RecordingObserver : SpoolObserver {
    std::vector<std::string> message_lines;
    std::vector<std::string> traces;
    void show_message_line(int column, std::string_view text) override {
        EXPECT_EQ(column, 0);
        message_lines.emplace_back(text);
    }
    void trace(std::string_view line) override { traces.emplace_back(line); }
};

// A 128-character order header with its id and its count at 99 to 101.
std::string order_header(const std::string& id, const std::string& count) {
    // Filler dots make unused positions visible in a comparison. The id overwrites them from the
    // start and the count must have three characters, or the header would no longer be 128 long.
    std::string h(128, '.');
    h.replace(0, id.size(), id);
    h.replace(99, 3, count);
    return h;
}

// The function-4 request: four colons, lcode 4, mslng 136, the header.
CTermMsg header_frame(std::uint16_t addr, const std::string& header) {
    CTermMsg m;
    m.m_addr = addr;
    // The length 8 is given because the literal contains zero bytes, at which a plain C string
    // would end. 0x88 is 136, the 8 bytes in front plus the 128 of the header.
    std::string body = std::string("::::\x04\x00\x88\x00", 8) + header;
    m.set_body(body);
    return m;
}

// A Transaction frame: irc, ntrn, 134, the record, one reserved byte.
CTermMsg line_frame(std::uint16_t addr, std::uint8_t irc, std::uint16_t ntrn, const std::string& record) {
    CTermMsg m;
    m.m_addr = addr;
    std::string body;
    body += static_cast<char>(irc);
    // The low byte goes first, as in the other two-byte numbers of the frame.
    body += static_cast<char>(ntrn & 0xFF);
    body += static_cast<char>(ntrn >> 8);
    // 0x86 is 134, the whole body: 5 bytes in front, 128 of record and 1 reserved. The explicit
    // length keeps the zero byte.
    body += std::string("\x86\x00", 2);
    body += record;
    body += '#';
    m.set_body(body);
    return m;
}

// A record of one repeated letter, so the content of a spool file shows which lines went in and in
// what order.
std::string record(char c) {
    return std::string(128, c);
}

// Each test gets its own temporary site with the spool directory already made. The helpers look at
// the files on disk directly and not through the list, so they also see what a failed step left
// behind.
class SpoolTest : public ::testing::Test {
  protected:
    void SetUp() override { site.mkdir("C/tdrive"); }
    std::string spool(const char* name) { return site.read(std::string("C/tdrive/") + name); }
    bool exists(const char* name) { return fs::exists(site.path() / "C/tdrive" / name); }

    testsupport::TempSiteRoot site;
    RecordingObserver obs;
};

// Each of the three positions keeps its place value and a character that is no digit adds 0 there:
// "12a" is 120, " 7 " is 70 and "0 5" is 5. A parser that stopped at the first odd character would
// give 12 for the first of these.
TEST(SpoolHeader, TransactionCountReadsDigitsAndCountsOthersAsZero) {
    struct Case {
        const char* count;
        int expected;
    };
    for (Case c : {Case{"003", 3}, Case{"0 5", 5}, Case{"000", 0}, Case{"999", 999}, Case{"12a", 120},
                   Case{" 7 ", 70}}) {
        std::string h = order_header("X", c.count);
        EXPECT_EQ(header_transaction_count(reinterpret_cast<const std::uint8_t*>(h.data())), c.expected)
            << c.count;
    }
    // The number in the file name is padded to two digits.
    EXPECT_EQ(spool_windows_path(5), "C:\\tdrive\\trans05");
    EXPECT_EQ(spool_windows_path(12), "C:\\tdrive\\trans12");
}

// Follows one order from its header to the hand-over. Lines collect in a ".new" file that gets its
// final name when the last expected line is in, so a reader of the final name does not meet a
// half-filled set.
TEST_F(SpoolTest, ThirdLineOfThreeCompletesTheSetAndTheFileHoldsHeaderAndLines) {
    CTransList list(obs);
    const std::string header = order_header("ORDER-0000000000000000042", "003");
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, header)));
    EXPECT_EQ(list.remaining(), 3);
    EXPECT_EQ(list.terminal_address(), 5);
    EXPECT_EQ(list.order_id(), header.substr(0, 26));

    EXPECT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('a'))), CTransList::AddResult::kAdded);
    EXPECT_EQ(list.AddTransaction(line_frame(5, 0, 2, record('b'))), CTransList::AddResult::kAdded);
    // Until the set is complete the file server's name does not exist.
    EXPECT_FALSE(exists("trans05"));
    CTermMsg last = line_frame(5, 1, 3, record('c'));
    EXPECT_EQ(list.AddTransaction(last), CTransList::AddResult::kLast);
    EXPECT_EQ(list.remaining(), 0);

    // Header and lines stand one after the other without separators, 4 * 128 = 512 bytes, and the
    // frame's leading and reserved bytes are not among them.
    EXPECT_EQ(spool("trans05"), header + record('a') + record('b') + record('c'));
    EXPECT_FALSE(exists("trans05.new"));
    struct stat st;
    ASSERT_EQ(::stat((site.path() / "C/tdrive/trans05").c_str(), &st), 0);
    // The mask covers group and others: the group may read but not write.
    EXPECT_EQ(st.st_mode & 0077, 0040u);  // no access for others: lines may carry card numbers

    // HandOver rewrites the last line's frame in place and closes the set; remaining goes from 0
    // to -1, which tells a set handed over from one that is merely complete.
    list.HandOver(last);
    EXPECT_EQ(list.remaining(), -1);
    EXPECT_FALSE(list.set_open());
    EXPECT_EQ(last.m_addr, 5);
    // The length stays 134. The new head takes 10 bytes where the old one took 5, so it covers the
    // first five characters of the record; byte 10 is still record text and byte 133 still the
    // reserved one.
    EXPECT_EQ(last.m_length, 134);
    const std::uint8_t head[] = {0x3A, 0x3A, 0x3A, 0x3A, 0x10, 0x00, 0x14, 0x00, 0x05, 0x00};
    EXPECT_EQ(std::memcmp(last.m_mesg, head, sizeof head), 0);
    EXPECT_EQ(last.m_mesg[10], 'c');
    EXPECT_EQ(last.m_mesg[133], '#');

    // A line after the hand-over is not spooled.
    EXPECT_EQ(list.AddTransaction(line_frame(5, 1, 4, record('d'))), CTransList::AddResult::kError);
    // Still the header and three lines: the refused line did not reach the finished file.
    EXPECT_EQ(spool("trans05").size(), 4 * 128u);
}

// The count "0 5" must give five lines, neither none nor fifty. Four are taken as ordinary ones,
// the fifth completes the set, and the file holds 6 records with the header.
TEST_F(SpoolTest, CountWithABlankInTheMiddleCountsAsFive) {
    CTransList list(obs);
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, order_header("ID", "0 5"))));
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(list.AddTransaction(line_frame(5, i == 1 ? 2 : 0, i, record('x'))),
                  CTransList::AddResult::kAdded);
    }
    EXPECT_EQ(list.AddTransaction(line_frame(5, 1, 5, record('y'))), CTransList::AddResult::kLast);
    EXPECT_EQ(spool("trans05").size(), 6 * 128u);
}

// Each terminal address has its own list object and its own file, so lines that arrive interleaved
// do not mix, and terminal 5 can finish while terminal 4 is still waiting.
TEST_F(SpoolTest, TwoTerminalsAtOnceWriteSeparateFiles) {
    SpoolList lists(obs);
    const std::string h4 = order_header("FOUR", "002"), h5 = order_header("FIVE", "001");
    ASSERT_TRUE(lists.addActiveTrans(header_frame(4, h4)));
    ASSERT_TRUE(lists.addActiveTrans(header_frame(5, h5)));
    // Looked up after both adds, so the test does not depend on a pointer staying valid while the
    // list grows. One lookup goes by frame and the other by address.
    CTransList* t4 = lists.findActiveTrans(header_frame(4, h4));
    CTransList* t5 = lists.find(5);
    ASSERT_NE(t4, nullptr);
    ASSERT_NE(t5, nullptr);
    ASSERT_NE(t4, t5);
    EXPECT_EQ(lists.find(6), nullptr);

    EXPECT_EQ(t4->AddTransaction(line_frame(4, 2, 1, record('4'))), CTransList::AddResult::kAdded);
    EXPECT_EQ(t5->AddTransaction(line_frame(5, 1, 1, record('5'))), CTransList::AddResult::kLast);
    EXPECT_EQ(t4->AddTransaction(line_frame(4, 1, 2, record('4'))), CTransList::AddResult::kLast);
    EXPECT_EQ(spool("trans04"), h4 + record('4') + record('4'));
    EXPECT_EQ(spool("trans05"), h5 + record('5'));

    // A later order of terminal 4 reuses its spool object.
    ASSERT_TRUE(lists.addActiveTrans(header_frame(4, h4)));
    // The count of objects stays at two, so it follows the number of terminals and not the number
    // of orders.
    EXPECT_EQ(lists.size(), 2u);
}

// A new header starts the ".new" file afresh and resets the count, whatever had arrived before.
// The finished file is a separate one and is replaced only when the new set is complete.
TEST_F(SpoolTest, SecondHeaderBeforeTheSetIsCompleteRestartsIt) {
    CTransList list(obs);
    const std::string first = order_header("FIRST", "001"), second = order_header("SECOND", "003"),
                      third = order_header("THIRD", "002");
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, first)));
    ASSERT_EQ(list.AddTransaction(line_frame(5, 1, 1, record('1'))), CTransList::AddResult::kLast);

    ASSERT_TRUE(list.CreateTransaction(header_frame(5, second)));
    ASSERT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('s'))), CTransList::AddResult::kAdded);
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, third)));
    EXPECT_EQ(list.remaining(), 2);
    // Exactly the third header: the second one and its line "s" are gone.
    EXPECT_EQ(spool("trans05.new"), third);
    // The set already handed over stays whole under its name meanwhile.
    EXPECT_EQ(spool("trans05"), first + record('1'));
    ASSERT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('t'))), CTransList::AddResult::kAdded);
    ASSERT_EQ(list.AddTransaction(line_frame(5, 1, 2, record('u'))), CTransList::AddResult::kLast);
    EXPECT_EQ(spool("trans05"), third + record('t') + record('u'));
}

// The order of the traces is fixed: file created, header added, line added, then the key with the
// lines left. A card number of 16 digits appears with its first six and last four, and six stars
// between them.
TEST_F(SpoolTest, TracesShowTheFileAndCountButNeverAFullCardNumber) {
    CTransList list(obs);
    ASSERT_TRUE(list.CreateTransaction(header_frame(7, order_header("ORD-7", "001"))));
    std::string rec = record(' ');
    // Replaces 16 blanks with 16 digits, so the record keeps its length of 128.
    rec.replace(10, 16, "4111111111111111");
    ASSERT_EQ(list.AddTransaction(line_frame(7, 1, 1, rec)), CTransList::AddResult::kLast);
    const std::string temp = (site.path() / "C/tdrive/trans07.new").string();
    ASSERT_GE(obs.traces.size(), 4u);
    EXPECT_EQ(obs.traces[0], "[CTransList::CreateTransaction] Created File: " + temp);
    // A search from the end that may start only at 0 is a test for a prefix; the rest of the
    // header follows in the trace and is not compared.
    EXPECT_EQ(obs.traces[1].rfind("[CTransList::CreateTransaction] File: " + temp + " Added: |ORD-7", 0), 0u);
    std::string added = obs.traces[2];
    EXPECT_EQ(added.find("4111111111111111"), std::string::npos);
    EXPECT_NE(added.find("411111******1111"), std::string::npos) << added;
    // The key is always 26 characters, so a short id brings the filler behind it along.
    EXPECT_EQ(obs.traces[3], "[CTransList::AddTransaction] Key: " +
                                 order_header("ORD-7", "001").substr(0, 26) + " Trans Count 0");
    EXPECT_TRUE(obs.message_lines.empty());
    // The file keeps the number: the file server needs it.
    EXPECT_NE(spool("trans07").find("4111111111111111"), std::string::npos);
}

// The trace shows the text up to the first zero byte, padded on the left to the full width: 126
// blanks and the two characters "AB" make 128.
TEST_F(SpoolTest, RecordCutAtItsFirstNulIsShownRightAligned) {
    CTransList list(obs);
    std::string h = order_header("AB", "001");
    h[2] = '\0';
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, h)));
    EXPECT_NE(obs.traces[1].find("Added: |" + std::string(126, ' ') + "AB|"), std::string::npos);
}

// The failure is told twice, as a message line and as a trace, and the number in it is not padded
// as it is in the file name.
TEST_F(SpoolTest, SpoolThatCannotBeCreatedIsReportedAndOpensNoSet) {
    testsupport::FaultFileSystem faulty;
    faulty.fail_open(true);
    CTransList list(obs, faulty);
    EXPECT_FALSE(list.CreateTransaction(header_frame(5, order_header("X", "002"))));
    EXPECT_EQ(obs.message_lines, std::vector<std::string>{"Cannot Create Trans Log File 5"});
    EXPECT_EQ(obs.traces.back(), "Cannot Create Trans Log File 5");
    EXPECT_FALSE(list.set_open());
    // The disk works again from here, so the error that follows comes from the missing set and not
    // from the fault.
    faulty.heal();
    EXPECT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('a'))), CTransList::AddResult::kError);
    EXPECT_FALSE(exists("trans05"));
}

TEST_F(SpoolTest, HeaderThatCannotBeWrittenLeavesNoSpool) {
    testsupport::FaultFileSystem faulty;
    // The header has 128 bytes, so the write breaks off part of the way through. The incomplete
    // file must be removed and not just reported.
    faulty.fail_after_bytes(100);
    CTransList list(obs, faulty);
    EXPECT_FALSE(list.CreateTransaction(header_frame(5, order_header("X", "001"))));
    EXPECT_EQ(obs.message_lines, std::vector<std::string>{"Cannot Create Trans Log File 5"});
    EXPECT_FALSE(exists("trans05.new"));
    EXPECT_FALSE(list.set_open());
}

// A failed create ends the earlier set as well. The next line would fit the old order, with two
// lines still expected and a working disk, and is refused all the same.
TEST_F(SpoolTest, AbandonedSetOfAFailedCreateDoesNotContinue) {
    testsupport::FaultFileSystem faulty;
    CTransList list(obs, faulty);
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, order_header("OLD", "003"))));
    ASSERT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('o'))), CTransList::AddResult::kAdded);
    faulty.fail_open(true);
    EXPECT_FALSE(list.CreateTransaction(header_frame(5, order_header("NEW", "001"))));
    faulty.heal();
    // The old set's lines would otherwise be appended as if its order went on.
    EXPECT_EQ(list.AddTransaction(line_frame(5, 0, 2, record('o'))), CTransList::AddResult::kError);
}

// One bad line spoils the whole set, because the file would otherwise be completed with a record
// missing. The three faults hit the line at different points: before the file is open, before any
// byte is written, and after 60 of its 128 bytes.
TEST_F(SpoolTest, EveryFailedLineIsAnErrorAndTheSetIsRefusedUntilANewHeader) {
    struct Case {
        const char* name;
        void (*arm)(testsupport::FaultFileSystem&);
        const char* message;
    };
    const Case cases[] = {
        {"open", [](testsupport::FaultFileSystem& f) { f.fail_open(true); }, "Cannot Open Trans Log File 5"},
        {"write", [](testsupport::FaultFileSystem& f) { f.fail_after_writes(0); },
         "Cannot Write Trans Log File 5"},
        {"half write", [](testsupport::FaultFileSystem& f) { f.fail_after_bytes(60); },
         "Cannot Write Trans Log File 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new observer for each case, so the list of messages must hold this case's single one.
        RecordingObserver o;
        testsupport::FaultFileSystem faulty;
        CTransList list(o, faulty);
        const std::string header = order_header("ID", "002");
        // The header is stored before the fault is armed, so what fails is the line and not the
        // create.
        ASSERT_TRUE(list.CreateTransaction(header_frame(5, header)));
        c.arm(faulty);
        EXPECT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('a'))), CTransList::AddResult::kError);
        EXPECT_EQ(o.message_lines, std::vector<std::string>{c.message});
        EXPECT_EQ(list.remaining(), 2);  // not lowered
        faulty.heal();
        // The line that failed is missing; a later one must not complete the set.
        EXPECT_EQ(list.AddTransaction(line_frame(5, 0, 2, record('b'))), CTransList::AddResult::kError);
        EXPECT_EQ(list.AddTransaction(line_frame(5, 1, 3, record('c'))), CTransList::AddResult::kError);
        EXPECT_FALSE(exists("trans05"));
        // The terminal sends the order again from its header: it goes through.
        ASSERT_TRUE(list.CreateTransaction(header_frame(5, header)));
        EXPECT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('a'))), CTransList::AddResult::kAdded);
        EXPECT_EQ(list.AddTransaction(line_frame(5, 1, 2, record('b'))), CTransList::AddResult::kLast);
        // The resent order leaves one header and two lines, with no trace of the failed attempt or
        // of the 60 bytes it may have written.
        EXPECT_EQ(spool("trans05"), header + record('a') + record('b'));
        // The cases share one site, so the finished file has to go, or the next case would find it
        // where it expects none.
        fs::remove(site.path() / "C/tdrive/trans05");
    }
}

// The line itself is written, but the set counts as delivered only once the file has its final
// name. The count therefore stays at 1, the set is closed, and the message is the same as for a
// failed write.
TEST_F(SpoolTest, FailedRenameIsNotAHandOver) {
    testsupport::FaultFileSystem faulty;
    CTransList list(obs, faulty);
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, order_header("ID", "001"))));
    faulty.fail_rename(true);
    EXPECT_EQ(list.AddTransaction(line_frame(5, 1, 1, record('a'))), CTransList::AddResult::kError);
    EXPECT_FALSE(exists("trans05"));
    EXPECT_EQ(list.remaining(), 1);  // still arriving as far as a status request is concerned
    EXPECT_FALSE(list.set_open());
    EXPECT_EQ(obs.message_lines, std::vector<std::string>{"Cannot Write Trans Log File 5"});
}

// The hand-over waits for no disk: the file server makes the posting durable, and the spool is
// never read after a crash (the server's start removes it). A sync that would fail is not made.
TEST_F(SpoolTest, HandOverMakesNoSync) {
    testsupport::FaultFileSystem faulty;
    CTransList list(obs, faulty);
    ASSERT_TRUE(list.CreateTransaction(header_frame(5, order_header("ID", "002"))));
    // Armed after the header, so the test covers the two lines and the rename. A sync in any of
    // these steps would meet the fault, and the clean results and empty message list show that
    // none got in the way.
    faulty.fail_sync(true);
    EXPECT_EQ(list.AddTransaction(line_frame(5, 2, 1, record('a'))), CTransList::AddResult::kAdded);
    EXPECT_EQ(list.AddTransaction(line_frame(5, 1, 2, record('b'))), CTransList::AddResult::kLast);
    EXPECT_EQ(spool("trans05"), order_header("ID", "002") + record('a') + record('b'));
    EXPECT_TRUE(obs.message_lines.empty());
}

}  // namespace
}  // namespace pos::ts
