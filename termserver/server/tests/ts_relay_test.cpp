// The relay between terminals and the file server over real loopback connections: addresses,
// the sender checks, partial and broken frames, and the sweep of dropped links.
#include <gtest/gtest.h>

#include "common/frames/frame_builders.h"
#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;

class RelayTest : public DocTest {};

TEST_F(RelayTest, WithoutFileServerATerminalRequestGetsTwoNulBytes) {
    auto t5 = connect();
    t5->send(t1req(5, 2, words({1}) + std::string(22, 'K')));
    CTermMsg answer = expect_frame(*t5);
    EXPECT_EQ(answer.m_addr, 5);
    EXPECT_EQ(body_of(answer), std::string("\0\0", 2));
    EXPECT_EQ(doc->view().status_bar(), "Term 5 No TKV_FS Socket, Msg Discarded");
}

TEST_F(RelayTest, LogonAnswerIsTheRequestTurnedRound) {
    auto fs = connect();
    file_server_ports.insert(fs->socket().local_port());
    fs->send(t2req(3, FUN_LOGON, 0, 0, 0, "0001111"));
    CTermMsg a = expect_frame(*fs);
    EXPECT_EQ(a.m_addr, 3);
    ASSERT_EQ(a.m_length, 62);
    // dest and source exchanged, fun 200, subfun 0, flag as sent, rec_no 0, msg_length 58.
    EXPECT_EQ(body_of(a).substr(0, 8), bytes({3, 1, 200, 0, 0, 0, 0, 58}));
    for (int addr : {4, 5, 6, 7}) EXPECT_TRUE(doc->terminal_configured(addr)) << addr;
    for (int addr : {1, 2, 3, 8, 32}) EXPECT_FALSE(doc->terminal_configured(addr)) << addr;
}

TEST_F(RelayTest, RequestReachesFileServerUnchangedAndItsAnswerOnlyThatTerminal) {
    auto fs = file_server();
    auto t5 = terminal(5);
    auto t6 = terminal(6);

    const CTermMsg request = t1req(5, 2, words({1}) + "12000123              ");
    t5->send(request);
    CTermMsg got = expect_frame(*fs);
    EXPECT_EQ(got.m_addr, 5);
    EXPECT_EQ(body_of(got), body_of(request));

    fs->send(raw_frame(5, "\x02 answer for five"));
    fs->send(raw_frame(6, "\x02 marker for six"));
    CTermMsg a5 = expect_frame(*t5);
    EXPECT_EQ(a5.m_addr, 5);
    EXPECT_EQ(body_of(a5), "\x02 answer for five");
    CTermMsg a6 = expect_frame(*t6);
    EXPECT_EQ(body_of(a6), "\x02 marker for six");
}

TEST_F(RelayTest, AConnectionKeepsTheAddressOfItsFirstFrame) {
    auto fs = file_server();
    auto t5 = terminal(5);
    t5->send(t1req(9, 2, words({1}) + std::string(22, 'A')));
    EXPECT_EQ(expect_frame(*fs).m_addr, 5);
    // Claiming the file server's address later changes nothing either.
    t5->send(t1req(3, 2, words({1}) + std::string(22, 'B')));
    CTermMsg got = expect_frame(*fs);
    EXPECT_EQ(got.m_addr, 5);
    EXPECT_EQ(doc->file_server_link(), doc->sockets()[0].get());
}

TEST_F(RelayTest, OnlyAPeerOfThisMachineCanBeTheFileServer) {
    DocumentOptions o;
    o.is_local_peer = [](const std::string&) { return false; };
    make_doc(o);
    auto impostor = connect();
    impostor->send(t2req(3, FUN_LOGON, 0, 0, 0, "0001111"));
    impostor->send(t1req(3, 17, std::string(20, 'x')));
    auto t5 = connect();
    t5->send(t1req(5, 2, words({1}) + std::string(22, 'K')));
    // The terminal's request finds no file server: the impostor was not taken for one.
    EXPECT_EQ(body_of(expect_frame(*t5)), std::string("\0\0", 2));
    EXPECT_EQ(doc->file_server_link(), nullptr);
    EXPECT_FALSE(doc->terminal_configured(5));
    CTermMsg none;
    EXPECT_FALSE(impostor->poll_frame(none));
    EXPECT_TRUE(host.traced("File server address refused"));
}

TEST_F(RelayTest, NoPeerSpeaksAsTheTerminalServer) {
    auto fs = file_server();
    auto p = connect();
    p->send(t1req(1, 2, words({1}) + std::string(22, 'K')));
    p->send(t1req(1, 12, words({96, 0})));
    // Neither reaches the file server, and the connection is closed: the next thing the file
    // server gets is the terminal's frame.
    EXPECT_TRUE(gone(*p));
    auto t5 = terminal(5);
    t5->send(t1req(5, 2, words({1}) + std::string(22, 'Z')));
    EXPECT_EQ(expect_frame(*fs).m_addr, 5);
    EXPECT_TRUE(host.traced("refused: address 1 is the terminal server's own"));
}

TEST_F(RelayTest, FileServerFramesForTheTerminalServerOrNobodyAreDropped) {
    auto fs = file_server();
    auto t5 = terminal(5);
    fs->send(raw_frame(1, "  "));
    fs->send(raw_frame(0, "  "));
    fs->send(raw_frame(1, "an answer to one of our own requests"));
    fs->send(raw_frame(7, "for a terminal that is not there"));
    EXPECT_TRUE(pump_until([&] { return doc->view().status_bar() == "No Term 7 Socket, Msg Discarded"; }));
    expect_nothing_before_echo(*t5, 5);
    expect_nothing_before_echo(*fs, 3);
}

TEST_F(RelayTest, FileServerFramesAddressedToItselfAreServedHere) {
    auto fs = file_server();
    DisplayRecord rec;
    rec.kind = kDisplayTerminalLine;
    rec.terminal = 5;
    rec.text = "Posting order 17";
    fs->send(make_status_display_frame(3, rec));
    CTermMsg a = expect_frame(*fs);
    EXPECT_EQ(a.m_addr, 3);
    EXPECT_EQ(body_of(a), "  ");  // the empty answer: never a frame of length 0
    EXPECT_EQ(doc->view().terminal_line(5).substr(0, 19), "05 Posting order 17");
}

TEST_F(RelayTest, APartialFrameHoldsUpNobodyAndIsReadWholeLater) {
    auto fs = file_server();
    auto t4 = terminal(4);
    auto t5 = terminal(5);
    const CTermMsg slow = t1req(4, 2, words({1}) + "SLOW KEY              ");
    auto wire = encode_frame(slow);
    t4->send_raw(std::vector<std::uint8_t>(wire.begin(), wire.begin() + 7));

    for (int i = 0; i < 3; ++i) {
        t5->send(t1req(5, 2, words({1}) + "FAST KEY " + std::to_string(i) + "            "));
        CTermMsg got = expect_frame(*fs);
        EXPECT_EQ(got.m_addr, 5);
        fs->send(raw_frame(5, "\x02 ok"));
        expect_frame(*t5);
    }
    t4->send_raw(std::vector<std::uint8_t>(wire.begin() + 7, wire.end()));
    CTermMsg got = expect_frame(*fs);
    EXPECT_EQ(got.m_addr, 4);
    EXPECT_EQ(body_of(got), body_of(slow));
}

TEST_F(RelayTest, AFrameOfTheLongestLengthGoesOnAndALongerOneClosesTheConnection) {
    auto fs = file_server();
    auto t5 = terminal(5);
    const CTermMsg longest = t1req(5, 2, words({1}) + std::string(1032 - 10, 'L'));  // exactly 1032
    ASSERT_EQ(longest.m_length, 1032);
    t5->send(longest);
    CTermMsg got = expect_frame(*fs);
    EXPECT_EQ(got.m_length, 1032);
    EXPECT_EQ(body_of(got), body_of(longest));
    // No peer of the site sends a longer frame: nothing after it is taken.
    t5->send_raw(bytes({5, 0, 0x09, 0x04}) + std::string(40, 'j'));  // length 1033
    t5->send(t1req(5, 2, words({1}) + std::string(22, 'A')));
    EXPECT_TRUE(gone(*t5));
    EXPECT_TRUE(host.traced("Bad Length: 1033"));
    EXPECT_TRUE(host.traced("refused: a frame length of 1033"));
    expect_nothing_before_echo(*fs, 3);
}

TEST_F(RelayTest, APeerThatClosesInsideAFrameGivesNoFrameAndItsConnectionGoes) {
    auto fs = file_server();
    auto t5 = connect();
    t5->send_raw(bytes({5, 0}));  // the address word, then nothing more
    t5->close();
    EXPECT_TRUE(gone(*t5));
    expect_nothing_before_echo(*fs, 3);
}

TEST_F(RelayTest, ADroppedTerminalIsReportedAtOnce) {
    auto fs = file_server();
    auto t2 = credit_program();
    auto t5 = terminal(5);
    ticks(1);  // the first tick sweeps; the next sweep would be 51 ticks later
    t5->close();
    t2->close();
    // Gone without waiting for a sweep.
    EXPECT_TRUE(pump_until([&] { return doc->sockets().size() == 1u; }));
    CTermMsg notice = expect_frame(*fs);
    EXPECT_EQ(notice.m_addr, 1);
    // Four colons, lcode 12, mslng 6, words 98, 3 and the terminal's address.
    EXPECT_EQ(body_of(notice), std::string("::::") + words({12, 6, 98, 3, 5}));
    // The credit program's link (address 2) is not reported.
    expect_nothing_before_echo(*fs, 3);
    EXPECT_EQ(doc->view().status_bar(), "Socket Connection  1");
}

TEST_F(RelayTest, AReconnectedTerminalGetsItsAnswers) {
    auto fs = file_server();
    auto old5 = terminal(5);
    old5->close();
    EXPECT_TRUE(gone(*old5));
    auto new5 = terminal(5);
    fs->send(raw_frame(5, "\x02 for the new link"));
    EXPECT_EQ(body_of(expect_frame(*new5)), "\x02 for the new link");
}

TEST_F(RelayTest, ARemovedConnectionTakesItsQueuedFramesWithIt) {
    auto t5 = terminal(5);
    // Waits for its file (up to 1 s): it stays queued.
    t5->send(t2req(5, FUN_SEND_FILE, 0, 0, 1, "missing.dat"));
    EXPECT_TRUE(pump_until([&] { return doc->pending().size() == 1; }));
    t5->close();
    EXPECT_TRUE(gone(*t5));
    EXPECT_TRUE(doc->pending().empty());
    EXPECT_TRUE(doc->sockets().empty());
}

TEST_F(RelayTest, TracesNeverShowAFullCardNumber) {
    auto fs = file_server();
    auto t5 = terminal(5);
    t5->send(t1req(5, 9, "4111111111111111=2512101000000000"));
    expect_frame(*fs);
    ASSERT_FALSE(host.traces.empty());
    for (const auto& line : host.traces) {
        EXPECT_EQ(line.find("4111111111111111"), std::string::npos) << line;
        EXPECT_EQ(line.find("2512101000000000"), std::string::npos) << line;
    }
    EXPECT_TRUE(host.traced("411111******1111"));
}

TEST_F(RelayTest, APeerThatStopsReadingIsClosedInsteadOfHoldingTheServer) {
    auto fs = file_server();
    auto t5 = terminal(5);
    // The terminal never reads: what the kernel does not take waits in the connection's queue,
    // and past its limit the link is closed; the file server is served throughout.
    const CTermMsg big = raw_frame(5, std::string(1032, 'b'));
    const std::uint16_t port = t5->socket().local_port();
    int sent = 0;
    EXPECT_TRUE(pump_until([&] {
        fs->send(big);
        ++sent;
        return accepted(port) == nullptr;
    }, 60000));
    EXPECT_GT(sent, 100);
    // The file server hears that the terminal's link dropped, and nothing else.
    EXPECT_EQ(body_of(expect_frame(*fs)), std::string("::::") + words({12, 6, 98, 3, 5}));
    expect_nothing_before_echo(*fs, 3);
}

}  // namespace
}  // namespace pos::ts
