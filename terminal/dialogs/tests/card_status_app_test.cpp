// The card status panel and the card entry choice in the program, asked for by an engine of the
// test's own over the bridge: the panel made and hidden at load, shown for a transaction type and
// filled line by line (the card number by its last four digits, on the screen, in the touch map
// and in no trace line), then the choice with a help page read and the forced entry taken.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "terminal/dialogs/card_help_dlg.h"
#include "terminal/dialogs/card_status_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "terminal/shell/testsupport/shell_fakes.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/touch_targets.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace status_app {

// Request 422 from the engine: operation, line, the text and its NUL in the bridge buffer.
int set_line(EngineBridge& b, int operation, int line, const std::string& text) {
    std::string message{static_cast<char>(operation), static_cast<char>(line)};
    message += text;
    message.push_back('\0');
    b.put_bridge_text(message.data(), message.size());
    return b.bios_request(REQ_CARD_STATUS_TEXT, 0, 0);
}

// The panel where it stands over the program's frame, as the operator sees the two.
void save_over_frame(QWidget& frame, QWidget& panel, const std::string& name) {
    QApplication::processEvents();
    QPixmap screen = frame.grab();
    {
        QPainter p(&screen);
        p.drawPixmap(panel.mapToGlobal(QPoint(0, 0)) - frame.mapToGlobal(QPoint(0, 0)), panel.grab());
    }
    const auto file = testing::screenshot_dir() / (name + ".png");
    EXPECT_TRUE(screen.save(QString::fromStdString(file.string()), "PNG"));
}

}  // namespace status_app

class CardStatusInTheProgram : public testing::DialogsInTheProgram {
  protected:
    testing::DialogDriver driver;
    testing::RecordingTrace trace;
};

TEST_F(CardStatusInTheProgram, TheEngineFillsThePanelAndTakesTheOperatorsEntryChoice) {
    site.write("C/POSHelp/CCForced.rtf",
               "{\\rtf1\\ansi {\\b FORCED entry:} key the card number, then the authorization number the "
               "card center gave by phone.\\par}");
    std::mutex mutex;
    std::vector<int> line_results;
    std::atomic<bool> filled{false};
    std::atomic<bool> looked{false};
    std::atomic<int> choice{-1};
    std::atomic<bool> done{false};
    AppParts parts = program([&](EngineBridge& b, RecordTable&) {
        // At load, as the engine makes its panels.
        b.bios_request(REQ_CARD_STATUS_CREATE, 0, 0);
        b.bios_request(REQ_CARD_STATUS_HIDE, 0, 0);
        // A card taken with an approval number.
        b.bios_request(REQ_CARD_STATUS_SHOW_TYPE, 3, 0);
        std::vector<int> results = {
            status_app::set_line(b, 1, 1, "   12.34   "),
            status_app::set_line(b, 1, 2, "123456"),
            status_app::set_line(b, 1, 3, "4111111111111111"),
            status_app::set_line(b, 1, 4, "1225"),
            status_app::set_line(b, 1, 5, "90210"),
            status_app::set_line(b, 10, 5, "LOST"),
            status_app::set_line(b, 3, 3, ""),
        };
        {
            std::lock_guard lock(mutex);
            line_results = results;
        }
        filled = true;
        while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        choice = b.bios_request(REQ_CARD_HELP_DIALOG, 0, 0);
        b.bios_request(REQ_CARD_STATUS_HIDE, 0, 0);
        done = true;
    });
    parts.trace = &trace;
    CPelmoraApp app(std::move(parts));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));

    CCardStatusDlg* panel = nullptr;
    ASSERT_TRUE(process_until([&] {
        panel = dialogs ? dialogs->card_status() : nullptr;
        return filled.load() && panel && panel->isVisible();
    }));
    EXPECT_EQ(panel->text(1), "   12.34");
    EXPECT_EQ(panel->text(2), "123456");
    EXPECT_EQ(panel->text(3), "xxxxxxxxxxxx1111");
    EXPECT_EQ(panel->text(4), "1225");
    EXPECT_EQ(panel->text(5), "90210");
    EXPECT_TRUE(panel->line_shown(5));
    EXPECT_FALSE(panel->line_shown(6));  // no tips for this type
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(line_results, (std::vector<int>{1, 1, 1, 1, 1, 0, 1}));
    }
    // It stands under the top view, from the screen's left edge, with every line whole.
    QWidget& top = app.frame().top_view();
    EXPECT_EQ(panel->frameGeometry().topLeft(), QPoint(0, top.mapToGlobal(QPoint(0, top.height())).y() + 50));
    for (int line = 1; line <= 5; ++line) {
        const QRect field = panel->value(line)->geometry();
        EXPECT_TRUE(panel->rect().contains(field)) << line;
    }
    testing::save_screenshot(*panel, "program_card_status");
    status_app::save_over_frame(app.frame(), *panel, "program_card_status_over_frame");

    // The screen's targets show the number by its last four digits only.
    bool masked_listed = false;
    for (const auto& t : visible_touch_targets()) {
        EXPECT_EQ(t.caption.find("41111111"), std::string::npos) << t.caption;
        masked_listed = masked_listed || (t.id == 1346 && t.caption == "xxxxxxxxxxxx1111");
    }
    EXPECT_TRUE(masked_listed);

    std::string help_shown;
    std::string boxes_seen;
    driver.when<CCardHelpDlg>("CCardHelpDlg", [&](CCardHelpDlg& d) {
        testing::click(d.button(1354));  // FORCED's help page
        help_shown = d.shown_help();
        testing::save_screenshot(d, "program_card_help_forced_page");
        testing::click(d.button(1340));  // FORCED Card # and Authorization # Entry
    });
    looked = true;
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(choice.load(), 2);
    EXPECT_EQ(help_shown.find("FORCED entry: key the card number"), 0u) << help_shown;
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"CCardHelpDlg"}));
    EXPECT_TRUE(panel->isHidden());
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find("41111111"), std::string::npos) << line;
}

}  // namespace
}  // namespace pos::shell
