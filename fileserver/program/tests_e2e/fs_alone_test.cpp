// TKV_FS alone against a test peer that plays the terminal server: registration, status
// records, record requests, the mailbox, a second instance, and the stop by the terminate event.
#include <fstream>
#include <iostream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/named_event.h"
#include "platform/single_instance.h"

namespace pos::fs::e2e {

namespace {

using biz::testing::Rec;

std::uint32_t flag_at(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST_F(AloneTest, RegistersServesRecordsAndTheMailboxAndStopsOnTheTerminateEvent) {
    Spawned fs;
    start_fs(fs);
    Link peer = accept_fs();

    // The registration, byte for byte: address 3, length 40, Type 2 logon with the terminal map
    // of the terminal records "17004" and "17007".
    frames::CTermMsg reg = register_fs(peer);
    std::vector<std::uint8_t> want = {0, 3, 200, 0, 0, 0, 0, 32};
    std::string map = "1111001" + std::string(25, '0');
    want.insert(want.end(), map.begin(), map.end());
    EXPECT_EQ(reg.m_addr, 3);
    EXPECT_EQ(reg.m_length, 40);
    EXPECT_EQ(body(reg), want);

    // After the answer the status records arrive (function 17, address 3).
    frames::CTermMsg m;
    bool status_field = false;
    ASSERT_TRUE(poll_for([&] {
        if (!peer.receive(m, 200)) return false;
        if (frames::is_type1(m) && frames::type1_lcode(m) == frames::LCODE_STATUS_DISPLAY && m.m_addr == 3) {
            status_field |= frames::get_u16(m.m_mesg + 8 + 2) == 5;
        }
        return status_field;
    }));

    // A second instance is refused while this one runs.
    EXPECT_TRUE(platform::SingleInstance::is_held("OnlyOneTKV_FS"));
    Spawned second;
    start_fs(second);
    EXPECT_EQ(second.wait_exit(60000), 1);

    // Records from terminal 4: missing, written, read back; its credit record sets its token.
    peer.send(4, read_request("12999"));
    ASSERT_TRUE(peer.answer(m));
    EXPECT_EQ(m.m_addr, 4);
    EXPECT_EQ(body(m), (std::vector<std::uint8_t>{2, 1, 0, 6, 0, ':'}));

    Rec item = Rec("12345").text(22, "FRIES LARGE");
    peer.send(4, write_request(item, 0));
    ASSERT_TRUE(peer.answer(m));
    EXPECT_EQ(body(m), (std::vector<std::uint8_t>{0, 0}));
    peer.send(4, read_request("12345"));
    ASSERT_TRUE(peer.answer(m));
    ASSERT_EQ(m.m_length, 263);
    EXPECT_EQ(std::memcmp(m.m_mesg + 5, item.b, 256), 0);
    EXPECT_NE(frames::get_u16(m.m_mesg + 261), 0);

    peer.send(4, read_request("21004"));
    ASSERT_TRUE(peer.answer(m));
    ASSERT_EQ(m.m_length, 263);
    auto number = static_cast<std::int16_t>(frames::get_u16(m.m_mesg + 261));
    peer.send(4, write_request(Rec("21004").u16(22, 1), number));
    ASSERT_TRUE(peer.answer(m));
    peer.send(2, read_request("21000"));
    ASSERT_TRUE(peer.answer(m));
    ASSERT_EQ(m.m_length, 263);
    EXPECT_EQ(std::memcmp(m.m_mesg + 5, "21000", 5), 0);
    EXPECT_EQ(frames::get_u16(m.m_mesg + 5 + 22 + 2 * 3), 1);

    // A request written into the mailbox is answered in its reply slot, with its flag.
    const fsys::path mailbox = pos_dir / "FileSock.Dat";
    {
        std::fstream f(mailbox, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f);
        auto req = read_request("18101");
        std::string head(8, '\0');
        head[4] = 4;
        head[6] = static_cast<char>(req.size());
        f.seekp(0x1000 + 4);
        f.write(head.data() + 4, 4);
        f.write(reinterpret_cast<const char*>(req.data()), static_cast<std::streamsize>(req.size()));
        f.seekp(0x1000);
        f.write("\x07\0\0\0", 4);
    }
    const auto asked = platform::monotonic_ms();
    std::string bytes;
    ASSERT_TRUE(poll_for([&] {
        bytes = testsupport::read_file(mailbox);
        return bytes.size() == 0x3000 && flag_at(bytes, 0x0800) != 0;
    }, 5000));
    const auto waited = platform::monotonic_ms() - asked;
    std::cout << "mailbox reply after " << waited << " ms\n";
    EXPECT_LT(waited, 2000);
    EXPECT_EQ(flag_at(bytes, 0x0800), 7u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0x0806]), 7);   // 263 = 0x107
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0x0807]), 1);
    EXPECT_EQ(bytes.substr(0x0808 + 5, 5), "18101");

    // The terminate event: the server stops within about 5 s, the order queue marked closed.
    platform::NamedEvent terminate;
    ASSERT_TRUE(terminate.open("TKVTerminateAll"));
    const auto set_at = platform::monotonic_ms();
    terminate.set();
    EXPECT_EQ(fs.wait_exit(60000), 0);
    const auto took = platform::monotonic_ms() - set_at;
    std::cout << "stopped " << took << " ms after the terminate event\n";
    EXPECT_LT(took, 10000);
    std::string queue = testsupport::read_file(pos_dir / "order.que");
    ASSERT_GE(queue.size(), 128u);
    EXPECT_EQ(queue.substr(5, 5), "CLOSE");
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOneTKV_FS"));
}

TEST_F(AloneTest, AcknowledgedWritesSurviveAKillAndTheOrderNumberRunsOnAfter9999) {
    Spawned fs;
    start_fs(fs);
    {
        Link peer = accept_fs();
        register_fs(peer);
        // A stream of record writes; the server is killed while writes are still on the way.
        std::vector<std::string> acknowledged;
        frames::CTermMsg m;
        for (int i = 0; i < 400; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "12%05d", i);
            peer.send(4, write_request(Rec(key).text(22, "STREAM " + std::to_string(i)), 0));
            if (i == 300) fs.signal(SIGKILL);
            if (i >= 300) continue;
            ASSERT_TRUE(peer.answer(m)) << i;
            ASSERT_EQ(body(m), (std::vector<std::uint8_t>{0, 0})) << i;
            acknowledged.push_back(key);
        }
        fs.wait_exit(60000);

        // Restart with the last order number 9998 in the order queue's first record.
        {
            std::fstream q(pos_dir / "order.que", std::ios::in | std::ios::out | std::ios::binary);
            ASSERT_TRUE(q);
            q.seekp(100);
            q.write("9998", 4);
        }
        Spawned again;
        start_fs(again);
        Link peer2 = accept_fs();
        register_fs(peer2);
        for (const std::string& key : acknowledged) {
            peer2.send(4, read_request(key));
            ASSERT_TRUE(peer2.answer(m)) << key;
            ASSERT_EQ(m.m_length, 263) << key << " was acknowledged and is lost";
            EXPECT_EQ(std::memcmp(m.m_mesg + 5, key.data(), key.size()), 0);
        }
        peer2.send(4, type1(8, {}));
        ASSERT_TRUE(peer2.answer(m));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 5), 6), "009999");
        peer2.send(4, type1(8, {}));
        ASSERT_TRUE(peer2.answer(m));
        EXPECT_EQ(body(m), (std::vector<std::uint8_t>{3, 1, 0, 6, 0, '0', '1', '0', '0', '0', '0'}));
        again.signal(SIGTERM);
        EXPECT_EQ(again.wait_exit(60000), 0);
    }
    std::string queue = testsupport::read_file(pos_dir / "order.que");
    EXPECT_EQ(queue.substr(5, 5), "CLOSE");
}

}  // namespace
}  // namespace pos::fs::e2e
