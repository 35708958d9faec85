// Check tenders: the MICR line as the reader types it (its length and its transit number's
// place), and the check line authorized through the credit record from the tender screen's card
// key, with the check code the credit program knows checks by.
#include "terminal/engine/cards/check_tender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/credit_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

using testing::CreditHost;

class CheckTenderTest : public ItemRoadTest {
  protected:
    CheckTenderTest() : host(4) {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        bridge.set_host(&host);
        host.answers.assign(2, CreditHost::Answer{});
        bridge.stop_after_empty_reads(300);
        // The reader's line arrives once the entry waits for it (the keys typed before are
        // dropped).
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_MSR_ENABLE && !readings.empty()) {
                b.type(readings.front());
                readings.pop_front();
            }
        };
    }

    std::int16_t enter(const std::string& reading) {
        readings.push_back(reading);
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = -1;
        try {
            enter_check_data(engine, key, length, outcome);
        } catch (const shell::engine_abort&) {
            return -1;
        }
        return outcome;
    }

    CreditHost host;
    std::deque<std::string> readings;
};

TEST_F(CheckTenderTest, TheMicrLineNeedsFifteenCharactersAndItsTransitNumberFirst) {
    struct Case {
        const char* what;
        const char* reading;
        std::int16_t outcome;  // -1: refused and asked again
        const char* micr;
    } cases[] = {
        {"14 characters", "123456789 1234\r", -1, ""},
        {"first blank at place 9", "12345678 1234567890 1234\r", -1, ""},
        {"first blank at place 10", "123456789 1234567890 1234", 0, "T123456789T1234567890T1234"},
        {"CLEAR with nothing", "\x14", 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bridge.clear_calls();
        readings.clear();
        const CardEntryState& s = engine.state.cards.entry;
        EXPECT_EQ(enter(c.reading), c.outcome);
        const bool refused =
            texts_of(shell::REQ_MESSAGE_BOX).find("Entry not acceptable") != std::string::npos;
        EXPECT_EQ(refused, c.outcome == -1);
        EXPECT_EQ(std::string(s.micr, static_cast<std::size_t>(s.micr_length)), c.micr);
    }
}

// The check line (code "912..", a check caption) on the tender screen's card key: the request
// carries "C0" (or "C1" for the configured code) and the MICR text at 56; the approved line is
// marked a check with the account number; the tips of the cards are verified after it.
TEST_F(CheckTenderTest, TheTenderScreensCardKeyAuthorizesACheckLine) {
    struct Case {
        const char* caption;
        const char* code;
        const char* check_code;
    } cases[] = {
        {"Check   ", "   ", "C0"},
        {"CHECK   ", "CHE", "C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        host.posts.clear();
        host.answers.assign(1, CreditHost::Answer{});
        engine.seams.log.clear();
        std::memcpy(engine.state.cards.checks.second_kind_code, c.code, 3);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   50.00", '1');
        put_line(2, "91201", "   40.00", ' ', '6');
        std::string line = check_line(2);
        line.replace(36, 8, c.caption);
        line[27] = 'z';
        line.replace(45, 16, "CHECK PENDING   ");
        engine.state.tables.write(Role::kCheckLines, 2, line.data());
        refresh_check_totals(engine, 0);
        readings.push_back("123456789 1234567890 1234");
        bridge.stop_after_empty_reads(300);
        bridge.type(std::string("\x14") + "\x05");
        std::uint16_t status = 0;
        try {
            tender::tender_payment(engine, status);
        } catch (const shell::engine_abort&) {
        }
        ASSERT_EQ(host.posts.size(), 1u);
        const auto& r = host.posts[0];
        EXPECT_EQ(platform::get_u16(r.data() + 25), 0);
        EXPECT_EQ(r[24], 3);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 56), 29),
                  std::string(c.check_code) + "T123456789T1234567890T1234" + '\0');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 97), 8), "   40.00");
        const std::string done = check_line(2);
        EXPECT_EQ(done[44], 'C');
        EXPECT_EQ(done.substr(45, 16), "1234567890      ");
        EXPECT_EQ(done.substr(82, 6), "123456");
        EXPECT_EQ(done[81], '1');
        EXPECT_EQ(engine.seams.log.count("authorize_over_tender"), 1);
    }
}

}  // namespace
}  // namespace pos::engine
