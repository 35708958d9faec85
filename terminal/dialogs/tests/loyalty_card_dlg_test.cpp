// The loyalty account panel on its own: the account reply shown (fields, status line, the PLU list
// with the item index's names and the strategy texts), the summary and accept records byte by byte,
// the add-funds entry, a new customer's names and the host's add-customer text before the engine's
// byte, Ignore, the status and history printouts and the status file's name.
#include "terminal/dialogs/loyalty_card_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <cstring>
#include <string>
#include <vector>

#include "common/records/record_table.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {
namespace loyalty_test {

using Bytes = std::string;

// Account replies: 0-20 filler, card 21-28, name field 31-54 (last 31-45, first 46-53), funds
// 61-68, then the PLU entries ('|', PLU, strategy, units).
const std::string kKnown =
    std::string("A0000001 10:15:00       12345  BARTHOLOMEWSSONJONATHAN      $12345.67") +
    "|100010501|100021202|100030710  e";
// The name field starts with "No ", which the panel takes as the sign of an unknown card. The
// reply has no PLU entries after the funds.
const std::string kNotOnFile = "A0000001 10:15:00       77777  No customer on file          $    0.00";

// Thirteen entries: PLU 200kk, strategy kk, units kk+20.
std::string thirteen_entries() {
    // The fixed part ends at byte 68 with the funds, so the first '|' lands at 69, as it does in
    // kKnown.
    std::string r = "A0000001 10:15:00    00012003  SMITH          ANNA          $   42.50";
    for (int k = 1; k <= 13; ++k) {
        char entry[16];
        // Every entry is ten characters, so 16 leaves room for the terminator. For k = 1 it is
        // "|200010121" (PLU 20001, strategy 01, units 21), for k = 13 "|200131333".
        std::snprintf(entry, sizeof entry, "|200%02d%02d%02d", k, k, k + 20);
        r += entry;
    }
    return r;
}

// Overwrites in place: the record keeps its length as long as the text ends inside it. A text
// running past the end would lengthen the record, and a start past the end throws.
std::string put_at(std::string record, std::size_t at, const std::string& text) {
    record.replace(at, text.size(), text);
    return record;
}

// Built by count, because a string made from a literal would stop at the first nul.
std::string nuls(std::size_t n) {
    return std::string(n, '\0');
}

// Drives a real panel with every outside call replaced by a lambda of the fixture. The calls that
// reach the host, the engine or the printer write to one shared log, so a test can check their
// order as well as their contents. QtApplicationFirst is a base class, so it is constructed before
// any member and before any widget a test makes.
class LoyaltyPanelTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    LoyaltyPanelTest() {
        // The item index and the items: 10001-10003 at 17-19, a later 10003 that the first hides.
        const struct {
            int record;
            const char* code;
            const char* short_text;
            const char* long_text;
        } items[] = {{17, "10001", "WINGS 10", "CHICKEN WINGS TEN PIECES"},
                     {18, "10002", "COLA 20Z", "COLA TWENTY OUNCE BOTTLE"},
                     {19, "10003", "CHIPS BG", "POTATO CHIPS LARGE BAG  "},
                     {40, "10003", "DUPLICAT", "SHOULD NOT BE SHOWN     "}};
        // The index entry (table 4) and its item (table 5) share a record number, which is how a
        // PLU found in the index leads to its long text. The index holds the PLU in bytes 0-4 and
        // the short text in 5-12; the item starts with the 24-byte long text.
        for (const auto& i : items) {
            char index[16] = {};
            std::memcpy(index, i.code, 5);
            std::memcpy(index + 5, i.short_text, 8);
            access_record_table(tables, kTableWrite, i.record, 4, index);
            char item[85] = {};
            std::memcpy(item, i.long_text, 24);
            access_record_table(tables, kTableWrite, i.record, 5, item);
        }
        // The discount definitions (records 1-100 of their store: table 6's 701-800).
        definitions.assign(100, std::string(128, ' '));
        // Strategies 05 and 12 are each defined twice. For 05 the later definition, 50, must win
        // over 1. For 12 the later one is number 100, store record 800, which lies outside the
        // range the panel searches, so number 2 must win.
        const struct {
            int n;
            const char* strategy;
            const char* text;
        } defs[] = {{1, "05", "BUY ONE GET ONE FREE    "},
                    {2, "12", "TEN PERCENT OFF         "},
                    {50, "05", "HALF PRICE SECOND ITEM  "},
                    {99, "07", "FREE WITH PURCHASE      "},
                    {100, "12", "OUTSIDE RANGE DO NOT USE"}};
        for (const auto& d : defs) {
            // The strategy sits at bytes 3-4 and the text at 20-43. Both replacements have the
            // width of what they replace, so the record stays 128 bytes, the length
            // discount_definition copies.
            definitions[d.n - 1].replace(3, 2, d.strategy);
            definitions[d.n - 1].replace(20, 24, d.text);
        }
        host.exchange = [this](const std::string& text) {
            log.push_back("host " + text);
            return 24;
        };
        // The bytes are kept in put and only the word "text" goes to the log, so order and
        // contents are checked apart. The length is passed on because the record contains nuls.
        host.put_bridge_text = [this](const void* p, std::size_t n) {
            put.assign(static_cast<const char*>(p), n);
            log.push_back("text");
        };
        host.push_input = [this](std::uint8_t b) { log.push_back("byte " + std::to_string(b)); };
        host.print_server_file = [this](const std::string& name) {
            log.push_back("print " + name);
            return true;
        };
        // The callback takes the table first, while access_record_table takes the record first;
        // the two numbers change places here.
        host.read_table = [this](int table, int record, void* buffer) {
            access_record_table(tables, kTableRead, record, table, buffer);
        };
        // Definitions count from 1 and the vector from 0. Numbers outside 1-100 are refused before
        // the index is formed.
        host.discount_definition = [this](int n, void* buffer) {
            if (n < 1 || n > 100) return false;
            std::memcpy(buffer, definitions[static_cast<std::size_t>(n - 1)].data(), 128);
            return true;
        };
        // A fixed time, so the "10:15:00" in the texts to the host can be compared literally.
        host.now = [] {
            std::tm t{};
            t.tm_hour = 10;
            t.tm_min = 15;
            t.tm_sec = 0;
            return t;
        };
    }
    ~LoyaltyPanelTest() override { access_record_table(tables, kTableClear, 0, 0, nullptr); }

    // The panel shows the reply as request 541 hands it; the buffer then.
    std::string show(CLoyaltyCardDlg& panel, const std::string& reply) {
        // The same buffer serves both ways: the reply goes in, and ShowAccount leaves the summary
        // in its place. The 51 bytes are card (0-7), funds (8-15), room for strategies and units
        // (16-49) and a closing nul.
        buffer.put(reply.data(), reply.size());
        panel.ShowAccount(buffer);
        return std::string(reinterpret_cast<const char*>(buffer.bytes().data()), 51);
    }

    std::string row(CLoyaltyCardDlg& panel, int item) {
        std::string r;
        for (int c = 0; c < 6; ++c) r += panel.list()->text(item, c) + "|";
        return r;
    }

    void digits(CLoyaltyCardDlg& panel, const std::string& keys) {
        for (char k : keys) {
            // The digit buttons run 1598-1606 for '1' to '9', with '0' after them at 1607. So '5'
            // gives 1598 + 4 = 1602.
            const int id = k == '0' ? 1607 : 1598 + (k - '1');
            testing::click(panel.button(id));
        }
    }

    RecordTable tables;
    std::vector<std::string> definitions;
    LoyaltyHost host;
    BridgeText buffer;
    // The last record handed to the engine; each hand-over replaces the one before.
    std::string put;
    std::vector<std::string> log;
};

TEST_F(LoyaltyPanelTest, AnAccountShowsItsFieldsAndListsItsPlusLastFirstWithTheirNamesAndStrategyTexts) {
    // The owner is declared before the panel so that the panel is destroyed first. A Qt parent
    // deletes the children it still has, which must not happen to one on the stack.
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    EXPECT_FALSE(panel.isVisible());
    const std::string after = show(panel, kKnown);
    EXPECT_TRUE(panel.isVisible());

    EXPECT_EQ(panel.text(1268), "   12345");
    EXPECT_EQ(panel.text(1265), "BARTHOLOMEWSSONJONATHAN ");
    EXPECT_EQ(panel.text(1448), "BARTHOLOMEWSSON");
    EXPECT_EQ(panel.text(1450), "JONATHAN");
    EXPECT_EQ(panel.text(1212), "12345.67");
    EXPECT_EQ(panel.text(1452), "0.00");
    // The whole amount is selected, so the first digit typed replaces "0.00" instead of following
    // it.
    EXPECT_EQ(panel.edit(1452)->selectedText(), QStringLiteral("0.00"));
    EXPECT_EQ(panel.text(1446), "Funds Available 12345.67");
    EXPECT_EQ(panel.button(1446)->text_colour(), 0xFFFFFFu);
    EXPECT_EQ(panel.button(1446)->face_colour(), 0xFF0000u);
    EXPECT_FALSE(panel.button(1422)->isVisible());
    EXPECT_TRUE(panel.button(1451)->isVisible());

    const char* headings[] = {"PLU # ", "Long Description             ", "ShortDescr", "Stratagy",
                              "Units",  "Strategy Description       "};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(panel.list()->headerItem()->text(c).toStdString(), headings[c]) << c;
    ASSERT_EQ(panel.list()->count(), 3);
    // The last entry on top; the first index record of a PLU gives its names; the last of several
    // definitions of a strategy (within 701-799) gives its text.
    EXPECT_EQ(row(panel, 0), "10003|POTATO CHIPS LARGE BAG  |CHIPS BG|07|10|FREE WITH PURCHASE      |");
    EXPECT_EQ(row(panel, 1), "10002|COLA TWENTY OUNCE BOTTLE|COLA 20Z|12|02|TEN PERCENT OFF         |");
    EXPECT_EQ(row(panel, 2), "10001|CHICKEN WINGS TEN PIECES|WINGS 10|05|01|HALF PRICE SECOND ITEM  |");

    // The summary record: card, funds, then each entry's strategy and units in reply order.
    EXPECT_EQ(after, "   1234512345.67050112020710" + nuls(22) + nuls(1));
    // Showing an account sends nothing to the host and pushes no byte; that waits for a button.
    EXPECT_TRUE(log.empty());
}

TEST_F(LoyaltyPanelTest, AcceptHandsTheAcceptRecordThenByteOneAndHidesThePanel) {
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    show(panel, kKnown);
    testing::click(panel.button(1451));  // Add Funds
    EXPECT_FALSE(panel.list()->isVisible());
    EXPECT_TRUE(panel.button(1598)->isVisible());
    digits(panel, "2500");
    EXPECT_EQ(panel.text(1452), "2500");
    testing::click(panel.button(1398));  // ACCEPT

    // The accept record starts like the summary. The added amount goes to 41-48, and the names, a
    // blank, the card and three blanks to 100-134. The funds at 8 remain those of the reply: the
    // 25.00 is not added to them.
    std::string expected = nuls(135);
    expected = put_at(expected, 0, "   12345");
    expected = put_at(expected, 8, "12345.67");
    expected = put_at(expected, 16, "050112020710");
    expected = put_at(expected, 41, "   25.00");
    expected = put_at(expected, 100, "BARTHOLOMEWSSON");
    expected = put_at(expected, 115, "JONATHAN");
    expected = put_at(expected, 123, " ");
    expected = put_at(expected, 124, "   12345");
    expected = put_at(expected, 132, "   ");
    EXPECT_EQ(put, expected);
    // The record must be in place before the byte, because the byte is what tells the engine to
    // fetch it.
    EXPECT_EQ(log, (std::vector<std::string>{"text", "byte 1"}));
    EXPECT_EQ(panel.text(1452), "   25.00");
    EXPECT_EQ(panel.presentation(), "BARTHOLOMEWSSONJONATHAN               ");
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(LoyaltyPanelTest, TheAddFundsEntryIsCentsWithoutAPointAndATooLargeOneIsRefused) {
    // Without a point the digits are cents, so "7" is 0.07 and "1234567" is 12345.67. With a point
    // they are whole units, and missing decimals are filled in. The result must fit eight
    // characters: 99999.99 just does, while "123456789" (1234567.89) and "100000.00" do not.
    const struct {
        const char* typed;  // into the field from a keyboard
        const char* at41;   // bytes 41-48; none: refused
    } cases[] = {
        {"2500", "   25.00"},     {"25.5", "   25.50"},    {"0.00", "    0.00"},   {"7", "    0.07"},
        {"25.", "   25.00"},      {"1234567", "12345.67"}, {"100", "    1.00"},    {"", "    0.00"},
        {"99999.99", "99999.99"}, {"123456789", nullptr},  {"100000.00", nullptr},
    };
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case shows the account afresh, since an accepted one hides the panel and a refused
        // one leaves its amount in the field.
        show(panel, kKnown);
        log.clear();
        put.clear();
        panel.edit(1452)->clear();
        // insert() runs the field's validator, which setText() would bypass. The check that
        // follows makes sure the field took the text whole, so a refusal comes from ACCEPT and not
        // from the field.
        panel.edit(1452)->insert(QString::fromLatin1(c.typed));
        ASSERT_EQ(panel.text(1452), c.typed);
        testing::click(panel.button(1398));
        if (c.at41) {
            ASSERT_EQ(put.size(), 135u);
            // The ninth byte, at 49, must still be nul: the amount stays within its eight.
            EXPECT_EQ(put.substr(41, 9), std::string(c.at41) + nuls(1));
            EXPECT_EQ(log, (std::vector<std::string>{"text", "byte 1"}));
            EXPECT_FALSE(panel.isVisible());
        } else {
            // Nothing reaches the engine; the panel stays with the amount to mend.
            EXPECT_TRUE(put.empty());
            EXPECT_TRUE(log.empty());
            EXPECT_TRUE(panel.isVisible());
        }
    }
    // A keyboard types digits and a point only.
    show(panel, kKnown);
    panel.edit(1452)->clear();
    // The keys carry only their characters. 'a', '-' and the second point are dropped, which
    // leaves "12.34".
    for (QChar k : QStringLiteral("1a2.-3.4")) testing::key(panel.edit(1452), 0, Qt::NoModifier, QString(k));
    EXPECT_EQ(panel.text(1452), "12.34");
}

TEST_F(LoyaltyPanelTest, TheKeypadAppendsDigitsAndBackDropsTheLast) {
    const struct {
        const char* keys;  // 'B' is Back
        // The entry starts as a selected "0.00", so a first Back empties it rather than leaving
        // "0.0". In "1BB9" the second Back meets an empty field and does nothing.
        const char* shown;
    } cases[] = {{"2500", "2500"}, {"2500B", "250"}, {"B", ""}, {"1BB9", "9"}, {"0", "0"}};
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        show(panel, kKnown);
        testing::click(panel.button(1451));
        EXPECT_EQ(panel.text(1452), "0.00");
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'B')
                testing::click(panel.button(1157));
            else
                digits(panel, std::string(1, *k));
        }
        EXPECT_EQ(panel.text(1452), c.shown);
    }
}

TEST_F(LoyaltyPanelTest, ACustomerNotOnFileGetsPlaceholdersAndAcceptSendsTheNewCustomerBeforeByteTwo) {
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    const std::string after = show(panel, kNotOnFile);
    EXPECT_EQ(panel.text(1446), "Customer Not On File");
    EXPECT_TRUE(panel.button(1422)->isVisible());
    EXPECT_TRUE(panel.edit(1448)->isVisible());
    EXPECT_EQ(panel.text(1448), "LAST NAME");
    EXPECT_EQ(panel.text(1450), "FIRST");
    EXPECT_EQ(panel.list()->count(), 0);
    // Card and funds fill 16 bytes; without PLU entries the other 34 stay nul.
    EXPECT_EQ(after, "   77777    0.00" + nuls(34) + nuls(1));

    // Add Customer, the names typed over the placeholders, each field left for the next.
    testing::click(panel.button(1422));
    EXPECT_EQ(panel.focusWidget(), panel.edit(1448));
    panel.edit(1448)->selectAll();
    panel.edit(1448)->insert(QStringLiteral("DOE"));
    // Return leaves the field. That copies the last name to the name line (1265) and moves the
    // focus on to the first name, and from there to the amount.
    testing::key(panel.edit(1448), Qt::Key_Return);
    EXPECT_EQ(panel.text(1265), "DOE");
    EXPECT_EQ(panel.focusWidget(), panel.edit(1450));
    panel.edit(1450)->selectAll();
    panel.edit(1450)->insert(QStringLiteral("JANE"));
    testing::key(panel.edit(1450), Qt::Key_Return);
    EXPECT_EQ(panel.focusWidget(), panel.edit(1452));
    testing::click(panel.button(1451));
    digits(panel, "5000");
    testing::click(panel.button(1398));

    ASSERT_EQ(log.size(), 3u);
    // The names are set to the right in fields of 15 and 8: twelve blanks before DOE, four before
    // JANE. The host comes first in the log, so it knows the customer by the time the engine reads
    // byte 2.
    EXPECT_EQ(log[0], "host 29000001 10:15:00     77777  |            DOE    JANE");
    EXPECT_EQ(log[1], "text");
    EXPECT_EQ(log[2], "byte 2");
    std::string expected = nuls(135);
    expected = put_at(expected, 0, "   77777    0.00");
    expected = put_at(expected, 41, "   50.00");
    expected = put_at(expected, 100, "            DOE    JANE    77777   ");
    EXPECT_EQ(put, expected);

    // The next account starts without the flag: ACCEPT hands 1 and tells the host nothing.
    log.clear();
    show(panel, kKnown);
    EXPECT_FALSE(panel.new_customer());
    testing::click(panel.button(1398));
    EXPECT_EQ(log, (std::vector<std::string>{"text", "byte 1"}));
}

TEST_F(LoyaltyPanelTest, OnlyANameFieldBeginningWithNoAndABlankIsACustomerNotOnFile) {
    // The match is on "No " exactly, case and blank included. NOLAN fails at the second letter,
    // Nobody at the third, and the lower-case "no" at the first.
    const struct {
        const char* name;  // the 24-character name field from 31
        bool not_on_file;
    } cases[] = {{"No customer on file     ", true},
                 {"No cust                 ", true},
                 {"NOLAN          PAT      ", false},
                 {"Nobody         ANN      ", false},
                 {"no customer on file     ", false}};
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the name field of the known account changes; its funds and PLU entries stay, so the
        // name alone decides the outcome.
        show(panel, put_at(kKnown, 31, c.name));
        EXPECT_EQ(panel.text(1446), c.not_on_file ? "Customer Not On File" : "Funds Available 12345.67");
        EXPECT_EQ(panel.button(1422)->isVisible(), c.not_on_file);
        EXPECT_EQ(panel.new_customer(), c.not_on_file);
        log.clear();
        testing::click(panel.button(1398));
        // Only the last entry is compared, because a new customer also logs the text to the host.
        // The byte is 2 here without Add Customer being pressed: the reply itself sets the flag.
        EXPECT_EQ(log.back(), c.not_on_file ? "byte 2" : "byte 1");
    }
}

TEST_F(LoyaltyPanelTest, AddCustomerOnAKnownAccountAlsoSendsTheNewCustomerAndHandsTwo) {
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    show(panel, kKnown);
    testing::click(panel.button(1422));
    testing::click(panel.button(1398));
    ASSERT_EQ(log.size(), 3u);
    // Add Customer puts the placeholders over the account's own names, and ACCEPT sends them as
    // they stand when nobody types over them.
    EXPECT_EQ(log[0], "host 29000001 10:15:00     12345  |      LAST NAME   FIRST");
    EXPECT_EQ(log[2], "byte 2");
}

TEST_F(LoyaltyPanelTest, ThirteenEntriesAreAllListedButOnlyEightFitTheSummaryAndTheAmountOverwritesAt41) {
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    const std::string after = show(panel, thirteen_entries());
    ASSERT_EQ(panel.list()->count(), 13);
    // PLUs the index does not hold: no descriptions; a strategy no definition names: no text.
    EXPECT_EQ(row(panel, 0), "20013|||13|33||");
    EXPECT_EQ(row(panel, 12), "20001|||01|21||");
    // Eight entries of 4 bytes fill 16-47. A ninth would need 48-51 and run past the 50 bytes, so
    // entries 9 to 13 appear in the list only.
    EXPECT_EQ(after, "00012003   42.5001210222032304240525062607270828" + nuls(2) + nuls(1));
    testing::click(panel.button(1451));
    digits(panel, "2500");
    testing::click(panel.button(1398));
    // The amount at 41-48 covers all but the first character of the seventh entry ("0727" at
    // 40-43) and the whole of the eighth. With eight or more entries the accept record therefore
    // carries only the first six intact.
    EXPECT_EQ(put.substr(0, 50), "00012003   42.500121022203230424052506260   25.00" + nuls(1));
}

TEST_F(LoyaltyPanelTest, IgnoreHandsThreeAndNoAcceptRecord) {
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    show(panel, kKnown);
    testing::click(panel.button(1430));
    EXPECT_EQ(log, (std::vector<std::string>{"byte 3"}));
    EXPECT_TRUE(put.empty());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(LoyaltyPanelTest, StatusAndHistoryAskTheHostThenPrintTheCardsStatusFile) {
    QWidget owner;
    CLoyaltyCardDlg panel(&owner, host);
    show(panel, kKnown);
    testing::click(panel.button(1454));
    testing::click(panel.button(1455));
    // The two requests differ only in the 1 or 2 after "26", and both print the same file. Nothing
    // follows the '|' because no ACCEPT has yet made a name presentation.
    EXPECT_EQ(log, (std::vector<std::string>{"host 26 1 001 10:15:00     12345  |", "print SD12345.SLT",
                                             "host 26 2 001 10:15:00     12345  |", "print SD12345.SLT"}));
    // After an ACCEPT the requests carry its name presentation.
    testing::click(panel.button(1398));
    // ACCEPT hid the panel, so the account is shown again. That does not clear the presentation,
    // which the next request still carries.
    show(panel, kKnown);
    log.clear();
    testing::click(panel.button(1454));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "host 26 1 001 10:15:00     12345  |BARTHOLOMEWSSONJONATHAN               ",
                       "print SD12345.SLT"}));
}

TEST(LoyaltyStatusFile, TheNameIsSDTheCardWithoutLeadingBlanksAndSLT) {
    // Only leading blanks are removed. Leading zeros belong to the card, and a card of blanks
    // alone leaves just "SD.SLT".
    const struct {
        const char* card;
        const char* name;
    } cases[] = {{"   12345", "SD12345.SLT"},
                 {"00012003", "SD00012003.SLT"},
                 {"12345678", "SD12345678.SLT"},
                 {"       7", "SD7.SLT"},
                 {"        ", "SD.SLT"}};
    for (const auto& c : cases) EXPECT_EQ(loyalty_panel::status_file_name(c.card), c.name) << c.card;
}

TEST_F(LoyaltyPanelTest, ShownOverTheOwnerWithNothingClipped) {
    QWidget owner;
    owner.resize(800, 600);
    CLoyaltyCardDlg panel(&owner, host);
    show(panel, kKnown);
    // Every shown control lies inside the panel.
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        // Geometry is relative to a widget's own parent, so only direct children can be compared
        // with the panel's rectangle. Hidden controls are passed over because they belong to
        // another state of the panel.
        if (!w->isVisible() || w->parentWidget() != &panel) continue;
        EXPECT_TRUE(panel.rect().contains(w->geometry())) << w->metaObject()->className();
    }
    testing::save_screenshot(panel, "loyalty_card_account");
    testing::click(panel.button(1451));
    testing::save_screenshot(panel, "loyalty_card_add_funds");
    show(panel, kNotOnFile);
    testing::save_screenshot(panel, "loyalty_card_not_on_file");
}

}  // namespace loyalty_test
}  // namespace
}  // namespace pos::shell
