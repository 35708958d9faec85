// The credit settings' dialogs as the operator uses them, on Qt's offscreen platform over a site's
// registry: the main dialog in test mode and as a viewer, its add-host and password dialogs, the
// processor dialogs and the modem port setup, each reached through its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/window/credit_config_dlg.h"
#include "termserver/window/processor_config_dlgs.h"
#include "termserver/window/tests/window_test_app.h"

namespace pos::tswindow {
namespace {
namespace credit_dialogs_test {

using testing::key_clicks;
using testing::ScriptedBoxes;

const std::string kKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
// Built from kKey, so it must stay below it: constants of one file are initialized in the order
// they are written.
const std::string kHostsKey = kKey + "\\File Server Connections";
const char kRestart[] = "The Terminal Server must be restarted before these changes are active";

// The dialogs as they open, each answered by the next step of the script (a dialog with no step
// left is cancelled). A step may press buttons that open the next dialogs.
struct Script {
    std::deque<std::function<void(QDialog&)>> steps;
    std::vector<std::string> titles;  // of the dialogs opened, in turn

    // The runner keeps a pointer to this Script, which therefore has to outlive the dialogs that
    // use it.
    DialogRunner runner() {
        return [this](QDialog& d) {
            titles.push_back(d.windowTitle().toStdString());
            if (steps.empty()) {
                d.reject();
                return d.result();
            }
            // The step is taken off the queue before it runs. It may press a button that opens
            // another dialog, and that dialog comes back into this function and must find the next
            // step at the front, not the one still running.
            std::function<void(QDialog&)> step = std::move(steps.front());
            steps.pop_front();
            step(d);
            return d.result();
        };
    }
};

// Controls carry their id as object name. The check is an EXPECT because a fatal ASSERT cannot be
// used in a function that returns a value.
template <class W>
W* find(QDialog& d, int id) {
    W* w = d.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}
void press(QDialog& d, int id) {
    find<QPushButton>(d, id)->click();
}
// A click goes through the same signals as an operator's and does nothing on a disabled box, so
// ticking also depends on the control being enabled.
void tick(QDialog& d, int id) {
    find<QCheckBox>(d, id)->click();
}
// Picks the entry of a list as the operator does.
void choose(QDialog& d, int id, const char* entry) {
    QComboBox* list = find<QComboBox>(d, id);
    const int i = list->findText(QString::fromLatin1(entry));
    ASSERT_GE(i, 0) << entry;
    // Qt reports a change of index only when the index differs, so choosing the entry already
    // shown would not reach the dialog's handlers.
    list->setCurrentIndex(i);
}
// Types over the edit's text.
void type(QDialog& d, int id, const char* text) {
    QLineEdit* e = find<QLineEdit>(d, id);
    // With the whole text selected, the first key replaces it, so the old text does not stay in
    // front of the new one.
    e->selectAll();
    key_clicks(e, QString::fromLatin1(text));
}
// An id for which no line edit is found is taken for a list, whose current text is returned.
std::string shown(QDialog& d, int id) {
    if (auto* e = d.findChild<QLineEdit*>(QString::number(id))) return e->text().toStdString();
    return find<QComboBox>(d, id)->currentText().toStdString();
}
std::vector<std::string> entries(QDialog& d, int id) {
    std::vector<std::string> out;
    QComboBox* list = find<QComboBox>(d, id);
    for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
}
std::vector<std::string> listed_hosts(QDialog& d) {
    std::vector<std::string> out;
    auto* hosts = find<QListWidget>(d, 1101);
    for (int i = 0; i < hosts->count(); ++i) out.push_back(hosts->item(i)->text().toStdString());
    return out;
}
// The ids among `ids` whose control is enabled (visible ones only when `visible` is asked).
std::vector<int> enabled_of(QDialog& d, std::initializer_list<int> ids) {
    // The result keeps the order in which the ids were asked, so tests can compare it directly
    // with a list written in that order.
    std::vector<int> out;
    for (int id : ids)
        if (find<QWidget>(d, id)->isEnabled()) out.push_back(id);
    return out;
}
// isHidden asks about the control's own state, so it can answer while the dialog itself is not on
// screen.
std::vector<int> hidden_of(QDialog& d, std::initializer_list<int> ids) {
    std::vector<int> out;
    for (int id : ids)
        if (find<QWidget>(d, id)->isHidden()) out.push_back(id);
    return out;
}

// The registry lives in a directory under the temporary root and is declared after it. The script
// and the boxes belong to the site as well, so they outlast the dialog that open() builds on each
// call.
struct Site {
    testsupport::TempSiteRoot root;
    platform::Registry registry{root.path() / "registry"};
    ScriptedBoxes boxes;
    Script script;
    Site() {
        root.mkdir("C/Pos");
        testing::window_test_app();
    }
    void set(const std::string& key, const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) ASSERT_TRUE(registry.write_string(key, name, value));
    }
    std::string value(const std::string& key, const std::string& name) {
        // The marker tells an absent value from one that is stored empty, which some tests expect
        // as "".
        return registry.read_string(key, name).value_or("<missing>");
    }
    // Takes every value of the key, so a comparison also catches names that should not be there,
    // such as one left over or written by mistake.
    std::map<std::string, std::string> all(const std::string& key) {
        std::map<std::string, std::string> out;
        for (const std::string& n : registry.value_names(key)) out[n] = value(key, n);
        return out;
    }
    // Opens the main dialog, which the script's first step answers.
    int open(bool test_mode) {
        CDlgCreditConfiguration dialog(nullptr, boxes, registry, test_mode, script.runner());
        return dialog.DoModal();
    }
};

constexpr std::initializer_list<int> kCards = {1076, 1071, 1072, 1073, 1074, 1075, 1077, 1080, 1108};

// The two steps are queued in the order their dialogs open. The second runs in the middle of the
// first, while the press on 1102 has not yet returned.
TEST(CreditConfigurationDialog, InTestModeTheControlsEditTheSettingsAndOkWritesThem) {
    Site site;
    site.set(kKey, {{"Service", "NONE"}});
    site.set(kHostsKey, {{"Credit Auth File Server Connection 1", "FS1"}});
    site.script.steps.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Credit Service Configuration");
        EXPECT_EQ(entries(d, 1058),
                  (std::vector<std::string>{"NONE", "VISA Net", "Paymentech", "CES", "NDC"}));
        // The four port lists offer the same eleven entries, NONE and then COM1 to COM10.
        const std::vector<std::string> ports = {"NONE", "COM1", "COM2", "COM3", "COM4", "COM5",
                                                "COM6", "COM7", "COM8", "COM9", "COM10"};
        for (int id : {1059, 1060, 1062, 1061}) EXPECT_EQ(entries(d, id), ports) << id;
        const std::map<int, std::string> captions = {{1063, "Configure Service"},
                                                     {1125, "Log Transactions"},
                                                     {1102, "Add Server"},
                                                     {1103, "Remove Server"},
                                                     {1127, "Configure Amex"},
                                                     {1076, "American Express"},
                                                     {1108, "Check Verification"},
                                                     {1080, "JBC"},
                                                     {1113, "Setup Port"},
                                                     {1067, "American Express Split Authorization"},
                                                     {1081, "American Express Split Deposit"},
                                                     {1, "OK"},
                                                     {2, "Cancel"},
                                                     {3, "Set Test Params"}};
        // QAbstractButton covers both the push buttons and the check boxes, so one table serves
        // for their captions.
        for (const auto& [id, caption] : captions)
            EXPECT_EQ(find<QAbstractButton>(d, id)->text().toStdString(), caption) << id;
        EXPECT_EQ(find<QLabel>(d, 1131)->text().toStdString(), "Amex Phone Nbr 1:");
        EXPECT_EQ(listed_hosts(d), std::vector<std::string>{"FS1"});
        // No processor: neither its dialog nor the preset.
        EXPECT_EQ(enabled_of(d, {1063, 3, 1102, 1103, 1064}), (std::vector<int>{1102, 1103, 1064}));
        EXPECT_FALSE(find<QWidget>(d, 3)->isHidden());

        choose(d, 1058, "VISA Net");
        // With a processor chosen, its configuration button and the preset both become usable.
        EXPECT_EQ(enabled_of(d, {1063, 3}), (std::vector<int>{1063, 3}));
        // The one card ticked here is found below as "Visa Accepted" with YES, while a card left
        // alone is written as NO.
        tick(d, 1075);
        choose(d, 1059, "COM2");
        // Brackets, dashes, commas and a W pass as parts of a phone number and are stored as
        // typed.
        type(d, 1064, "(555) 010-0199,,W9");
        press(d, 1102);  // the add-host dialog answers
        // The press returned after the add-host dialog had closed, so the new name is already
        // listed. It is still unsaved until OK.
        EXPECT_EQ(listed_hosts(d), (std::vector<std::string>{"FS1", "FS2"}));
        press(d, 1);
    });
    site.script.steps.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Add File Server Host Connection");
        EXPECT_EQ(d.objectName().toStdString(), "155");
        // Typed letters show in upper case.
        type(d, 1104, "fs2");
        EXPECT_EQ(shown(d, 1104), "FS2");
        press(d, 1);
    });
    EXPECT_EQ(site.open(true), QDialog::Accepted);
    // One restart message covers all the changes saved by this OK.
    EXPECT_EQ(site.boxes.texts, std::vector<std::string>{kRestart});
    EXPECT_EQ(site.value(kKey, "Service"), "VISA Net");
    EXPECT_EQ(site.value(kKey, "Visa Accepted"), "YES");
    EXPECT_EQ(site.value(kKey, "Master Card Accepted"), "NO");
    EXPECT_EQ(site.value(kKey, "Auth Device"), "COM2");
    EXPECT_EQ(site.value(kKey, "Auth Phone Nbr #1"), "(555) 010-0199,,W9");
    EXPECT_EQ(site.all(kHostsKey),
              (std::map<std::string, std::string>{{"Credit Auth File Server Connection 1", "FS1"},
                                                  {"Credit Auth File Server Connection 2", "FS2"}}));
}

TEST(CreditConfigurationDialog, OutsideTestModeItIsAViewerThatWritesOnlyLogTransactions) {
    Site site;
    // COM12 is stored but lies beyond COM10, the last port the lists offer. This sets up the case
    // where the shown text and the stored value differ.
    site.set(kKey, {{"Service", "NDC"}, {"Auth Device", "COM12"}, {"Auth Phone Nbr #1", "5550100"}});
    site.set(kHostsKey, {{"Credit Auth File Server Connection 1", "FS1"}});
    std::map<std::string, std::string> before;
    site.script.steps.push_back([&](QDialog& d) {
        before = site.all(kKey);  // with the defaults that opening wrote
        EXPECT_TRUE(find<QWidget>(d, 3)->isHidden());
        EXPECT_EQ(enabled_of(d, kCards), std::vector<int>{});
        // The two lists stay enabled although they refuse a change: a choice brings a message and
        // the old entry returns. The phone edits, the host buttons and the card boxes are disabled
        // outright.
        EXPECT_EQ(enabled_of(d, {1064, 1065, 1066, 1070, 1102, 1103, 1125, 1058, 1063}),
                  (std::vector<int>{1125, 1058, 1063}));
        // The port that is not listed shows as "NONE".
        EXPECT_EQ(shown(d, 1059), "NONE");

        // The refusal is checked on the screen here and by its message further down; each refused
        // list names itself in the message.
        choose(d, 1058, "CES");
        EXPECT_EQ(shown(d, 1058), "NDC");
        choose(d, 1062, "COM3");
        EXPECT_EQ(shown(d, 1062), "NONE");
        tick(d, 1125);
        press(d, 1);
    });
    EXPECT_EQ(site.open(false), QDialog::Accepted);
    EXPECT_EQ(site.boxes.texts, (std::vector<std::string>{
                                    "Credit Card Sevice is changeable only under Test Mode",
                                    "Primary Deposit Port is changeable only under Test Mode", kRestart}));
    std::map<std::string, std::string> expected = before;
    // The snapshot with this one value changed has to equal the whole key, so any further value
    // written by the viewer would fail the comparison.
    expected["Log Transactions"] = "YES";
    EXPECT_EQ(site.all(kKey), expected);
    // Showing "NONE" for the unlisted port did not overwrite what was stored.
    EXPECT_EQ(site.value(kKey, "Auth Device"), "COM12");
}

TEST(CreditConfigurationDialog, SplitDialingShowsAndEnablesTheAmexControls) {
    Site site;
    site.set(kKey, {{"Service", "CES"}, {"American Express Accepted", "NO"}});
    site.script.steps.push_back([&](QDialog& d) {
        // The two split boxes, the two authorization numbers, the two deposit numbers and the
        // button of the split-dial dialog. The expected lists below keep this order.
        const auto amex_controls = {1067, 1081, 1068, 1069, 1078, 1079, 1127};
        // Nothing can be used while American Express itself is not accepted, even though the
        // service offers split dialing.
        EXPECT_EQ(enabled_of(d, amex_controls), std::vector<int>{});
        tick(d, 1076);
        // Accepting the card frees just the two split boxes; the numbers wait for the split they
        // belong to.
        EXPECT_EQ(enabled_of(d, amex_controls), (std::vector<int>{1067, 1081}));
        // Split deposit needs split authorization first.
        tick(d, 1081);
        EXPECT_FALSE(find<QCheckBox>(d, 1081)->isChecked());
        tick(d, 1067);
        // Split authorization frees its two numbers and the button. The deposit numbers 1078 and
        // 1079 stay disabled until split deposit is ticked as well.
        EXPECT_EQ(enabled_of(d, amex_controls), (std::vector<int>{1067, 1081, 1068, 1069, 1127}));
        // No step is left in the script at this point, so the runner rejects the dialog and
        // records its title, which is compared at the end.
        press(d, 1127);  // the split-dial dialog, cancelled
        tick(d, 1081);
        EXPECT_EQ(enabled_of(d, amex_controls), (std::vector<int>{1067, 1081, 1068, 1069, 1078, 1079, 1127}));
        // Both numbers are filled in so that their emptying after the change of service can be
        // seen.
        type(d, 1068, "5550111");
        type(d, 1078, "5550112");
        EXPECT_EQ(hidden_of(d, {1067, 1081, 1068, 1069, 1078, 1079, 1129, 1130, 1131, 1132}),
                  std::vector<int>{});

        // Another service hides them all and empties the Amex numbers.
        choose(d, 1058, "NDC");
        EXPECT_EQ(hidden_of(d, {1067, 1081, 1068, 1069, 1078, 1079, 1129, 1130, 1131, 1132}),
                  (std::vector<int>{1067, 1081, 1068, 1069, 1078, 1079, 1129, 1130, 1131, 1132}));
        EXPECT_EQ(shown(d, 1068), "");
        EXPECT_EQ(shown(d, 1078), "");
        press(d, 1);
    });
    EXPECT_EQ(site.open(true), QDialog::Accepted);
    EXPECT_EQ(site.script.titles, (std::vector<std::string>{"Credit Service Configuration",
                                                            "Amreican Express Split Dial Configuration"}));
    EXPECT_EQ(site.boxes.texts,
              (std::vector<std::string>{"Can not enable Split Deposits without enabling Split Authorizations",
                                        kRestart}));
    EXPECT_EQ(site.value(kKey, "Service"), "NDC");
    // Both splits were ticked before the service changed and are saved as NO, while the accepted
    // card itself stays YES.
    EXPECT_EQ(site.value(kKey, "Amex Split Dial"), "NO");
    EXPECT_EQ(site.value(kKey, "Amex Split Deposit"), "NO");
    EXPECT_EQ(site.value(kKey, "Amex Auth Phone Nbr #1"), "");
    EXPECT_EQ(site.value(kKey, "Amex Deposit Phone Nbr #1"), "");
    EXPECT_EQ(site.value(kKey, "American Express Accepted"), "YES");
}

TEST(CreditConfigurationDialog, RemoveServerTakesTheSelectedHostAndOkRenumbersTheRest) {
    Site site;
    site.set(kKey, {{"Service", "NDC"}});
    // The blank second entry and the unsorted order are deliberate: the dialog shows three of
    // these four names.
    site.set(kHostsKey, {{"Credit Auth File Server Connection 1", "FS3"},
                         {"Credit Auth File Server Connection 2", "   "},
                         {"Credit Auth File Server Connection 3", "FS1"},
                         {"Credit Auth File Server Connection 4", "FS2"}});
    site.script.steps.push_back([&](QDialog& d) {
        // Shown sorted, the blank one left out.
        EXPECT_EQ(listed_hosts(d), (std::vector<std::string>{"FS1", "FS2", "FS3"}));
        // Nothing is selected yet, so this press brings a message and removes nothing.
        press(d, 1103);
        auto* hosts = find<QListWidget>(d, 1101);
        // Rows count from 0, so row 1 of FS1, FS2, FS3 is FS2.
        hosts->setCurrentRow(1);
        press(d, 1103);
        EXPECT_EQ(listed_hosts(d), (std::vector<std::string>{"FS1", "FS3"}));
        // With FS2 gone, row 1 is now FS3.
        hosts->setCurrentRow(1);
        press(d, 1103);
        EXPECT_EQ(listed_hosts(d), std::vector<std::string>{"FS1"});
        // The two presses use the two steps queued below. The first adds FS9; the second types the
        // same name with spaces and mixed case and is refused as already listed.
        press(d, 1102);
        press(d, 1102);
        EXPECT_EQ(listed_hosts(d), (std::vector<std::string>{"FS1", "FS9"}));
        press(d, 1);
    });
    // Makes a step that types a host name and presses OK. The text's pointer is copied into the
    // step, because the step runs long after this call has returned.
    auto add_host = [](const char* typed) {
        return [typed](QDialog& d) {
            type(d, 1104, typed);
            press(d, 1);
        };
    };
    site.script.steps.push_back(add_host("fs9"));
    site.script.steps.push_back(add_host(" Fs9 "));
    EXPECT_EQ(site.open(true), QDialog::Accepted);
    EXPECT_EQ(site.boxes.texts, (std::vector<std::string>{"Nothing Selected to Delete",
                                                          "That host is already in the List", kRestart}));
    // Of the four stored names two are left, numbered 1 and 2 without a gap. As the whole key is
    // compared, the old entries 3 and 4 must be gone too.
    EXPECT_EQ(site.all(kHostsKey),
              (std::map<std::string, std::string>{{"Credit Auth File Server Connection 1", "FS1"},
                                                  {"Credit Auth File Server Connection 2", "FS9"}}));
}

TEST(CreditConfigurationDialog, OkRefusedKeepsTheDialogOpenWithTheFocusOnTheControl) {
    // Each case breaks one rule of OK. The first two send the operator to the service list, 1058,
    // as the missing service is what has to be supplied; the last one goes to the phone number
    // itself.
    const struct {
        const char* service;
        int port_list;  // 0: none chosen
        int phone;      // 0: none typed
        const char* typed;
        const char* message;
        int focus;
    } cases[] = {
        {"NONE", 1062, 0, "",
         "Authorization or Deposit Modem selected without selecting an Authorization Service", 1058},
        {"NONE", 0, 1070, "5550100", "Phone Number(s) entered without selecting an Authorization Service",
         1058},
        {"NDC", 0, 1065, "555-0100 x", "Invalid characters in phone number", 1065},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new site for each case, so that no value or message from the one before can be taken
        // for this one's.
        Site site;
        site.set(kKey, {{"Service", c.service}});
        std::map<std::string, std::string> opened;
        site.script.steps.push_back([&](QDialog& d) {
            // Copied after opening, since opening itself writes defaults, and before anything is
            // changed.
            opened = site.all(kKey);
            // The dialog is put on screen here because the check is about the keyboard focus.
            d.show();
            if (c.port_list) choose(d, c.port_list, "COM1");
            if (c.phone) type(d, c.phone, c.typed);
            press(d, 1);
            EXPECT_NE(d.result(), QDialog::Accepted);
            ASSERT_NE(d.focusWidget(), nullptr);
            EXPECT_EQ(d.focusWidget()->objectName().toStdString(), std::to_string(c.focus));
            d.hide();
        });
        // The step ends with the dialog unaccepted, and that result is what open() returns.
        EXPECT_NE(site.open(true), QDialog::Accepted);
        EXPECT_EQ(site.boxes.texts, std::vector<std::string>{c.message});
        // Opening wrote the defaults; the refused OK wrote nothing.
        EXPECT_EQ(opened.size(), 25u);
        EXPECT_EQ(site.all(kKey), opened);
    }
}

TEST(CreditConfigurationDialog, SetTestParamsAsksThePasswordThenPresetsTheProcessor) {
    Site site;
    site.set(kKey, {{"Service", "NDC"}});
    std::vector<std::string> typed_shown;
    // Makes the step for one password dialog. `typed` is captured by value because it is a
    // parameter of this function and is gone when the step runs; the step also checks that the
    // edit is masked.
    auto password = [&](const char* typed) {
        return [&, typed](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Enter Set Test Parameters Password");
            // The password is not shown as typed.
            EXPECT_EQ(find<QLineEdit>(d, 1128)->echoMode(), QLineEdit::Password);
            type(d, 1128, typed);
            press(d, 1);
        };
    };
    // The three presses use the three password steps in order: a wrong password, which ends before
    // the question, then the right one with the question answered No, then the right one with Yes.
    site.script.steps.push_back([&](QDialog& d) {
        press(d, 3);  // a wrong password
        press(d, 3);  // the right one, in lower case; the question answered No
        // The right password alone changes nothing: after No the processor's key is still without
        // its value.
        EXPECT_EQ(site.value(kKey + "\\NDC", "Merchant Nbr"), "<missing>");
        // Without a scripted answer the box falls to No, so Yes has to be queued right before the
        // press that needs it.
        site.boxes.answers = {Answer::kYes};
        press(d, 3);
        // The numbers are copied while the dialog exists, because the checks on them come after it
        // has been closed.
        typed_shown = {shown(d, 1064), shown(d, 1065), shown(d, 1066), shown(d, 1070)};
        // The preset leaves the nine card boxes enabled and ticked, and the transaction log box
        // ticked too.
        EXPECT_EQ(enabled_of(d, kCards).size(), 9u);
        for (int id : kCards) EXPECT_TRUE(find<QCheckBox>(d, id)->isChecked()) << id;
        EXPECT_TRUE(find<QCheckBox>(d, 1125)->isChecked());
        press(d, 2);
    });
    site.script.steps.push_back(password("guess"));
    site.script.steps.push_back(password("wodlarx"));
    // The spaces around this password do not matter: it is accepted as the one before it was.
    site.script.steps.push_back(password(" wodlarx "));
    EXPECT_EQ(site.open(true), QDialog::Rejected);
    const std::string question =
        "WARNING: This operation will overwrite your Configuration with Test Parameters!\n\nDo you want to "
        "continue?";
    EXPECT_EQ(site.boxes.texts, (std::vector<std::string>{"Invalid Password", question, question}));
    // Entry 0 belongs to the message about the wrong password, so entry 1 is the first question.
    EXPECT_EQ(site.boxes.buttons[1], Buttons::kYesNo);
    // The processor's values are written at once, and Cancel does not take them back.
    EXPECT_EQ(site.value(kKey + "\\NDC", "Merchant Nbr"), "2929");
    EXPECT_EQ(site.value(kKey + "\\NDC", "Check Auth Merchant Nbr"), "4113");
    EXPECT_EQ(site.value(kKey + "\\AMX", "Merchant Nbr"), "0000000000");
    // The box was ticked on screen by the preset, but the main dialog's controls are saved by OK,
    // and this run ended with Cancel.
    EXPECT_EQ(site.value(kKey, "Log Transactions"), "NO");
    // The test hosts' numbers: the first for authorization 1 and deposit 2, the second for the others.
    ASSERT_EQ(typed_shown.size(), 4u);
    EXPECT_FALSE(typed_shown[0].empty());
    EXPECT_NE(typed_shown[0], typed_shown[1]);
    EXPECT_EQ(typed_shown[0], typed_shown[3]);
    EXPECT_EQ(typed_shown[1], typed_shown[2]);
    // Finding no other character means that each number consists of digits and dialing characters
    // alone.
    for (const std::string& n : typed_shown)
        EXPECT_EQ(n.find_first_not_of("0123456789-()Ww, "), std::string::npos) << n;
}

TEST(ProcessorDialogs, InTestModeTheFieldsTakeTheirRulesAndOkSavesWithinTheLimits) {
    Site site;
    site.set(kKey, {{"Service", "VISA Net"}});
    // The name has 26 letters, one more than the 25 the dialog allows.
    site.set(kKey + "\\VisaNet", {{"Merchant Name", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}});
    site.script.steps.push_back([&](QDialog& d) {
        // This press returns when the processor dialog has closed; the next one confirms the main
        // dialog.
        press(d, 1063);
        press(d, 1);
    });
    site.script.steps.push_back([&](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle().toStdString(), "VISA Net Configuration");
        EXPECT_EQ(d.objectName().toStdString(), "151");
        // A stored text longer than its limit is shown whole, and OK refuses it.
        EXPECT_EQ(shown(d, 1091), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        EXPECT_TRUE(find<QLineEdit>(d, 1090)->isReadOnly());
        EXPECT_EQ(shown(d, 1090), "D");
        EXPECT_EQ(entries(d, 1081), (std::vector<std::string>{"F - Food/Restaurant", "R - Retail"}));
        EXPECT_EQ(entries(d, 1093).size(), 51u);
        // The stored name is still too long, so this OK is refused and the focus goes to the
        // name's edit. The same dialog is then corrected and accepted below.
        press(d, 1);
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_NE(d.focusWidget(), nullptr);
        EXPECT_EQ(d.focusWidget()->objectName().toStdString(), "1091");
        // Digits-only edits take digits only; typing stops at the limit.
        type(d, 1073, "12a34");
        EXPECT_EQ(shown(d, 1073), "1234");
        // Six digits are typed and the first four are kept, so this field also ends as 1234, by
        // way of its length limit.
        type(d, 1077, "123456");
        EXPECT_EQ(shown(d, 1077), "1234");
        type(d, 1091, "Corner Cafe");
        choose(d, 1093, "TX - Texas");
        press(d, 1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        d.hide();
    });
    EXPECT_EQ(site.open(true), QDialog::Accepted);
    EXPECT_EQ(site.script.titles,
              (std::vector<std::string>{"Credit Service Configuration", "VISA Net Configuration"}));
    // The refused OK brings the message about the length, and the two accepted ones together bring
    // a single restart message.
    EXPECT_EQ(site.boxes.texts,
              (std::vector<std::string>{"Please enter no more than 25 characters.", kRestart}));
    const std::string visanet = kKey + "\\VisaNet";
    EXPECT_EQ(site.value(visanet, "Merchant Name"), "Corner Cafe");
    EXPECT_EQ(site.value(visanet, "Merchant Nbr"), "1234");
    EXPECT_EQ(site.value(visanet, "Store Nbr"), "1234");
    EXPECT_EQ(site.value(visanet, "Merchant State"), "TX - Texas");
    // This value was neither stored beforehand nor typed, so it is a default that the dialog
    // supplied.
    EXPECT_EQ(site.value(visanet, "Acquirer BIN"), "999995");
}

TEST(ProcessorDialogs, OutsideTestModeTheEditsAreDisabledAndTheListsRefuse) {
    Site site;
    site.set(kKey, {{"Service", "NDC"}});
    site.script.steps.push_back([&](QDialog& d) {
        press(d, 1063);
        press(d, 1);
    });
    site.script.steps.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "NDC (Global Payments) Configuration");
        // Sorts the controls by the title of the group box they stand in. Just the names that
        // begin with a digit are control ids; widgets with other names, or none, are passed over.
        std::map<std::string, std::vector<std::string>> groups;
        for (QGroupBox* g : d.findChildren<QGroupBox*>())
            for (QWidget* w : g->findChildren<QWidget*>())
                if (!w->objectName().isEmpty() && w->objectName()[0].isDigit())
                    groups[g->title().toStdString()].push_back(w->objectName().toStdString());
        EXPECT_EQ(groups, (std::map<std::string, std::vector<std::string>>{
                              {"Credit Authorization", {"1073", "1106", "1105", "1107"}},
                              {"Check Authorization/Verification", {"1074", "1109", "1110", "1108"}}}));
        EXPECT_EQ(entries(d, 1108), (std::vector<std::string>{"Global Payayments Check", "NONE", "SCAN"}));
        EXPECT_EQ(shown(d, 1108), "NONE");
        EXPECT_TRUE(find<QCheckBox>(d, 1112)->isChecked());
        // The edits and the check box are disabled, while the two lists stay enabled and refuse a
        // choice with a message.
        EXPECT_EQ(enabled_of(d, {1073, 1106, 1105, 1074, 1109, 1110, 1112, 1107, 1108}),
                  (std::vector<int>{1107, 1108}));
        // The list returns to the stored code, and the message names the field.
        choose(d, 1107, "R - Retail");
        EXPECT_EQ(shown(d, 1107), "F - Food/Restaurant");
        press(d, 1);
    });
    EXPECT_EQ(site.open(false), QDialog::Accepted);
    // Confirming the unchanged viewer writes nothing and asks for no restart.
    EXPECT_EQ(site.boxes.texts, std::vector<std::string>{"Industry Code is changeable only under Test Mode"});
    // Both values are in the registry although the test never set them: opening the dialog stored
    // its defaults.
    EXPECT_EQ(site.value(kKey + "\\NDC", "Industry Code"), "F - Food/Restaurant");
    EXPECT_EQ(site.value(kKey + "\\NDC", "Allow Duplicate Authorizations For Same Amount"), "YES");

    // A processor pointed at its split-dial subkey says so in its title.
    QtCreditConfigUi ui(site.boxes, site.script.runner());
    creditconfig::ProcessorConfiguration paymentech(creditconfig::kPaymentechTable, site.registry, ui);
    // The key is changed before the dialog runs, since both its title and the values it loads
    // depend on that key.
    paymentech.set_registry_key(kKey + "\\Paymentech - Amx");
    CDlgProcessorConfiguration dialog(nullptr, paymentech, site.script.runner());
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_EQ(site.script.titles.back(), "Paymentech Configuration - AMEX Split Dial");
    // Cancel does not take back the default that opening wrote under the split-dial key.
    EXPECT_EQ(site.value(kKey + "\\Paymentech - Amx", "Client Nbr"), "0002");
}

TEST(ModemPortDialog, ListsTheDefinitionsAndInTestModeWritesTheChosenModem) {
    Site site;
    // The list shows the second and third fields as name and speed, and the two after them are the
    // initialization strings. The empty line gives no entry, the spaces around a field are
    // dropped, and the second modem is listed although its last string is absent: " Half " and
    // "2400" become "Half@2400 Baud".
    site.root.write("C/Pos/TKVModems.Dat", "A|Fast Modem|9600|AT&F|ATE0|\r\n\r\n  B | Half |2400| ATZ\r\n");
    site.set(kKey, {{"Service", "NDC"}, {"Auth Device", "COM1"}});
    site.script.steps.push_back([&](QDialog& d) {
        // Opens the setup of the authorization modem, whose port is the stored "Auth Device",
        // COM1.
        press(d, 1113);
        press(d, 1);
    });
    site.script.steps.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Setup Modem Port");
        EXPECT_EQ(shown(d, 1120), "COM1");
        EXPECT_TRUE(find<QLineEdit>(d, 1120)->isReadOnly());
        EXPECT_EQ(entries(d, 1118),
                  (std::vector<std::string>{"NONE", "Fast Modem@9600 Baud", "Half@2400 Baud"}));
        EXPECT_EQ(entries(d, 1119),
                  (std::vector<std::string>{"300", "600", "1200", "2400", "4800", "9600", "14400", "38400",
                                            "56000", "57600", "115200", "128000", "256000"}));
        EXPECT_EQ(entries(d, 1115), (std::vector<std::string>{"NONE", "EVEN", "ODD"}));
        // The modem has no stored settings yet, so these are the defaults.
        const std::map<int, std::string> defaults = {{1118, "NONE"},
                                                     {1119, "1200"},
                                                     {1116, "7"},
                                                     {1115, "EVEN"},
                                                     {1117, "1"},
                                                     {1122, "&F"},
                                                     {1121, "E0Q0V0&C1&D2&M0&U2&N2"}};
        for (const auto& [id, text] : defaults) EXPECT_EQ(shown(d, id), text) << id;
        choose(d, 1118, "Fast Modem@9600 Baud");
        // Choosing the type replaced both default strings with those from the modem's line in the
        // definitions.
        EXPECT_EQ(shown(d, 1122), "AT&F");
        EXPECT_EQ(shown(d, 1121), "ATE0");
        choose(d, 1119, "9600");
        // A speed typed into the list's edit field stays the value through another list's choice.
        QLineEdit* speed = find<QComboBox>(d, 1119)->lineEdit();
        speed->selectAll();
        key_clicks(speed, "19200");
        // This choice writes every control again from the model. The typed speed survives because
        // each key had already passed the text to the model; otherwise 9600 would come back.
        choose(d, 1117, "2");
        EXPECT_EQ(shown(d, 1119), "19200");
        press(d, 1);
    });
    EXPECT_EQ(site.open(true), QDialog::Accepted);
    // The modem dialog asks for the restart; the main dialog, unchanged, does not again.
    EXPECT_EQ(site.boxes.texts, std::vector<std::string>{kRestart});
    // The whole subkey is compared: the values that were left alone are stored beside the chosen
    // ones.
    EXPECT_EQ(site.all(kKey + "\\Auth Modem Settings"),
              (std::map<std::string, std::string>{{"Modem Type", "Fast Modem@9600 Baud"},
                                                  {"Port Speed", "19200"},
                                                  {"Data Length", "7"},
                                                  {"Parity", "EVEN"},
                                                  {"Stop Bits", "2"},
                                                  {"Modem Init 1", "AT&F"},
                                                  {"Modem Init 2", "ATE0"}}));
}

TEST(ModemPortDialog, OutsideTestModeTheListsRefuseAndNothingIsWritten) {
    Site site;
    site.root.write("C/Pos/TKVModems.Dat", "A|Fast Modem|9600|AT&F|ATE0|\n");
    site.set(kKey, {{"Service", "NDC"}});
    site.script.steps.push_back([&](QDialog& d) {
        // This button opens the deposit modem instead. No device is stored for it, so its port
        // shows as NONE.
        press(d, 1115);
        press(d, 1);
    });
    site.script.steps.push_back([&](QDialog& d) {
        EXPECT_EQ(shown(d, 1120), "NONE");
        // The list returns to 1200, and the refusal is recorded as the first of the two messages.
        choose(d, 1119, "2400");
        EXPECT_EQ(shown(d, 1119), "1200");
        choose(d, 1118, "Fast Modem@9600 Baud");
        EXPECT_EQ(shown(d, 1118), "NONE");
        // The string is still the default and not the "AT&F" of the refused modem, so a refused
        // type does not bring its strings along either.
        EXPECT_EQ(shown(d, 1122), "&F");
        press(d, 1);
    });
    EXPECT_EQ(site.open(false), QDialog::Accepted);
    // The two refusals are the whole list: confirming the unchanged settings asks for no restart.
    EXPECT_EQ(site.boxes.texts,
              (std::vector<std::string>{"Serial Port Speed is changeable only under Test Mode",
                                        "Modem Type is changeable only under Test Mode"}));
    // The subkey holds the defaults, which opening stored, and neither of the refused choices.
    EXPECT_EQ(site.value(kKey + "\\Deposit Modem Settings", "Port Speed"), "1200");
    EXPECT_EQ(site.value(kKey + "\\Deposit Modem Settings", "Modem Type"), "NONE");
}

}  // namespace credit_dialogs_test
}  // namespace
}  // namespace pos::tswindow
