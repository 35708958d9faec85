// The gift card form in the program, asked for by an engine of the test's own over the bridge,
// posting through the terminal's request record on a scripted file server whose credit program
// answers each request as it is stored: a void of 20.00 swiped and keyed on the form's keypad
// reaches the engine as the card's line with -20.00, the record is left cleared, and the card's
// number shows on no screen target and in no trace line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <memory>
#include <string>

#include "platform/byte_order.h"
#include "terminal/dialogs/gift_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/program_servers.h"
#include "terminal/shell/testsupport/shell_fakes.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/touch_targets.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace gift_app {

const std::string kKey = "21004                 ";

testing::FileServer::Record empty_request_record() {
    testing::FileServer::Record r{};
    std::memset(r.data(), ' ', 256);
    std::memcpy(r.data(), "21004", 5);
    platform::put_u16(r.data() + 22, 0);
    return r;
}

// The credit program: a card request stored in the record is approved with the gift card's
// balances in the answer text.
void answer_stored_request(testing::FileServer& files) {
    auto r = files.get(kKey);
    if (!r || platform::get_u16(r->data() + 22) != 1 || (*r)[24] != 3) return;
    testing::FileServer::Record answered = *r;
    platform::put_u16(answered.data() + 22, 2);
    answered[24] = 13;
    const std::string message = std::string("AP GIFT APPROVED") + '\0';
    std::memcpy(answered.data() + 25, message.data(), message.size());
    std::memcpy(answered.data() + 57, "777001", 6);
    std::memset(answered.data() + 90, ' ', 100);
    const std::string text = "0000VOID0009 B1     55.00 B3     35.00";
    std::memcpy(answered.data() + 90, text.data(), text.size());
    files.put(answered, platform::get_u16(r->data() + 256));
}

// The engine's request for the form, made once the test says go.
testing::EngineAsks::Ask gift_request() {
    std::string request = "02 000123 0007          0";
    request.resize(50, ' ');
    return {
        .request = REQ_GIFT_CARD_DIALOG, .input = request, .answer_size = 200, .fill = '\xff', .held = true};
}

void type_into(QWidget* w, const std::string& text) {
    for (char c : text) testing::key(w, c, Qt::NoModifier, QString(QChar(c)));
}

// The form takes a field's focus in a notification it queues behind the focus change, and a
// swipe's end in another: a wait that sees the focus may return before they have run (a wait's
// pass over the events ends after 20 ms on a busy machine). Each pass here runs what the last one
// queued, so the form has taken them before the test's next touch, which it sends straight in.
void settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

}  // namespace gift_app

class GiftCardInTheProgram : public testing::FileServerInTheProgram {
  protected:
    // The credit program answers a request as soon as the file server has stored it.
    bool serve_main_link() {
        return FileServerInTheProgram::serve_main_link([this](const frames::CTermMsg& m) {
            auto reply = files.answer(m);
            gift_app::answer_stored_request(files);
            return reply;
        });
    }

    // The program as terminal 4 with the engine's request, its main link served and the
    // terminal's record empty; the card form's waits keep the window painting.
    std::unique_ptr<CPelmoraApp> start(testing::EngineAsks& engine) {
        files.put(gift_app::empty_request_record(), 31);
        AppParts parts = program(engine.entry());
        parts.trace = &trace;
        auto app = std::make_unique<CPelmoraApp>(std::move(parts));
        if (!app->InitInstance("127.0.0.1 4 127.0.0.1") || !serve_main_link()) return nullptr;
        dialogs->set_card_wait([](int) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        return app;
    }

    testing::DialogDriver driver;
    testing::RecordingTrace trace;
};

TEST_F(GiftCardInTheProgram, AVoidIsAuthorizedAndItsLineReachesTheEngine) {
    testing::EngineAsks engine(gift_app::gift_request());
    const auto app = start(engine);
    ASSERT_TRUE(app);

    std::vector<std::string> seen_on_screen;
    std::string message_after_swipe;
    driver.when<CGiftCardDlg>("CGiftCardDlg", [&](CGiftCardDlg& d) {
        ASSERT_TRUE(process_until([&] { return d.isActiveWindow(); }));
        testing::click(d.button(1166));  // VOID Trans
        ASSERT_TRUE(process_until([&] { return d.edit(1599)->hasFocus(); }));
        gift_app::settle();
        gift_app::type_into(d.edit(1599), ";6035710000000000=4912101?");
        testing::key(d.edit(1599), Qt::Key_Return);
        ASSERT_TRUE(process_until([&] { return d.edit(1344)->hasFocus() && d.message() == "Enter Amount"; }));
        gift_app::settle();
        message_after_swipe = d.message();
        for (int id : {1611, 1617, 1617, 1617}) testing::click(d.button(id));  // 2 0 0 0
        testing::click(d.button(1158));                                        // Enter
        ASSERT_TRUE(process_until([&] { return d.edit(1620)->hasFocus(); }));
        gift_app::settle();
        gift_app::type_into(d.edit(1620), "98765");
        testing::save_screenshot(d, "program_gift_card_void");
        for (const auto& t : visible_touch_targets()) seen_on_screen.push_back(t.caption);
        testing::click(d.button(1618));  // Post Amount
    });
    engine.go();
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CGiftCardDlg"});
    EXPECT_EQ(message_after_swipe, "Enter Amount");
    {
        const std::string taken = engine.answer();
        EXPECT_EQ(taken.substr(0, 64), "1 1897191gGiftCard                   777001  -20.0000001      00");
        EXPECT_EQ(taken.substr(64, 24), "   55.00   35.00  -20.00");
        EXPECT_EQ(taken.substr(98, 8), "78777001");
        EXPECT_EQ(taken[110], '2');
        EXPECT_EQ(taken.substr(112, 4), "1249");
    }
    // The request as the credit program read it, and the record cleared once answered.
    const auto writes = files.written();
    ASSERT_EQ(writes.size(), 2u);
    const auto& request = writes[0].image;
    EXPECT_EQ(writes[0].key, gift_app::kKey);
    EXPECT_EQ(writes[0].number, 31);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 27), 3), std::string("78\0", 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 76), 6), std::string("98765\0", 6));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 97), 9),
              std::string("   20.00\0", 9));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 127), 2), "GN");
    const auto cleared = files.get(gift_app::kKey);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(platform::get_u16(cleared->data() + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cleared->data() + 25), 231), std::string(231, ' '));

    ASSERT_TRUE(process_until([&] { return app->closed(); }));
    for (const auto& caption : seen_on_screen)
        EXPECT_EQ(caption.find("603571000000"), std::string::npos) << caption;
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find("603571000000"), std::string::npos) << line;
}

// A balance inquiry posts once on the swipe (the waits keep the window painting meanwhile), shows
// the funds and stays open; Cancel then hands the engine the balance record.
TEST_F(GiftCardInTheProgram, ABalanceInquiryStaysOpenAndCancelHandsTheEngineItsRecord) {
    testing::EngineAsks engine(gift_app::gift_request());
    const auto app = start(engine);
    ASSERT_TRUE(app);

    std::string funds;
    bool open_after = false;
    driver.when<CGiftCardDlg>("CGiftCardDlg", [&](CGiftCardDlg& d) {
        ASSERT_TRUE(process_until([&] { return d.isActiveWindow(); }));
        testing::click(d.button(1165));  // Balance Inquiry?
        ASSERT_TRUE(process_until([&] { return d.edit(1599)->hasFocus(); }));
        gift_app::settle();
        gift_app::type_into(d.edit(1599), ";6035710000000000=4912101?");
        testing::key(d.edit(1599), Qt::Key_Return);
        ASSERT_TRUE(process_until([&] { return d.message().find("Funds Available") != std::string::npos; }));
        // What else the swipe queued has run by now.
        gift_app::settle();
        funds = d.message();
        open_after = d.isVisible();
        testing::save_screenshot(d, "program_gift_card_balance");
        testing::click(d.button(1156));  // Cancel
    });
    engine.go();
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    EXPECT_EQ(funds, "     55.00 Funds Available");
    EXPECT_TRUE(open_after);
    {
        const std::string taken = engine.answer();
        EXPECT_EQ(taken.substr(0, 64), "1 1997191bGiftCard6035710000000000=49777001    0.0000001      00");
        EXPECT_EQ(taken.substr(64, 8), "   55.00");
        EXPECT_EQ(taken.substr(80, 8), std::string("0.00\0\0\0\0", 8));
        EXPECT_EQ(taken.substr(98, 2), "79");
    }
    // One request, then the record cleared: the swipe posted once.
    const auto writes = files.written();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writes[0].image.data() + 27), 3),
              std::string("79\0", 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writes[0].image.data() + 56), 25),
              std::string("6035710000000000=4912101\0", 25));
    ASSERT_TRUE(process_until([&] { return app->closed(); }));
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find("603571000000"), std::string::npos) << line;
}

}  // namespace
}  // namespace pos::shell
