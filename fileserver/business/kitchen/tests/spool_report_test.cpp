// Report 55: a remote printer's port-5 text as report lines.
#include "fileserver/business/kitchen/spool_report.h"

#include <gtest/gtest.h>

#include "fileserver/business/kitchen/tests/kitchen_test_site.h"

namespace pos::biz::testing {
namespace {

// Records each report call as "mode/terminal/line". The returned function holds a pointer to this
// object, which must outlive the report.
struct ReportLines {
    std::vector<std::string> calls;
    ReportLineOut out() {
        return [this](int mode, int terminal, const char* line) {
            // The line is read in mode 1 only. Reading up to 41 characters lets a line longer than
            // 40 show up as a mismatch.
            calls.push_back(std::to_string(mode) + "/" + std::to_string(terminal) + "/" +
                            (mode == 1 ? std::string(line, ::strnlen(line, 41)) : std::string()));
        };
    }
};

void put(KitchenSite& k, int printer, const std::string& text) {
    ASSERT_TRUE(
        k.kitchen.spool().put_text(printer, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(SpoolReport, EightyFiveCharactersGiveTwoFullLinesAndOneOfFive) {
    KitchenSite k;
    std::string text;
    for (int i = 0; i < 85; ++i) text += static_cast<char>('A' + i % 26);
    // The text needs a port-5 prefix before the report will take it: a backslash, then the
    // location byte three times, 0x59 being port 5, channel 9. The prefix is not counted, so 85
    // characters split into 40, 40 and 5.
    put(k, 9, "\\\x59\x59\x59" + text);
    ReportLines r;
    k.kitchen.spool_report(7, 9, r.out());
    const std::vector<std::string> want = {"0/7/", "1/7/" + text.substr(0, 40), "1/7/" + text.substr(40, 40),
                                           "1/7/" + text.substr(80), "2/7/"};
    EXPECT_EQ(r.calls, want);
    EXPECT_FALSE(k.kitchen.spool().has_work(9));
}

// The ticket's prefix names port 2 (0x22), so the report sends its opening and closing calls with
// no line between them.
TEST(SpoolReport, NeverTakesAPrintersKitchenTicket) {
    KitchenSite k;
    k.post({item("50100", "COLA    ")});
    const std::string ticket = k.spooled(5);
    ReportLines r;
    k.kitchen.spool_report(7, 5, r.out());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"0/7/", "2/7/"}));
    // The ticket's prefix was taken (so the worker sees where it goes); its text is all there.
    EXPECT_EQ(k.spooled(5), ticket.substr(4));
}

TEST(SpoolReport, AnEmptySpoolAnswersTheEndOnly) {
    KitchenSite k;
    ReportLines r;
    k.kitchen.spool_report(7, 12, r.out());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"0/7/", "2/7/"}));
}

}  // namespace
}  // namespace pos::biz::testing
