// The credit card tender in the program, asked for by an engine of the test's own over the bridge:
// a card swiped into the form is authorized through the terminal's request record on the file
// server, answered there by a credit program on a link of its own; the engine reads the tender
// line back, the record is left empty, and the card's number shows on no screen, in no touch
// target and in no trace line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/dialogs/credit_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/program_servers.h"
#include "terminal/shell/testsupport/shell_fakes.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/touch_targets.h"
#include "common/frames/message_bodies.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace credit_app {

constexpr char kKey[] = "21004                 ";
constexpr char kSwipe[] =
    "%B4111111111111111^DOE/JANE                  ^2512101000000000000000000000?"
    ";4111111111111111=2512101000000000000?";

// The engine's tender line for a sale of 12.34.
std::string tender_line() {
    std::string line(150, ' ');
    auto put = [&line](std::size_t at, const std::string& text) { line.replace(at, text.size(), text); };
    put(0, "1200 CARD");
    put(20, "004321");
    put(69, "   12.34");
    put(90, "CRED");
    put(98, "0000");
    put(128, "0100000000");
    return line;
}

// The engine's request for the form with the tender line (its NUL included).
testing::EngineAsks::Ask credit_request() {
    return {.request = REQ_CREDIT_CARD_DIALOG, .input = tender_line() + '\0', .answer_size = 300};
}

// The reader types the tracks into the form's focused entry (its closing Enter not yet).
void type_tracks(QLineEdit* entry) {
    entry->setFocus();
    QApplication::processEvents();
    for (char c : std::string(kSwipe))
        testing::key(entry, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
}

// The credit program: on a link of its own to the file server it reads the terminal's record
// until a card request waits there, then writes the approval "123456" into it.
class CreditProgram {
  public:
    // `refusal`: the text the credit program refuses the card with (empty: it approves "123456").
    explicit CreditProgram(CTSock& link, std::string refusal = {})
        : link_(link), refusal_(std::move(refusal)) {
        thread_ = std::thread([this] { run(); });
    }
    ~CreditProgram() {
        stop_ = true;
        thread_.join();
    }
    bool answered() const { return answered_; }
    int requests_seen() const { return seen_; }

  private:
    void run() {
        std::uint8_t read[24];
        platform::put_u16(read, 1);
        std::memcpy(read + 2, kKey, 22);
        while (!stop_ && !answered_) {
            std::uint8_t head[8] = {};
            std::uint8_t record[258] = {};
            const int n = link_.FSRequest1(2, sizeof read, read, head, record, sizeof record);
            if (n == 258 && platform::get_u16(record + 22) == 1 && record[24] == 3) {
                ++seen_;
                platform::put_u16(record + 22, 2);
                record[24] = 13;
                std::memset(record + 25, 0, 231);
                if (refusal_.empty()) {
                    std::memcpy(record + 25, "APPROVED", 8);
                    std::memcpy(record + 57, "123456", 6);
                } else {
                    std::memcpy(record + 25, refusal_.data(), refusal_.size());
                }
                std::uint8_t reply[260];
                if (link_.FSRequest1(9, sizeof record, record, head, reply, sizeof reply) >= 0)
                    answered_ = true;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    CTSock& link_;
    std::string refusal_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::atomic<int> seen_{0};
    std::thread thread_;
};

}  // namespace credit_app

class CreditCardInTheProgram : public testing::FileServerInTheProgram {
  protected:
    void put_empty_record() {
        testing::FileServer::Record empty{};
        std::memset(empty.data(), ' ', 22);
        std::memcpy(empty.data(), "21004", 5);
        files.put(empty, 31);
    }

    // The credit program's link ends at the same file server as the program's main link.
    testing::ServedLink credit_link{files};
    testing::DialogDriver driver;
    testing::RecordingTrace trace;
};

TEST_F(CreditCardInTheProgram, ASwipedCardIsApprovedThroughTheRequestRecordAndTheEngineGetsTheTenderLine) {
    put_empty_record();
    testing::EngineAsks engine(credit_app::credit_request());
    AppParts parts = program(engine.entry());
    parts.trace = &trace;
    CPelmoraApp app(std::move(parts));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(serve_main_link());
    ASSERT_TRUE(process_until([&] { return dialogs != nullptr; }));
    credit_app::CreditProgram credit(credit_link.link);

    // While the form waits on the credit program: what the screen and its touch targets show.
    std::vector<std::string> targets;
    std::vector<std::string> edits_shown;
    std::string track_shown;
    bool looked = false;
    dialogs->set_card_wait([&](int) {
        if (!looked) {
            looked = true;
            for (const auto& t : visible_touch_targets()) targets.push_back(t.caption);
            if (QWidget* form = QApplication::activeModalWidget()) {
                for (QLineEdit* e : form->findChildren<QLineEdit*>())
                    if (e->isVisible()) edits_shown.push_back(e->displayText().toStdString());
                auto* credit_form = dynamic_cast<CCreditCardDlg*>(form);
                if (credit_form) track_shown = credit_form->edit(1601)->displayText().toStdString();
                testing::save_screenshot(*form, "program_credit_card_posting");
            }
        }
        process_until([&] { return credit.answered(); });
    });
    std::string typed_shown;
    driver.when<CCreditCardDlg>("CCreditCardDlg", [&](CCreditCardDlg& d) {
        QLineEdit* entry = d.edit(1623);
        credit_app::type_tracks(entry);
        typed_shown = entry->displayText().toStdString();
        for (const auto& t : visible_touch_targets()) targets.push_back(t.caption);
        testing::key(entry, Qt::Key_Return);
        process_until([&] { return !d.isVisible(); });
    });
    ASSERT_TRUE(process_until([&] { return engine.done(); }));

    {
        const std::string tender = engine.answer();
        EXPECT_EQ(tender.substr(45, 16), "4111111111111111");
        EXPECT_EQ(tender.substr(81, 1), "1");
        EXPECT_EQ(tender.substr(82, 6), "123456");
        EXPECT_EQ(tender.substr(88, 2), "02");
        EXPECT_EQ(tender.substr(102, 4), "1225");
        EXPECT_EQ(tender.substr(107, 1), "2");
        EXPECT_EQ(tender.substr(150, 50), std::string("^DOE/JANE   Visa") + std::string(34, ' '));
    }
    EXPECT_EQ(credit.requests_seen(), 1);
    // The answer taken, the record is back at status 0 and blank from 25.
    const auto record = files.get(credit_app::kKey);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(platform::get_u16(record->data() + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data() + 25), 231), std::string(231, ' '));
    EXPECT_EQ(platform::get_u16(record->data() + 256), 31);

    // The card number showed nowhere: the swipe masked, the track by its last four digits.
    EXPECT_EQ(typed_shown.find("4111111111"), std::string::npos);
    EXPECT_FALSE(typed_shown.empty());
    EXPECT_TRUE(looked);
    EXPECT_EQ(track_shown, "************1111");
    for (const auto& t : targets) EXPECT_EQ(t.find("41111111"), std::string::npos) << t;
    for (const auto& e : edits_shown) EXPECT_EQ(e.find("41111111"), std::string::npos) << e;
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(driver.seen, (std::vector<std::string>{"CCreditCardDlg"}));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find("41111111"), std::string::npos) << line;
}

TEST_F(CreditCardInTheProgram, ARefusedCardKeepsTheFormAndExitLeavesTheEngineNoTender) {
    put_empty_record();
    testing::EngineAsks engine(credit_app::credit_request());
    CPelmoraApp app(program(engine.entry()));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(serve_main_link());
    ASSERT_TRUE(process_until([&] { return dialogs != nullptr; }));
    credit_app::CreditProgram credit(credit_link.link, "DECLINED - CALL CENTER");
    dialogs->set_card_wait([&](int) { process_until([&] { return credit.answered(); }); });
    std::string message;
    bool stayed = false;
    driver.when<CCreditCardDlg>("CCreditCardDlg", [&](CCreditCardDlg& d) {
        QLineEdit* entry = d.edit(1623);
        credit_app::type_tracks(entry);
        testing::key(entry, Qt::Key_Return);
        process_until([&] { return credit.answered() && d.message() != "Swipe Credit Card "; });
        QApplication::processEvents();
        message = d.message();
        stayed = d.isVisible();
        testing::save_screenshot(d, "program_credit_card_declined");
        testing::click(d.button(1156));  // Exit
    });
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    EXPECT_EQ(message, "DECLINED - CALL CENTER");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(engine.answer()[0], '\0');  // no tender
    EXPECT_EQ(credit.requests_seen(), 1);
    // The refusal taken is cleared from the record as an approval is.
    const auto record = files.get(credit_app::kKey);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(platform::get_u16(record->data() + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data() + 25), 231), std::string(231, ' '));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

// A file server that takes the link's whole reply wait (4.95 s) to answer each read of the record
// while the request waits there, and a credit program that never answers: the form ends with
// its time-out once its wait for the answer (2 s, then 75 polls 1 s apart: 77 s) is over, not
// after 75 such reads (over seven minutes in which it neither closed nor timed out). The test's
// clock stands for the program's: the server's reads and the form's waits move it on.
TEST_F(CreditCardInTheProgram, ASlowFileServerDoesNotHoldTheFormPastItsWaitForTheAnswer) {
    put_empty_record();
    testing::EngineAsks engine(credit_app::credit_request());
    CPelmoraApp app(program(engine.entry()));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    constexpr std::int64_t kSlowReadMs = 4950;
    std::atomic<std::int64_t> clock_ms{0};
    std::atomic<int> slow_reads{0};
    ASSERT_TRUE(serve_main_link([&](const frames::CTermMsg& m) {
        namespace t1 = frames::type1;
        const bool record_read = m.m_length >= t1::kPayload + 24 && platform::get_u16(m.m_mesg + t1::kLcode) == 2 &&
                                 std::memcmp(m.m_mesg + t1::kPayload + 2, credit_app::kKey, 22) == 0;
        if (record_read) {
            const auto stored = files.get(credit_app::kKey);
            if (stored && platform::get_u16(stored->data() + 22) == 1) {
                clock_ms += kSlowReadMs;
                ++slow_reads;
            }
        }
        return files.answer(m);
    }));
    ASSERT_TRUE(process_until([&] { return dialogs != nullptr; }));
    dialogs->set_card_clock([&] { return clock_ms.load(); });
    dialogs->set_card_wait([&](int ms) { clock_ms += ms; });
    std::string message;
    std::int64_t posted_at = -1;
    std::int64_t ended_at = -1;
    driver.when<CCreditCardDlg>("CCreditCardDlg", [&](CCreditCardDlg& d) {
        QLineEdit* entry = d.edit(1623);
        credit_app::type_tracks(entry);
        posted_at = clock_ms.load();
        testing::key(entry, Qt::Key_Return);
        process_until([&] { return d.message() == "No Respones to Request"; });
        ended_at = clock_ms.load();
        message = d.message();
        testing::click(d.button(1156));  // Exit
    });
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    EXPECT_EQ(message, "No Respones to Request");
    EXPECT_GT(slow_reads.load(), 0);
    // Over at most one slow read after the 77 s of the form's wait.
    EXPECT_LE(ended_at - posted_at, 77000 + kSlowReadMs) << slow_reads.load() << " slow reads";
    EXPECT_EQ(engine.answer()[0], '\0');  // no tender
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
