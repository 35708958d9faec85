// What the running TKV_FS writes to its trace log and what it does with files it finds damaged or
// that a request must not touch: card data of an order taken from the terminal server's spool
// never reaches the log, and at start-up a link at the mailbox's name, a damaged NONSET.tkv and a
// request to delete the running order queue are refused or repaired and reported.
#include <fstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/named_event.h"

namespace pos::fs::e2e {

namespace {

// A 128-byte queue record of blanks with CR LF, the given texts placed at their offsets.
std::string record(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string r(126, ' ');
    for (const auto& [at, text] : fields) r.replace(at, text.size(), text);
    return r + "\r\n";
}

const std::string kTrack1 = "%B4111111111111111^DOE/JOHN Q^25121010000000000000?";

// The order header of terminal 4 for order 001234 with two lines, then a card tender line (the
// card number at 45, expiry at 102) and a message line carrying the swipe's track 1.
std::string spool() {
    std::string header = record({{4, "1015"}, {8, "0"}, {9, "031424"}, {16, "04"}, {20, "001234"}, {27, "02"},
                                 {29, "  0015"}, {90, "0101"}, {99, "002000002"}, {110, "1"}});
    std::string card = record({{4, "1020"}, {8, "1"}, {9, "031424"}, {16, "04"}, {20, "001234"}, {28, "1"},
                               {30, "92100"}, {36, "VISA    "}, {45, "4111111111111111"}, {61, "    3.00"},
                               {69, "   20.00"}, {79, "6"}, {80, "01"}, {90, "01010101"}, {102, "1225"},
                               {110, "1"}});
    std::string swipe = record({{4, "1020"}, {8, "4"}, {9, "031424"}, {16, "04"}, {20, "001234"}, {36, kTrack1},
                                {90, "0101"}, {110, "1"}});
    return header + card + swipe;
}

// The log's "Ordr Tran" line of a record: the record's 126 bytes between bars.
std::string ordr_tran(const std::string& rec) {
    return "[rcvtrmf] Ordr Tran: |" + rec.substr(0, 126) + "|\r\n";
}

std::string log_of(const fsys::path& pos_dir) { return testsupport::read_file(pos_dir / "TKV_FS.Log"); }

void stop(Spawned& fs) {
    platform::NamedEvent terminate;
    ASSERT_TRUE(terminate.open("TKVTerminateAll"));
    terminate.set();
    EXPECT_EQ(fs.wait_exit(60000), 0);
}

TEST_F(AloneTest, AnOrderFromTheSpoolLeavesNoCardDataInTheLog) {
    site.write("C/TDRIVE/trans04", spool());
    Spawned fs;
    start_fs(fs);
    Link peer = accept_fs();
    register_fs(peer);
    peer.send(4, type1(frames::LCODE_TRANSACTION_SET, {}));
    frames::CTermMsg m;
    ASSERT_TRUE(peer.answer(m));
    std::string log;
    ASSERT_TRUE(poll_for([&] {
        log = log_of(pos_dir);
        return log.find("Ordr Tran") != std::string::npos && log.find("%B") != std::string::npos;
    }));
    stop(fs);
    log = log_of(pos_dir);

    // Masked where the log line is written, by hand: the number keeps its first 6 and last 4
    // digits, the name and everything after it on the track become '*'; time, date, order
    // number, amounts and expiry stay readable.
    std::string card = spool().substr(128, 128);
    card.replace(45, 16, "411111******1111");
    std::string swipe = spool().substr(256, 128);
    swipe.replace(36, kTrack1.size(), "%B411111******1111^**********^********************?");
    EXPECT_NE(log.find(ordr_tran(card)), std::string::npos) << log;
    EXPECT_NE(log.find(ordr_tran(swipe)), std::string::npos) << log;
    for (const char* secret : {"4111111111111111", "DOE/JOHN", "2512101", "111111111"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log";
    }
    // The order itself keeps the number: the queue file is the system of record.
    EXPECT_NE(testsupport::read_file(pos_dir / "order.que").find("4111111111111111"), std::string::npos);
}

TEST_F(AloneTest, FilesFoundDamagedOrHeldOpenAreRefusedOrRebuiltAndReported) {
    // A link at the mailbox's name leading out of the site, and a NONSET.tkv cut short.
    const fsys::path outside = site.path().parent_path() / (site.path().filename().string() + "-outside");
    fsys::create_directories(outside);
    { std::ofstream(outside / "victim.dat") << "not the server's"; }
    fsys::create_symlink(outside / "victim.dat", pos_dir / "FileSock.Dat");
    const std::string damaged(700, ' ');
    site.write("C/Pos/NONSET.tkv", damaged);

    Spawned fs;
    start_fs(fs);
    Link peer = accept_fs();
    register_fs(peer);
    // Function 14 for the running order queue, then a record read to know it was served.
    std::vector<std::uint8_t> name = {'o', 'r', 'd', 'e', 'r', '.', 'Q', 'U', 'E', 0};
    std::vector<std::uint8_t> del = {0, 4, 14, 0, 0, 0, 0, static_cast<std::uint8_t>(name.size())};
    del.insert(del.end(), name.begin(), name.end());
    peer.send(4, del);
    peer.send(4, read_request("17004"));
    frames::CTermMsg m;
    ASSERT_TRUE(peer.answer(m));
    EXPECT_EQ(m.m_addr, 4);
    EXPECT_EQ(m.m_length, 263) << "the record read is the first answer: function 14 answers nothing";
    stop(fs);

    const std::string log = log_of(pos_dir);
    EXPECT_EQ(testsupport::read_file(outside / "victim.dat"), "not the server's");
    const std::string refused = "[open_mailbox] refused " + (pos_dir / "FileSock.Dat").string();
    EXPECT_NE(log.find(refused + ": a link stands at its name"), std::string::npos) << log;
    EXPECT_TRUE(fsys::exists(pos_dir / "order.que"));
    EXPECT_NE(log.find("[delete_file] refused, the server holds it open: order.QUE"), std::string::npos) << log;
    EXPECT_EQ(testsupport::read_file(pos_dir / "NONSET.B01"), damaged);
    EXPECT_EQ(fsys::file_size(pos_dir / "NONSET.tkv"), 71u * 128);
    EXPECT_NE(log.find("[update_nonset_totals] NONSET.tkv damaged (size 700 bytes, not 9088, record 0 damaged): "
                       "kept as NONSET.B01, rebuilt"),
              std::string::npos)
        << log;
    fsys::remove_all(outside);
}

}  // namespace
}  // namespace pos::fs::e2e
