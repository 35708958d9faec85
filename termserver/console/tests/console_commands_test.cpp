// The back-office menu as the operator uses it: a menu item triggered on the main frame reaches
// its command, which starts its program with its command line (after its dialog), queues its
// frame for the file server, asks "STOP SYSTEM?", sets the batch number or runs the closing.
#include "termserver/console/console_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/server/ts_host.h"
#include "termserver/window/tests/window_test_app.h"

namespace pos::tsconsole {
namespace {
namespace console_commands_test {

using backoffice::WindowKind;
using tswindow::testing::ScriptedBoxes;

struct RecordingStarter : backoffice::ProgramStarter {
    std::vector<std::string> lines;
    std::vector<WindowKind> kinds;
    std::optional<std::string> start(std::string_view line, WindowKind kind) override {
        lines.emplace_back(line);
        kinds.push_back(kind);
        return std::nullopt;
    }
};

std::string bytes_of(const frames::CTermMsg& m) {
    return std::string(reinterpret_cast<const char*>(m.m_mesg), m.m_length);
}

class ConsoleCommandsTest : public ::testing::Test {
  protected:
    ConsoleCommandsTest() {
        site.mkdir("C/Pos");
        // 15 March 2005, 12:00 local time.
        clock.set(platform::make_local_time(2005, 3, 15, 12, 0, 0));
        platform::set_clock(&clock);
        ConsoleServices s = window_services(&starter);
        s.run_dialog = [this](QDialog& d) {
            if (fill) fill(d);
            d.accept();
            return d.result();
        };
        s.queue_request = [this](const frames::CTermMsg& m) { queued.push_back(m); };
        s.stop_system = [this] { ++stops; };
        commands = std::make_unique<ConsoleCommands>(std::move(s));
        frame.on_command = [this](int id) { commands->OnCommand(id); };
    }
    ~ConsoleCommandsTest() override { platform::set_clock(nullptr); }

    // The window, its boxes, `programs` to start programs and the registry; the rest as a
    // ConsoleServices has it by default (dialogs run modally, nothing queued, no stop, no clock).
    ConsoleServices window_services(backoffice::ProgramStarter* programs) {
        ConsoleServices s;
        s.frame = &frame;
        s.boxes = &boxes;
        s.starter = programs;
        s.registry = &registry;
        return s;
    }

    // The operator picks the menu item of `id`.
    void pick(int id) {
        QAction* a = frame.command_action(id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }

    QApplication& app = tswindow::testing::window_test_app();
    testsupport::TempSiteRoot site;
    platform::FixedClock clock{0};
    tswindow::CMainFrame frame;
    ScriptedBoxes boxes;
    RecordingStarter starter;
    platform::Registry registry;
    std::function<void(QDialog&)> fill;  // what the operator types before OK
    std::vector<frames::CTermMsg> queued;
    int stops = 0;
    std::unique_ptr<ConsoleCommands> commands;
};

TEST_F(ConsoleCommandsTest, MenuItemsStartTheirProgramsWithTheirCommandLines) {
    struct Case {
        int id;
        const char* line;
        WindowKind kind;
    };
    const Case cases[] = {
        {32777, "UPBATCH.BAT", WindowKind::kMinimized},
        {32775, "fg.bat bofedit.exe -COLOR -F TIPS  -S MNPOS", WindowKind::kMaximized},
        {32816, "unz.exe -o close.zip", WindowKind::kMinimized},
        {32818, "DOSCOPY.BAT sales-nd.* sales.*", WindowKind::kMinimized},
        {32847, "borpt.exe -F POS-B -RPT 05", WindowKind::kMinimized},
        {32889, "boinvcyc.exe -F INV-R -CYC 3", WindowKind::kMinimized},
        {32815, "c:\\POS\\PRSETUP1.BAT", WindowKind::kMinimized},
        {32897, "C:\\Pos\\Brantix.Exe", WindowKind::kNormal},
    };
    for (const Case& c : cases) {
        starter.lines.clear();
        starter.kinds.clear();
        pick(c.id);
        ASSERT_EQ(starter.lines.size(), 1u) << c.id;
        EXPECT_EQ(starter.lines[0], c.line) << c.id;
        EXPECT_EQ(starter.kinds[0], c.kind) << c.id;
    }
    // The command without a menu item backs up as its item does.
    starter.lines.clear();
    commands->OnCommand(32792);
    EXPECT_EQ(starter.lines, std::vector<std::string>{"POS-2CF.BAT"});
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConsoleCommandsTest, ADialogCommandStartsItsProgramWithWhatWasConfirmed) {
    // Reports > by Terminal: queue 3 typed over the presets, today's date kept.
    fill = [](QDialog& d) { d.findChild<QLineEdit*>("1014")->setText("3"); };
    pick(32828);
    EXPECT_EQ(starter.lines,
              std::vector<std::string>{"bopsum.exe -F POS-B -Q ORDER3.QUE -RPT 03 -DT 031505"});

    // Inventory Post with its month left at 0: refused with the range message, nothing starts.
    starter.lines.clear();
    fill = nullptr;
    pick(32793);
    EXPECT_TRUE(starter.lines.empty());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Please enter an integer between 1 and 13."});

    // Cancel starts nothing.
    ConsoleServices cancelling = window_services(&starter);
    cancelling.run_dialog = [](QDialog& d) {
        d.reject();
        return d.result();
    };
    commands = std::make_unique<ConsoleCommands>(std::move(cancelling));
    pick(32828);
    EXPECT_TRUE(starter.lines.empty());
}

TEST_F(ConsoleCommandsTest, AProgramThatCannotStartIsNamedInTheStatusBar) {
    ts::SystemProgramRunner runner;
    backoffice::SystemProgramStarter real(runner);
    commands = std::make_unique<ConsoleCommands>(window_services(&real));
    pick(32777);  // no UPBATCH.BAT in the site's C:\Pos
    EXPECT_EQ(frame.status_bar_text().toStdString(), "Cannot start UPBATCH.BAT");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConsoleCommandsTest, FileServerCommandsAreQueuedAsTheirFramesFromAddressOne) {
    struct Case {
        int id;
        std::string body;
    };
    const std::string head = std::string("::::") + '\x0C' + '\0' + '\x04' + '\0';
    const Case cases[] = {
        {32798, head + std::string("\x60\0\0\0", 4)},    // Setup New PLU's: 96/0
        {32821, head + std::string("\x62\0\0\0", 4)},    // Copy POS-R to POS-B: 98/0
        {32822, head + std::string("\x62\0\x01\0", 4)},  // Copy SKU-R to SKU-B: 98/1
        {32823, head + std::string("\x61\0\0\0", 4)},    // Override Cycle Test: 97/0
        {32871, head + std::string("\x62\0\x04\0", 4)},  // Release Concurrency: 98/4
    };
    for (const Case& c : cases) {
        queued.clear();
        pick(c.id);
        ASSERT_EQ(queued.size(), 1u) << c.id;
        EXPECT_EQ(queued[0].m_addr, 1) << c.id;
        EXPECT_EQ(bytes_of(queued[0]), c.body) << c.id;
    }
    EXPECT_TRUE(starter.lines.empty());
}

TEST_F(ConsoleCommandsTest, ExitAsksStopSystemAndStopsOnlyOnOk) {
    boxes.answers = {backoffice::Answer::kCancel, backoffice::Answer::kOk};
    pick(57665);
    EXPECT_EQ(stops, 0);
    pick(57665);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"STOP SYSTEM?", "STOP SYSTEM?"}));
    EXPECT_EQ(boxes.buttons[0], backoffice::Buttons::kOkCancel);
}

TEST_F(ConsoleCommandsTest, SetNewBatchNumberOffersTheStoredNumberAndKeepsTheOneConfirmed) {
    const std::string key = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
    ASSERT_TRUE(registry.write_string(key, "Next Batch Nbr", "045"));
    std::string offered;
    fill = [&](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>("1050");
        offered = field->text().toStdString();
        field->setText("46");
    };
    pick(32813);
    EXPECT_EQ(offered, "45");
    EXPECT_EQ(registry.read_string(key, "Next Batch Nbr"), "46");
    EXPECT_EQ(site.read("C/Pos/Cmn.Log"),
              "03-15-05 12:00:00 SET BATCH NBR  0046" + std::string(30, ' ') + "\r\n");
}

TEST_F(ConsoleCommandsTest, ManualClosingWithoutAQueueFileQueuesTheDayPicked) {
    // No ORDER1.QUE: the calendar's message, then the calendar on tomorrow, confirmed.
    pick(32806);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].m_addr, 1);
    EXPECT_EQ(bytes_of(queued[0]), std::string("::::") + '\x0C' + '\0' + '\x12' + '\0' + '\x63' + '\0' +
                                       '\x01' + '\0' + "20050316000000");
    ASSERT_FALSE(boxes.texts.empty());
}

TEST_F(ConsoleCommandsTest, ConfigureCreditAuthOpensTheCreditSettingsInTheDocumentsMode) {
    const std::string key = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
    ASSERT_TRUE(registry.write_string(key, "Service", "CES"));
    for (bool test_mode : {false, true}) {
        SCOPED_TRACE(test_mode);
        ConsoleServices s = window_services(&starter);
        s.run_dialog = [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Credit Service Configuration");
            // The preset's button is there only in test mode; the card boxes change only in it.
            EXPECT_EQ(d.findChild<QWidget*>("3")->isHidden(), !test_mode);
            auto* visa = d.findChild<QCheckBox*>("1075");
            visa->click();
            EXPECT_EQ(visa->isChecked(), test_mode);
            d.accept();
            return d.result();
        };
        s.test_mode = test_mode;
        commands = std::make_unique<ConsoleCommands>(std::move(s));
        pick(32895);
        EXPECT_EQ(registry.read_string(key, "Visa Accepted"), test_mode ? "YES" : "NO");
    }
    EXPECT_TRUE(starter.lines.empty());
}

}  // namespace console_commands_test
}  // namespace
}  // namespace pos::tsconsole
