// The date and time dialog's runner: what the dialog opens with and what it writes back.
#include "terminal/shell/window/model/report_date_fields.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

// A twelve-character text, month, day, four-digit year, hour and minute, beside the fields the
// dialog opens with. The minute is split into its tens and units digits.
struct OpenCase {
    const char* text;
    ReportDateFields fields;
};

// Afternoon hours lose 12, so 13 becomes "1" PM. Midnight and noon both become "0", with AM and PM
// telling them apart; neither is shown as 12.
TEST(ReportDateFields, TheDialogGetsTwelveHourTimesAndConfirmedUnchangedWritesTheSameTwelveCharacters) {
    const OpenCase cases[] = {
        {"070420051315", {7, 4, 2005, "1", "PM", "1", "5"}},
        {"070420050015", {7, 4, 2005, "0", "AM", "1", "5"}},
        {"070420051200", {7, 4, 2005, "0", "PM", "0", "0"}},
        {"123119992359", {12, 31, 1999, "11", "PM", "5", "9"}},
        {"010120000959", {1, 1, 2000, "9", "AM", "5", "9"}},
    };
    for (const auto& c : cases) {
        const ReportDateFields f = report_date_fields(c.text);
        EXPECT_EQ(f, c.fields) << c.text;
        // Writing back has to restore the leading zeros: month 1, day 1 and hour "9" become 01, 01
        // and 09 again.
        EXPECT_EQ(report_date_text(f), std::optional<std::string>(c.text)) << c.text;
    }
}

// PM adds 12 to the hour and AM adds nothing, and the sum must be a 24-hour hour. So PM 11 gives
// 23, PM 12 gives 24 and is refused, and AM 13 passes as 13.
TEST(ReportDateFields, AnAnswerThatIsNotADateAndTimeIsRefused) {
    const ReportDateFields good{7, 4, 2005, "1", "PM", "1", "5"};
    struct Case {
        const char* what;
        ReportDateFields fields;
        std::optional<std::string> text;
    };
    // Changes a copy of the good answer, so a refusal can come only from the fields the case
    // names.
    auto with = [&](auto change) {
        ReportDateFields f = good;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"PM 11", with([](auto& f) { f.hour = "11"; }), "070420052315"},
        {"PM 12", with([](auto& f) { f.hour = "12"; }), std::nullopt},
        {"PM 13", with([](auto& f) { f.hour = "13"; }), std::nullopt},
        {"AM 13 is the 24-hour hour", with([](auto& f) {
             f.am_pm = "AM";
             f.hour = "13";
         }),
         "070420051315"},
        {"AM 24", with([](auto& f) {
             f.am_pm = "AM";
             f.hour = "24";
         }),
         std::nullopt},
        {"hour not a number", with([](auto& f) { f.hour = "x"; }), std::nullopt},
        {"hour empty", with([](auto& f) { f.hour = ""; }), std::nullopt},
        {"month 13", with([](auto& f) { f.month = 13; }), std::nullopt},
        {"day 0", with([](auto& f) { f.day = 0; }), std::nullopt},
        {"year 10000", with([](auto& f) { f.year = 10000; }), std::nullopt},
        {"minute 60", with([](auto& f) {
             // Each field is a valid digit by itself; it is the two together, 60, that go past 59.
             f.minute1 = "6";
             f.minute2 = "0";
         }),
         std::nullopt},
        {"minute not a digit", with([](auto& f) { f.minute2 = "a"; }), std::nullopt},
        {"minute empty", with([](auto& f) { f.minute1 = ""; }), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(report_date_text(c.fields), c.text) << c.what;
}

}  // namespace
}  // namespace pos::shell
