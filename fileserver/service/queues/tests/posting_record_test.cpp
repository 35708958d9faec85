// post_order_record: what each kind of record adds to which totals, live and in the replay.
#include "fileserver/service/queues/posting_record.h"

#include <gtest/gtest.h>

#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::card_line;
using testing::item_line;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

// The totals calls as "name number |category| units amount1 amount2".
std::vector<std::string> totals_of(const RecordingTotalsHooks& totals) {
    std::vector<std::string> out;
    for (const HookCall& c : totals.calls) {
        // The test for "up_" lets update_nonset_totals and the flash totals calls fall out, as
        // "update" does not start with it. Those calls have tests of their own further down.
        if (c.name.rfind("up_", 0) != 0) continue;
        char line[96];
        // The number after the name is the hook's mode field: 1 for up_facil and up_loc in these
        // cases, and the server's number for up_serv, as in "up_serv 101".
        std::snprintf(line, sizeof line, "%s %d |%s| %d %d %d", c.name.c_str(), c.mode, c.category.c_str(),
                      c.units, c.amount1, c.amount2);
        out.emplace_back(line);
    }
    return out;
}

// '1' at byte 39 makes the header closed. Bytes 84 and 90 name two different operators, 202 and
// the owner 101, and the amounts give 120 and 200 cents in the expected calls. The rows for one
// server start from this header and change bytes 84-87.
Rec closed_header() {
    Rec h = order_header("001234", 0);
    return h.set(39, '1')
        .at(84, "0202")
        .at(90, "0101")
        .at(45, "   27.50")
        .at(53, "    1.20")
        .at(69, "    2.00");
}

// One posting and the totals calls it must make. The calls are compared as a whole list, so their
// order counts and an extra call fails the case; an empty list means that the record must add
// nothing.
struct PostCase {
    const char* name;
    Rec header;  // the order header that posting reads beside the record
    Rec record;
    int state;
    std::vector<std::string> expected;
};

// The numbers follow from the edited bytes. A line of 10.00 sent again over an old 4.00 adds only
// the difference, 600 cents and no units. "    3.00" at byte 60 overrides the quantity digit at
// byte 28. Fuel of "  12500" counts 12 units, and only once the order is closed. A scanned weighed
// item takes its 250 units from byte 64. A line carried over puts its money in the second amount.
std::vector<PostCase> cases() {
    Rec open = order_header("001234", 1);
    Rec closed = closed_header();
    // The base of most line rows: quantity 2 at byte 28 and 10.00 give "2 1000 0". The rows wrap
    // it in Rec(line) so that their edits go to a copy and the shared line keeps its bytes.
    Rec line = item_line("001234", "12345", "   10.00").set(28, '2');
    // Byte 98 is the state of the order. With 'A' the line reaches the server but neither up_facil
    // nor up_loc.
    Rec state_a = open;
    state_a.set(98, 'A');
    Rec state_t = open;
    state_t.set(98, 'T');
    // Both operators are 101 and there is nothing to split: one server takes the tax, XSALE gets a
    // zero amount, and the blank field at byte 69 leads to no 911 calls.
    Rec same_servers = closed;
    same_servers.at(84, "0101").at(45, "    0.00").at(69, "        ");
    // A second operator at byte 94 splits the payment. Server 202 gets the 2000 as first amount
    // and 101 as second, and XSALE moves the same sum between them, -2000 and +2000. The tip moves
    // the other way, +300 and -300, so the XSALE amounts of the two servers cancel out.
    Rec split_card = card_line("001234").at(94, "0202");
    // Blank bytes at 84 mean no second operator, which must give the owner the tax and the change
    // as first amounts, not be read as a server 0.
    Rec owner_alone = closed_header();
    owner_alone.at(84, "    ");
    return {
        {"ClosedHeaderWithTwoServers",
         closed,
         closed,
         kPostingLive,
         {"up_facil 1 |TAX   | 2 120 0", "up_loc 1 |TAX   | 2 120 0", "up_serv 101 |TAX   | 2 0 120",
          "up_serv 202 |TAX   | 2 120 0", "up_serv 101 |XSALE | 2 120 0", "up_serv 202 |XSALE | 2 -120 0",
          // 2.00 handed back in change: the receipts lose it.
          "up_facil 1 |911   | 0 -200 0", "up_loc 1 |911   | 0 -200 0", "up_serv 101 |911   | 0 0 -200",
          "up_serv 202 |911   | 0 -200 0"}},
        {"ClosedHeaderOneServerNoSales",
         same_servers,
         same_servers,
         kPostingLive,
         {"up_facil 1 |TAX   | 0 120 0", "up_loc 1 |TAX   | 0 120 0", "up_serv 101 |TAX   | 0 120 0",
          "up_serv 101 |XSALE | 0 0 0"}},
        // No second operator: the owner's tax, and the 2.00 of change off the owner's receipts.
        {"ClosedHeaderOfTheOwnerAlone",
         owner_alone,
         owner_alone,
         kPostingLive,
         {"up_facil 1 |TAX   | 2 120 0", "up_loc 1 |TAX   | 2 120 0", "up_serv 101 |TAX   | 2 120 0",
          "up_serv 101 |XSALE | 2 0 0", "up_facil 1 |911   | 0 -200 0", "up_loc 1 |911   | 0 -200 0",
          "up_serv 101 |911   | 0 -200 0"}},
        {"OpenHeader", open, open.at(45, "   27.50"), kPostingLive, {}},
        {"ClosedHeaderOfStateA", state_a, closed_header().set(98, 'A'), kPostingLive, {}},
        {"BlankAmounts", closed, closed_header().at(45, std::string(32, ' ')), kPostingLive, {}},
        {"OrdinaryLine",
         open,
         line,
         kPostingLive,
         {"up_facil 1 |12345 | 2 1000 0", "up_loc 1 |12345 | 2 1000 0", "up_serv 101 |12345 | 2 1000 0"}},
        {"LineOfStateAOrderSkipsTheHouse", state_a, line, kPostingLive, {"up_serv 101 |12345 | 2 1000 0"}},
        {"LineOfATransferredOrder", state_t, Rec(line).set(102, 'x'), kPostingLive, {}},
        {"VoidSentBefore",
         open,
         Rec(line).set(29, 'V').set(80, '1').set(81, '0'),
         kPostingLive,
         {"up_facil 1 |12345 | -2 -1000 0", "up_loc 1 |12345 | -2 -1000 0",
          "up_serv 101 |12345 | -2 -1000 0"}},
        {"VoidNeverSent", open, Rec(line).set(29, 'V'), kPostingLive, {}},
        {"VoidInTheReplay", open, Rec(line).set(29, 'V').set(80, '1'), kPostingReplay, {}},
        {"ResentLine", open, Rec(line).set(80, '1').set(81, '1'), kPostingLive, {}},
        {"ResentLineInTheReplay",
         open,
         Rec(line).set(80, '1').set(81, '1'),
         kPostingReplay,
         {"up_facil 1 |12345 | 2 1000 0", "up_loc 1 |12345 | 2 1000 0", "up_serv 101 |12345 | 2 1000 0"}},
        {"ResentDifference",
         open,
         Rec(line).set(80, '1').set(81, '1').set(35, '9').at(82, "    4.00"),
         kPostingLive,
         {"up_facil 1 |12345 | 0 600 0", "up_loc 1 |12345 | 0 600 0", "up_serv 101 |12345 | 0 600 0"}},
        {"CarriedOver",
         open,
         Rec(line).set(121, 'f'),
         kPostingReplay,
         {"up_facil 1 |12345 | 0 0 1000", "up_loc 1 |12345 | 0 0 1000", "up_serv 101 |12345 | 0 0 1000"}},
        {"NotPostedType", open, Rec(line).set(79, 'f'), kPostingLive, {}},
        {"QuantityWithDecimals",
         open,
         Rec(line).at(60, "    3.00"),
         kPostingLive,
         {"up_facil 1 |12345 | 3 1000 0", "up_loc 1 |12345 | 3 1000 0", "up_serv 101 |12345 | 3 1000 0"}},
        {"FuelLineOfAnOpenOrder", open, Rec(line).set(79, 'F').at(45, "  12500"), kPostingLive, {}},
        {"FuelLineOfAClosedOrder",
         closed,
         Rec(line).set(79, 'F').at(45, "  12500"),
         kPostingLive,
         {"up_facil 1 |12345F| 12 1000 0", "up_loc 1 |12345F| 12 1000 0", "up_serv 101 |12345F| 12 1000 0"}},
        {"ScannedWeighedItem",
         open,
         Rec(line).set(79, 'G').at(48, "021234567890").at(64, "00250"),
         kPostingLive,
         {"up_facil 1 |12345G| 250 1000 0", "up_loc 1 |12345G| 250 1000 0",
          "up_serv 101 |12345G| 250 1000 0"}},
        {"CardLineOneServer",
         open,
         card_line("001234"),
         kPostingLive,
         {"up_facil 1 |921006| 1 2000 0", "up_loc 1 |921006| 1 2000 0", "up_serv 101 |921006| 1 2000 0",
          "up_serv 101 |XSALE | 1 0 0", "up_facil 1 |TIPS  | 0 300 0", "up_loc 1 |TIPS  | 0 300 0",
          "up_serv 101 |TIPS  | 0 300 0", "up_serv 101 |XSALE | 0 0 0"}},
        {"CardLineTwoServers",
         open,
         split_card,
         kPostingLive,
         {"up_facil 1 |921006| 1 2000 0", "up_loc 1 |921006| 1 2000 0", "up_serv 202 |921006| 1 2000 0",
          "up_serv 101 |921006| 1 0 2000", "up_serv 101 |XSALE | 1 -2000 0", "up_serv 202 |XSALE | 1 2000 0",
          "up_facil 1 |TIPS  | 0 300 0", "up_loc 1 |TIPS  | 0 300 0", "up_serv 101 |TIPS  | 0 0 300",
          "up_serv 202 |TIPS  | 0 300 0", "up_serv 101 |XSALE | 0 300 0", "up_serv 202 |XSALE | 0 -300 0"}},
        {"CardLineWithoutPointOrRecharge", open, card_line("001234").at(61, "     300"), kPostingLive, {}},
        {"MessageLine", open, Rec(line).set(8, '4'), kPostingLive, {}},
        // A 4.50 gratuity is a charge: it counts with the charged service, not as a payment.
        {"GratuityLine",
         open,
         item_line("001234", "99998", "    4.50")
             .set(28, '1')
             .at(36, "Gratuity")
             .at(60, "    0.00")
             .set(79, 'g'),
         kPostingLive,
         {"up_facil 1 |TIPS  | 1 450 0", "up_loc 1 |TIPS  | 1 450 0", "up_serv 101 |TIPS  | 1 450 0",
          "up_serv 101 |XSALE | 1 0 0"}},
    };
}

class PostRecordTest : public ::testing::TestWithParam<PostCase> {};

TEST_P(PostRecordTest, AddsToTheTotals) {
    const PostCase& c = GetParam();
    // A new site for each case, so the recorded totals hold the calls of this one record.
    QueueSite site;
    // Posting decides by the order's header as well as by the record, so the header has to be in
    // the context first. A few rows give the two different contents on purpose.
    std::memcpy(site.ctx->order.header, c.header.b.data(), 128);
    site.ctx->posting_state = c.state;
    // The replay reads its header through this pointer. Set for the live cases too, it lets one
    // body serve both states.
    site.ctx->replay_header = site.ctx->order.header;
    post_order_record(*site.ctx, 1, c.record.b.data());
    EXPECT_EQ(totals_of(site.totals), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Records, PostRecordTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<PostCase>& info) {
                             return std::string(info.param.name);
                         });

// The closed header is posted with itself as the order's header. The sizes are asserted before the
// first element is read, since indexing an empty list would be undefined.
TEST(PostRecord, ClosedHeaderGoesToTheNonResettableAndDepartmentTotals) {
    QueueSite site;
    Rec h = closed_header();
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    post_order_record(*site.ctx, 1, h.b.data());
    ASSERT_EQ(site.totals.named("update_nonset_totals").size(), 1u);
    EXPECT_EQ(site.totals.named("update_nonset_totals")[0].mode, 1);
    ASSERT_EQ(site.hooks.named("update_dept_que").size(), 1u);
    EXPECT_EQ(site.hooks.named("update_dept_que")[0].mode, 2);
}

TEST(PostRecord, VoidLineSubtractsFromItsDepartment) {
    QueueSite site;
    std::memcpy(site.ctx->order.header, order_header("001234", 1).b.data(), 128);
    // '1' at byte 80 marks the line as sent before. A void without it adds nothing to the totals,
    // as the VoidNeverSent case shows.
    Rec v = item_line("001234", "12345").set(29, 'V').set(80, '1');
    post_order_record(*site.ctx, 1, v.b.data());
    ASSERT_EQ(site.hooks.named("update_dept_que").size(), 1u);
    EXPECT_EQ(site.hooks.named("update_dept_que")[0].mode, 4);
}

// An accepted transfer sends the lines it moved in again, under a header of state 'A'. They were
// posted with the order they came from: the department file and the grand totals take them once,
// and so does their server when the two orders are his; a new line of that send still counts.
TEST(PostRecord, LinesATransferMovedInArePostedOnce) {
    // The rows differ in 'A' at byte 121, the mark of a line moved in. With it, only the units go
    // to XTRAN, 2 or -2 for a void, and no money is added. The last row has no mark and counts
    // like an ordinary line, although the header is in state 'A' for all three.
    struct Case {
        const char* what;
        Rec line;
        std::size_t department_calls;
        std::vector<std::string> totals;
    } rows[] = {
        {"moved in, one server",
         item_line("001234", "12345", "   10.00").set(28, '2').set(80, '1').set(121, 'A'),
         0,
         {"up_serv 101 |XTRAN | 2 0 0"}},
        {"voided in its first order and moved in, one server",
         item_line("001234", "12345", "   10.00").set(28, '2').set(29, 'V').set(80, '1').set(121, 'A'),
         0,
         {"up_serv 101 |XTRAN | -2 0 0"}},
        {"new in the same send",
         item_line("001234", "12345", "   10.00").set(28, '2'),
         1,
         {"up_serv 101 |12345 | 2 1000 0"}},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.what);
        QueueSite site;
        std::memcpy(site.ctx->order.header, order_header("001234", 1).set(98, 'A').b.data(), 128);
        post_order_record(*site.ctx, 1, c.line.b.data());
        // The same expected number serves for the department file and the non-resettable totals,
        // because a line must reach both or neither.
        EXPECT_EQ(site.hooks.named("update_dept_que").size(), c.department_calls);
        EXPECT_EQ(site.totals.named("update_nonset_totals").size(), c.department_calls);
        EXPECT_EQ(totals_of(site.totals), c.totals);
    }
}

TEST(PostRecord, ResetFreesTheFlashTotalsAndOpensTheNonResettableOnes) {
    QueueSite site;
    // A first argument of 0 asks for the reset, which needs no record, hence the null pointer. The
    // three calls are expected in this order: the old flash totals are freed before new ones are
    // fetched.
    post_order_record(*site.ctx, 0, nullptr);
    std::vector<std::string> names;
    for (const HookCall& c : site.totals.calls) names.push_back(c.name + " " + std::to_string(c.mode));
    EXPECT_EQ(names, (std::vector<std::string>{"free_flash_totals 0", "get_flash_totals -1",
                                               "update_nonset_totals 0"}));
}

// The same line is posted twice, live and then as a replay. With a quantity of 2 the count must
// end at -2; a replay that counted again would give -4.
TEST(PostRecord, LiveLinesLowerTheItemCountWhenItIsOn) {
    QueueSite site;
    site.create_db();
    // The counting depends on this setting, and the item record it changes comes from the database
    // created just above.
    site.ctx->settings.item_counts = true;
    std::memcpy(site.ctx->order.header, order_header("001234", 1).b.data(), 128);
    Rec line = item_line("001234", "12345").set(28, '2');
    post_order_record(*site.ctx, 1, line.b.data());
    site.ctx->posting_state = kPostingReplay;
    post_order_record(*site.ctx, 1, line.b.data());
    std::uint8_t key[32];
    // The key is padded with blanks to its full 32 bytes; the code stands behind the prefix "12".
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "1212345", 7);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    ASSERT_TRUE(site.kf->cfind(1, 1, key, &n, &tag, &found));
    std::uint8_t rec[256];
    int status = 1;
    site.kf->crdbk(site.ctx->pos_r_fcb, n, rec, &status);
    // The top byte is made unsigned before the shift, because a negative count has FF there and
    // would not fit a signed int after moving 24 bits.
    std::int32_t count = static_cast<std::int32_t>(rec[134] | (rec[135] << 8) | (rec[136] << 16) |
                                                   (static_cast<std::uint32_t>(rec[137]) << 24));
    EXPECT_EQ(count, -2) << "once: the replay leaves the counts alone";
}

struct AmountCase {
    const char* text;
    std::int32_t cents;
};

// The digits are gathered and the point does not scale them: "    1250" and "   12.50" both give
// 1250, and "x1.2y" gives 12, not 120. A minus ahead of the digits turns the sign, one behind them
// is ignored, and a text of twelve digits is cut after ten, so that the result fits 32 bits.
TEST(FieldToAmount, ReadsTheAmountTexts) {
    for (const AmountCase& c :
         {AmountCase{"   12.50", 1250}, AmountCase{"  -12.50", -1250}, AmountCase{"    -.05", -5},
          AmountCase{"    1250", 1250}, AmountCase{"x1.2y   ", 12}, AmountCase{"        ", 0},
          AmountCase{"12.-50", 1250}, AmountCase{"123456789012", 1234567890}}) {
        EXPECT_EQ(field_to_amount(c.text, static_cast<std::uint16_t>(std::strlen(c.text))), c.cents)
            << c.text;
    }
}

}  // namespace
}  // namespace pos::queues
