// The check verification in the program, asked for by an engine of the test's own over the
// bridge: the check read into the form's reader entry, the request written into the terminal's
// record on the file server of the main link, the credit program's answer taken from there and
// cleared, and the tender line the engine reads back; then the same on the demo site with the
// real terminal and file servers and the credit simulator as the site's credit program.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/dialogs/check_verify_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/program_servers.h"
#include "terminal/shell/testsupport/shell_fakes.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace check_app {

constexpr char kKey[] = "21004                 ";

// The engine's tender record: a check of 50.00 on a sale with 30.00 due, its service "CbV".
std::string tender() {
    std::string s(145, ' ');
    auto at = [&s](std::size_t pos, const std::string& text) { s.replace(pos, text.size(), text); };
    at(0, "CHECK");
    at(20, "000815");
    at(36, "CbV");
    at(69, "   50.00");
    at(90, "T004");
    at(98, "0000");
    at(107, "0");
    at(128, "010000000");
    at(137, "   30.00");
    return s;
}

// The engine's request for the form with the tender record (its NUL included).
testing::EngineAsks::Ask check_request(bool held) {
    return {.request = REQ_CHECK_VERIFY_DIALOG, .input = tender() + '\0', .held = held};
}

}  // namespace check_app

class CheckVerifyInTheProgram : public testing::FileServerInTheProgram {
  protected:
    // The credit program: a request waiting in the terminal's record (status 1, kind 3) is
    // answered there with an approval (status 2, kind 13).
    void credit_program_answers() {
        auto r = files.get(check_app::kKey);
        if (!r || platform::get_u16(r->data() + 22) != 1 || (*r)[24] != 3) return;
        ++requests_seen;
        platform::put_u16(r->data() + 22, 2);
        (*r)[24] = 13;
        std::fill(r->begin() + 25, r->begin() + 256, 0);
        (*r)[25] = 'A';
        std::memcpy(r->data() + 57, "CV4711", 6);
        const char text[] = "TELECHK1 CK 00001234 VERIFIED";
        std::memcpy(r->data() + 90, text, sizeof text - 1);
        files.put(*r, platform::get_u16(r->data() + 256));
    }

    testing::DialogDriver driver;
    testing::RecordingTrace trace;
    int requests_seen = 0;
};

TEST_F(CheckVerifyInTheProgram, AReadCheckIsVerifiedThroughTheTerminalsRecordAndTheEngineGetsTheTenderLine) {
    testing::FileServer::Record empty;
    empty.fill(' ');
    std::memcpy(empty.data(), check_app::kKey, 22);
    platform::put_u16(empty.data() + 22, 0);
    files.put(empty, 61);

    testing::EngineAsks engine(check_app::check_request(true));
    AppParts parts = program(engine.entry());
    parts.trace = &trace;
    CPelmoraApp app(std::move(parts));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(serve_main_link());
    ASSERT_TRUE(process_until([&] { return dialogs != nullptr; }));

    CCheckVerifyDlg* form = nullptr;
    bool shot = false;
    // The waits of the exchange: the credit program answers during the first poll's wait, the
    // form showing its progress meanwhile.
    std::vector<int> waits;
    dialogs->set_card_wait([&](int ms) {
        waits.push_back(ms);
        if (waits.size() < 2) return;
        if (form && !shot) {
            EXPECT_EQ(form->message(), "Enter Money BACK");
            EXPECT_TRUE(form->progress()->isVisible());
            EXPECT_EQ(form->progress()->value(), 1);
            testing::save_screenshot(*form, "program_check_verify_posting");
            shot = true;
        }
        credit_program_answers();
    });
    std::string opened_with;
    driver.when<CCheckVerifyDlg>("CCheckVerifyDlg", [&](CCheckVerifyDlg& d) {
        form = &d;
        EXPECT_EQ(d.parentWidget(), nullptr);
        opened_with = d.edit(1626)->text().toStdString();
        testing::save_screenshot(d, "program_check_verify_opened");
        // As the check reader types the magnetic line into the focused entry, then its Enter.
        ASSERT_TRUE(process_until([&] { return d.isActiveWindow(); }));
        QLineEdit* reader = d.edit(1623);
        EXPECT_EQ(d.focusWidget(), reader);
        for (char c : std::string(";T021000021T 000123456789U1001?"))
            testing::key(reader, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        EXPECT_EQ(reader->displayText().toStdString().find("021000021"), std::string::npos);
        testing::key(reader, Qt::Key_Return);
        // The form posts and ends with the verified check.
        EXPECT_TRUE(process_until([&] { return d.isHidden(); }));
    });
    engine.go();
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CCheckVerifyDlg"});
    EXPECT_TRUE(shot);
    EXPECT_EQ(waits, (std::vector<int>{2000, 1000}));
    EXPECT_EQ(opened_with, "   30.00");
    EXPECT_EQ(requests_seen, 1);

    // The request as the file server stored it, then the answer cleared: status 0, blank from 25.
    const auto writes = files.written();
    ASSERT_EQ(writes.size(), 2u);
    const auto& request = writes[0].image;
    EXPECT_EQ(writes[0].key, check_app::kKey);
    EXPECT_EQ(std::string(request.begin() + 22, request.begin() + 25), std::string("\x01\x00\x03", 3));
    EXPECT_EQ(std::string(request.begin() + 25, request.begin() + 30), std::string("\x01\x00"
                                                                                   "10\0",
                                                                                   5));
    EXPECT_EQ(std::string(request.begin() + 51, request.begin() + 55), "1249");
    EXPECT_EQ(std::string(request.begin() + 56, request.begin() + 58), "C1");
    EXPECT_EQ(std::string(request.begin() + 58, request.begin() + 88),
              std::string("T021000021T 000123456789U1001").append(1, '\0'));
    EXPECT_EQ(std::string(request.begin() + 97, request.begin() + 105), "   50.00");
    EXPECT_EQ(std::string(request.begin() + 115, request.begin() + 121), "000815");
    EXPECT_EQ(std::string(request.begin() + 122, request.begin() + 126), "T004");
    EXPECT_EQ(std::string(request.begin() + 129, request.begin() + 137), "   30.00");
    EXPECT_EQ(platform::get_u16(request.data() + 256), 61);
    const auto stored = files.get(check_app::kKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(platform::get_u16(stored->data() + 22), 0);
    EXPECT_EQ(std::string(stored->begin() + 25, stored->begin() + 256), std::string(231, ' '));

    // The tender line the engine reads back.
    EXPECT_EQ(engine.result(), 0);
    std::string expected(200, '\0');
    expected.replace(0, 128, check_app::tender().substr(0, 128));
    auto at = [&expected](std::size_t pos, const std::string& text) {
        expected.replace(pos, text.size(), text);
    };
    at(44, "C000123456789");
    at(61, "    0.00");
    at(69, "   50.00");
    at(81, "1");
    at(82, "CV4711");
    at(88, "35");
    at(102, "1249");
    at(107, "2");
    at(152, "00001234");
    at(164, "CHK1 CK ");
    EXPECT_EQ(engine.answer(), expected);
    // The check's numbers are in no trace line.
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
    EXPECT_FALSE(trace.lines().empty());
}

class CheckVerifyOnTheDemoSite : public testing::CreditSiteInTheProgram {
  protected:
    testing::DialogDriver driver;
};

TEST_F(CheckVerifyOnTheDemoSite, TheCreditSimulatorVerifiesAReadCheckAndTheRecordIsLeftClear) {
    testing::EngineAsks engine(check_app::check_request(false));
    CPelmoraApp app(program(engine.entry()));
    std::string shown;
    driver.when<CCheckVerifyDlg>("CCheckVerifyDlg", [&](CCheckVerifyDlg& d) {
        ASSERT_TRUE(process_until([&] { return d.isActiveWindow(); }));
        QLineEdit* reader = d.edit(1623);
        for (char c : std::string(";T021000021T 000123456789U1001?"))
            testing::key(reader, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        testing::key(reader, Qt::Key_Return);
        // The real clock: 2 seconds after the write, then a poll a second.
        EXPECT_TRUE(process_until([&] { return d.isHidden(); })) << d.message() << "\n" << console();
        shown = d.message();
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CCheckVerifyDlg"});
    EXPECT_EQ(shown, "Enter Money BACK");

    // The simulator took it as a check of 50.00 and approved it once.
    const std::string out = console();
    const std::size_t line = out.find("terminal 4 check 50.00: approved 222222");
    EXPECT_NE(line, std::string::npos) << out;
    EXPECT_EQ(out.find("terminal 4 check", line + 1), std::string::npos) << out;
    {
        const std::string back = engine.answer();
        ASSERT_EQ(back.size(), 200u);
        EXPECT_EQ(back[35], ' ');
        EXPECT_EQ(back.substr(44, 13), "C000123456789");
        EXPECT_EQ(back.substr(61, 16), "    0.00   50.00");
        EXPECT_EQ(back.substr(81, 9), "122222235");
        EXPECT_EQ(back.substr(102, 6), "1249 2");
        EXPECT_EQ(back.substr(144, 8), std::string(8, '\0'));
        // The demo's rule answers the check number 1001 after "CK".
        EXPECT_EQ(back.substr(152, 8), "1001    ");
    }

    // The terminal's record is left at status 0, blank from 25: no check data stays there.
    ASSERT_TRUE(connect_link(4)) << console();
    const std::string stored = stored_record(check_app::kKey);
    ASSERT_GE(stored.size(), 258u);
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(stored.data()) + 22), 0);
    EXPECT_EQ(stored.substr(25, 231), std::string(231, ' '));
}

}  // namespace
}  // namespace pos::shell
