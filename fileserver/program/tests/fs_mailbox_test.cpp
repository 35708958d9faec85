// The file mailbox C:\Pos\FileSock.Dat: its slots, its flags, and requests served through it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/document/fs_mailbox.h"
#include "platform/clock.h"

namespace pos::fs::testing {

namespace {

// Checks the file mailbox by playing the client's side directly on the file's bytes while the
// server side runs through FileMailbox or the whole Harness. A request goes into a slot as an
// 8-byte head plus data, and its flag is written last. The server side then takes it, which clears
// the flag, and puts its answer in a reply slot chosen by address. A reply flag stays set until
// the client zeroes it, so tests that expect a second answer in the same slot must clear it first.
// The other tests cover what may stand at the mailbox's name when it is opened.
std::string file_bytes(const std::filesystem::path& p) { return testsupport::read_file(p); }

// Stores the value low byte first, so 0x00000109 becomes 09 01 00 00. It overwrites in place and
// never grows the string, which must already hold at + 4 bytes.
void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Reads back what put_u32 lays down, starting from the highest byte. The cast to uint8_t matters:
// a plain char of 0x80 or more could sign-extend and spoil the bytes above it.
std::uint32_t get_u32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// A client writes a request into request slot `slot`: address, length, data, then the flag.
void client_request(const std::filesystem::path& p, int slot, std::uint16_t addr, const std::vector<std::uint8_t>& data,
                    std::uint32_t flag) {
    // Opening for both in and out keeps the file's contents, so the other slots survive; out alone
    // would truncate it. The file must exist already, so the mailbox has to be opened before a
    // request is written.
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    const std::size_t at = mailbox::request_offset(slot);
    std::string head(8, '\0');
    // Address and length are two bytes each, low byte first: a length of 300 (0x012C) is stored as
    // 2C 01.
    head[4] = static_cast<char>(addr & 0xFF);
    head[5] = static_cast<char>(addr >> 8);
    head[6] = static_cast<char>(data.size() & 0xFF);
    head[7] = static_cast<char>(data.size() >> 8);
    // Skips the four flag bytes and writes only the address and length, with the data following at
    // slot + 8. Bytes of an earlier, longer request beyond this data stay in the slot.
    f.seekp(static_cast<std::streamoff>(at + 4));
    f.write(head.data() + 4, 4);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    std::string fl(4, '\0');
    put_u32(fl, 0, flag);
    // The flag goes in after everything else, so a reader that sees it set finds the address,
    // length and data already there.
    f.seekp(static_cast<std::streamoff>(at));
    f.write(fl.data(), 4);
}

TEST(FsMailbox, CreatedEmptyForOwnerAndGroupWhateverItHeldBefore) {
    testsupport::TempSiteRoot site;
    // The old file is shorter than the mailbox and full of non-zero bytes, so the test covers both
    // clearing what was there and growing to 0x3000 bytes.
    auto p = site.write("C/Pos/FileSock.Dat", std::string(100, 'x'));
    FileMailbox box;
    ASSERT_TRUE(box.open_mailbox());
    EXPECT_EQ(file_bytes(p), std::string(0x3000, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

// What a client with write access to C:\Pos may leave at the mailbox's name, or make of the
// folder: the server neither follows it nor empties what it leads to, traces the refusal once,
// and opens the mailbox as soon as the name is a plain file (or free) again.
TEST(FsMailbox, NeverOpensALinkOrAFileOutsideTheSite) {
    namespace fsys = std::filesystem;
    enum class Kind { kLinkToOutside, kLinkInsideSite, kHardLinkToOutside, kFolderLinkToOutside, kFolder };
    // The text in why must match the end of the refusal's trace line exactly, so rewording a
    // message in the server means changing it here too.
    struct Case {
        Kind kind;
        const char* why;
    };
    const Case cases[] = {
        {Kind::kLinkToOutside, "a link stands at its name"},
        {Kind::kLinkInsideSite, "a link stands at its name"},
        {Kind::kHardLinkToOutside, "not a plain file of its own"},
        {Kind::kFolderLinkToOutside, "its folder lies outside the site"},
        {Kind::kFolder, "not a plain file of its own"},
    };
    for (const Case& c : cases) {
        testsupport::TempSiteRoot site;
        // A sibling of the site root, named after it, so it lies outside the site yet does not
        // collide with another site's folder.
        const fsys::path outside = site.path().parent_path() / (site.path().filename().string() + "-outside");
        fsys::create_directories(outside);
        const std::string kept = "a file of someone else";
        { std::ofstream(outside / "victim.dat") << kept; }
        auto inside = site.write("C/other.dat", kept);
        site.mkdir("C/Pos");
        const fsys::path name = site.path() / "C" / "Pos" / "FileSock.Dat";
        switch (c.kind) {
            case Kind::kLinkToOutside:
                fsys::create_symlink(outside / "victim.dat", name);
                break;
            case Kind::kLinkInsideSite:
                // The target is relative to C/Pos and leads to C/other.dat. A link at the
                // mailbox's own name is refused even when it stays inside the site.
                fsys::create_symlink("../other.dat", name);
                break;
            case Kind::kHardLinkToOutside:
                // A hard link is a regular file by type, so a test for symbolic links alone would
                // let it through and the outside file would be emptied.
                fsys::create_hard_link(outside / "victim.dat", name);
                break;
            case Kind::kFolderLinkToOutside:
                // The Pos folder made above has to go first, or the link could not take its name.
                fsys::remove_all(site.path() / "C" / "Pos");
                fsys::create_directory_symlink(outside, site.path() / "C" / "Pos");
                break;
            case Kind::kFolder:
                fsys::create_directory(name);
                break;
        }
        FileMailbox box;
        std::vector<std::string> trace;
        box.set_trace([&](std::string_view line) { trace.emplace_back(line); });
        EXPECT_FALSE(box.open_mailbox()) << c.why;
        int addr = 0;
        std::size_t len = 0;
        std::uint8_t buf[16];
        // With no mailbox open, reading and writing both give -1, distinct from the 0 that a reply
        // still unread gives.
        EXPECT_EQ(box.read_mailbox(&addr, buf, sizeof buf, &len), -1) << c.why;
        EXPECT_EQ(box.write_mailbox(5, buf, 1), -1) << c.why;
        EXPECT_EQ(file_bytes(outside / "victim.dat"), kept) << c.why;
        EXPECT_EQ(file_bytes(inside), kept) << c.why;
        // Matters most for the folder link, where a server that followed it would create a new
        // mailbox in the outside folder without touching victim.dat.
        EXPECT_FALSE(fsys::exists(outside / "FileSock.Dat")) << c.why;
        // Opening, reading and writing have each failed by now, yet the refusal is traced a single
        // time, so repeated polling does not fill the trace.
        ASSERT_EQ(trace.size(), 1u) << c.why;
        EXPECT_EQ(trace[0], "[open_mailbox] refused " + box.path().string() + ": " + c.why);

        // The name made free again: the next poll opens the mailbox.
        if (c.kind == Kind::kFolderLinkToOutside) {
            // Removing a symbolic link takes away the link itself; the outside folder and its file
            // remain.
            fsys::remove(site.path() / "C" / "Pos");
            site.mkdir("C/Pos");
        } else {
            fsys::remove(name);
        }
        EXPECT_TRUE(box.open_mailbox()) << c.why;
        EXPECT_EQ(file_bytes(name), std::string(0x3000, '\0')) << c.why;
        fsys::remove_all(outside);
    }
}

// A folder link that stays inside the site is the site's own business.
TEST(FsMailbox, OpensThroughAFolderLinkInsideTheSite) {
    testsupport::TempSiteRoot site;
    site.mkdir("D/Pos");
    site.mkdir("C");
    std::filesystem::create_directory_symlink(site.path() / "D" / "Pos", site.path() / "C" / "Pos");
    FileMailbox box;
    ASSERT_TRUE(box.open_mailbox());
    EXPECT_EQ(file_bytes(site.path() / "D" / "Pos" / "FileSock.Dat"), std::string(0x3000, '\0'));
}

TEST(FsMailbox, RequestSlotsAreTakenInTurnStartingWithSlotOne) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/Pos");
    FileMailbox box;
    ASSERT_TRUE(box.open_mailbox());
    // The address tells the slot: slots 0, 1 and 2 carry 10, 11 and 12, so the order of addresses
    // read is the order of slots.
    for (int slot = 0; slot < 3; ++slot) client_request(box.path(), slot, static_cast<std::uint16_t>(10 + slot), {'a', 'b'}, 7);
    std::vector<int> order;
    // One read more than there are requests: the fourth must not return 1, or a request taken
    // before would show up twice in the order.
    for (int i = 0; i < 4; ++i) {
        int addr = 0;
        std::size_t len = 0;
        std::uint8_t buf[64];
        if (box.read_mailbox(&addr, buf, sizeof buf, &len) == 1) order.push_back(addr);
    }
    EXPECT_EQ(order, (std::vector<int>{11, 12, 10}));
    // Each taken request's flag is cleared.
    std::string bytes = file_bytes(box.path());
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(get_u32(bytes, mailbox::request_offset(slot)), 0u);
}

// One reply as the client should find it. The reply flag repeats the request's flag, except that
// address 0 with flag 7 gets 0xFFFFFFFF, while address 0 with flag 254 keeps 254.
struct ReplyCase {
    int address;
    std::uint32_t request_flag;
    std::size_t slot_offset;
    std::uint32_t reply_flag;
};

TEST(FsMailbox, ReplySlotAndFlagByAddress) {
    const ReplyCase cases[] = {
        {63, 7, 0x2800, 7}, {5, 7, 0x0800, 7}, {1, 7, 0x1800, 7}, {0, 7, 0x0800, 0xFFFFFFFFu}, {0, 254, 0x0800, 254},
    };
    for (const ReplyCase& c : cases) {
        testsupport::TempSiteRoot site;
        site.mkdir("C/Pos");
        FileMailbox box;
        ASSERT_TRUE(box.open_mailbox());
        // The request goes into slot 1 in every case, so the differing reply offsets can come only
        // from the address: 63 answers at 0x2800, 1 at 0x1800, 5 at 0x0800.
        client_request(box.path(), 1, static_cast<std::uint16_t>(c.address), {'r'}, c.request_flag);
        int addr = 0;
        std::size_t len = 0;
        std::uint8_t buf[16];
        // The request must be taken before the reply is written, because write_mailbox is given no
        // flag and has to get it from the request.
        ASSERT_EQ(box.read_mailbox(&addr, buf, sizeof buf, &len), 1);
        const std::uint8_t reply[] = {3, 1, 0, 1, 0, 'G'};
        ASSERT_EQ(box.write_mailbox(c.address, reply, sizeof reply), 1);
        std::string bytes = file_bytes(box.path());
        EXPECT_EQ(get_u32(bytes, c.slot_offset), c.reply_flag) << c.address;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[c.slot_offset + 4]), c.address) << c.address;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[c.slot_offset + 6]), 6) << c.address;
        EXPECT_EQ(bytes.substr(c.slot_offset + 8, 6), std::string(reinterpret_cast<const char*>(reply), 6)) << c.address;
    }
}

TEST(FsMailbox, UnreadReplyIsNeverOverwritten) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/Pos");
    FileMailbox box;
    // A short wait keeps the test quick; it is how long write_mailbox holds on for the client to
    // clear the earlier reply.
    box.set_reply_wait_ms(150);
    ASSERT_TRUE(box.open_mailbox());
    client_request(box.path(), 1, 5, {'r'}, 3);
    int addr = 0;
    std::size_t len = 0;
    std::uint8_t buf[16];
    ASSERT_EQ(box.read_mailbox(&addr, buf, sizeof buf, &len), 1);
    const std::uint8_t first[] = {'o', 'n', 'e'};
    const std::uint8_t second[] = {'t', 'w', 'o'};
    ASSERT_EQ(box.write_mailbox(5, first, 3), 1);
    std::int64_t start = platform::monotonic_ms();
    // The wait ran out with the first reply unread, so the second is dropped with 0 and nothing is
    // overwritten.
    EXPECT_EQ(box.write_mailbox(5, second, 3), 0);
    std::int64_t waited = platform::monotonic_ms() - start;
    // The lower bound sits under the 150 ms set above to allow for timer slack, and the upper one
    // leaves room for a slow machine.
    EXPECT_GE(waited, 120);
    EXPECT_LT(waited, 2000);
    EXPECT_EQ(file_bytes(box.path()).substr(0x0808, 3), "one");
    // Once the client has cleared the flag the next reply goes in.
    {
        // The block closes the stream, so the zeros are in the file before the next reply is
        // tried.
        std::fstream f(box.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0x0800);
        // The length is given explicitly because the text is all zero bytes and would otherwise
        // count as an empty string.
        f.write("\0\0\0\0", 4);
    }
    EXPECT_EQ(box.write_mailbox(5, second, 3), 1);
    EXPECT_EQ(file_bytes(box.path()).substr(0x0808, 3), "two");
}

TEST(FsMailbox, RequestsAreServedAndAnsweredThroughTheMailbox) {
    Harness h;
    // A record read (Type 1) and a queue count (Type 2) from a program outside the suite.
    client_request(h.mailbox.path(), 1, 5, type1(2, cat(word(1), bytes(biz::testing::key22("12999")))), 9);
    // Polling only takes the request from the mailbox; ProcessMessages then serves it and writes
    // the answer.
    EXPECT_TRUE(h.doc->poll_mailbox());
    h.doc->ProcessMessages();
    std::string bytes1 = file_bytes(h.mailbox.path());
    EXPECT_EQ(get_u32(bytes1, 0x0800), 9u);
    EXPECT_EQ(bytes1.substr(0x0808, 6), std::string("\x02\x01\x00\x06\x00:", 6));
    EXPECT_TRUE(h.replies(5).empty());  // nothing went on the link

    {
        std::fstream f(h.mailbox.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0x0800);
        f.write("\0\0\0\0", 4);
    }
    // Slot 2 comes next in turn after slot 1, so a single poll finds it. Address 1 is answered at
    // 0x1800, away from the slot used for address 5.
    client_request(h.mailbox.path(), 2, 1, type2(1, 20, 52, 0, {0, 0, 0, 0}), 4);
    EXPECT_TRUE(h.doc->poll_mailbox());
    h.doc->ProcessMessages();
    std::string bytes2 = file_bytes(h.mailbox.path());
    EXPECT_EQ(get_u32(bytes2, 0x1800), 4u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes2[0x1806]), 12);  // the Type 2 answer, 12 bytes
    EXPECT_EQ(static_cast<std::uint8_t>(bytes2[0x1808]), 1);   // dest and source exchanged
}


// Function 12 without its number word runs nothing, whatever an earlier request left in the
// slot past this one's length: it is refused with two zero bytes and the refusal is traced.
TEST(FsMailbox, ACommandWithoutItsNumberRunsNothingFromAnEarlierRequestsBytes) {
    std::vector<std::string> trace;  // outlives the harness, which traces as it closes
    Harness h;
    h.ctx.trace = [&](std::string_view line) { trace.emplace_back(line); };
    // Stands in for the client having read its answer. Without it the next reply to address 5
    // would find its slot still occupied.
    auto clear_reply = [&] {
        std::fstream f(h.mailbox.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0x0800);
        f.write("\0\0\0\0", 4);
    };
    // Report 7 for server 42: the slot keeps these bytes after it is served.
    client_request(h.mailbox.path(), 1, 5, type1(12, cat(word(7), word(42))), 9);
    ASSERT_TRUE(h.doc->poll_mailbox());
    h.doc->ProcessMessages();
    ASSERT_EQ(h.later.calls().back(), "report_dispatch 7 42 for 5");
    // The count taken after the valid report is the baseline: a refused request must leave it
    // unchanged.
    const std::size_t calls = h.later.total_calls();
    // Both payloads are shorter than the two-byte number. With none, the slot still holds the old
    // words 7 and 42; with the single byte 9, an old byte behind it would complete a number.
    for (const std::vector<std::uint8_t>& payload : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{9}}) {
        clear_reply();
        std::vector<std::uint8_t> request = type1(12, payload);
        // Slot 1 again, since that is where the earlier bytes lie. The turn has moved past it, so
        // up to three polls are allowed for reaching it, and the first that takes the request ends
        // them.
        client_request(h.mailbox.path(), 1, 5, request, 9);
        // The request's length word says what is its own.
        ASSERT_TRUE(h.doc->poll_mailbox() || h.doc->poll_mailbox() || h.doc->poll_mailbox());
        h.doc->ProcessMessages();
        EXPECT_EQ(h.later.total_calls(), calls) << payload.size() << " payload bytes: " << h.later.calls().back();
        const std::string box = file_bytes(h.mailbox.path());
        // Four bytes from 0x0806 cover the length word, 2, and the two zero bytes of the refusal.
        EXPECT_EQ(box.substr(0x0806, 4), std::string("\x02\x00\x00\x00", 4)) << payload.size();
        const std::string refused =
            "Function 12 from address 5 with " + std::to_string(payload.size()) + " payload bytes refused";
        bool traced = false;
        for (const auto& line : trace) traced |= line.find(refused) != std::string::npos;
        EXPECT_TRUE(traced) << refused;
    }
}

}  // namespace
}  // namespace pos::fs::testing
