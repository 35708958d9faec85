// The journal search for a charge's authorization: which request and which response it takes.
#include "batchtools/ces/ces_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/ces/ces_journal_fields.h"
#include "batchtools/ces/tests/ces_test_support.h"
#include "batchtools/deposit/charge_file.h"

namespace pos::batch::ces_test {
namespace {

// The digits before "=" have to be the charge's card number, because a swiped request is matched
// by the start of its field 4.
const std::string kTrack = "4111111111111111=2712101000001230000";

// One file layout and what the search must return from it. When found is false, the expected texts
// are empty too, so a failed search has to leave nothing behind in either result.
struct SearchCase {
    const char* name;
    std::vector<Rec> records;  // the charge is the last one
    bool found;
    const char* field4;
    const char* approval;
    const char* auth_data = "";
};

// Journal can return more than one record for a text, so each case is a list of groups that
// Records flattens. A queue header normally takes record 1, which the search never reads; one case
// puts the request there on purpose.
std::vector<SearchCase> SearchCases() {
    // All cases share this charge: its card number selects the request and its approval code
    // "123456" selects the answer, so answers with "999999" are passed over.
    const Rec charge = Charge(kVisa, "   12.50", "    0.00", "123456");
    return {
        {"request and response before the charge",
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kTrack, true)),
                  Journal('2', Answer("123456", "R", "A014Y") + F + "END"),
                  {charge}}),
         true, kTrack.c_str(), "123456", "A014Y"},
        {"a request for another card between is passed over",
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kTrack, true)),
                  Journal('2', Answer("123456")),
                  Journal('1', SwipedRequest("900", kMc + "=2712", false)),
                  Journal('2', Answer("999999")),
                  {charge}}),
         true, kTrack.c_str(), "123456"},
        {"the nearest request has no answer: no older request is tried",
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kTrack, true)),
                  Journal('2', Answer("123456")),
                  Journal('1', SwipedRequest("1250", kTrack, true)),
                  {charge}}),
         false, "", ""},
        {"an answer with another approval code is passed over for the next",
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kTrack, true)),
                  Journal('2', Answer("999999")),
                  Journal('2', Answer("123456", "R", "A014Z") + F + "END"),
                  {charge}}),
         true, kTrack.c_str(), "123456", "A014Z"},
        {"an answer after the charge is not taken",
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kTrack, true)),
                  {charge},
                  Journal('2', Answer("123456"))}),
         false, "", ""},
        {"a request in record 1 is not searched",
         Records(
             {Journal('1', SwipedRequest("1250", kTrack, true)), Journal('2', Answer("123456")), {charge}}),
         false, "", ""},
        {"a keyed request in two records: field 5 equals the card",
         Records({{QueueHeader()},
                  Journal('1', KeyedVisaRequest("1250", kVisa, "1228")),
                  Journal('2', Answer("123456")),
                  {charge}}),
         true, "", "123456"},
        {"a keyed request for a longer card number is not the charge's",
         Records({{QueueHeader()},
                  Journal('1', KeyedVisaRequest("1250", kVisa + "9", "1228")),
                  Journal('2', Answer("123456")),
                  {charge}}),
         false, "", ""},
    };
}

TEST(FindCesExchange, TakesTheNearestRequestForTheCardAndItsAnswer) {
    for (const SearchCase& c : SearchCases()) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        w.WriteCharges(Bytes(c.records));
        ChargeFile file;
        // ASSERT leaves the whole test at the first file that fails to load, so the cases after it
        // do not run.
        ASSERT_TRUE(file.Load(platform::default_fs(), w.charge_path()));
        // Record numbers start at 1, so the count is the last record. The loop then steps back to
        // the record with "1" in byte 8, the charge, because one case has an answer after it.
        int n = static_cast<int>(c.records.size());
        while (file.record(n)[8] != '1') --n;
        CCesRequestFields request;
        CCesResponseFields response;
        // Stale text put in beforehand shows that the search clears the request even when it finds
        // nothing.
        request.field4 = "left over";
        EXPECT_EQ(FindCesExchange(file, n, request, response), c.found);
        EXPECT_EQ(request.field4, c.field4);
        EXPECT_EQ(response.approval, c.approval);
        EXPECT_EQ(response.auth_data, c.auth_data);
    }
}

// The keyed request's Visa block runs from the first journal record into the continuation: read
// whole only when the two records are joined.
TEST(FindCesExchange, JoinsTheContinuationRecord) {
    WriterRun w;
    const std::vector<Rec> request = Journal('1', KeyedVisaRequest("1250", kVisa, "1228"));
    // With a single record nothing would be joined, and the charge would be record 4 instead of
    // the 5 passed below.
    ASSERT_EQ(request.size(), 2u);
    w.WriteCharges(Bytes(Records({{QueueHeader()},
                                  request,
                                  Journal('2', Answer("123456")),
                                  {Charge(kVisa, "   12.50", "    0.00", "123456")}})));
    ChargeFile file;
    ASSERT_TRUE(file.Load(platform::default_fs(), w.charge_path()));
    CCesRequestFields r;
    CCesResponseFields a;
    // Record 1 is the header, 2 and 3 the request, 4 the answer and 5 the charge.
    ASSERT_TRUE(FindCesExchange(file, 5, r, a));
    EXPECT_EQ(r.field5, kVisa);
    EXPECT_EQ(r.field6, "1228");
    // The whole block is 5 + 21 + 24 = 50 characters; without the continuation its end would be
    // missing.
    EXPECT_EQ(r.field21, "A014Y" + std::string(21, ' ') + std::string(24, '0'));
}

}  // namespace
}  // namespace pos::batch::ces_test
