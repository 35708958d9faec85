// Report 23 over a day of many tenders on a site whose ORDER.QUE is written by byte position:
// what each tender line shows of its linked record, and how the listing reads the queue.
#include <gtest/gtest.h>

#include <string>

#include "fileserver/business/reports/tests/report_site.h"

namespace pos::biz::testing {
namespace {

using queues::testing::Rec;

// A tender line of ORDER.QUE: record link n, lane 04, server 0012 and cashier 0101, card number,
// amount 1.00 in group 6, its name record `linked` (five digits).
Rec day_tender(long n, const char* linked) {
    Rec r;
    char link[8];
    std::snprintf(link, sizeof link, "%05ld", n);
    r.at(0, std::string(link + 1, 4)).set(15, link[0]).at(4, "1200").set(8, '1').at(9, "031424").at(16, "04");
    r.at(20, "001042").at(45, "4111111111111234").at(61, "    0.00").at(69, "    1.00").set(79, '6');
    r.at(82, "AUTH01").at(90, "0012").at(94, "0101").at(116, linked);
    return r;
}

// A day of many tenders: each line shows the name of its own linked record, whether that record
// comes before the tender or after it in the queue, and the queue is read in blocks for the
// whole listing, not once more for each tender's name.
TEST(ChargeListingOfADay, EachTenderShowsItsLinkedNameFromOnePassOverTheQueue) {
    queues::testing::ReadCountingFileSystem fs;
    ReportSite site(fs);
    site.create_db();
    site.start_up();
    auto put = [&](long n, Rec r) { ASSERT_EQ(site.ctx->queue.write_order_que(n, r.b.data()), 1); };
    Rec smith, jones;
    smith.at(0, "0002").set(15, '0').set(8, '0').at(29, "SMITH JOHN");
    jones.at(0, "1003").set(15, '0').set(8, '0').at(29, "JONES MARY");
    put(2, smith);
    constexpr long kTenders = 1000;
    for (long n = 3; n < 3 + kTenders; ++n) put(n, day_tender(n, n % 2 ? "01003" : "00002"));
    put(3 + kTenders, jones);

    const long before = fs.reads;
    site.request(5, 23, 0);
    const long reads = fs.reads - before;
    int smiths = 0, joneses = 0;
    for (const std::string& l : site.lines()) {
        smiths += l == " 0012 0101SMITH  ************1234 AUTH01";
        joneses += l == " 0012 0101JONES  ************1234 AUTH01";
    }
    EXPECT_EQ(smiths, kTenders / 2);
    EXPECT_EQ(joneses, kTenders / 2);
    EXPECT_LT(reads, 50) << "reads of ORDER.QUE for the listing: " << reads;
}

}  // namespace
}  // namespace pos::biz::testing
