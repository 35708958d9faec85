// The employee maintenance of the back office: the field form over the employee's time record and
// the copy into the sales record (choice 5), the delete (9), the loaner card (15) and the
// employee report (13).
#include "terminal/engine/backoffice/employee_maintenance.h"

#include "terminal/engine/backoffice/record_fields.h"
#include "terminal/engine/backoffice/tests/back_office_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

const std::string kTime1001 = "191001";
const std::string kSales1001 = "191001            0002";

class EmployeeMaintenanceTest : public BackOfficeTest {
  protected:
    EmployeeMaintenanceTest() {
        add_employee("1001", "SMITH JOHN", "SMITH", 1, 20);
        add_employee("1004", "GREEN SAM", "GREEN", 1, 30);
        add_employee("8001", "LOANER ONE", "LOANER", 10, 40);
    }
};

// CLEAR on the second field goes back to the first; CLEAR on the first cancels the form, and
// nothing typed before the cancel is written.
TEST_F(EmployeeMaintenanceTest, ACancelledFormWritesNothing) {
    const auto time_before = peer.record(kTime1001);
    const auto sales_before = peer.record(kSales1001);
    const int writes = peer.writes;
    bridge.type(std::string("1001") + "BROWN ALEX\r" + kClearKey + "BLACK\r" + kClearKey + kClearKey);
    edit_employee_record(engine);
    EXPECT_EQ(peer.writes, writes);
    EXPECT_EQ(peer.record(kTime1001), time_before);
    EXPECT_EQ(peer.record(kSales1001), sales_before);
    // Each field's message on line 1: long name, short name, the long name again, twice more.
    std::vector<std::string> prompts;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
        prompts.push_back(c.text.substr(0, 20));
    std::vector<std::string> fields;
    for (const auto& p : prompts)
        if (p == "Employee LONG NAME  " || p == "Employee SHORT Name ") fields.push_back(p.substr(9, 4));
    EXPECT_EQ(fields, (std::vector<std::string>{"LONG", "SHOR", "LONG", "SHOR", "LONG"}));
    // The entries so far on line 4, the latest first.
    bool history = false;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4))
        history = history || c.text.substr(0, 19) == "BLACK, BROWN ALEX, ";
    EXPECT_TRUE(history);
}

// Choice 5 writes the time record and the sales record: the names, the class, the
// accountability; in terminal mode 1 the sales record accounts as code 3 with drawer code 9999.
TEST_F(EmployeeMaintenanceTest, TheFormWritesBothRecords) {
    struct Case {
        const char* name;
        std::int16_t terminal_mode;
        std::string number;
        std::string keys;
        const char* long_name;
        const char* short_name;
        std::int16_t time_class, time_accountability, sales_accountability, drawer;
    } cases[] = {
        {"all four fields", 0, "1001",
         "BROWN ALEX\rBROWN\r"
         "94",
         "BROWN ALEX              ", "BROWN       ", 9, 4, 4, 0},
        {"the short name only: the long name keeps", 0, "1001", "\rSMYTHE\r\r\r", "SMITH JOHN              ",
         "SMYTHE      ", 1, 2, 2, 0},
        {"terminal mode 1", 1, "1001",
         "\r\r"
         "3"
         "\r",
         "SMITH JOHN              ", "SMITH       ", 3, 3, 3, 9999},
        {"a new employee: the short name fills the long", 0, "1002",
         "\rJONES\r"
         "1"
         "2",
         "JONES                   ", "JONES       ", 1, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        add_employee("1001", "SMITH JOHN", "SMITH", 1, 20);
        engine.state.labor.settings.terminal_mode = c.terminal_mode;
        bridge.type(c.number + c.keys);
        edit_employee_record(engine);
        const std::string time = "19" + c.number;
        const std::string sales = time + "            0002";
        ASSERT_TRUE(peer.has(time));
        ASSERT_TRUE(peer.has(sales));
        for (const std::string& key : {time, sales}) {
            EXPECT_EQ(bytes(key, 22, 24), c.long_name) << key;
            EXPECT_EQ(bytes(key, 46, 12), c.short_name) << key;
            EXPECT_EQ(word(key, 74), c.time_class) << key;
        }
        EXPECT_EQ(word(time, 90), c.time_accountability);
        EXPECT_EQ(word(sales, 90), c.sales_accountability);
        EXPECT_EQ(word(sales, 78), c.drawer);
    }
}

TEST_F(EmployeeMaintenanceTest, UpArrowGoesBackOneField) {
    bridge.type(std::string("1001") + "\r" + "\r" + kUpKey + "JONES\r" + "\r\r");
    edit_employee_record(engine);
    EXPECT_EQ(bytes(kTime1001, 46, 12), "JONES       ");
}

// The field form of another caller (mode 1): amounts typed as cents or with their point; the
// amount at 118 is kept in tenths of a cent, the one at 166 adds to 134, the one at 154 splits it.
TEST_F(EmployeeMaintenanceTest, ModeOneAmounts) {
    const RecordField fields[] = {{3, 6, 118}, {3, 6, 134}, {3, 6, 166}, {3, 6, 154}, {2, 2, 200}};
    std::uint8_t record[258] = {};
    bridge.type(
        "1250\r"
        "10.00\r"
        "2.5\r"
        "300\r"
        "7\r");
    std::int16_t result = 0;
    edit_record_fields_run(engine, 1, fields, 5, record, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(platform::get_i32(record + 118), 12500);
    // 134: 1000, + 250 = 1250; then 154 = 300 leaves 1250 - 300 = 950 at 158 and 300 at 134.
    EXPECT_EQ(platform::get_i32(record + 166), 250);
    EXPECT_EQ(platform::get_i32(record + 154), 300);
    EXPECT_EQ(platform::get_i32(record + 158), 950);
    EXPECT_EQ(platform::get_i32(record + 134), 300);
    EXPECT_EQ(platform::get_i16(record + 200), 7);
    // Nothing typed: result 1 and the record as it was.
    bridge.type("\r\r\r\r\r");
    edit_record_fields_run(engine, 1, fields, 5, record, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(platform::get_i32(record + 118), 12500);
}

// Both records written with their record numbers negated: the file server removes them.
TEST_F(EmployeeMaintenanceTest, DeleteRemovesBothRecordsOnOk) {
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    bridge.type("1004");
    delete_employee(engine);
    EXPECT_TRUE(peer.has("191004"));
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.type("1004");
    delete_employee(engine);
    EXPECT_FALSE(peer.has("191004"));
    EXPECT_FALSE(peer.has("191004            0002"));
    EXPECT_TRUE(peer.has(kTime1001));
    EXPECT_EQ(bridge.calls_of(shell::REQ_ASK_OK_CANCEL).back().text.substr(0, 20), "OK  To VERIFY Choice");
}

TEST_F(EmployeeMaintenanceTest, DeleteAsksAgainForAMissingEmployee) {
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.type(std::string("7777") + kClearKey);
    delete_employee(engine);
    EXPECT_EQ(line1(), "NO Employee time rcd");
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0);
    EXPECT_TRUE(peer.has("191004"));
}

// A record that is no loaner card is refused; OK writes the employee's number at 84-85 of the
// loaner card's sales record.
TEST_F(EmployeeMaintenanceTest, TheLoanerCardNamesTheEmployeeItIsLentTo) {
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.type(
        "1001"
        "7777"
        "8001"
        "1004");
    const auto operator_area = std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 258);
    assign_loaner_card(engine);
    std::vector<std::string> boxes;
    for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) boxes.push_back(c.text.substr(0, 20));
    EXPECT_EQ(boxes, (std::vector<std::string>{"This NOT Loaner File", "SELECT function only"}));
    EXPECT_EQ(word("198001            0002", 84), 1004);
    EXPECT_EQ(word("191004            0002", 84), 0);
    // The employee's names listed for the confirmation.
    const auto lines = listed(24);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "GREEN SAM               ");
    // The manager's own record stays in the operator record area.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 258), operator_area);
}

TEST_F(EmployeeMaintenanceTest, CancelOnTheLoanerCardStartsAgainWithTheCard) {
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    bridge.type(std::string("8001"
                            "1004") +
                kClearKey);
    assign_loaner_card(engine);
    EXPECT_EQ(word("198001            0002", 84), 0);
    std::vector<std::string> prompts;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3))
        prompts.push_back(c.text.substr(5, 20));
    EXPECT_EQ(prompts.back(), "Enter LOANER Card#  ");
}

// The employee's slip printed from his sales record; the manager's record back afterwards.
TEST_F(EmployeeMaintenanceTest, TheEmployeeReportPrintsTheEmployeesSlip) {
    const auto operator_area = std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 258);
    bridge.type(std::string("1001") + kClearKey);
    print_employee_report_run(engine);
    const std::string tape = print_tape(bridge);
    EXPECT_NE(tape.find(" 1001 SMITH   "), std::string::npos) << tape;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 258), operator_area);
}

}  // namespace
}  // namespace pos::engine
