// Server documents (overrides, trailer, missing files) and the soft-key caption sets.
#include <cstring>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/load/server_documents.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/site_host.h"

namespace pos::engine {
namespace {

// Each test starts with the built-in message texts loaded and a site host behind the bridge. The
// host serves a document from the map under its file name, so a test makes one exist by adding it
// and missing by clearing the map.
class DocumentsTest : public EngineTest {
  protected:
    DocumentsTest() {
        bridge.set_host(&site);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // The option is named by its byte offset in the parameter record. The option words take
        // two bytes each from offset 150 on, so the offset less 150, halved, is the index.
        engine.state.facility.loaded.option_words[(parameter_record::kOptionPromptFile - 150) / 2] = 1;
    }
    // Returns the text padded to the width, so expected texts must carry their trailing blanks.
    // Messages are 20-character records in a row: width 45 at message 300 runs on into 301 and
    // 302. The width must stay within the 80 bytes of the buffer.
    std::string message(int n, int width) {
        char text[80];
        get_message_text(engine, static_cast<std::int16_t>(n), static_cast<std::int16_t>(width), text);
        return std::string(text, static_cast<std::size_t>(width));
    }
    testing::SiteHost site;
};

// Lines of the document go in pairs under one number: the first must repeat the present text, and
// the second is the text to put in its place.
TEST_F(DocumentsTest, OverrideDocumentChangesConfirmedMessagesOnly) {
    const std::string forty_five = "Forty-five characters of text for one message";
    set_message(300, forty_five);
    set_message(310, "Twenty characters ok");
    // Message 311 is filled so that comparing 310 beyond its own 20 characters would meet text
    // that the document line lacks, and the pair would not match.
    set_message(311, "Next message text");
    // The first 163 line is built from the message itself, so it matches exactly and nothing but
    // the protection can keep the text.
    site.documents["TITLE1.DOC"] =
        "083 ORDER Entry\r\n083 ORDRE Saisie\r\n"      // a pair: replaced
        "084 MANAGER Option!\r\n084 GERANT Options\r\n"  // one character off: nothing
        "163 " + message(163, 20) + "\r\n163 Changed\r\n"  // protected: nothing
        "300 " + forty_five + "\r\n300 Replaced first record and more text beyond it\r\n"
        "310 Twenty characters ok\r\n310 Twenty chars new\r\n";
    // Must be read before the load; read afterwards, the text would only be compared with itself.
    const std::string protected_text = message(163, 20);
    load_message_overrides(engine);
    EXPECT_EQ(message(83, 20), "ORDRE Saisie        ");
    EXPECT_EQ(message(84, 20), "MANAGER Options     ");
    EXPECT_EQ(message(163, 20), protected_text);
    // Compared over 60, replaced over one record (code '1').
    EXPECT_EQ(message(300, 45), "Replaced first recor" + forty_five.substr(20));
    // A 20-character text is compared over 20 characters, not over the next message too.
    EXPECT_EQ(message(310, 20), "Twenty chars new    ");
    EXPECT_EQ(engine.state.terminal.sound_off, 0);
}

// The two lines have 9 and 10 characters, which with two line ends of 2 bytes make 23. The line
// ends are kept in the trailer as they came.
TEST_F(DocumentsTest, ShortDocumentsLoadAndMissingOnesCostOneRequest) {
    site.documents["TRAILER.DOC"] = "Thank you\r\nCome again\r\n";
    load_trailer(engine);
    EXPECT_EQ(engine.state.documents.trailer_length, 23);
    EXPECT_EQ(std::string(engine.state.documents.trailer.data(), 23), "Thank you\r\nCome again\r\n");

    // 1300 bytes are blocks of 512, 512 and 276, and the short third block ends the read without a
    // fourth request. The count further down still includes the one request for the 23-byte
    // trailer, hence 1 + 3.
    std::string long_text(1300, 'x');
    site.documents["TRAILER.DOC"] = long_text;
    load_trailer(engine);
    EXPECT_EQ(engine.state.documents.trailer_length, 1300);
    EXPECT_EQ(site.count("file TRAILER.DOC"), 1 + 3);

    // The transcript is emptied too, so that it can be compared whole: a missing document costs
    // one request for block 1. The trailer length must also drop from 1300 to 0, so an earlier
    // trailer does not outlive its document.
    site.documents.clear();
    site.transcript.clear();
    load_trailer(engine);
    load_discount_definitions(engine);
    EXPECT_EQ(site.transcript, (std::vector<std::string>{"file TRAILER.DOC 1", "file S_Dscnt.DAT 1"}));
    EXPECT_EQ(engine.state.documents.trailer_length, 0);
}

// The mode 2 picks the digit in the document's name. The blank line takes no record and the
// closing 0x1A byte makes no line, so three lines remain and THIRD is record 3; had the blank line
// been kept, it would be record 4.
TEST_F(DocumentsTest, PoleLinesAndDiscountDefinitions) {
    engine.state.facility.pole_message_mode = 2;
    site.documents["MESAGE2.DOC"] = "FIRST LINE\r\n\r\nSECOND LINE\r\nTHIRD\r\n\x1a";
    load_pole_lines(engine);
    EXPECT_EQ(engine.state.pole.last_record, kFirstPoleLine + 2);
    char line[40];
    engine.state.tables.read(Role::kPoleLines, 3, line);
    EXPECT_EQ(std::string(line, 6), "THIRD ");

    // A definition is one line of 160 characters with the code at offset 50 and the text at offset
    // 119. The first copy ends in CR LF and the second in LF alone, and both must count. The
    // arrays start at 0, so code 1 belongs to the second copy.
    std::string definition(160, ' ');
    definition.replace(50, 5, "90101");
    definition.replace(119, 9, "SENIOR 10");
    site.documents["S_Dscnt.DAT"] = definition + "\r\n" + definition + "\n";
    load_discount_definitions(engine);
    EXPECT_EQ(engine.state.documents.discount_count, 2);
    EXPECT_EQ(std::string(engine.state.documents.discount_codes[1].data(), 5), "90101");
    EXPECT_EQ(std::string(engine.state.documents.discount_texts[0].data(), 9), "SENIOR 10");
}

// Selecting the set that is already current sends nothing, so two selections make one request.
TEST_F(DocumentsTest, SeatScreenSendsItsKeysInRecordOrder) {
    select_soft_keys(engine, 8);
    select_soft_keys(engine, 8);
    auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
    ASSERT_EQ(sent.size(), 1u);
    std::string expected;
    // A key is one code byte and ten caption characters, so twelve keys fill 132 bytes. A caption
    // of another length would shift the keys behind it, which the size check catches before the
    // comparison.
    auto key = [&](int code, const char* caption) {
        expected += static_cast<char>(code);
        expected += caption;
    };
    key(145, "  SEAT # 1");
    key(21, " <<<----  ");
    key(6, " ---->>>  ");
    key(144, "  SEAT # 2");
    key(142, " Liq  Mods");
    key(140, " A-Z  Mods");
    key(15, " SEAT #   ");
    key(3, "Corrct    ");
    key(20, " CLEAR    ");
    key(139, " More A-Z ");
    key(143, "  SEAT # 3");
    key(141, " Word Mods");
    ASSERT_EQ(expected.size(), 132u);
    EXPECT_EQ(sent[0].raw.substr(0, 132), expected);
}

// Screen 3 is sent a second time because screen 1 replaced it as the current set in between. Key k
// starts at byte 11 * (k - 1): key 2 at 11, key 9 at 88 and key 12 at 121.
TEST_F(DocumentsTest, FunctionKeysAndSoftKeysShareTheCurrentSet) {
    engine.state.orders.settings.help_enabled = 1;
    select_soft_keys(engine, 3);
    select_soft_keys(engine, 1);
    select_soft_keys(engine, 3);
    auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
    ASSERT_EQ(sent.size(), 3u);
    // Screen 3: captions 14 and 15 in slots 4 and 7 (keys 2 and 3), CLEAR in key 9, help keys.
    EXPECT_EQ(sent[2].raw.substr(11, 11), std::string(1, '\x15') + " <<<----  ");
    EXPECT_EQ(sent[2].raw.substr(88, 11), std::string(1, '\x14') + " CLEAR    ");
    EXPECT_EQ(sent[2].raw.substr(121, 11), std::string(1, '\x13') + "HelpManual");
    EXPECT_EQ(static_cast<std::uint8_t>(sent[2].raw[0]), kEmptyKey);
}

// Without a message document the program's own texts caption every key that does something on
// the sign-on wait (3: the arrows and CLEAR, help being off), the order-open screen (4, a manager
// signed on) and order entry (1).
TEST_F(DocumentsTest, EveryKeyOfTheSignOnAndOrderScreensThatDoesSomethingHasACaption) {
    engine.state.order.employee_level = 9;
    for (std::int16_t screen : {3, 4, 1}) {
        bridge.clear_calls();
        select_soft_keys(engine, screen);
        auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
        ASSERT_EQ(sent.size(), 1u) << screen;
        int captioned = 0;
        for (std::size_t k = 0; k < 12; ++k) {
            const auto code = static_cast<std::uint8_t>(sent[0].raw[11 * k]);
            const std::string caption = sent[0].raw.substr(11 * k + 1, 10);
            // Empty keys need no caption. The minimum count after the loop keeps the test from
            // passing on a set made up of empty keys.
            if (code == kEmptyKey) continue;
            EXPECT_NE(caption, std::string(10, ' ')) << "screen " << screen << " key " << k + 1;
            ++captioned;
        }
        EXPECT_GE(captioned, screen == 3 ? 3 : 6) << screen;
    }
}

// The help keys of the sign-on wait open the help pages only where help is on; elsewhere they
// would only start the wait again, so keys 10 to 12 carry no caption and no key code at all (and
// not the order screen's preset keys either, which do nothing there).
TEST_F(DocumentsTest, TheSignOnWaitOffersItsHelpKeysOnlyWhereHelpIsOn) {
    struct Case {
        int help_enabled;
        std::string keys_10_to_12;  // key code and caption of each, where help is on
    } cases[] = {
        {1, std::string(1, '\x11') + "HelpRecipe" + std::string(1, '\x12') + "HelpTermnl" + std::string(1, '\x13') +
                "HelpManual"},
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help_enabled);
        engine.state.orders.settings.help_enabled = static_cast<std::int16_t>(c.help_enabled);
        for (std::int16_t screen : {3, 14}) {
            bridge.clear_calls();
            // Without this reset the request would depend on the set that the pass before left
            // current.
            engine.state.soft_keys.current_set = 0;
            select_soft_keys(engine, screen);
            const auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
            ASSERT_EQ(sent.size(), 1u);
            // Nine keys of 11 bytes come first, so keys 10 to 12 are the 33 bytes from 99 on.
            const std::string keys = sent[0].raw.substr(99, 33);
            if (c.help_enabled) {
                EXPECT_EQ(keys, c.keys_10_to_12) << screen;
            } else {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(static_cast<std::uint8_t>(keys[11 * k]), kEmptyKey) << screen << " key " << 10 + k;
                    EXPECT_EQ(keys.substr(11 * k + 1, 10), std::string(10, ' ')) << screen << " key " << 10 + k;
                }
            }
            // CLEAR stays in key 9 and the arrows in keys 2 and 3 either way.
            EXPECT_EQ(sent[0].raw.substr(88, 11), std::string(1, '\x14') + " CLEAR    ") << screen;
        }
    }
}

TEST_F(DocumentsTest, TheSignOnAndOrderScreensTextsAreTheProgramsOwn) {
    struct Case {
        int number;
        const char* text;
    } cases[] = {
        {59, "Invalid Server #    "}, {60, "You can not open Ord"}, {61, "Invalid Order   #   "},
        {62, "Start-SIGN ON entry "}, {63, "Enter  Order #      "}, {65, "Card access required"},
        {78, "Sending  In Process "}, {81, "CLOSE Open  ORDERS  "}, {92, "ENTER Employee PIN #"},
        {193, "TRAINING Mode Active"}, {296, "ENTER Order Trans # "}, {634, "Item Entry          "},
        {635, "Printer Not Ready !!"}, {150, "ORDERS              "}, {51, "Transfers   rejected"},
    };
    for (const auto& c : cases) EXPECT_EQ(message(c.number, 20), c.text) << c.number;
    // Width 40 covers two records, 541 and the one after it, which together hold one line pattern.
    EXPECT_EQ(message(541, 40), " dddddddd DDDDDDDD      AA     $$$$$.$$ ");
}

// The manager's report menu lists a row per report, each beginning with the report's number.
TEST_F(DocumentsTest, TheReportMenuRowsNameTheirReports) {
    const char* rows[] = {"01 ORDERS   Now open", "02 EMPLOYES On Shift", "03 EMPLOYES OffShift",
                          "04 LIST ALL Employes", "05 FACILITY    STMT ", "06 SERVER      STMT ",
                          "07 LOCATION    STMT ", "08 NON-RESETTABLES  ", "09 Department Report",
                          "21 Custom FINANCIAL ", "23 Charge Trans STMT", "25  ChgTrans/Server ",
                          "27  ChgTrans/Cashier", "29 Check Summary    ", "31 Cashiers/LANE    ",
                          "33  Chgs/Cks/LANE   ", "35  ChgTrans/LANE   ", "37  ChgTrans/OffLine"};
    // The message number follows the row's place and not the report's number: report 21 is the
    // tenth row, so it is message 260, and the last row is 268.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(message(251 + i, 20), rows[i]) << 251 + i;
}

// The record has 128 characters: eight entries of ten fill the first 80, and the other 48 hold
// "Void~Sale" and 39 blanks.
TEST_F(DocumentsTest, FunctionKeyMenuOneWritesItsLine) {
    show_function_key_menu(engine, 1);
    char line[128];
    engine.state.tables.read(Role::kFunctionKeyMenu, 1, line);
    EXPECT_EQ(std::string(line, 80), "1 Send    2 Credit  3 Display 4 Drawer  5 Print   6 ReOrder 7 Gst & Ck8 Cancel  ");
    EXPECT_EQ(std::string(line + 80, 48), "Void~Sale" + std::string(39, ' '));
    EXPECT_EQ(engine.state.soft_keys.menu_mode, 1);

    // A number without a menu leaves the mode at 1 and puts a prompt in the top field.
    show_function_key_menu(engine, 9);
    EXPECT_EQ(engine.state.soft_keys.menu_mode, 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1).back().text.substr(0, 20), "SELECT function only");
}

TEST_F(DocumentsTest, PanelsKeepTheirState) {
    engine.state.startup.palette[1] = 0xFFFFFF;
    // The same call works as a switch: the first puts the text on the panel, where its beginning
    // finds it at place 1, and the second takes it off, so the search gives 0. Each change loads
    // the panel once.
    panels::update_active_panel(engine, 1, "Tax Exempt", 10);
    EXPECT_EQ(panels::find_active_button(engine, "Tax "), 1);
    panels::update_active_panel(engine, 1, "Tax Exempt", 10);
    EXPECT_EQ(panels::find_active_button(engine, "Tax "), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ACTIVE_PANEL_LOAD), 2);

    // Three calls make one mode request: the repeat sends none, and neither does the third call,
    // which passes 63 instead of 596.
    panels::set_keypad_prompt(engine, 1, 596);
    panels::set_keypad_prompt(engine, 1, 596);
    panels::set_keypad_prompt(engine, 1, 63);
    EXPECT_EQ(bridge.count(shell::REQ_KEYPAD_SET_MODE), 1);

    // One kick for one check.
    std::memcpy(engine.state.order.employee_number, "0042", 4);
    engine.state.drawer.employees = {42, 0, 0, 0};
    std::int16_t out = 0;
    panels::open_cash_drawer(engine, 1, out);
    panels::open_cash_drawer(engine, 1, out);
    auto prints = bridge.calls_of(shell::REQ_PRINT);
    int kicks = 0;
    // The length 5 is needed because the sequence has a zero byte in third place. Built without
    // it, the string would end after two characters and no print would compare equal.
    for (const auto& p : prints) kicks += p.raw.compare(0, 5, std::string("\x1bp\0}}", 5)) == 0;
    EXPECT_EQ(kicks, 1);
}

}  // namespace
}  // namespace pos::engine
