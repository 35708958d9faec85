// The employee lists (reports 02, 03, 04) and the time records of clock-outs and of the closing's
// split of open shifts, compared with lines and records written out from their layouts.
#include <gtest/gtest.h>

#include "fileserver/business/records/employee_records.h"
#include "fileserver/business/reports/tests/report_site.h"

namespace pos::biz::testing {

namespace {

// Builds employee records field by field at their byte offsets, loads them into a test site's
// database and checks what the program makes of them. The list tests request a report and compare
// its lines. The journal tests hand over a record as stored and as written, then see whether
// ORDER.QUE grew and by what. The closing test splits the shifts still open and looks at both the
// time record and the employee record left behind. Times are numbers such as 2230 for 22:30, dates
// such as 314 for 14 March, and durations such as 245 for 2:45.
struct Shift {
    int flag = 0, job = 1, in = 0, out = 0, in_date = 0, out_date = 0, total = 0, hours = 0;
    std::array<int, 4> jobs{};
};

// The key decides the kind of record: six characters make a main record, while a longer one such
// as 190042 followed by blanks and 0002 makes an accountability record with the same fields.
DbRecord employee(const std::string& key, const std::string& name, const Shift& s) {
    DbRecord r(key);
    std::string n = name;
    // The name field is exactly 12 bytes, so a shorter name is padded and a longer one cut;
    // otherwise the text at 58 would not follow it directly.
    n.resize(12, ' ');
    r.text(46, n).text(58, "FRONT DESK ");
    r.u16(82, static_cast<std::uint16_t>(s.flag)).u16(84, static_cast<std::uint16_t>(s.job));
    for (int i = 0; i < 4; ++i) r.u16(214 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(s.jobs[static_cast<std::size_t>(i)]));
    r.u16(238, static_cast<std::uint16_t>(s.total)).u16(242, static_cast<std::uint16_t>(s.hours));
    r.u16(244, static_cast<std::uint16_t>(s.in)).u16(246, static_cast<std::uint16_t>(s.out));
    r.u16(248, static_cast<std::uint16_t>(s.in_date)).u16(250, static_cast<std::uint16_t>(s.out_date));
    // Four different values, one of them negative, so that a swapped field or a lost sign shows up
    // in the time record.
    r.i32(206, 123456).i32(210, -5).i32(230, 777).i32(234, 42);
    return r;
}

// Flag 0 with a clock-in and no clock-out is an open shift.
Shift on_shift() {
    Shift s;
    s.in = 900;
    s.in_date = 314;
    s.jobs = {1, 0, 0, 0};
    return s;
}

// A finished shift: 08:00 to 16:00 gives the hours 800, which is 8:00. Both dates stay 0, so a
// test that needs them sets them itself.
Shift off_shift() {
    Shift s;
    s.flag = 1;
    s.in = 800;
    s.out = 1600;
    s.hours = 800;
    s.jobs = {2, 0, 0, 0};
    return s;
}

class EmployeeTest : public ::testing::Test {
protected:
    // 0044 has flag 0 but no clock-in, so it appears in the list of all employees (04) but in
    // neither 02 nor 03. All records must be in the vector before create_db.
    void SetUp() override {
        auto records = queues::testing::fixture_records();
        records.push_back(employee("190042", "SMITH JOHN", on_shift()));
        records.push_back(employee("190043", "JONES MARY", off_shift()));
        records.push_back(employee("190044", "BROWN ALEX", Shift{}));
        // An accountability record of 0042 is not a main record.
        records.push_back(employee("190042            0002", "ACCOUNT", off_shift()));
        site.create_db(records);
        site.start_up();
    }
    // The time record appended last to ORDER.QUE.
    std::string last_queue_record() {
        // next_free is the number the next record will get, so the last one written is one below
        // it.
        return site.record("ORDER.QUE", site.ctx->queue.next_free - 1);
    }
    // Reads the stored record back through the key index. The probe is blank-filled, so a
    // six-character key finds the main record and not the longer key that begins the same. Returns
    // 0 when read and 1 when the key is not found; the buffer at e must hold a whole record, 256
    // bytes here.
    int read_employee(const char* key, std::uint8_t* e) {
        std::uint8_t probe[32];
        std::memset(probe, ' ', sizeof probe);
        std::memcpy(probe, key, std::strlen(key));
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        if (!site.ctx->keyed->cfind(1, 1, probe, &n, &tag, &found)) return 1;
        int status = 1;
        site.ctx->keyed->crdbk(site.ctx->pos_r_fcb, n, e, &status);
        return status;
    }
    // Five digits with leading zeros, so 12 gives 00012.
    std::string link_of(long n) {
        char text[8];
        std::snprintf(text, sizeof text, "%05ld", n);
        return text;
    }
    ReportSite site;
};

struct ListCase {
    int report;
    std::vector<std::string> numbers;
};

TEST_F(EmployeeTest, ListsOnShiftOffShiftAndAll) {
    // The job column is the first of the four values at 214, not the field at 84: 0043 shows 0002
    // although its job is 1, and 0044 shows 0000.
    const std::string l42 = " 0042 SMITH JOHN 0900" + blanks(6) + "0001" + blanks(9);
    const std::string l43 = " 0043 JONES MARY 0800 1600 0002 0800" + blanks(4);
    const std::string l44 = " 0044 BROWN ALEX" + blanks(11) + "0000" + blanks(9);
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {2, {l42}}, {3, {l43}}, {4, {l42, l43, l44}}};
    for (const auto& [report, expected] : cases) {
        site.request(5, report);
        std::vector<std::string> lines = site.lines();
        // Stops here if the three heading lines are not there, since the next statement steps over
        // them.
        ASSERT_GE(lines.size(), 3u) << report;
        std::vector<std::string> listed(lines.begin() + 3, lines.end());
        while (!listed.empty() && listed.back() == blanks(40)) listed.pop_back();
        EXPECT_EQ(listed, expected) << report;
    }
}

// The shift runs over midnight, from 22:30 on 13 March to 01:15 on 14 March, which is 2:45.
TEST_F(EmployeeTest, AClockOutWrittenByATerminalLeavesATimeRecord) {
    Shift s;
    s.flag = 1;
    s.job = 3;
    s.in = 2230;
    s.out = 115;
    s.in_date = 313;
    s.out_date = 314;
    s.total = 100;
    s.hours = 245;
    s.jobs = {1, 2, 3, 4};
    DbRecord r = employee("190043", "JONES MARY", s);
    site.ctx->requesting_address = 5;
    // Taken before the call, because the new record carries its own number.
    const long n = site.ctx->queue.next_free;
    // The stored record comes first, the written one second. Both temporaries live until the end
    // of this statement, so the pointers hold for the whole call.
    site.routines->journal_employee_shift(employee("190043", "JONES MARY", on_shift()).b.data(), r.b.data());
    std::string expected(128, ' ');
    const std::string link = link_of(n);
    // The record number is split: its last four digits open the record and its first digit stands
    // at 15.
    expected.replace(0, 4, link.substr(1));
    expected[15] = link[0];
    expected.replace(4, 4, "0115");
    expected[8] = '2';
    expected.replace(9, 6, "031424");
    expected[16] = '3';
    expected.replace(17, 4, "0043");
    expected.replace(21, 11, "FRONT DESK ");
    expected.replace(32, 12, "JONES MARY  ");
    // The four values from 214, each right-aligned in four places.
    expected.replace(50, 16, "   1   2   3   4");
    // In, out, in date, out date, the week hours as the terminal wrote them (the shift counted
    // there), shift.
    expected.replace(74, 30, " 2230  115  313  314  100  245");
    // 123456, -00005, 00042 and 00777 run together without blanks; the value at 234 comes before
    // the one at 230.
    expected.replace(104, 22, "123456-000050004200777");
    expected.replace(126, 2, "\r\n");
    EXPECT_EQ(last_queue_record(), expected);
    // The print call gets the first 26 characters, which end after FRONT.
    EXPECT_EQ(site.pending->calls().back(), "journal_print_record " + expected.substr(0, 26));
}

TEST_F(EmployeeTest, OnlyAMainRecordClockedOutByATerminalIsJournaled) {
    // Read once for the whole loop, as none of the cases may add a record.
    const long n = site.ctx->queue.next_free;
    Shift out = off_shift();
    struct Case {
        const char* name;
        std::string key;
        Shift shift;
        int address;
    };
    Shift never_in = out;
    never_in.in = 0;
    Shift on = on_shift();
    const Case cases[] = {
        {"on shift", "190043", on, 5},
        {"never clocked in", "190043", never_in, 5},
        {"not a main record", "190043            0002", out, 5},
        {"from the terminal server", "190043", out, 1},
        {"from address 61", "190043", out, 61},
        {"not an employee", "180043", out, 5},
    };
    for (const Case& c : cases) {
        site.ctx->requesting_address = c.address;
        // The stored record is on shift in each case, so the refusal comes from the key, the
        // address or the written shift and not from a missing open shift.
        const DbRecord before = employee(c.key, "JONES MARY", on);
        site.routines->journal_employee_shift(before.b.data(),
                                              employee(c.key, "JONES MARY", c.shift).b.data());
        EXPECT_EQ(site.ctx->queue.next_free, n) << c.name;
    }
}

// Only a write that ends a shift is journaled: the stored record was on shift (by its flag or by
// its clock-out time and date) or held another clock-out. The same clock-out written again, a
// schedule edit of an off-shift record and a new record leave nothing.
TEST_F(EmployeeTest, OnlyAWriteThatEndsAShiftIsJournaled) {
    // The clock-out written: in 08:00 on 03/14, out 16:00 the same day.
    const DbRecord written = employee("190043", "JONES MARY", off_shift()).u16(248, 314).u16(250, 314);
    // flag, out and out_date describe the stored record; journaled is the number of time records
    // expected.
    struct Case {
        const char* name;
        bool is_new;
        int flag, out, out_date;
        int journaled;
    };
    const Case cases[] = {
        {"on shift", false, 0, 0, 0, 1},
        {"flag 0 with an old clock-out", false, 0, 1600, 314, 1},
        {"flag 1 without a clock-out", false, 1, 0, 0, 1},
        {"the previous clock-out", false, 1, 1500, 313, 1},
        {"another time out", false, 1, 1545, 314, 1},
        {"another date out", false, 1, 1600, 313, 1},
        {"the same clock-out again", false, 1, 1600, 314, 0},
        {"a new record", true, 1, 0, 0, 0},
    };
    site.ctx->requesting_address = 5;
    for (const Case& c : cases) {
        // Starts from the written record, so the two differ only in the three fields set below.
        DbRecord before = written;
        before.u16(82, static_cast<std::uint16_t>(c.flag)).u16(246, static_cast<std::uint16_t>(c.out));
        before.u16(250, static_cast<std::uint16_t>(c.out_date));
        // Read again for each case, because the journaled ones move it on.
        const long n = site.ctx->queue.next_free;
        // A null first pointer stands for a record that was not stored before.
        site.routines->journal_employee_shift(c.is_new ? nullptr : before.b.data(), written.b.data());
        EXPECT_EQ(site.ctx->queue.next_free, n + c.journaled) << c.name;
    }
    // A schedule edit of the off-shift record: Tuesday 09:00-17:00.
    DbRecord edited = written;
    edited.u16(100, 900).u16(102, 1700);
    const long n = site.ctx->queue.next_free;
    site.routines->journal_employee_shift(written.b.data(), edited.b.data());
    EXPECT_EQ(site.ctx->queue.next_free, n);
}

// Only 0042 has an open shift: 0043 is clocked out and 0044 never clocked in.
TEST_F(EmployeeTest, TheClosingSplitsOpenShiftsAtItsMinute) {
    const long n = site.ctx->queue.next_free;
    split_open_shifts_at_closing(*site.ctx, nullptr);
    // One time record: 0042 from 0900 to 10:30, the clock's time.
    ASSERT_EQ(site.ctx->queue.next_free, n + 1);
    std::string record = last_queue_record();
    EXPECT_EQ(record.substr(4, 4), "1030");
    EXPECT_EQ(record.substr(17, 4), "0042");
    // 09:00 to 10:30 is 1:30, shown as 130. The week hours were 0, so with this shift added they
    // are 130 as well.
    EXPECT_EQ(record.substr(74, 30), "  900 1030  314  314  130  130");
    // The stored record starts a new shift from the same minute, with the shift counted.
    std::uint8_t e[256];
    // Read from the database again, so the checks below see what was really stored.
    ASSERT_EQ(read_employee("190042", e), 0);
    // The flag stays 0: the employee is still on shift, now since 10:30.
    EXPECT_EQ(platform::get_i16(e + 82), 0);
    EXPECT_EQ(platform::get_i16(e + 244), 1030);
    EXPECT_EQ(platform::get_i16(e + 248), 314);
    EXPECT_EQ(platform::get_i16(e + 246), 0);
    EXPECT_EQ(platform::get_i16(e + 250), 0);
    EXPECT_EQ(platform::get_i16(e + 238), 130);
}

}  // namespace
}  // namespace pos::biz::testing
