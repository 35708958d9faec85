// The credit simulator as the demo site's credit program: installed as C:\Pos\TKV_CR.EXE, started
// by the real TKV_TS (which starts TKV_FS too), it answers the requests that a terminal writes in
// its credit record "21004" through the terminal server, as a terminal writes and reads them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/byte_order.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/hostlink/ctsock.h"

namespace pos::creditsim {
namespace {

using Record = std::string;  // the 258 bytes of a server record image

std::string key_of(const char* five) {
    std::string k(five);
    k.resize(22, ' ');
    return k;
}

class CreditSimOnDemoSite : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path()))
            << testsupport::read_file(site.path() / "make.out");
        ASSERT_TRUE(testsupport::install_credit_simulator(site.path()))
            << testsupport::read_file(site.path() / "install-creditsim.out");
        port = testsupport::free_loopback_port();
        testsupport::SpawnOptions o;
        o.cwd = pos_dir;
        o.env_extra = {"POS_PORT=" + std::to_string(port)};
        o.output = site.path() / "ts.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", o));
        link.set_address(4);
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 60000));
        // Each try waits the usual time for its reply: one given up early would leave its late
        // reply on the link, and the next request would meet it and fail.
        ASSERT_TRUE(testsupport::poll_for([&] { return read("21004").size() == 258; }, 60000)) << output();
    }

    void TearDown() override {
        ts.signal(SIGTERM);
        EXPECT_EQ(ts.wait_exit(40000), 0);
    }

    std::string output() const { return testsupport::read_file(site.path() / "ts.out"); }

    // A read that finds a late reply of an earlier one waiting drains it and fails: once more.
    Record read(const char* five) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Record r = read_once(five);
            if (!r.empty()) return r;
        }
        return {};
    }

    Record read_once(const char* five) {
        std::uint8_t request[24];
        platform::put_u16(request, 1);
        std::memcpy(request + 2, key_of(five).data(), 22);
        std::uint8_t head[5] = {};
        std::uint8_t reply[400];
        link.FlushSocket();
        const int n = link.FSRequest1(2, sizeof request, request, head, reply, sizeof reply);
        return n == 258 ? Record(reinterpret_cast<char*>(reply), 258) : Record();
    }

    // The servers' notices to the terminal may wait on the link: they are dropped first, so that
    // the request is not refused for them.
    bool write(const Record& image) {
        link.FlushSocket();
        std::uint8_t head[5] = {};
        std::uint8_t reply[64];
        return link.FSRequest1(9, 258, image.data(), head, reply, sizeof reply) >= 0;
    }

    static int word(const Record& r, std::size_t at) {
        return platform::get_u16(reinterpret_cast<const std::uint8_t*>(r.data() + at));
    }
    static void put_word(Record& r, std::size_t at, int v) {
        platform::put_u16(reinterpret_cast<std::uint8_t*>(r.data() + at), static_cast<std::uint16_t>(v));
    }

    // Terminal 4's record as read, with a request of `kind` laid over it from 22 (blank from 25
    // first), written back with its record number; then the token of terminal 4 as it is right
    // after the write (2 when the answer came first).
    int post(int kind, const std::function<void(Record&)>& fill, Record* as_posted) {
        Record r = read("21004");
        EXPECT_EQ(r.size(), 258u);
        if (r.size() != 258) return -1;
        std::memset(r.data() + 25, ' ', 231);
        put_word(r, 22, 1);
        r[24] = static_cast<char>(kind);
        fill(r);
        *as_posted = r;
        EXPECT_TRUE(write(r)) << output();
        const Record tokens = read("21000");
        return tokens.size() == 258 ? word(tokens, 22 + 2 * 3) : -1;
    }

    // The record once answered with `kind` (status 2), or empty after 30 s.
    Record answer(int kind) {
        Record r;
        testsupport::poll_for(
            [&] {
                r = read("21004");
                return r.size() == 258 && word(r, 22) == 2 && r[24] == kind;
            },
            60000);
        return r.size() == 258 && word(r, 22) == 2 && r[24] == kind ? r : Record();
    }

    static Record swiped(Record& r, const char* track, const char* amount) {
        put_word(r, 25, 1);
        std::memcpy(r.data() + 27, "10", 2);
        std::memcpy(r.data() + 51, "1225", 4);
        std::memset(r.data() + 56, 0, 41);
        std::memcpy(r.data() + 56, track, std::strlen(track));
        std::memcpy(r.data() + 97, amount, 8);
        r[105] = 0;
        return r;
    }

    testsupport::TempSiteRoot site;
    std::filesystem::path pos_dir = site.path() / "C" / "Pos";
    std::uint16_t port = 0;
    testsupport::SpawnedProgram ts;
    shell::CTSock link;
};

TEST_F(CreditSimOnDemoSite, ASwipedCardIsApprovedADeclineCarriesItsTextAndNoNumberIsPrinted) {
    Record posted;
    const int token = post(
        3, [](Record& r) { swiped(r, "4111111111111111=2512101", "   28.95"); }, &posted);
    EXPECT_TRUE(token == 1 || token == 2) << token;
    const Record a = answer(13);
    ASSERT_FALSE(a.empty()) << output();
    EXPECT_EQ(a.substr(25, 2), "AP");
    EXPECT_EQ(a.substr(27, 30), "APPROVED                      ");
    EXPECT_EQ(a.substr(57, 6), "123456");
    EXPECT_EQ(a[73], 1);
    EXPECT_EQ(a.substr(74, 2), "VI");
    EXPECT_EQ(a.substr(76, 3), "000");
    EXPECT_EQ(a.substr(79, 177), posted.substr(79, 177));
    EXPECT_EQ(word(read("21000"), 22 + 2 * 3), 2);

    // The demo's rules decline a card ending 0002 with "DENIED [755]".
    post(
        3, [](Record& r) { swiped(r, "4000000000000002=2512101", "   12.00"); }, &posted);
    const Record d = answer(13);
    ASSERT_FALSE(d.empty()) << output();
    EXPECT_EQ(d.substr(25, 2), "ER");
    EXPECT_EQ(d.substr(27, 30), "DENIED [755]                  ");
    EXPECT_EQ(d.substr(57, 6), "000000");

    // One line a request, the numbers masked to their last four digits.
    ASSERT_TRUE(
        testsupport::poll_for([&] { return output().find("xxxxxxxxxxxx0002") != std::string::npos; }, 60000))
        << output();
    const std::string out = output();
    EXPECT_NE(out.find("terminal 4 card xxxxxxxxxxxx1111 28.95: approved 123456"), std::string::npos) << out;
    EXPECT_EQ(out.find("4111111111111111"), std::string::npos) << out;
    EXPECT_EQ(out.find("4000000000000002"), std::string::npos) << out;
    EXPECT_EQ(out.find("=2512"), std::string::npos) << out;
}

// The terminal's card forms post gift, debit and check requests as kind 3 with the tender kind
// at 127 (a check by its code "C1" at 56): the demo's rules approve them with the answer text's
// tags at 90-189, which the forms read.
TEST_F(CreditSimOnDemoSite, GiftDebitAndCheckRequestsOfTheCardFormsGetTheirTags) {
    struct Case {
        char tender_kind;
        const char* track;
        const char* amount;
        const char* approval;
        const char* card_type;
        const char* text;  // record bytes 90 on
        const char* printed;
    } cases[] = {
        {'G', "6012345678901234=4912101", "   25.00", "444444", "SV",
         "    00444444SV 00004444 B1     10.00 B3     35.00 B4     25.00  ",
         "terminal 4 gift card xxxxxxxxxxxx1234 25.00: approved 444444"},
        {'G', "6012345678901234=4912101", "    0.00", "444444", "SV", "    00444444B1     25.00  ",
         "terminal 4 gift card xxxxxxxxxxxx1234 0.00: approved 444444"},
        {'D', "4111111111111111=2512101", "   17.34", "333333", "DB", "    00333333DB 00003333       0.50  ",
         "terminal 4 debit card xxxxxxxxxxxx1111 17.34: approved 333333"},
        {0, "C1T12345678T 1234U", "   30.00", "222222", "C1", "    00222222CK 1001      ",
         "terminal 4 check 30.00: approved 222222"},
    };
    for (const Case& c : cases) {
        Record posted;
        post(
            3,
            [&](Record& r) {
                swiped(r, c.track, c.amount);
                std::memset(r.data() + 106, 0, 150);
                r[127] = c.tender_kind;
            },
            &posted);
        const Record a = answer(13);
        ASSERT_FALSE(a.empty()) << c.track << output();
        EXPECT_EQ(a.substr(25, 2), "AP") << c.track;
        EXPECT_EQ(a.substr(57, 6), c.approval) << c.track;
        EXPECT_EQ(a.substr(74, 2), c.card_type) << c.track;
        EXPECT_EQ(a.substr(90, std::strlen(c.text)), c.text) << c.track;
        EXPECT_EQ(a.substr(190, 66), posted.substr(190, 66)) << c.track;
        ASSERT_TRUE(
            testsupport::poll_for([&] { return output().find(c.printed) != std::string::npos; }, 60000))
            << output();
    }
    EXPECT_EQ(output().find("6012345678901234"), std::string::npos) << output();
}

TEST_F(CreditSimOnDemoSite, ARoomChargeGetsTheGuestListThenPostsForTheGuestChosen) {
    Record posted;
    auto room = [](Record& r) {
        std::memcpy(r.data() + 25, "H/1234", 6);
        std::memcpy(r.data() + 41, "001012", 6);
        std::memcpy(r.data() + 69, "   31.34", 8);
        std::memcpy(r.data() + 77, "14", 2);
        std::memcpy(r.data() + 79, "   31.34   31.34     .00", 24);
    };
    post(2, room, &posted);
    const Record list = answer(12);
    ASSERT_FALSE(list.empty()) << output();
    EXPECT_EQ(list[25], '?');
    EXPECT_EQ(list.substr(41, 16), "SMITH JOHN      ");
    EXPECT_EQ(list.substr(57, 16), "SMITH MARY      ");

    post(
        2,
        [&](Record& r) {
            room(r);
            r[51] = '2';
            std::memcpy(r.data() + 52, "SMITH MARY      ", 16);
        },
        &posted);
    const Record done = answer(12);
    ASSERT_FALSE(done.empty()) << output();
    EXPECT_EQ(done.substr(25, 19), "OK/SMITH MARY      ");

    // The demo's rules refuse a room ending 999: '/' and the reason.
    post(
        1, [](Record& r) { std::memcpy(r.data() + 25, "H/999", 5); }, &posted);
    const Record refused = answer(11);
    ASSERT_FALSE(refused.empty()) << output();
    EXPECT_EQ(refused.substr(25, 16), "/NO SUCH ROOM   ");
}

}  // namespace
}  // namespace pos::creditsim
