// The employee's checkout from the operator's sales record: the slip on the receipt printer
// (the day's end, a break, an accountability code without the manager's approval), the same
// lines on the list, the derived amounts, and the lists of the employee's open and closed orders.
#include "terminal/engine/labor/checkout_slip.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// The day amounts of the sales record from byte 102: cash, outside, inside, adjustments, gift
// certificates, miscellaneous, banking, room charges, coupons, charge tips, change, sales.
using DayAmounts = std::vector<std::int32_t>;

// A line of the slip: the first 18 characters of its label and an 8-character amount.
std::string slip_text(const std::string& label, const std::string& amount) {
    return label.substr(0, 18) + amount;
}

class CheckoutSlipTest : public EngineTest {
  protected:
    CheckoutSlipTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // The labels of the six charge amounts between "Outside" and "Coupons".
        for (int n = 119; n <= 124; ++n) set_message(n, label(n));
        bridge.stop_after_empty_reads(100);
    }

    static std::string label(int n) { return "  Charge kind " + std::to_string(n) + "   "; }

    void set_operator(const char* number, const char* short_name, const char* long_name, std::int16_t code) {
        std::uint8_t* op = engine.state.orders.employee;
        std::memset(op, ' ', 256);
        std::memcpy(op, "19", 2);
        std::memcpy(op + 2, number, 4);
        std::string l(long_name);
        l.resize(24, ' ');
        std::memcpy(op + 22, l.data(), 24);
        std::string s(short_name);
        s.resize(12, ' ');
        std::memcpy(op + 46, s.data(), 12);
        platform::put_i16(op + 90, code);
        for (std::size_t at = 98; at < 152; at += 4) platform::put_i32(op + at, 0);
        for (std::size_t at = 152; at < 252; at += 2) platform::put_i16(op + at, 0);
    }
    void set_amounts(const DayAmounts& a) {
        for (std::size_t k = 0; k < a.size(); ++k)
            platform::put_i32(engine.state.orders.employee + 102 + 4 * k, a[k]);
    }
    void set_amount(std::size_t at, std::int32_t cents) {
        platform::put_i32(engine.state.orders.employee + at, cents);
    }
    void set_fee_rate(std::int16_t rate) { engine.state.facility.loaded.checkout_slip = rate; }
    // The terminal record's digit 90.
    void set_tips_reported(std::int16_t setting) { engine.state.facility.loaded.digit_options[8] = setting; }
    // The last time-record display as the time clock lists it.
    void set_time_lines(const std::string& time_in, const std::string& day, const std::string& time_out,
                        const std::string& worked) {
        auto& t = engine.state.labor.time_lines;
        std::memset(t, ' ', sizeof t);
        std::memcpy(t[0], time_in.data(), time_in.size());
        std::memcpy(t[0] + 22, day.data(), day.size());
        std::memcpy(t[1], time_out.data(), time_out.size());
        std::memcpy(t[1] + 22, worked.data(), worked.size());
        std::memcpy(t[1] + 60, "Time WEEK 40:00", 15);
    }

    // The printed lines: each starts a new line.
    static std::string printed(const std::vector<std::string>& lines) {
        std::string tape;
        for (const std::string& l : lines) tape += CRLF + (l.empty() ? std::string(" ") : l);
        return tape;
    }
    static std::string cut() { return CRLF + CRLF + ESC + "8"; }

    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text);
        return out;
    }

    void expect_tape(const std::string& name, const std::string& expected) {
        const std::string tape = print_tape(bridge);
        keep_decoded_tape("checkout_slip", name, decode_tape(tape));
        EXPECT_EQ(decode_tape(tape), decode_tape(expected)) << name;
    }

    // The day's end of employee 1004: 22:15 on 12/25/26, the amounts of a busy evening.
    void evening_of_1004(std::int16_t code) {
        clock = testing::FakeEngineClock(2026, 12, 25, 22, 15, 0);
        set_operator("1004", "MARIA LOPEZ", "MARIA LOPEZ", code);
        set_amounts({25000, 12345, 0, -500, 2000, 0, 0, 0, 150, 5000, -1750, 45678});
        set_amount(98, 4000);
        set_fee_rate(300);
        set_time_lines("Time  In 17:00 12/25", "Time DAY   8:15     ", "Time Out 22:15 12/25",
                       "Time Worked    5:15        ");
    }
    // Its amount lines, "CASH Tendered" to "TIPS Reported", as printed and listed.
    std::vector<std::string> evening_amount_lines() {
        return {" CASH Tendered      250.00",      "  Change            -17.50",
                "      NET Cash      232.50",      "  Charge Tips        50.00",
                "  Bk Card Srv Fee     1.50",      "      CASH Due      184.00",
                " CHARGES:                 ",      "  Outside [MC, etc  123.45",
                slip_text(label(119), "        "), slip_text(label(120), "   -5.00"),
                slip_text(label(121), "   20.00"), slip_text(label(122), "        "),
                slip_text(label(123), "        "), slip_text(label(124), "        "),
                "  Coupons             1.50",      "      TOTAL Charge  139.95",
                "         TOTAL Due  323.95",      "",
                "  Cash   Media      232.50",      "  Charge Media +    139.95",
                "     Meals, Etc -    20.00",      "               -----------",
                "         RECEIPTS   352.45",      "",
                "  SALES             456.78",      "  TIPS   Reported    40.00"};
    }
    const std::vector<std::string> evening_time = {"", "Time DAY   8:15     ", "Time  In 17:00 12/25",
                                                   "Time Out 22:15 12/25", "Time Worked    5:15        "};
};

// The day's end: two blank lines, the header (number, short name, time, date), the rule, the
// twenty amount lines with the media block after "TOTAL Due", then a blank line and the four
// pieces of the time-record display in place of "TIME Worked", and the cut.
TEST_F(CheckoutSlipTest, TheDaysEndSlip) {
    evening_of_1004(2);
    print_checkout_slip(engine, 4);
    std::vector<std::string> lines = {"", "", " 1004 MARIA LO22:15 122526", "--------------------------"};
    for (const std::string& l : evening_amount_lines()) lines.push_back(l);
    for (const std::string& l : evening_time) lines.push_back(l);
    expect_tape("days_end", printed(lines) + cut());
    // The header on display line 4.
    ASSERT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_4), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4)[0].text.substr(0, 26),
              " 1004 MARIA LO22:15 122526");
    // The list shows the header and the amount lines, blank lines as 26 blanks.
    std::vector<std::string> listed = {" 1004 MARIA LO22:15 122526"};
    for (const std::string& l : evening_amount_lines())
        listed.push_back(l.empty() ? std::string(26, ' ') : l);
    EXPECT_EQ(list_lines(), listed);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_FOCUS), 1);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 1);
}

// With the terminal mode set the long name follows the header; with tips not reported there is
// no tips line. The date of the header is the clock's MMDDYY.
TEST_F(CheckoutSlipTest, TheLongNameAndNoTipsLine) {
    clock = testing::FakeEngineClock(2027, 1, 1, 9, 5, 0);
    set_operator("1002", "JOHN", "JOHN SMITH", 1);
    set_amounts({10000, 2500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11500});
    set_amount(98, 700);
    set_tips_reported(1);
    engine.state.labor.settings.terminal_mode = 1;
    set_time_lines("Time  In 23:00 12/31", "Time DAY  10:05     ", "Time Out  9:05  1/01",
                   "Time Worked   10:05        ");
    print_checkout_slip(engine, 4);
    const std::vector<std::string> lines = {"",
                                            "",
                                            " 1002 JOHN    09:05 010127",
                                            "JOHN SMITH              ",
                                            "--------------------------",
                                            " CASH Tendered      100.00",
                                            "  Change                  ",
                                            "      NET Cash      100.00",
                                            "  Charge Tips             ",
                                            "  Bk Card Srv Fee         ",
                                            "      CASH Due      100.00",
                                            " CHARGES:                 ",
                                            "  Outside [MC, etc   25.00",
                                            slip_text(label(119), "        "),
                                            slip_text(label(120), "        "),
                                            slip_text(label(121), "        "),
                                            slip_text(label(122), "        "),
                                            slip_text(label(123), "        "),
                                            slip_text(label(124), "        "),
                                            "  Coupons                 ",
                                            "      TOTAL Charge   25.00",
                                            "         TOTAL Due  125.00",
                                            "",
                                            "  Cash   Media      100.00",
                                            "  Charge Media +     25.00",
                                            "     Meals, Etc -         ",
                                            "               -----------",
                                            "         RECEIPTS   125.00",
                                            "",
                                            "  SALES             115.00",
                                            "",
                                            "Time DAY  10:05     ",
                                            "Time  In 23:00 12/31",
                                            "Time Out  9:05  1/01",
                                            "Time Worked   10:05        "};
    expect_tape("long_name_no_tips", printed(lines) + cut());
}

// A break prints the header, the break title and the time lines, no amount and lists none; code
// 3 without the manager's approval prints the header and the time lines only, with it the whole
// slip.
TEST_F(CheckoutSlipTest, BreakAndUnapprovedSlipsCarryNoAmounts) {
    struct Case {
        const char* what;
        std::int16_t code;
        std::int16_t on_break;
        std::int16_t level;
        bool amounts;
    } cases[] = {
        {"a break, code 0", 0, 1, 0, false},
        {"a break, code 3", 3, 1, 9, false},
        {"code 3", 3, 0, 0, false},
        {"code 3, level 8", 3, 0, 8, false},
        {"code 3, manager approval", 3, 0, 9, true},
        {"code 1", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        evening_of_1004(c.code);
        engine.state.labor.on_break = c.on_break;
        engine.state.order.employee_level = c.level;
        print_checkout_slip(engine, 4);
        std::vector<std::string> lines = {"", "", " 1004 MARIA LO22:15 122526", "--------------------------"};
        if (c.on_break) {
            lines.push_back("-Temp Time slip for BREAK-");
            lines.push_back("--------------------------");
        }
        if (c.amounts)
            for (const std::string& l : evening_amount_lines()) lines.push_back(l);
        for (const std::string& l : evening_time) lines.push_back(l);
        expect_tape(c.what, printed(lines) + cut());
        EXPECT_EQ(list_lines().size(), c.amounts ? 27u : 1u) << c.what;
    }
}

// Kind 3 shows the checkout on the list only: the header, the amount lines and "TIME Worked";
// nothing is printed. Code 3 without approval lists the header only.
TEST_F(CheckoutSlipTest, TheCheckoutShownOnly) {
    evening_of_1004(2);
    print_checkout_slip(engine, 3);
    EXPECT_EQ(bridge.count(shell::REQ_PRINT), 0);
    std::vector<std::string> listed = {" 1004 MARIA LO22:15 122526"};
    for (const std::string& l : evening_amount_lines())
        listed.push_back(l.empty() ? std::string(26, ' ') : l);
    listed.push_back("  TIME   Worked     " + std::string(6, ' '));
    EXPECT_EQ(list_lines(), listed);

    bridge.clear_calls();
    evening_of_1004(3);
    print_checkout_slip(engine, 3);
    EXPECT_EQ(list_lines(), std::vector<std::string>{" 1004 MARIA LO22:15 122526"});
    EXPECT_EQ(bridge.count(shell::REQ_PRINT), 0);
}

// Net cash = cash + change; the fee = rate x charge tips / 10000 (whole cents, the rest dropped);
// cash due = net cash - charge tips + fee; total charges the eight charge amounts; total due =
// cash due + total charges; receipts = net cash + total charges - gift certificates.
TEST_F(CheckoutSlipTest, TheDerivedAmounts) {
    struct Case {
        const char* what;
        DayAmounts amounts;
        std::int16_t fee_rate;
        const char* fee;
        const char* cash_due;
        const char* total_charges;
        const char* total_due;
        const char* receipts;
    } cases[] = {
        {"a busy evening",
         {25000, 12345, 0, -500, 2000, 0, 0, 0, 150, 5000, -1750, 45678},
         300,
         "    1.50",
         "  184.00",
         "  139.95",
         "  323.95",
         "  352.45"},
        {"cash and one card",
         {10000, 2500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11500},
         0,
         "        ",
         "  100.00",
         "   25.00",
         "  125.00",
         "  125.00"},
        {"charge tips only",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 5000, 0, 0},
         300,
         "    1.50",
         "  -48.50",
         "        ",
         "  -48.50",
         "        "},
        {"every charge",
         {8000, 1000, 2000, 300, 400, 500, 600, 700, 800, 4000, 0, 0},
         250,
         "    1.00",
         "   41.00",
         "   63.00",
         "  104.00",
         "  139.00"},
        {"a fee with a rest",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1234, 0, 0},
         275,
         "     .33",
         "  -12.01",
         "        ",
         "  -12.01",
         "        "},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        evening_of_1004(1);
        set_amounts(c.amounts);
        set_fee_rate(c.fee_rate);
        print_checkout_slip(engine, 3);
        const auto lines = list_lines();
        ASSERT_EQ(lines.size(), 28u) << c.what;
        EXPECT_EQ(lines[5].substr(18), c.fee) << c.what;
        EXPECT_EQ(lines[6].substr(18), c.cash_due) << c.what;
        EXPECT_EQ(lines[16].substr(18), c.total_charges) << c.what;
        EXPECT_EQ(lines[17].substr(18), c.total_due) << c.what;
        EXPECT_EQ(lines[23], "         RECEIPTS " + std::string(c.receipts)) << c.what;
    }
}

// The order lists: each open (kind 1) or closed (kind 2) slot with its status at 1, its number
// right-aligned at 8-13 (901-999: the employee's number), the paired value as HH:MM at 15, a
// transfer's word or the order's name at 21 and ':' at 69; a slot of 0 is neither; then the
// rule and the count.
TEST_F(CheckoutSlipTest, TheOpenAndClosedOrders) {
    set_operator("1004", "MARIA LOPEZ", "MARIA LOPEZ", 0);
    std::uint8_t* op = engine.state.orders.employee;
    const std::int16_t orders[] = {12, -15, 905, 0, 20, -4711};
    const std::int16_t values[] = {1730, 945, 1200, 1800, 12000, 2359};
    for (int i = 0; i < 6; ++i) {
        platform::put_i16(op + 152 + 2 * i, orders[i]);
        platform::put_i16(op + 202 + 2 * i, values[i]);
    }
    auto line = [](const std::string& status, const std::string& number, const std::string& time,
                   const std::string& name) {
        std::string l(70, ' ');
        l.replace(1, status.size(), status);
        l.replace(8, 6, number);
        l.replace(15, 5, time);
        l.replace(21, name.size(), name);
        l[69] = ':';
        return l;
    };
    print_checkout_slip(engine, 1);
    EXPECT_EQ(list_lines(),
              (std::vector<std::string>{
                  line(" Open ", "    12", "17:30", ""), line(" Open ", "  1004", "12:00", ""),
                  line(" Open ", "    20", "20:00", "Transfer"), std::string(20, '-'),
                  std::string(" Open ") + std::string(9, ' ') + "     3" + std::string(19, ' ')}));
    EXPECT_EQ(bridge.count(shell::REQ_PRINT), 0);
    ASSERT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_1), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)[0].text.substr(0, 6), "ORDERS");

    bridge.clear_calls();
    engine.state.labor.settings.order_name_count = 2;
    std::memcpy(engine.state.labor.settings.order_names[1], "PATIO 4 ", 8);
    print_checkout_slip(engine, 2);
    EXPECT_EQ(list_lines(),
              (std::vector<std::string>{line(" Closed", "    15", "09:45", "PATIO 4 "),
                                        line(" Closed", "  4711", "23:59", ""), std::string(20, '-'),
                                        std::string(" Closed ") + "     2" + std::string(26, ' ')}));
    // The next soft-key selection is sent whatever it names.
    EXPECT_EQ(engine.state.soft_keys.current_set, 0);
}

}  // namespace
}  // namespace pos::engine
