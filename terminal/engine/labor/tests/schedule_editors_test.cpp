// The schedule editors on a pinned clock (Friday 1 March 2024, 10:00): the entry of a schedule time
// and back-office choice 4, one weekday for the employees of the employee report (report 4),
// which a scripted file server produces as a report file read in 512-byte blocks.
#include "terminal/engine/labor/schedule_editors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/time_clock_actions.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {
namespace schedule_editors_test {

// Keyed records, and the report files of Type 2 functions 12 (a block) and 14 (delete).
class ReportPeer : public testing::OrderPeer {
  public:
    std::string report_text;
    std::vector<std::string> read_names;

    std::uint16_t request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                           std::uint8_t* reply_header, std::uint8_t* reply) override {
        const std::uint8_t function = header[2];
        if (function != 12 && function != 14)
            return OrderPeer::request8(header, data, length, reply_header, reply);
        const std::uint16_t block = platform::get_u16(header + 5);
        std::memset(reply_header, 0, 8);
        platform::put_u16(reply_header + 5, block);
        platform::put_u16(reply_header, 8);
        if (function == 14) return shell::kHostDone;
        read_names.emplace_back(static_cast<const char*>(data), 11);
        const std::size_t from = static_cast<std::size_t>(block - 1) * 512;
        const std::string part = from < report_text.size() ? report_text.substr(from, 512) : std::string();
        std::memcpy(reply, part.data(), part.size());
        platform::put_u16(reply_header, static_cast<std::uint16_t>(8 + part.size()));
        if (from + 512 >= report_text.size()) reply_header[4] = 2;
        return shell::kHostDone;
    }
};

void set16(std::string& data, int at, int value) {
    data[static_cast<std::size_t>(at - 22)] = static_cast<char>(value & 0xFF);
    data[static_cast<std::size_t>(at - 21)] = static_cast<char>((value >> 8) & 0xFF);
}

// A report entry of 40 characters: the number after one blank, then the short name.
std::string entry(const std::string& number, const std::string& name) {
    std::string e = " " + number + " " + name;
    e.resize(40, ' ');
    return e;
}

class ScheduleEditorTest : public EngineTest {
  protected:
    ScheduleEditorTest() {
        bridge.set_host(&peer);
        bridge.stop_after_empty_reads(200);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        std::memset(engine.state.orders.employee, ' ', 256);
        std::memcpy(engine.state.orders.employee, "191001", 6);
        engine.state.order.employee_level = 9;
    }
    // An employee's time record: off shift, Tuesday 08:00-16:00.
    std::string employee(const std::string& short_name) {
        std::string data(234, '\0');
        std::string name = short_name;
        name.resize(12, ' ');
        data.replace(0, 24, std::string(24, ' '));
        data.replace(24, 12, name);
        set16(data, 82, 1);
        set16(data, 100, 800);
        set16(data, 102, 1600);
        set16(data, 246, 1700);
        set16(data, 250, 229);
        return data;
    }
    std::int16_t word(const std::string& key, int at) const {
        return platform::get_i16(peer.record(key).data() + at);
    }
    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text);
        return out;
    }

    ReportPeer peer;
};

TEST_F(ScheduleEditorTest, AScheduleTimeIsFourDigitsOfADay) {
    struct Case {
        std::int16_t kind;
        const char* typed;
        std::int16_t status;
        std::int16_t value;  // when entered
        std::uint8_t key;    // when not
        const char* line1;
    } cases[] = {
        {1, "0000", 0, 0, 0, "Tuesday     :00-16:00 08:00   "},
        {1, "0730", 0, 730, 0, "Tuesday    7:30-16:00 08:00   "},
        {2, "2400", 0, 2400, 0, "Tuesday   08:00-24:00 08:00   "},
        // Out of a day: asked again, then 09:15 is taken.
        {1, "24010915", 0, 915, 0, "Tuesday    9:15-16:00 08:00   "},
        {2, "12600915", 0, 915, 0, "Tuesday   08:00- 9:15 08:00   "},
        {1, "25000915", 0, 915, 0, "Tuesday    9:15-16:00 08:00   "},
        // Nothing entered, '!', CLEAR, or fewer than 4 digits: not entered, with the key.
        {1, "\r", 1, 0, 13, nullptr},
        {1, "!", 1, 0, '!', nullptr},
        {2, "\x14", 1, 0, 20, nullptr},
        {1, "12\r", 1, 0, 13, nullptr},
        {1, "12\x14", 1, 0, 20, nullptr},
    };
    for (const auto& c : cases) {
        display_text(engine, "Tuesday   08:00-16:00 08:00   ", 30);
        bridge.type(c.typed);
        std::uint8_t key = 0;
        std::int16_t value = -1;
        std::int16_t status = -1;
        enter_schedule_time(engine, c.kind, key, value, status);
        EXPECT_EQ(status, c.status) << c.typed;
        if (c.status == 0) {
            EXPECT_EQ(value, c.value) << c.typed;
            EXPECT_EQ(field(engine.state.display.line1, 30), c.line1) << c.typed;
        } else {
            EXPECT_EQ(key, c.key) << c.typed;
        }
        EXPECT_EQ(bridge.keys_left(), 0u) << c.typed;
    }
}

TEST_F(ScheduleEditorTest, ChoiceFourStoresOneWeekdayForTheListedEmployees) {
    peer.put("191045", employee("SMITH"), 4);
    peer.put("191046", employee("JONES"), 5);
    peer.put("191001", employee("BOSS"), 6);
    peer.report_text = "EMPLOYEES  ON FILE\r\n" + entry("1045", "SMITH") + entry("1046", "JONES") +
                       entry("0050", "NOT ONE") + "\r\n" + entry("1047", "NO RECORD") + "\r\n";
    // Tuesday; the six selections passed with the Down Arrow; 1045: key 6, 07:00-15:00; 1046:
    // Enter goes on; then the day prompt again, which CLEAR leaves.
    bridge.type(
        "2"
        "\n\n\n\n\n\n"
        "\x06"
        "0700"
        "1500"
        "\r"
        "\x14");
    bridge.answer_always(shell::REQ_ASK_OK_CANCEL, 1);
    const int writes = peer.writes;
    run_time_and_attendance(engine, 4);
    EXPECT_EQ(bridge.keys_left(), 0u);
    ASSERT_FALSE(peer.read_names.empty());
    EXPECT_EQ(peer.read_names[0].substr(0, 4), "RP04");
    // Only 1045's Tuesday changed; its off-shift flag and the other days stay.
    EXPECT_EQ(peer.writes - writes, 1);
    EXPECT_EQ(word("191045", 100), 700);
    EXPECT_EQ(word("191045", 102), 1500);
    EXPECT_EQ(word("191045", 82), 1);
    EXPECT_EQ(word("191045", 96), 0);
    EXPECT_EQ(word("191046", 100), 800);
    EXPECT_EQ(word("191046", 102), 1600);
    // The listed lines: number, short name, start, end, length, then the bar from the start's
    // half hour (column 27 + 2 per hour); the hour of a time before 10 is blank. The length is
    // cut at the 28th character, where the bar's columns begin.
    auto bar = [](std::string text, int first, int last) {
        text = text.substr(0, 28);
        text.resize(75, ' ');
        for (int c = first; c <= last; ++c) text[static_cast<std::size_t>(c)] = 'x';
        return text;
    };
    const auto lines = list_lines();
    const std::string before = bar("1045 SMITH    8:00 16:00 8:00", 43, 58);
    const std::string jones = bar("1046 JONES    8:00 16:00 8:00", 43, 58);
    const std::string after = bar("1045 SMITH    7:00 15:00 8:00", 41, 56);
    EXPECT_NE(std::find(lines.begin(), lines.end(), before), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), jones), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), after), lines.end());
    // The entries of 0050 (no employee's number) and 1047 (no record) get no line of their own.
    for (const auto& l : lines) {
        EXPECT_NE(l.rfind("0050", 0), 0u);
        EXPECT_NE(l.rfind("1047", 0), 0u);
    }
}

TEST_F(ScheduleEditorTest, AnEmployeeWithAnUnusableNumberOrNoRecordIsNotShown) {
    peer.put("191045", employee("SMITH"), 4);
    struct Case {
        const char* entry;
        std::int16_t status;
    } cases[] = {{"1045", 0}, {"0100", 1}, {"0101", 1}, {"ABCD", 1}, {"    ", 1}};
    for (const auto& c : cases) {
        std::string text = c.entry;
        text.resize(40, ' ');
        std::int16_t status = -1;
        update_employee_day_schedule(engine, 1, text.data(), 0, 0, 2, status);
        EXPECT_EQ(status, c.status) << c.entry;
    }
}

}  // namespace schedule_editors_test
}  // namespace
}  // namespace pos::engine
