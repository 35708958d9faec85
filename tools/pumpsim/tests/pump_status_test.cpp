// The pump status simulator: what a person tells it, the record's bytes, and its exchange with
// the file server's mailbox (the file server's own mailbox code at the far end).
#include "tools/pumpsim/pump_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "fileserver/service/document/fs_mailbox.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "platform/testsupport/temp_site.h"

namespace pos::tools {
namespace {
namespace pumpsim_test {

// Each row gives the text, whether it is taken, and the pump, state and cents expected. "2
// handleup 0 7" shows that whole dollars work and that B is the second amount: 7 becomes 700. The
// refused rows cover pumps outside 1-18, an unknown state, three decimals, a decimal comma, a
// missing state and a third amount.
TEST(PumpSim, ToldLinesAreAPumpAStateAndTwoAmounts) {
    const struct {
        const char* text;
        bool taken;
        int pump, state;
        std::int32_t a, b;
    } cases[] = {
        {"3 idle", true, 3, 0, 0, 0},
        {"5 Fueling 12.34", true, 5, 5, 1234, 0},
        {"5:fueling:12.34", true, 5, 5, 1234, 0},
        {"18 8 1234.56 -0.50", true, 18, 8, 123456, -50},
        {"1 NotApp", true, 1, 2, 0, 0},
        {"2 handleup 0 7", true, 2, 1, 0, 700},
        {"9 offline", true, 9, 9, 0, 0},
        {"0 idle", false, 0, 0, 0, 0},
        {"19 idle", false, 0, 0, 0, 0},
        {"3 busy", false, 0, 0, 0, 0},
        {"3 idle 1.234", false, 0, 0, 0, 0},
        {"3 idle 12,34", false, 0, 0, 0, 0},
        {"3", false, 0, 0, 0, 0},
        {"3 idle 1 2 3", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto change = parse_change(c.text);
        // ASSERT rather than EXPECT: it ends the test on a mismatch, before the fields of an empty
        // result could be read.
        ASSERT_EQ(change.has_value(), c.taken);
        if (!change) continue;
        EXPECT_EQ(change->pump, c.pump);
        EXPECT_EQ(change->entry.state, c.state);
        EXPECT_EQ(change->entry.amount_a, c.a);
        EXPECT_EQ(change->entry.amount_b, c.b);
    }
}

// Entry k starts at byte 22 + 10 * k. Pump 5 is entry 4, at 62; pump 18 is entry 17, at 192, so
// the entries end before byte 202.
TEST(PumpSim, TheRecordHoldsEighteenEntriesOfTenBytesFromByte22) {
    PumpEntries e{};
    e[2] = {0, 0, 0};
    e[4] = {5, 1234, -50};
    const PumpRecord r = pump_record(e, 61);
    // The key field is 22 bytes wide: the five digits and 17 blanks.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()), 22), "21088                 ");
    // The state is stored as a character but the pump number as a plain byte. 1234 is 0x04D2, so
    // its low byte d2 comes first; -50 is 0xFFFFFFCE in two's complement, giving ce ff ff ff.
    const std::uint8_t pump5[10] = {'5', 0xd2, 0x04, 0, 0, 0xce, 0xff, 0xff, 0xff, 5};
    EXPECT_EQ(std::memcmp(r.data() + 62, pump5, 10), 0);
    const std::uint8_t pump18[10] = {'0', 0, 0, 0, 0, 0, 0, 0, 0, 18};
    EXPECT_EQ(std::memcmp(r.data() + 192, pump18, 10), 0);
    EXPECT_EQ(r[202], ' ');
    EXPECT_EQ(r[256], 61);
    EXPECT_EQ(r[257], 0);
    const PumpEntries back = read_entries(r);
    EXPECT_EQ(back[4].amount_b, -50);
    EXPECT_EQ(back[4].state, 5);
}

// The file server's side of the mailbox: reads and writes of keyed records, as it serves them.
struct MailboxServer {
    // The folder has to exist before the mailbox is opened in it, and the thread starts last
    // because serve() uses the other members at once.
    MailboxServer() {
        site.mkdir("C/Pos");
        EXPECT_TRUE(box.open_mailbox());
        worker = std::thread([this] { serve(); });
    }
    // The join must come before the members go: serve() still uses them until it returns, and
    // destroying a thread that was not joined ends the program.
    ~MailboxServer() {
        stop = true;
        worker.join();
    }
    void serve() {
        while (!stop) {
            int address = 0;
            std::size_t length = 0;
            std::uint8_t frame[2048];
            if (box.read_mailbox(&address, frame, sizeof frame, &length) != 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // Held until the reply is written, so a test that takes the mutex sees the records and
            // lists complete for each request already answered.
            std::lock_guard lock(mutex);
            addresses.push_back(address);
            const std::uint16_t function = platform::get_u16(frame + 4);
            std::vector<std::uint8_t> reply;
            if (function == 2) {
                const std::string key(reinterpret_cast<const char*>(frame + 10), 22);
                auto it = records.find(key);
                // A missing key gets a short reply without a record; this is the case in which
                // apply_change adds a new one. A record found follows a head of five bytes.
                if (it == records.end()) {
                    reply = {2, 1, 0, 6, 0, ':'};
                } else {
                    reply = {2, 0, 0, 7, 1};
                    reply.insert(reply.end(), it->second.begin(), it->second.end());
                }
            } else if (function == 9) {
                PumpRecord r;
                std::memcpy(r.data(), frame + 8, r.size());
                // A record that arrives with number 0 is new and is stored under 77. The number
                // logged next is taken from the frame, not from r, so it shows what the client
                // sent.
                if (platform::get_u16(r.data() + 256) == 0) platform::put_u16(r.data() + 256, 77);
                written_numbers.push_back(platform::get_u16(frame + 8 + 256));
                records[std::string(reinterpret_cast<const char*>(r.data()), 22)] = r;
                reply = {0, 0};
            }
            // When silent, the request is still read and carried out; only the reply is held back.
            if (!silent) box.write_mailbox(address, reply.data(), reply.size());
        }
    }

    testsupport::TempSiteRoot site;
    fs::FileMailbox box;
    std::mutex mutex;
    std::map<std::string, PumpRecord> records;
    std::vector<int> addresses;
    std::vector<std::uint16_t> written_numbers;
    // Atomic because the test's thread sets these flags while serve() reads them without the
    // mutex.
    std::atomic<bool> stop{false};
    std::atomic<bool> silent{false};
    std::thread worker;
};

// How long a change waits for the server's reply: only a server that never answers runs into it.
constexpr std::chrono::seconds kReplyLimit{60};

// The third change sets pump 3 again after pump 5 was set. Pump 5 keeps its 1234 only if each
// change starts from the record as the server holds it, not from an empty one.
TEST(PumpSim, EachPumpToldIsWrittenIntoTheRecordThroughTheMailbox) {
    MailboxServer server;
    MailboxClient client(platform::resolve_path("C:\\Pos\\FileSock.Dat"), 150);
    std::string why;
    ASSERT_TRUE(apply_change(client, *parse_change("3 idle"), kReplyLimit, why)) << why;
    ASSERT_TRUE(apply_change(client, *parse_change("5 fueling 12.34"), kReplyLimit, why)) << why;
    ASSERT_TRUE(apply_change(client, *parse_change("3 authorized"), kReplyLimit, why)) << why;
    std::lock_guard lock(server.mutex);
    const PumpRecord& r = server.records.at("21088                 ");
    const std::uint8_t pump3[10] = {'3', 0, 0, 0, 0, 0, 0, 0, 0, 3};
    const std::uint8_t pump5[10] = {'5', 0xd2, 0x04, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(r.data() + 42, pump3, 10), 0);
    EXPECT_EQ(std::memcmp(r.data() + 62, pump5, 10), 0);
    // The first write adds the record; the later ones replace it under its number.
    EXPECT_EQ(server.written_numbers, (std::vector<std::uint16_t>{0, 77, 77}));
    for (int a : server.addresses) EXPECT_EQ(a, 150);
}

TEST(PumpSim, WithoutAMailboxOrAnAnswerNothingIsReportedAsSet) {
    {
        // The inner block ends this site before MailboxServer makes its own below. No server runs
        // here, so there is no mailbox file to open.
        testsupport::TempSiteRoot site;
        MailboxClient client(platform::resolve_path("C:\\Pos\\FileSock.Dat"), 150);
        std::string why;
        EXPECT_FALSE(apply_change(client, *parse_change("3 idle"), std::chrono::milliseconds(200), why));
        EXPECT_NE(why.find("no mailbox"), std::string::npos) << why;
    }
    MailboxServer server;
    // Set before the client sends anything, so not even the first request gets an answer and the
    // change has to run out its 300 ms.
    server.silent = true;
    MailboxClient client(platform::resolve_path("C:\\Pos\\FileSock.Dat"), 150);
    std::string why;
    EXPECT_FALSE(apply_change(client, *parse_change("3 idle"), std::chrono::milliseconds(300), why));
    EXPECT_EQ(why, "no reply from the file server");
}

}  // namespace pumpsim_test
}  // namespace
}  // namespace pos::tools
