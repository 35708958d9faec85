// The spool file and its rings: layout on disk, prefixes, the wrap, a full ring, the readers.
#include <string>

#include "fileserver/service/routing/line_states.h"
#include "fileserver/service/routing/tests/routing_fixture.h"
#include "platform/paths.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::routing::testing {
namespace {

// Puts text into the printers' rings and compares what comes out through the spool's own readers,
// the worker's passes and the file itself. What one reader has taken is gone for the next, so the
// order of calls within a test matters. Most tests run on the routing fixture. The one for a file
// that cannot be made uses a file system with injected faults instead, and the one for the off
// line needs no spool at all.
class RemoteSpoolTest : public RoutingFixture {
  protected:
    std::string read_all_chars(int printer) {
        std::string got;
        // The comparison is made on the full 16 bits, before the cast. 0xFFFF ends the loop, while
        // 0x00FF only marks a break in the text and must not become a character.
        for (std::uint16_t c; (c = spool.spool_get_char(printer)) != kSpoolNothing;)
            if (c != kSpoolTextEnd) got += static_cast<char>(c);
        return got;
    }
};

TEST_F(RemoteSpoolTest, TheFileIsMadeAnewAndHoldsEachPrintersRegion) {
    const auto path = platform::resolve_path(kRemoteSpoolName);
    EXPECT_EQ(std::filesystem::file_size(path), 200000u);
    put(3, "\\\x13\x13\x13HELLO");
    std::string file = testsupport::read_file(path);
    // Printer 3's region starts at (3 - 1) x 10 000 = 20 000. Four prefix bytes and five letters
    // fill 20 000 to 20 008, so 20 009 is the first untouched byte.
    EXPECT_EQ(file.substr(20000, 9), "\\\x13\x13\x13HELLO");
    EXPECT_EQ(file.substr(20009, 5), std::string(5, '\0'));
    EXPECT_EQ(file.substr(0, 20000), std::string(20000, '\0'));
}

TEST_F(RemoteSpoolTest, TextAcrossTheWrapIsPrintedInOrder) {
    const std::string first = kPrefix13() + std::string(9986, 'x');  // 9 990 bytes
    put(1, first);
    // This pass has to empty the ring before the second text: 9 990 waiting bytes and 30 more
    // would be 10 020, over the region's 10 000, and the put would be refused.
    pass_at(0);
    ASSERT_EQ(com(1).received(3).size(), 9986u);
    EXPECT_EQ(spool.state(1).read, 9990u);
    std::string second = "\\\x13\x13\x13";
    for (int i = 0; i < 26; ++i) second += static_cast<char>('A' + i);  // 30 bytes: 10 before the end
    put(1, second);
    // Ten bytes at the end of printer 1's region, twenty at its beginning.
    const std::string file = testsupport::read_file(platform::resolve_path(kRemoteSpoolName));
    EXPECT_EQ(file.substr(9990, 10),
              "\\\x13\x13\x13"
              "ABCDEF");
    // These bytes held the start of the first text. They may be written over only because that
    // text has been printed.
    EXPECT_EQ(file.substr(0, 20), "GHIJKLMNOPQRSTUVWXYZ");
    pass_at(1);
    // Prefix bytes are not printed, so the second text starts at 9 986 in what the printer
    // received, not at 9 990.
    EXPECT_EQ(com(1).received(3).substr(9986), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(RemoteSpoolTest, ATextEndingExactlyOnTheWrapIsPrintedWithoutWaitingForMore) {
    put(1, kPrefix13() + std::string(9966, 'x'));  // 9 970 bytes
    pass_at(0);
    // 9 970 + 4 + 26 = 10 000, which wraps to 0. The write offset is now below the read offset,
    // yet 30 bytes are waiting.
    put(1, kPrefix13() + std::string(26, 'y'));  // ends at byte 9 999: the write offset is 0 again
    EXPECT_EQ(spool.state(1).read, 9970u);
    pass_at(1);
    EXPECT_EQ(com(1).received(3).substr(9966), std::string(26, 'y'));
    EXPECT_FALSE(spool.has_work(1));
}

TEST_F(RemoteSpoolTest, AFullRingRefusesTextAndNeverWritesOverWhatWaits) {
    com(1).set_ready(3, false);
    put(1, kPrefix13() + std::string(9996, 'a'));  // 10 000 bytes pending
    // With 4 + 9 996 bytes waiting, the write offset is back at the read offset, just as in an
    // empty ring. The spool has to tell the two apart.
    EXPECT_EQ(spool.room(1), 0u);
    const std::string next = kPrefix13() + "NEXT";
    // Called directly because the fixture's put asserts success.
    EXPECT_FALSE(spool.put_text(1, reinterpret_cast<const std::uint8_t*>(next.data()), next.size()));
    EXPECT_EQ(spool.spool_put_char(1, 'z'), 0);
    com(1).set_ready(3, true);
    pass_at(1);
    // Neither "NEXT" nor the 'z' follows the text, so a refused put leaves nothing behind.
    EXPECT_EQ(com(1).received(3), std::string(9996, 'a'));
    // Room again.
    put(1, next);
    pass_at(2);
    EXPECT_EQ(com(1).received(3).substr(9996), "NEXT");
}

TEST_F(RemoteSpoolTest, PrefixesOfFewerLocationsEndWithAByteAbove5xAndDoNotReachThePrinter) {
    // Two locations and an end byte; then a second prefix right behind the first.
    put(1, "\\\x23\x14\x60\\\x13\x13\x13OK");
    EXPECT_EQ(read_all_chars(1), "OK");
    // The first prefix gave port 2 channel 3 and port 1 channel 4. The second one, with no text
    // between them, replaces both.
    EXPECT_EQ(spool.location(1, 0), (Location{1, 3}));
    EXPECT_EQ(spool.location(1, 1), (Location{1, 3}));
    put(2, "\\\x23\x14\x70X");
    EXPECT_EQ(read_all_chars(2), "X");
    EXPECT_EQ(spool.location(2, 0), (Location{2, 3}));
    EXPECT_EQ(spool.location(2, 1), (Location{1, 4}));
    // A location that the prefix does not name reads as port 0, the one that throws text away.
    EXPECT_EQ(spool.location(2, 2), (Location{0, 0}));
}

TEST_F(RemoteSpoolTest, TheSharedReaderAnswersNothingTextEndAndPort5) {
    EXPECT_EQ(spool.spool_get_char(9), kSpoolNothing);
    // There are 20 printers; a number outside them is answered like an empty ring.
    EXPECT_EQ(spool.spool_get_char(21), kSpoolNothing);
    // The literal is split because A and B are hex digits: joined, \x59AB would be read as a
    // single escape.
    put(9,
        "\\\x59\x59\x59"
        "AB");
    EXPECT_EQ(spool.spool_get_char(9), kSpoolTextEnd);  // the prefix names port 5
    EXPECT_EQ(spool.spool_get_char(9), 'A');
    EXPECT_EQ(spool.spool_get_char(9), 'B');
    EXPECT_EQ(spool.spool_get_char(9), kSpoolNothing);
    put(9, "\\\x13\xFF");  // a prefix cut short
    EXPECT_EQ(spool.spool_get_char(9), kSpoolTextEnd);
}

TEST_F(RemoteSpoolTest, ThePort5ReaderTakesOnlyPort5TextAndLeavesTicketsToTheWorker) {
    put(9,
        "\\\x59\x59\x59"
        "REPORT"
        "\\\x13\x13\x13"
        "TICKET");
    std::string got;
    // Nothing is filtered here, so a kSpoolTextEnd would land in the result as a 0xFF character
    // and fail the comparison.
    for (std::uint16_t c; (c = spool.get_port5_char(9)) != kSpoolNothing;) got += static_cast<char>(c);
    EXPECT_EQ(got, "REPORT");
    // Asking again must not eat into the ticket: its prefix has set the location, but the T stays
    // for the worker.
    EXPECT_EQ(spool.get_port5_char(9), kSpoolNothing);
    EXPECT_EQ(spool.location(9, 0), (Location{1, 3}));
    pass_at(0);
    EXPECT_EQ(com(1).received(3), "TICKET");
    // Text behind a ticket's prefix is never taken by the report.
    put(10,
        "\\\x13\x13\x13"
        "KITCHEN");
    EXPECT_EQ(spool.get_port5_char(10), kSpoolNothing);
    EXPECT_EQ(spool.get_port5_char(10), kSpoolNothing);
    pass_at(1);
    EXPECT_EQ(com(1).received(3), "TICKETKITCHEN");
}

TEST_F(RemoteSpoolTest, DiscardTakesThePrefixesOfTheTextItThrowsAway) {
    put(4,
        "\\\x13\x13\x13"
        "ab"
        "\\\x24\x24\x24"
        "cd");
    spool.set_held(4, 'z');
    // The held 'z' counts along with "ab" and "cd", 1 + 2 + 2 = 5; the eight prefix bytes do not.
    EXPECT_EQ(spool.discard(4), 5u);
    EXPECT_EQ(spool.location(4, 0), (Location{2, 4}));
    EXPECT_FALSE(spool.has_work(4));
}

TEST(RemoteSpoolPrepare, AFileThatCannotBeMadeIsShownAtMostEvery30Seconds) {
    testsupport::TempSiteRoot site;
    testsupport::FaultFileSystem fs;
    fs.fail_open(true);
    RemoteSpool spool(fs);
    std::vector<std::string> shown;
    std::int64_t now = 0;
    RoutingOutputs out;
    out.now_ms = [&] { return now; };
    out.show = [&](int kind, std::string_view text) {
        shown.push_back(std::to_string(kind) + ":" + std::string(text));
    };
    spool.set_outputs(out);
    // The first failure comes at time 0 and must be shown, so the limit cannot simply count from a
    // start value of 0. At 29 s it is too soon, and at exactly 30 s the message is due again.
    EXPECT_FALSE(spool.prepare());
    now = 29000;
    EXPECT_FALSE(spool.prepare());
    now = 30000;
    EXPECT_FALSE(spool.prepare());
    ASSERT_EQ(shown.size(), 2u);
    // rfind from position 0 tests only the beginning, as the error text behind it depends on the
    // system.
    EXPECT_EQ(shown[0].rfind("3:C:\\TDrive\\Remotes.Spl, Init Open Error: ", 0), 0u) << shown[0];
    EXPECT_EQ(spool.spool_put_char(1, 'x'), 0);
    fs.heal();
    EXPECT_TRUE(spool.prepare());
    EXPECT_EQ(spool.spool_put_char(1, 'x'), 1);
    // A write that fails leaves the ring as it was.
    fs.fail_after_writes(0);
    EXPECT_EQ(spool.spool_put_char(1, 'y'), 0);
    // Only the 'x' counts; the failed 'y' did not move the write position.
    EXPECT_EQ(spool.pending(1), 1u);
    EXPECT_EQ(shown.back().rfind("3:Write Error: ", 0), 0u) << shown.back();
}

TEST(PrinterOffLine, NamesEachLocationThatIsOffUpTo73Characters) {
    LineStates states{};
    EXPECT_EQ(printer_off_line(states), "");
    states[2][7].kind = LineState::kOff;
    EXPECT_EQ(printer_off_line(states), "PR OFF:   2:07   ");
    // The heading takes 10 characters and each entry 7, so one entry gives 17 and nine give 10 +
    // 63 = 73.
    EXPECT_EQ(printer_off_line(states).size(), 17u);
    // Entries go port by port, so channels 0 to 8 of port 1 fill the line and 2:07, still off, no
    // longer appears.
    for (int ch = 0; ch < 16; ++ch) states[1][static_cast<std::size_t>(ch)].kind = LineState::kOff;
    states[3][2].kind = LineState::kNotReady;
    std::vector<std::string> stages;
    const std::string line = printer_off_line(states, &stages);
    // Nine entries bring the line to 73 characters; no more are added.
    EXPECT_EQ(line, "PR OFF:   1:00   1:01   1:02   1:03   1:04   1:05   1:06   1:07   1:08   ");
    EXPECT_EQ(stages.size(), 9u);
    EXPECT_EQ(stages.front(), "PR OFF:   1:00   ");
}


// A ticket is done once its printer has printed its last character, or once its text is thrown
// away; text moved on to another printer takes its tickets with it.
TEST_F(RemoteSpoolTest, ATicketIsDoneOnceItsLastCharacterIsPrintedOrItIsThrownAway) {
    std::vector<std::string> done;
    spool.set_on_ticket_done([&](int printer, long id, bool printed) {
        done.push_back(std::to_string(printer) + ":" + std::to_string(id) + (printed ? " printed" : " thrown"));
    });
    auto ticket = [&](int printer, const std::string& text, long id) {
        ASSERT_TRUE(spool.put_ticket(printer, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), id));
    };
    auto print = [&](int printer, int chars) {
        std::uint8_t c = 0;
        for (int i = 0; i < chars && spool.read_next(printer, &c) == SpoolRead::kChar; ++i) {
            // Holding the character and then clearing it with -1 plays the part of a successful
            // send; the clearing is what counts as printed.
            spool.set_held(printer, c);
            spool.set_held(printer, -1);
        }
    };
    ticket(1, kPrefix13() + "AB", 7);
    ticket(1, kPrefix13() + "CD", 8);
    print(1, 1);
    EXPECT_TRUE(done.empty());
    // Taken but held (not yet printed): not done.
    std::uint8_t c = 0;
    ASSERT_EQ(spool.read_next(1, &c), SpoolRead::kChar);
    spool.set_held(1, c);
    EXPECT_TRUE(done.empty());
    spool.set_held(1, -1);
    EXPECT_EQ(done, std::vector<std::string>{"1:7 printed"});
    print(1, 1);
    // The C was printed but the D is thrown away, and the ticket's last character decides: ticket
    // 8 is reported as thrown.
    spool.discard(1);
    EXPECT_EQ(done, (std::vector<std::string>{"1:7 printed", "1:8 thrown"}));

    done.clear();
    ticket(2, kPrefix13() + "XYZ", 9);
    ASSERT_TRUE(spool.forward(2, 3));  // on to printer 3, whose text a report reads (port 5)
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(spool.get_port5_char(3), 'X');
    EXPECT_EQ(spool.get_port5_char(3), 'Y');
    EXPECT_TRUE(done.empty());
    // This reader has no held step, so taking the last character finishes the ticket, now under
    // printer 3's number.
    EXPECT_EQ(spool.get_port5_char(3), 'Z');
    EXPECT_EQ(done, std::vector<std::string>{"3:9 printed"});
}

}  // namespace
}  // namespace pos::routing::testing
