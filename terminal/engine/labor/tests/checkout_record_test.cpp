// The end of the working day against a scripted file server: the checkout record (the order
// number, the order, its hand-back and the kind-'7' queue record with the twelve day amounts),
// the tip allocation on the day's sales, its report on the order list and the declaration loop.
#include "terminal/engine/labor/checkout_record.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine {
namespace {

// The file server's side of a checkout: function 8 gives a number, function 3 the order with
// that number, 11 and Type 2 function 25 are recorded.
struct CheckoutHost {
    testing::ScriptHost host;
    std::string number = "004711";
    std::string order;            // the order record function 3 answers with
    int bad_number_answers = 0;   // function 8 answers without a number before one comes
    bool number_refused = false;  // every function 8 answer has status 0
    std::uint16_t order_reply_word = 0;
    bool order_refused = false;  // function 3 answers another order's number
    std::vector<std::uint16_t> functions;
    std::vector<std::string> handed_back;  // function 11's data
    std::vector<std::string> written;      // Type 2 function 25's data
    std::vector<int> written_headers;      // its function, sub-function and record word

    CheckoutHost() {
        order = std::string(128, '#');
        order.replace(0, 4, "0042");
        order.replace(4, 4, "1130");
        order[8] = '1';
        order.replace(9, 6, "122526");
        order[15] = '1';
        host.type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                            std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            functions.push_back(function);
            if (function == 8) {
                const bool answered = !number_refused && bad_number_answers-- <= 0;
                const std::uint8_t h[5] = {3, static_cast<std::uint8_t>(answered ? 1 : 0), 0,
                                           static_cast<std::uint8_t>(answered ? 6 : 0), 0};
                std::memcpy(head, h, 5);
                if (answered) std::memcpy(reply, number.data(), 6);
                return 1;
            }
            if (function == 3) {
                const std::uint8_t h[5] = {3, 1, 0, 132, 0};
                std::memcpy(head, h, 5);
                platform::put_u16(reply, order_reply_word);
                platform::put_u16(reply + 2, 0);
                std::string o = order;
                o.replace(20, 6,
                          order_refused ? std::string("999999")
                                        : std::string(reinterpret_cast<const char*>(data), 6));
                std::memcpy(reply + 4, o.data(), 128);
                return 1;
            }
            if (function == 11) handed_back.emplace_back(reinterpret_cast<const char*>(data), length);
            return 1;
        };
        host.type2 = [this](const std::uint8_t* header, const std::uint8_t* data, std::uint16_t length,
                            std::uint8_t* rh, std::uint8_t*) -> std::uint16_t {
            written.emplace_back(reinterpret_cast<const char*>(data), length);
            written_headers = {header[2], header[3], platform::get_u16(header + 5)};
            std::memset(rh, 0, 8);
            std::memcpy(rh + 5, header + 5, 2);
            return 1;
        };
    }
    int count(std::uint16_t function) const {
        int n = 0;
        for (std::uint16_t f : functions) n += f == function;
        return n;
    }
};

class CheckoutRecordTest : public EngineTest {
  protected:
    CheckoutRecordTest() {
        clock = testing::FakeEngineClock(2026, 12, 25, 22, 15, 0);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        bridge.set_host(&server.host);
        bridge.stop_after_empty_reads(400);
        std::uint8_t* op = engine.state.orders.employee;
        std::memset(op, ' ', 256);
        std::memcpy(op, "191004", 6);
        std::memcpy(op + 46, "MARIA LOPEZ ", 12);
        for (int k = 0; k < 12; ++k) platform::put_i32(op + 102 + 4 * k, 0);
        platform::put_i32(op + 98, 0);
        std::memcpy(engine.state.order.employee_number, "1004", 4);
        std::memset(time_record, 0, sizeof time_record);
    }

    void set_amount(std::size_t at, std::int32_t cents) {
        platform::put_i32(engine.state.orders.employee + at, cents);
    }
    std::int32_t operator_amount(std::size_t at) const {
        return platform::get_i32(engine.state.orders.employee + at);
    }
    std::int32_t time_amount(std::size_t at) const { return platform::get_i32(time_record + at); }
    // The file header's tip rate (word 218).
    void set_tip_rate(std::int16_t rate) { engine.state.facility.loaded.header_words[8] = rate; }

    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text);
        return out;
    }
    std::vector<std::string> line1_texts() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) out.push_back(c.text);
        return out;
    }

    CheckoutHost server;
    std::uint8_t time_record[258];
};

// Functions 8, 3, 11 and 25 in that order; the record written at the order's record number
// (digit 15 and 0-3) carries kind '7', the time, the order's columns 9-15, the employee and the
// twelve day amounts at 40 + 7k. The order handed back carries '1' at 39 and '2' at 41.
TEST_F(CheckoutRecordTest, TheCheckoutIsWrittenAtTheNewOrdersRecordNumber) {
    const std::int32_t amounts[12] = {25000, 12345, 0, -500, 2000, 0, 0, 0, 150, 5000, -1750, 45678};
    for (int k = 0; k < 12; ++k) set_amount(102 + 4 * static_cast<std::size_t>(k), amounts[k]);
    char before[128];
    std::memset(before, 'h', sizeof before);
    std::memcpy(engine.state.order.header, before, sizeof before);

    std::int16_t failed = 9;
    send_checkout_record(engine, failed);

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(server.functions, (std::vector<std::uint16_t>{8, 3, 11}));
    ASSERT_EQ(server.handed_back.size(), 1u);
    std::string back = server.order;
    back.replace(20, 6, "004711");
    back[39] = '1';
    back[41] = '2';
    EXPECT_EQ(server.handed_back[0], back);

    ASSERT_EQ(server.written.size(), 1u);
    EXPECT_EQ(server.written_headers, (std::vector<int>{25, 0, 0}));
    const std::string& message = server.written[0];
    ASSERT_EQ(message.size(), 132u);
    EXPECT_EQ(platform::get_u32(reinterpret_cast<const std::uint8_t*>(message.data())), 10042u);
    const std::string expected =
        "0042221571225261 1004           MARIA    250.00 123.45         -5.00  20.00                        "
        "1.50  "
        "50.00 -17.50 456.78  \r\n";
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(message.substr(4), expected);
    // The order header's area holds the order it held before.
    EXPECT_EQ(std::memcmp(engine.state.order.header, before, sizeof before), 0);
}

// No number in 18 answers, or the order refused: failed, and nothing is handed back or written.
TEST_F(CheckoutRecordTest, WithoutANumberOrAnOrderTheCheckoutFails) {
    struct Case {
        const char* what;
        int bad_numbers;
        bool refused_numbers;
        std::uint16_t reply_word;
        bool order_refused;
        int function8;
        int function3;
        std::int16_t failed;
    } cases[] = {
        {"a number on the 18th answer", 17, false, 0, false, 18, 1, 0},
        {"no number in 18 answers", 0, true, 0, false, 18, 0, 1},
        // The order held elsewhere ends at once; another refusal is asked for once more (each
        // request tries ten times).
        {"reply word 2", 0, false, 2, true, 1, 10, 1},
        {"another order", 0, false, 0, true, 1, 20, 1},
    };
    for (const Case& c : cases) {
        server.functions.clear();
        server.written.clear();
        server.handed_back.clear();
        server.bad_number_answers = c.bad_numbers;
        server.number_refused = c.refused_numbers;
        server.order_reply_word = c.reply_word;
        server.order_refused = c.order_refused;
        std::int16_t failed = 9;
        send_checkout_record(engine, failed);
        EXPECT_EQ(failed, c.failed) << c.what;
        EXPECT_EQ(server.count(8), c.function8) << c.what;
        EXPECT_EQ(server.count(3), c.function3) << c.what;
        EXPECT_EQ(server.written.size(), c.failed == 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(server.handed_back.size(), c.failed == 0 ? 1u : 0u) << c.what;
    }
}

TEST_F(CheckoutRecordTest, ARecordTheServerRefusesIsAFailedCheckout) {
    server.host.type2 = [](const std::uint8_t* header, const std::uint8_t*, std::uint16_t, std::uint8_t* rh,
                           std::uint8_t*) -> std::uint16_t {
        std::memset(rh, 0, 8);
        std::memcpy(rh + 5, header + 5, 2);
        rh[4] = 2;
        return 1;
    };
    std::int16_t failed = 0;
    send_checkout_record(engine, failed);
    EXPECT_EQ(failed, 1);
}

// The allocation line on display line 1 and the allocated tips: the rate text 0.080000, a
// positive setting's four digits at 2-5; the line's rate digits and the allocation's characters
// 1-4; a negative setting blanks the first 9 characters and still allocates 8 %.
TEST_F(CheckoutRecordTest, TheAllocationLineAndTheAllocatedTips) {
    struct Case {
        std::int16_t setting;
        std::int32_t sales;
        const char* line;
        std::int32_t allocated;
    } cases[] = {
        {0, 50000, "08% 4000 Rptd Tips xxxxx      ", 4000},
        {800, 50000, "08% 4000 Rptd Tips xxxxx      ", 4000},
        {1500, 12345, "15% 1851 Rptd Tips xxxxx      ", 1852},
        {1250, 50000, "12% 6250 Rptd Tips xxxxx      ", 6250},
        {-1, 50000, "         Rptd Tips xxxxx      ", 4000},
        {9, 50000, "00%   45 Rptd Tips xxxxx      ", 45},
        {8, 50000, "00%   40 Rptd Tips xxxxx      ", 40},
        {800, 4321, "08%  345 Rptd Tips xxxxx      ", 346},
        {0, 0, "08%      Rptd Tips xxxxx      ", 0},
        {0, 200000, "08% 6000 Rptd Tips xxxxx      ", 16000},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        std::memset(time_record, 0, sizeof time_record);
        set_tip_rate(c.setting);
        set_amount(146, c.sales);
        bridge.type("\"");
        EXPECT_EQ(allocate_and_declare_tips(engine, time_record), TipDeclaration::kStartAgain);
        const auto shown = line1_texts();
        ASSERT_FALSE(shown.empty()) << c.setting;
        EXPECT_EQ(shown[0], c.line) << c.setting << " " << c.sales;
        EXPECT_EQ(time_amount(234), c.allocated) << c.setting << " " << c.sales;
        EXPECT_EQ(time_amount(230), 0);
        // The report of kind 1 only with a setting of 0 or more.
        EXPECT_EQ(list_lines().size(), c.setting < 0 ? 0u : 8u) << c.setting;
    }
}

// The report on the order list: a blank line, lines 1-5, a blank line and line 6 (41 characters).
TEST_F(CheckoutRecordTest, TheTipAllocationReport) {
    const std::string blank(41, ' ');
    const std::string rule = "                             __________  ";
    const std::string reported = "   Reported Charge/Other xxx$  $$$$.$$   ";
    struct Case {
        const char* what;
        std::int16_t setting;
        std::int32_t sales;
        std::int32_t charged;
        std::int16_t kind;
        std::int32_t declared;
        std::vector<std::string> lines;  // 1-3, 5, 6
    } cases[] = {
        {"8 % of 500.00",
         0,
         50000,
         2500,
         1,
         0,
         {"@ Sales         500.00 *   8% =  40.00   ", "   Charged Tips            8%    25.00   ",
          "   Computed Cash/Other     8%    15.00   ", "   Suggest to Report       8$    40.00   ",
          reported}},
        {"15 % with 20.00 declared",
         1500,
         12345,
         1000,
         2,
         2000,
         {"@ Sales         123.45 *  15% =  18.52   ", "   Charged Tips           15%    10.00   ",
          "   Computed Cash/Other    15%     8.52   ", "   Suggest to Report      15$    18.52   ",
          "   Reported Charge/Other  16$    20.00   "}},
        {"no sales, 15.00 declared",
         0,
         0,
         0,
         2,
         1500,
         {"@ Sales                *   8% =          ", "   Charged Tips            8%            ",
          "   Computed Cash/Other     8%            ", "   Suggest to Report       8$            ",
          "   Reported Charge/Other    $    15.00   "}},
        {"12.5 % rounds to 13",
         1250,
         50000,
         1000,
         1,
         0,
         {"@ Sales         500.00 *  13% =  62.50   ", "   Charged Tips           13%    10.00   ",
          "   Computed Cash/Other    13%    52.50   ", "   Suggest to Report      13$    62.50   ",
          reported}},
        {"a setting of 9 is 0.09 %",
         9,
         50000,
         0,
         1,
         0,
         {"@ Sales         500.00 *    % =    .45   ", "   Charged Tips             %            ",
          "   Computed Cash/Other      %      .45   ", "   Suggest to Report        $      .45   ",
          reported}},
        {"a setting of 8 is 8 %",
         8,
         50000,
         0,
         1,
         0,
         {"@ Sales         500.00 *   8% =  40.00   ", "   Charged Tips            8%            ",
          "   Computed Cash/Other     8%    40.00   ", "   Suggest to Report       8$    40.00   ",
          reported}},
        {"charged tips above the allocation",
         800,
         4321,
         5000,
         1,
         0,
         {"@ Sales          43.21 *   8% =   3.46   ", "   Charged Tips            8%    50.00   ",
          "   Computed Cash/Other     8%   -46.54   ", "   Suggest to Report       8$     3.46   ",
          reported}},
        {"a negative setting reports 8 %",
         -1,
         50000,
         2500,
         2,
         3000,
         {"@ Sales         500.00 *   8% =  40.00   ", "   Charged Tips            8%    25.00   ",
          "   Computed Cash/Other     8%    15.00   ", "   Suggest to Report       8$    40.00   ",
          "   Reported Charge/Other   6$    30.00   "}},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        set_tip_rate(c.setting);
        set_amount(146, c.sales);
        set_amount(138, c.charged);
        platform::put_i32(time_record + 230, c.declared);
        print_tip_allocation_report(engine, c.kind, time_record);
        const std::vector<std::string> expected = {blank, c.lines[0], c.lines[1], c.lines[2],
                                                   rule,  c.lines[3], blank,      c.lines[4]};
        EXPECT_EQ(list_lines(), expected) << c.what;
        EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 1) << c.what;
    }
}

// The declaration loop: an amount (digits alone are cents, with a point money) shows the report with it, '!'
// takes the report's figure into the time record (230, the flag at 228) and the operator's sales record (98);
// CLEAR shows the suggestion again; '!' with no figure or a figure of 0 and nothing entered is
// ignored; the key with code 34 starts the clock action again with nothing stored.
TEST_F(CheckoutRecordTest, TheDeclaration) {
    struct Case {
        const char* what;
        std::int16_t setting;
        std::int32_t sales;
        std::string keys;
        TipDeclaration result;
        std::int32_t declared;
    } cases[] = {
        {"the suggestion", 0, 50000, "!", TipDeclaration::kDeclared, 4000},
        {"an amount", 0, 50000, "2500\r!", TipDeclaration::kDeclared, 2500},
        {"the last amount", 0, 50000, "2500\r3100\r!", TipDeclaration::kDeclared, 3100},
        {"no suggestion", -1, 50000, "!\"", TipDeclaration::kStartAgain, 0},
        {"an amount without a suggestion", -1, 50000, "!3000\r!", TipDeclaration::kDeclared, 3000},
        {"a suggestion of 0", 0, 0, "!\"", TipDeclaration::kStartAgain, 0},
        {"an amount of 0", 0, 0, "0\r!", TipDeclaration::kDeclared, 0},
        {"CLEAR goes back to the suggestion", 0, 50000, "2500\r\x14!", TipDeclaration::kDeclared, 4000},
        {"start again", 0, 50000, "2500\r\"", TipDeclaration::kStartAgain, 0},
        {"CLEAR after digits drops them", -1, 50000, "25\x14!\"", TipDeclaration::kStartAgain, 0},
        {"a full field of five digits", -1, 50000, "12345!", TipDeclaration::kDeclared, 12345},
        {"digits with a point are money", -1, 50000, "12.5\r!", TipDeclaration::kDeclared, 1250},
        {"five dollars", -1, 50000, "5.00\r!", TipDeclaration::kDeclared, 500},
        {"a point before the cents", -1, 50000, ".75\r!", TipDeclaration::kDeclared, 75},
        {"two points are no amount", -1, 50000, "1.2.3\r!\"", TipDeclaration::kStartAgain, 0},
        {"a minus is no amount", -1, 50000, "-500\r!\"", TipDeclaration::kStartAgain, 0},
    };
    for (const Case& c : cases) {
        std::memset(time_record, 0, sizeof time_record);
        set_amount(98, 0);
        set_tip_rate(c.setting);
        set_amount(146, c.sales);
        bridge.type(c.keys);
        const TipDeclaration result = allocate_and_declare_tips(engine, time_record);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(bridge.keys_left(), 0u) << c.what;
        const bool declared = c.result == TipDeclaration::kDeclared;
        if (declared) {
            EXPECT_EQ(time_amount(230), c.declared) << c.what;
        }
        EXPECT_EQ(operator_amount(98), declared ? c.declared : 0) << c.what;
        EXPECT_EQ(platform::get_i16(time_record + 228), declared ? 1 : 0) << c.what;
        EXPECT_EQ(time_amount(234), c.sales * 8 / 100) << c.what;
    }
}

// An amount shows the report of kind 2 with it on the order list.
TEST_F(CheckoutRecordTest, AnEnteredAmountIsReportedWithItsShareOfTheSales) {
    set_tip_rate(0);
    set_amount(146, 50000);
    bridge.type("2500\r!");
    ASSERT_EQ(allocate_and_declare_tips(engine, time_record), TipDeclaration::kDeclared);
    const auto lines = list_lines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[15], "   Reported Charge/Other   5$    25.00   ");
    // The line keeps its allocation for the first question only.
    const auto shown = line1_texts();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "08% 4000 Rptd Tips xxxxx      ");
    EXPECT_EQ(shown[1], "      00 Rptd Tips xxxxx      ");
}

}  // namespace
}  // namespace pos::engine
