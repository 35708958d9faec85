// The modem port setup's logic: the definitions file, loading a modem's subkey with its defaults,
// the lists' choices and what OK writes.
#include "termserver/creditconfig/modem_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "termserver/creditconfig/tests/config_test_site.h"

namespace pos::creditconfig {
namespace {

using testing::changes;
using testing::kMainKey;
using testing::kRestart;
using testing::ScriptedUi;
using testing::Site;
using testing::Values;

// The subkey that the main dialog hands to the setup of its deposit port. The setup receives it as
// an argument, so one class serves each port.
const std::string kDepositModem = kMainKey + "\\Deposit Modem Settings";
// What opening writes into a subkey without values. A subkey that holds some of them keeps those
// and gets only the missing ones.
const Values kModemDefaults = {
    {"Modem Type", "NONE"},
    {"Port Speed", "1200"},
    {"Data Length", "7"},
    {"Parity", "EVEN"},
    {"Stop Bits", "1"},
    {"Modem Init 1", "&F"},
    {"Modem Init 2", "E0Q0V0&C1&D2&M0&U2&N2"},
};

Values with_defaults(const Values& over) {
    Values out = kModemDefaults;
    for (const auto& [n, v] : over) out[n] = v;
    return out;
}

// A field counts only when a bar closes it. The first is a tag and is dropped, the next four are
// name, speed and the two init strings. In "01|Kestrel 56K|57600|AT&F|ATE0V0" the last text has no
// bar behind it, so the second init string stays empty. Blank lines give no entry, but a line
// without any bar gives one with four empty fields.
TEST(ModemDefinitions, OneDefinitionPerLineWithFieldsClosedByBars) {
    using D = ModemDefinition;
    const struct {
        const char* name;
        const char* text;
        std::vector<D> defs;
    } cases[] = {
        {"full line", "01|Kestrel 56K|57600|AT&F|ATE0V0|\r\n", {{"Kestrel 56K", "57600", "AT&F", "ATE0V0"}}},
        {"without the last bar", "01|Kestrel 56K|57600|AT&F|ATE0V0", {{"Kestrel 56K", "57600", "AT&F", ""}}},
        {"blanks around fields, empty tag",
         "  | Slow One | 2400 |  &F  | |  ",
         {{"Slow One", "2400", "&F", ""}}},
        {"fields after the fourth ignored", "x|a|b|c|d|e|f|", {{"a", "b", "c", "d"}}},
        {"no bar: an entry without fields", "just a name", {{"", "", "", ""}}},
        {"tag only", "tag|", {{"", "", "", ""}}},
        {"blank lines skipped",
         "\n   \r\n1|A|300|||\n\n2|B|1200|i1|i2|\n",
         {{"A", "300", "", ""}, {"B", "1200", "i1", "i2"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(parse_modem_definitions(k.text), k.defs);
    }
    // This text serves as the line in the type list and also as the stored Modem Type, so changing
    // its format would make types already stored impossible to find.
    EXPECT_EQ((D{"Kestrel 56K", "57600", "", ""}.entry()), "Kestrel 56K@57600 Baud");
}

// One row: the subkey and definitions file a site has, the dialog's mode, what the operator does
// after it opened, and the boxes and writes that follow.
struct ModemCase {
    const char* name;
    std::optional<Values> stored;            // nullopt: no subkey
    std::optional<std::string> definitions;  // nullopt: no file
    bool editable;
    std::function<void(ModemPortSetup&)> act;
    // Also the base for written: opening may add defaults, and those must not be counted as
    // changes made by OK.
    Values opened;                     // the subkey after opening
    std::vector<std::string> entries;  // of the modem type list
    Values written;                    // what OK changed
    std::vector<std::string> boxes;    // from opening to OK
};

TEST(ModemPortSetup, LoadsChoosesAndWritesWhatChanged) {
    // The second line has no fifth bar, so Plain has an empty second init string. NONE stands
    // first in the list, which puts definition 1 at index 1 and definition 2 at index 2.
    const std::string file = "01|Kestrel 56K|57600|AT&F|ATE0V0|\r\n02|Plain|2400|&F0|\r\n";
    const std::vector<std::string> entries = {"NONE", "Kestrel 56K@57600 Baud", "Plain@2400 Baud"};
    // A stored type is looked up without regard to case, and in test mode the definition's init
    // strings replace the stored ones in the dialog. With "plain@2400 baud" stored, the dialog
    // holds "&F0" and an empty string; choosing NONE then keeps these, and OK writes them over the
    // "&F" that opening stored. A type not found becomes NONE with empty strings in test mode,
    // while a viewer's OK leaves it stored.
    const ModemCase cases[] = {
        {"first run writes the defaults",
         std::nullopt,
         std::nullopt,
         true,
         nullptr,
         kModemDefaults,
         {"NONE"},
         {},
         {}},
        {"a definition chosen in test mode",
         std::nullopt,
         file,
         true,
         [](ModemPortSetup& m) {
             // Choosing a type takes over both init strings at once, but not its speed: Port Speed
             // stays 1200 although the definition says 57600, and the expected writes don't
             // contain it.
             m.choose(ModemList::kModemType, 1);
             EXPECT_EQ(m.values().init1, "AT&F");
             EXPECT_EQ(m.values().init2, "ATE0V0");
         },
         kModemDefaults,
         entries,
         {{"Modem Type", "Kestrel 56K@57600 Baud"}, {"Modem Init 1", "AT&F"}, {"Modem Init 2", "ATE0V0"}},
         {kRestart}},
        {"a line without its last bar leaves init 2 empty",
         std::nullopt,
         file,
         true,
         [](ModemPortSetup& m) { m.choose(ModemList::kModemType, 2); },
         kModemDefaults,
         entries,
         {{"Modem Type", "Plain@2400 Baud"}, {"Modem Init 1", "&F0"}, {"Modem Init 2", ""}},
         {kRestart}},
        {"NONE chosen keeps the init strings",
         Values{{"Modem Type", "plain@2400 baud"}},
         file,
         true,
         [](ModemPortSetup& m) { m.choose(ModemList::kModemType, 0); },
         Values{{"Modem Type", "plain@2400 baud"},
                {"Port Speed", "1200"},
                {"Data Length", "7"},
                {"Parity", "EVEN"},
                {"Stop Bits", "1"},
                {"Modem Init 1", "&F"},
                {"Modem Init 2", "E0Q0V0&C1&D2&M0&U2&N2"}},
         entries,
         {{"Modem Type", "NONE"}, {"Modem Init 1", "&F0"}, {"Modem Init 2", ""}},
         {kRestart}},
        {"a stored type not found is reset in test mode",
         Values{{"Modem Type", "Gone@9600 Baud"}, {"Modem Init 1", "ATZ"}, {"Modem Init 2", "ATM0"}},
         file,
         true,
         nullptr,
         with_defaults({{"Modem Type", "Gone@9600 Baud"}, {"Modem Init 1", "ATZ"}, {"Modem Init 2", "ATM0"}}),
         entries,
         {{"Modem Type", "NONE"}, {"Modem Init 1", ""}, {"Modem Init 2", ""}},
         {kRestart}},
        {"a stored type not found stays outside test mode",
         Values{{"Modem Type", "Gone@9600 Baud"}, {"Modem Init 1", "ATZ"}, {"Modem Init 2", "ATM0"}},
         std::nullopt,
         false,
         nullptr,
         with_defaults({{"Modem Type", "Gone@9600 Baud"}, {"Modem Init 1", "ATZ"}, {"Modem Init 2", "ATM0"}}),
         {"NONE"},
         {},
         {}},
        {"outside test mode the speed stays",
         Values{{"Port Speed", "9600"}},
         file,
         false,
         [](ModemPortSetup& m) {
             // Index 12 would be 256000. The refused choice leaves index 5, the stored 9600, and
             // each list answers with its own box in the order of these calls.
             m.choose(ModemList::kPortSpeed, 12);
             EXPECT_EQ(m.selected(ModemList::kPortSpeed), 5u);
             m.choose(ModemList::kStopBits, 2);
             m.choose(ModemList::kModemType, 1);
             m.choose(ModemList::kParity, 2);
             m.choose(ModemList::kDataLength, 1);
         },
         with_defaults({{"Port Speed", "9600"}}),
         entries,
         {},
         {"Serial Port Speed is changeable only under Test Mode",
          "Number of Stop Bits are changeable only under Test Mode",
          "Modem Type is changeable only under Test Mode", "Parity is changeable only under Test Mode",
          "Data Length is changeable only under Test Mode"}},
        {"lists and typed texts in test mode",
         Values{{"Port Speed", "19200"}, {"Parity", "odd"}},
         file,
         true,
         [](ModemPortSetup& m) {
             EXPECT_EQ(m.selected(ModemList::kPortSpeed), 2u);  // "1200" shown, "19200" kept
             // The stored "odd" is found as ODD. OK then writes the list's spelling, so Parity is
             // among the writes although the operator never touched it.
             EXPECT_EQ(m.selected(ModemList::kParity), 2u);
             m.choose(ModemList::kDataLength, 1);
             m.choose(ModemList::kStopBits, 1);
             // Typed text is trimmed before it is stored and replaces the kept "19200".
             m.set_text(ModemList::kPortSpeed, " 38400 ");
         },
         with_defaults({{"Port Speed", "19200"}, {"Parity", "odd"}}),
         entries,
         {{"Data Length", "8"}, {"Stop Bits", "1.5"}, {"Port Speed", "38400"}, {"Parity", "ODD"}},
         {kRestart}},
        {"no change writes nothing",
         Values(kModemDefaults),
         file,
         true,
         nullptr,
         kModemDefaults,
         entries,
         {},
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        // Subkey and definitions file have to be in place before the dialog is made; a row with
        // nullopt leaves them out, which is the case of a site that never set up a modem.
        if (k.stored) site.set(kDepositModem, *k.stored);
        if (k.definitions) site.root.write("C/Pos/TKVModems.Dat", *k.definitions);
        ScriptedUi ui;
        ModemPortSetup modem("COM3", kDepositModem, k.editable, site.registry, ui);
        modem.open();
        // Must hold before the operator acts, because the changes below are counted from k.opened
        // and not from a fresh reading.
        EXPECT_EQ(site.values(kDepositModem), k.opened);
        EXPECT_EQ(modem.entries(ModemList::kModemType), k.entries);
        if (k.act) k.act(modem);
        // Called in both modes. For a viewer the expected writes are empty, and no restart message
        // follows the boxes.
        modem.confirm();
        EXPECT_EQ(changes(k.opened, site.values(kDepositModem)), k.written);
        EXPECT_EQ(ui.boxes, k.boxes);
    }
}

// Choices are made by position, so the order is part of the behavior: with a new speed placed
// before 9600, index 5 would mean something else. The speeds lack 19200, which is why a stored
// "19200" has to be kept as text beside the list. No definitions file is needed for these four
// lists.
TEST(ModemPortSetup, TheListsInTheirOrder) {
    Site site;
    ScriptedUi ui;
    ModemPortSetup modem("COM1", kDepositModem, true, site.registry, ui);
    modem.open();
    EXPECT_EQ(modem.entries(ModemList::kDataLength), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(modem.entries(ModemList::kParity), (std::vector<std::string>{"NONE", "EVEN", "ODD"}));
    EXPECT_EQ(modem.entries(ModemList::kStopBits), (std::vector<std::string>{"1", "1.5", "2"}));
    EXPECT_EQ(modem.entries(ModemList::kPortSpeed),
              (std::vector<std::string>{"300", "600", "1200", "2400", "4800", "9600", "14400", "38400",
                                        "56000", "57600", "115200", "128000", "256000"}));
}

}  // namespace
}  // namespace pos::creditconfig
