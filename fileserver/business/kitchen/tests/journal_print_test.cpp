// The printed journal on remote printer 1, laid out by hand from the record.
#include <gtest/gtest.h>

#include "fileserver/business/kitchen/tests/kitchen_test_site.h"

namespace pos::biz::testing {
namespace {

const std::string kJournalPrefix = "\\\x11\x11\x11";  // COM1 channel 1, three times

// A header ('0' at byte 8) with '1' at both 39 and 78, which print mode 1 accepts as well. The
// "003" at 36 and the "12345" at 79 print side by side as "00312345".
Line header_record() {
    return Line()
        .at(0, "0017")
        .at(4, "1230")
        .set(8, '0')
        .at(9, "061524")
        .at(20, "001042")
        .at(36, "003")
        .set(39, '1')
        .at(45, "   20.50    1.64")
        .set(78, '1')
        .at(79, "12345")
        .at(90, "0042");
}

TEST(JournalPrint, HeadersAndLinesAreTwoLinesAndTimeRecordsFour) {
    KitchenSite k;
    k.kitchen.journal_print_record(header_record().b);
    std::string want = kJournalPrefix + "\r\n";
    want += "H#001042-0017 06-15-24 12:30 00312345   \r\n";
    want += "   20.50    1.64                 1 0042 \r\n";
    EXPECT_EQ(k.spooled(1), want);

    // The text at 45 starts the second printed line and the name at 36 ends it. The name's leading
    // '0' comes out as a blank, so "0URGER  " prints as " URGER  ".
    Line line = Line()
                    .at(0, "0018")
                    .at(4, "1231")
                    .set(8, '1')
                    .at(9, "061524")
                    .at(20, "001042")
                    .at(30, "10100")
                    .at(36, "0URGER  ")
                    .at(45, "NO ONION");
    k.kitchen.journal_print_record(line.b);
    // The expected text grows because nothing takes the spool out between records. No second
    // address prefix is expected, as the journal was also the last to write to this printer.
    want += "\r\nT#001042-0018 06-15-24 12:31 10100      \r\n";
    want += "NO ONION                         URGER  \r\n";
    EXPECT_EQ(k.spooled(1), want);

    Line time_record;
    // The alphabet runs on across the 40-byte cuts, so the printed pieces begin with A, O, C and Q
    // and a wrong offset would show. The '2' put at byte 8 afterwards is what makes this a time
    // record.
    for (int i = 0; i < 126; ++i) time_record.b[i] = static_cast<std::uint8_t>('A' + i % 26);
    time_record.set(8, '2');
    k.kitchen.journal_print_record(time_record.b);
    const std::string t(reinterpret_cast<const char*>(time_record.b), 126);
    // 126 bytes make three full lines and 6 characters over, which are filled up with 34 blanks to
    // the 40 columns.
    want += "\r\n" + t.substr(0, 40) + "\r\n" + t.substr(40, 40) + "\r\n" + t.substr(80, 40) + "\r\n" +
            t.substr(120, 6) + std::string(34, ' ') + "\r\n";
    EXPECT_EQ(k.spooled(1), want);
}

TEST(JournalPrint, CardNumbersShowOnlyTheirLastFourDigits) {
    KitchenSite k;
    Line card = Line()
                    .at(0, "0019")
                    .set(8, '1')
                    .at(30, "90005")
                    .at(36, "VISA    ")
                    .at(45, "4111111111111111")
                    .set(79, '5');
    k.kitchen.journal_print_record(card.b);
    const std::string j = k.spooled(1);
    EXPECT_NE(j.find("************1111                VISA    "), std::string::npos) << j;
    // Looks for the start of the number anywhere in the spool, so an unmasked copy next to the
    // masked one would fail too.
    EXPECT_EQ(j.find("411111"), std::string::npos);
    // Any long run of digits in a line's text, whatever the line.
    std::string text = "REF 5500000000000004 OK";
    // 16 digits become 12 stars and the last four, and the words around them stay. The 6 digits of
    // the table number below are left as they are.
    mask_journal_card_digits(text, false);
    EXPECT_EQ(text, "REF ************0004 OK");
    std::string short_run = "TABLE 123456";
    mask_journal_card_digits(short_run, false);
    EXPECT_EQ(short_run, "TABLE 123456");
    // A card number of 12 digits in the text of an ordinary line reaches the paper masked too.
    Line note = Line().at(0, "0020").set(8, '1').at(30, "10100").at(45, "ACCT 601100009012").set(79, 'F');
    k.kitchen.journal_print_record(note.b);
    const std::string j2 = k.spooled(1);
    EXPECT_NE(j2.find("ACCT ********9012"), std::string::npos) << j2;
    // The 12 digits keep only 9012, so the first eight must not appear anywhere in the spool.
    EXPECT_EQ(j2.find("60110000"), std::string::npos);
}

TEST(JournalPrint, ThePrintModeChoosesTheRecords) {
    struct Case {
        int mode;
        Line record;
        bool printed;
        const char* name;
    };
    // Byte 8 tells the kind of record: '0' a header, '1' a line, '2' a time record, '3' a control
    // record. For lines, mode 1 goes on to byte 79, and a header needs '1' at 78 as well as at 39.
    const Case cases[] = {
        {2, Line().set(8, '3'), true, "mode 2: a control record"},
        {1, Line().set(8, '1').set(79, 'F'), true, "mode 1: a fuel line"},
        {1, Line().set(8, '1').set(79, 'C'), true, "mode 1: a 'C' line"},
        {1, Line().set(8, '1').set(79, 'i'), false, "mode 1: an item line"},
        {1, Line().set(8, '0').set(39, '1').set(78, '1'), true, "mode 1: a closed, printed header"},
        {1, Line().set(8, '0').set(39, '1'), false, "mode 1: a closed header"},
        {1, Line().set(8, '2'), true, "mode 1: a time record"},
        {0, Line().set(8, '1').set(79, 'F'), false, "mode 0"},
        {3, Line().set(8, '2'), false, "mode 3"},
    };
    for (const auto& c : cases) {
        // Each case gets a kitchen of its own, so its spool starts empty and any text in it comes
        // from this one record.
        KitchenSite k(kitchen_records(20, c.mode));
        k.kitchen.journal_print_record(c.record.b);
        EXPECT_EQ(!k.spooled(1).empty(), c.printed) << c.name;
    }
}

// The journal printer's address is its location x 16 + its channel, three times: the location
// alone would print on whatever channel the multiplexer last selected.
TEST(JournalPrint, TheAddressIsTheLocationTimesSixteenPlusTheChannel) {
    struct Case {
        int location, channel;
        std::string prefix;  // empty: no journal
    };
    // Location 3 with channel 7 gives 3 x 16 + 7 = 55, which is 0x37. Channel 16 at location 1
    // would give 32, the same byte as location 2 with channel 0, so such a printer gets no journal
    // at all.
    const Case cases[] = {
        {1, 1, "\\\x11\x11\x11"},
        {3, 7, "\\\x37\x37\x37"},
        {2, 15, "\\\x2F\x2F\x2F"},
        {4, 0, "\\\x40\x40\x40"},
        {6, 1, ""},   // no port
        {1, 16, ""},  // the channel would spill into the port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.location) + "/" + std::to_string(c.channel));
        auto records = kitchen_records();
        // The words at 134 and 174 are printer 1's location and channel. They must be set before
        // the site is built, which loads its routing from these records.
        records[2]
            .u16(134, static_cast<std::uint16_t>(c.location))
            .u16(174, static_cast<std::uint16_t>(c.channel));
        KitchenSite k(records);
        k.kitchen.journal_print_record(header_record().b);
        const std::string spooled = k.spooled(1);
        if (c.prefix.empty()) {
            EXPECT_EQ(spooled, "");
        } else {
            // The prefix is four bytes: the backslash and the address three times.
            EXPECT_EQ(spooled.substr(0, 4), c.prefix);
            EXPECT_EQ(occurrences(spooled, "H#001042-0017"), 1);
        }
    }
}

TEST(JournalPrint, TheAddressGoesInWheneverTheLastPrefixWasAnother) {
    auto records = kitchen_records();
    // Printer 1 prints the journal and the bar's category 20 too (group 20 -> printer 1, 5).
    records.back().u16(184, 1).u16(186, 5);
    KitchenSite k(records);
    k.kitchen.journal_print_record(header_record().b);
    k.kitchen.journal_print_record(header_record().b);
    // The second record follows under the prefix of the first, so two records need only one.
    EXPECT_EQ(occurrences(k.spooled(1), kJournalPrefix), 1);
    k.post({item("50100", "COLA    ")});  // a ticket with prefix printer 1, 5, 5
    EXPECT_EQ(occurrences(k.spooled(1), "\\\x11\x22\x22"), 1);
    k.kitchen.journal_print_record(header_record().b);
    // The ticket left the multiplexer on another address, so the journal has to name its own
    // again. The count covers the whole spool, hence 2.
    EXPECT_EQ(occurrences(k.spooled(1), kJournalPrefix), 2);
}

}  // namespace
}  // namespace pos::biz::testing
