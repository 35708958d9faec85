// Card tenders on terminal 4 of the demo site answered by the site's own credit program: TKV_TS
// starts TKV_CR, which dials the CES host of the modem simulator that this test runs on COM6. The
// order is rung by touch, TOTAL and the Card medium touched, and the card swiped on a keyboard
// reader. The host's approval code reaches the paid order's card line in ORDER.QUE, next to the
// credit program's journal of the exchange; a refusal's text reaches the form's message line. The
// card shows nowhere on the screen or the receipt beyond its last four digits, nor in the
// programs' output or the credit program's trace log. Pictures are kept as pelmora_x_credit_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/modemsim/sim_behaviour.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// Track 2 as the keyboard reader types it. The card expires in November 2049: the credit program
// refuses a card expired before this month, and the test runs on the real date.
constexpr char kSwipe[] = ";4111111111111111=4911101?";
constexpr char kDeclinedSwipe[] = ";4000000000000002=4911101?";

// Every caption of the map that holds more of a card than its last four digits.
std::vector<std::string> captions_with_card_digits(const TouchMap& m) {
    std::vector<std::string> found;
    for (const MapTarget& t : m.targets) {
        for (const char* digits : {"411111", "400000", "11111111", "00000000"}) {
            if (t.caption.find(digits) != std::string::npos) {
                found.push_back(t.window + "/" + t.caption);
                break;
            }
        }
    }
    return found;
}

// The order line of the item (bytes 30-34); empty when there is none.
std::string line_of_item(const std::vector<std::string>& lines, const std::string& item) {
    for (const std::string& l : lines)
        if (l.compare(30, 5, item) == 0) return l;
    return {};
}

// The credit program's journal of its processor exchanges in a queue file: its 128-byte records
// of kind "5" (byte 8), from record 1 (record 0 is the file's header) to the first unwritten one.
std::vector<std::string> exchange_journal(const std::filesystem::path& queue) {
    const std::string q = testsupport::read_file(queue);
    std::vector<std::string> found;
    for (std::size_t at = 128; at + 128 <= q.size() && q[at] != '\x1a'; at += 128)
        if (q[at + 8] == '5') found.push_back(q.substr(at, 128));
    return found;
}

std::string shown_records(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += "[" + r.substr(0, 126) + "]\n";
    return out;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

class CreditProgramOnX : public PelmoraOnDemoSite {
  protected:
    CreditProgramOnX() { real_credit_program = true; }

    std::string credit_log() const {
        return testsupport::read_file(find_without_case(pos_dir, "TKV_CR.Log"));
    }

    std::string credit_diagnostics() {
        std::string calls;
        for (const modemsim::CallRecord& c : credit_modem().calls())
            calls += c.dial_command + " -> " + c.result + ", " + std::to_string(c.requests.size()) +
                     " request(s), ended by " + c.ended_by + "\n";
        const std::string log = credit_log();
        return diagnostics() + "\nmodem calls:\n" + calls + "\nTKV_CR.Log (end):\n" +
               log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    }

    // The order rung, TOTAL touched with `due` on the totals line, the amount `typed` (none: the
    // balance) and the Card medium touched: true once the credit card form asks for the swipe
    // (its picture kept as `shot`).
    bool ask_for_card(const SaleScript& s, const std::string& due, const std::string& typed,
                      const std::string& shot) {
        return start_order(s) && card_form_for(s, due, typed, shot);
    }

    // On the order `s` opens: its items rung, TOTAL, the `due` shown, `typed` (when not empty),
    // then Card: true once the credit card form asks for the swipe (pictured as `shot`).
    bool card_form_for(const SaleScript& s, const std::string& due, const std::string& typed = "",
                       const std::string& shot = "") {
        if (!ring_items(*driver, s) || !touch_key(*driver, "TOTAL")) return false;
        if (!driver->wait_for(
                [&](const TouchMap& m) { return field_shows(m, due) && m.key("Card") != nullptr; }))
            return false;
        if (!typed.empty()) {
            if (!driver->type(typed)) return false;
            if (!driver->wait_for([&](const TouchMap& m) {
                    return field_caption(m, top_view::kPromptLine).find(typed) != std::string::npos;
                }))
                return false;
        }
        if (!touch_key(*driver, "Card")) return false;
        const auto asked = driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); });
        if (!shot.empty()) keep_screenshot(shot);
        return asked.has_value();
    }
};

// CLASSIC 8.95 + CHEESE 9.50 + BACON 10.50 = 28.95 and the tax of 8.25 % (2.388375 -> 2.39) leave
// 31.34 due, of which the guest pays 20.00 by card. The swipe goes to the CES host in one call,
// which approves it with 654321: the order shows its card line of 20.00 and 11.34 left, which the
// cash pays; in ORDER.QUE the card line carries the host's approval, after the journal records of
// the exchange (the request text sent, in two pieces, and the answer received).
TEST_F(CreditProgramOnX, TheHostsApprovalReachesTheCardLineAndTheExchangeIsJournaled) {
    modemsim::HostScenario approve = modemsim::HostScenario::approve("654321");
    approve.answer_date = "0314";
    credit_modem().queue_scenario(approve);

    const SaleScript s{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(ask_for_card(s, "Balance Due    31.34", "2000", "pelmora_x_credit_enter_id"))
        << diagnostics();

    std::vector<std::string> leaked;
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    // Approved, the card asks for its tip (terminal 4 charges tips on cards): none, Enter.
    ASSERT_TRUE(driver->wait_for(tip_asked)) << credit_diagnostics();
    ASSERT_TRUE(touch_screen_enter(*driver));
    const auto approved = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        // The list keeps the card line as it was drawn before the card was known: its amount.
        const auto l = order_list_lines(m);
        return l.size() == 4 && l[3].find("20.00") != std::string::npos &&
               field_shows(m, "Balance Due    11.34") && m.key("CASH") != nullptr;
    });
    keep_screenshot("pelmora_x_credit_approved");
    ASSERT_TRUE(approved) << credit_diagnostics();
    ASSERT_TRUE(driver->touch(*approved->key("CASH")));
    const auto signed_off = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return waits_for_sign_on(m);
    });
    keep_screenshot("pelmora_x_credit_paid");
    ASSERT_TRUE(signed_off) << driver->describe_map();
    EXPECT_EQ(leaked, std::vector<std::string>{});

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 5 lines\n");
    ASSERT_EQ(orders.size(), 1u) << credit_diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 5u) << joined(orders[0].lines);
    // The media lines by their item numbers: the demo's Card medium 91301, its cash 91101.
    const std::string card = line_of_item(orders[0].lines, "91301");
    ASSERT_FALSE(card.empty()) << joined(orders[0].lines);
    EXPECT_EQ(line_of_item(orders[0].lines, "91101").substr(69, 8), "   11.34") << joined(orders[0].lines);
    EXPECT_EQ(card.substr(45, 16), "4111111111111111") << card;
    EXPECT_EQ(card.substr(69, 8), "   20.00") << card;
    EXPECT_EQ(card.substr(82, 6), "654321") << card;
    EXPECT_EQ(card.substr(102, 4), "1149") << card;  // the track's 4911 as MMYY
    EXPECT_EQ(card.substr(107, 1), "2") << card;     // swiped

    // The receipt names the card by its last four digits only.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return receipt_tape().find("xxxxxxxxxxxx1111") != std::string::npos; }, kScreenLimitMs))
        << receipt_tape();
    EXPECT_EQ(receipt_tape().find("411111"), std::string::npos) << receipt_tape();

    // One call, its one request answered and acknowledged.
    const std::vector<modemsim::CallRecord> calls = credit_modem().calls();
    ASSERT_EQ(calls.size(), 1u) << credit_diagnostics();
    EXPECT_EQ(calls[0].number, "5550142");
    EXPECT_EQ(calls[0].requests.size(), 1u);
    EXPECT_EQ(calls[0].answers_acknowledged, 1);

    // The request as CES takes it, FS written as "\": "E." (one transaction a call), merchant
    // 000012345678, terminal 000042, a swiped Visa's "p@HN", "11", 2000 cents, the track, the Visa
    // block ("A014Y", 21 blanks, 24 zeros), "90" (swiped), "2", "00". Its 117 characters make a
    // piece of 105 and one of 12. The answer: "E." echoed, FS, "AP" and the approval, FS, the date 0314.
    const std::string request = "E.000012345678000042\\p@HN\\11\\2000\\4111111111111111=4911101\\A014Y" +
                                std::string(21, ' ') + std::string(24, '0') + "\\90\\2\\00";
    ASSERT_EQ(request.size(), 117u);
    const struct {
        const char* direction_and_piece;
        std::string text;
    } expected[] = {
        {"10", request.substr(0, 105)},
        {"11", request.substr(105)},
        {"20", "E.\\AP654321\\0314"},
    };
    std::vector<std::string> journal;
    testsupport::poll_for(
        [&] {
            journal = exchange_journal(find_without_case(pos_dir, "ORDER.QUE"));
            return journal.size() >= 3;
        },
        kScreenLimitMs);
    ASSERT_EQ(journal.size(), 3u) << shown_records(journal);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("journal record " + std::to_string(i));
        const std::string& r = journal[i];
        // Bytes 0-3 and 15 are the link field that the file server sets as it appends the record.
        EXPECT_EQ(r.substr(8, 1), "5") << r;
        EXPECT_EQ(r.substr(9, 6), today_mmddyy()) << r;
        EXPECT_EQ(r.substr(16, 2), "02") << r;  // TKV_CR's address
        EXPECT_EQ(r.substr(18, 2), expected[i].direction_and_piece) << r;
        EXPECT_EQ(r.substr(20, 1), "1") << r;
        EXPECT_EQ(r.substr(21, 105), padded(expected[i].text, 105)) << r;
        EXPECT_EQ(r.substr(126, 2), "\r\n");
    }
    // The paid order follows the exchange that paid it.
    const std::string que = testsupport::read_file(find_without_case(pos_dir, "ORDER.QUE"));
    EXPECT_LT(que.find(journal[2]), que.find(card)) << shown_records({journal[2], card});

    // Neither the trace log nor the servers nor Pelmora wrote the card out.
    ASSERT_FALSE(credit_log().empty()) << credit_diagnostics();
    for (const std::string& text : {credit_log(), console(), pelmora_output()}) {
        EXPECT_EQ(text.find("4111111111111111"), std::string::npos) << text;
        EXPECT_EQ(text.find("=4911101"), std::string::npos) << text;
    }
}

// The host refuses the first card with "DO NOT HONOR": the cashier reads the refusal on the form's
// message line, the form stays for another card, and after Clear the next card swiped is approved
// with 246810 and pays CLASSIC's 9.69 (8.95 and its tax of .74). Each card went to the host on a
// call of its own.
TEST_F(CreditProgramOnX, TheHostsRefusalIsShownAndTheNextCardIsApproved) {
    credit_modem().queue_scenario(modemsim::HostScenario::decline("DO NOT HONOR"));
    credit_modem().queue_scenario(modemsim::HostScenario::approve("246810"));

    const SaleScript s{"1001", "13", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(ask_for_card(s, "Balance Due     9.69", "", "pelmora_x_credit_enter_id_2")) << diagnostics();

    std::vector<std::string> leaked;
    ASSERT_TRUE(driver->swipe(kDeclinedSwipe) && driver->press_key("Return"));
    const auto declined = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return credit_form_says(m, "DO NOT HONOR") && m.button("Post") != nullptr;
    });
    keep_screenshot("pelmora_x_credit_declined");
    ASSERT_TRUE(declined) << credit_diagnostics();
    // The form shows the answer's first 25 bytes: the refusal's code "ER", then the host's text.
    EXPECT_EQ(field_caption(*declined, 1624).rfind("ERDO NOT HONOR", 0), 0u)
        << field_caption(*declined, 1624);

    // Clear brings the swipe layout back; after a post a swipe only takes the card, and the
    // cashier posts it.
    ASSERT_TRUE(driver->touch(*declined->button("Clear")));
    const auto again = driver->wait_for_change(declined->generation, [&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return credit_form_asks_swipe(m) && m.button("Post") == nullptr &&
               credit_form_says(m, "Swipe Credit Card");
    });
    keep_screenshot("pelmora_x_credit_asked_again");
    ASSERT_TRUE(again) << driver->describe_map();
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    const auto taken = driver->wait_for([&](const TouchMap& m) { return m.button("Post") != nullptr; });
    ASSERT_TRUE(taken) << driver->describe_map();
    ASSERT_TRUE(driver->touch(*taken->button("Post")));
    ASSERT_TRUE(driver->wait_for(tip_asked)) << credit_diagnostics();
    ASSERT_TRUE(touch_screen_enter(*driver));
    const auto signed_off = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return waits_for_sign_on(m);
    });
    keep_screenshot("pelmora_x_credit_paid_2");
    ASSERT_TRUE(signed_off) << credit_diagnostics();
    EXPECT_EQ(leaked, std::vector<std::string>{});

    const auto orders = orders_once_posted("TKV_FS: order 000013 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << credit_diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 2u) << joined(orders[0].lines);
    const std::string card = line_of_item(orders[0].lines, "91301");
    ASSERT_FALSE(card.empty()) << joined(orders[0].lines);
    EXPECT_EQ(card.substr(45, 16), "4111111111111111") << card;
    EXPECT_EQ(card.substr(69, 8), "    9.69") << card;
    EXPECT_EQ(card.substr(82, 6), "246810") << card;

    // The refused card on the first call, the paying one on the second, each for 969 cents.
    const std::vector<modemsim::CallRecord> calls = credit_modem().calls();
    ASSERT_EQ(calls.size(), 2u) << credit_diagnostics();
    ASSERT_EQ(calls[0].requests.size(), 1u);
    ASSERT_EQ(calls[1].requests.size(), 1u);
    EXPECT_NE(calls[0].requests[0].find("\x1c"
                                        "969\x1c"
                                        "4000000000000002=4911101\x1c"),
              std::string::npos);
    EXPECT_NE(calls[1].requests[0].find("\x1c"
                                        "969\x1c"
                                        "4111111111111111=4911101\x1c"),
              std::string::npos);
    EXPECT_EQ(console().find("4000000000000002"), std::string::npos) << console();
}

// Card sales one after another in one run of the terminal, answered by the host through TKV_CR:
// each order of CLASSIC (8.95 and its tax of .74: 9.69 due) is paid by a swiped card. Each credit
// card form ends on the credit program's answer, never stays asking for the card nor gives up on
// a request the host approved: the order is posted with the host's approval code for that sale,
// the terminal is back at its sign-on, and the host was asked once per sale.
TEST_F(CreditProgramOnX, CardSalesInARowEachEndOnTheHostsAnswer) {
    constexpr int kSales = 6;
    for (int sale = 0; sale < kSales; ++sale)
        credit_modem().queue_scenario(modemsim::HostScenario::approve("70000" + std::to_string(sale + 1)));
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    for (int sale = 0; sale < kSales; ++sale) {
        SCOPED_TRACE("sale " + std::to_string(sale + 1));
        const std::string number = std::to_string(31 + sale);
        const SaleScript s{"1001", number, {"CLASSIC"}, "Send"};
        ASSERT_TRUE(sign_on(*driver, s) && open_order(*driver, s)) << diagnostics();
        ASSERT_TRUE(card_form_for(s, "Balance Due     9.69")) << driver->describe_map();
        ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
        // The form's end: the approved card asking for its tip (Enter, none; then the sign-on
        // after the paid order), or the form's own time-out.
        const auto approved = driver->wait_for(
            [](const TouchMap& m) { return tip_asked(m) || credit_form_says(m, "No Respones"); });
        keep_screenshot("pelmora_x_credit_in_a_row_" + std::to_string(sale + 1));
        ASSERT_TRUE(approved) << credit_diagnostics();
        ASSERT_TRUE(tip_asked(*approved)) << driver->describe_map() << credit_diagnostics();
        ASSERT_TRUE(touch_screen_enter(*driver));
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return waits_for_sign_on(m); }))
            << driver->describe_map() << credit_diagnostics();
        const std::string order = std::string(6 - number.size(), '0') + number;
        const auto orders = orders_once_posted("TKV_FS: order " + order + " posted from terminal 4, 2 lines\n");
        ASSERT_FALSE(orders.empty()) << credit_diagnostics();
        const QueuedOrder& paid = orders.back();
        ASSERT_EQ(paid.number, order);
        ASSERT_EQ(paid.lines.size(), 2u) << joined(paid.lines);
        const std::string card = line_of_item(paid.lines, "91301");
        ASSERT_FALSE(card.empty()) << joined(paid.lines);
        EXPECT_EQ(card.substr(69, 8), "    9.69") << card;
        EXPECT_EQ(card.substr(82, 6), "70000" + std::to_string(sale + 1)) << card;
    }
    const std::vector<modemsim::CallRecord> calls = credit_modem().calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kSales)) << credit_diagnostics();
    for (const modemsim::CallRecord& c : calls) EXPECT_EQ(c.requests.size(), 1u) << credit_diagnostics();
}

// The credit program's slowest refusals reach the form: a host that takes the request and never
// answers it ("Auth Rsp Timeout") and a host whose numbers never answer the dial ("No Answer",
// each dial given the modem's 30 s). The form waits for them: the cashier reads the reason on
// its message line, not "No Respones to Request", and the form stays for another card.
TEST_F(CreditProgramOnX, TheCreditProgramsSlowRefusalsAreShownOnTheForm) {
    const struct {
        const char* name;
        const char* number;
        bool host_silent;  // else the numbers
        const char* reason;
    } cases[] = {
        {"host silent after the request", "41", true, "ERAuth Rsp Timeout"},
        {"every number silent", "42", false, "ERNo Answer"},
    };
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.host_silent) {
            credit_modem().set_scenario(modemsim::HostScenario::no_answer());
        } else {
            modemsim::NumberBehaviour silent;
            silent.outcome = modemsim::DialOutcome::kSilent;
            credit_modem().set_default_number(silent);
        }
        const SaleScript s{"1001", c.number, {"CLASSIC"}, "Send"};
        ASSERT_TRUE(sign_on(*driver, s) && open_order(*driver, s)) << diagnostics();
        ASSERT_TRUE(card_form_for(s, "Balance Due     9.69")) << driver->describe_map();
        ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
        // The form's answer, whichever comes first: the reason or its own time-out. The form waits
        // over a minute; the screen is looked at for twice that.
        const auto answered = driver->wait_for(
            [](const TouchMap& m) {
                return m.button("Post") != nullptr && (credit_form_says(m, "ER") || credit_form_says(m, "No Respones"));
            },
            3 * kScreenLimitMs);
        keep_screenshot(std::string("pelmora_x_credit_slow_") + c.number);
        ASSERT_TRUE(answered) << credit_diagnostics();
        EXPECT_EQ(field_caption(*answered, 1624).rfind(c.reason, 0), 0u)
            << field_caption(*answered, 1624) << "\n" << credit_diagnostics();
        // The cashier leaves the form: no tender, the balance still due.
        ASSERT_TRUE(driver->touch(*answered->button("Exit")));
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
            return field_shows(m, "Balance Due     9.69") && m.key("CASH") != nullptr;
        })) << driver->describe_map();
        ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return waits_for_sign_on(m); }))
            << driver->describe_map();
    }
}

// A host that keeps the call alive and approves only after the form has given up: the cashier
// reads "No Respones to Request", leaves the form and tenders the card again for the same sale.
// The new form takes up the request the credit program is still working: the host's late
// approval pays the sale, and the host was asked once.
TEST_F(CreditProgramOnX, ALateApprovalOfARequestTheFormGaveUpOnPaysTheSaleOnce) {
    // Keep-alives every 5 s for 100 s, then the approval.
    modemsim::HostScenario late = modemsim::HostScenario::keep_alive(5000, 100000);
    late.approval = "808080";
    credit_modem().queue_scenario(late);
    const SaleScript s{"1001", "43", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(ask_for_card(s, "Balance Due     9.69", "", "pelmora_x_credit_late_asked")) << diagnostics();
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    const auto gave_up = driver->wait_for(
        [](const TouchMap& m) { return m.button("Post") != nullptr && credit_form_says(m, "No Respones"); },
        3 * kScreenLimitMs);
    keep_screenshot("pelmora_x_credit_late_gave_up");
    ASSERT_TRUE(gave_up) << credit_diagnostics();
    ASSERT_TRUE(driver->touch(*gave_up->button("Exit")));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("Card") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); }))
        << driver->describe_map();
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    const auto answered = driver->wait_for(
        [](const TouchMap& m) { return tip_asked(m) || credit_form_says(m, "No Respones"); }, 3 * kScreenLimitMs);
    keep_screenshot("pelmora_x_credit_late_paid");
    ASSERT_TRUE(answered) << credit_diagnostics();
    ASSERT_TRUE(tip_asked(*answered)) << driver->describe_map() << credit_diagnostics();
    ASSERT_TRUE(touch_screen_enter(*driver));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return waits_for_sign_on(m); }))
        << driver->describe_map() << credit_diagnostics();
    // The card line of the form left without a tender stays in the order without a card; the
    // one card line that names the card carries the late approval.
    const auto orders = orders_once_posted("TKV_FS: order 000043 posted from terminal 4, ");
    ASSERT_FALSE(orders.empty()) << credit_diagnostics();
    const QueuedOrder& paid = orders.back();
    ASSERT_EQ(paid.number, "000043");
    std::vector<std::string> approved;
    for (const std::string& l : paid.lines)
        if (l.compare(30, 5, "91301") == 0 && l.substr(45, 16) != std::string(16, ' ')) approved.push_back(l);
    ASSERT_EQ(approved.size(), 1u) << joined(paid.lines);
    EXPECT_EQ(approved[0].substr(45, 16), "4111111111111111") << approved[0];
    EXPECT_EQ(approved[0].substr(69, 8), "    9.69") << approved[0];
    EXPECT_EQ(approved[0].substr(82, 6), "808080") << approved[0];
    const std::vector<modemsim::CallRecord> calls = credit_modem().calls();
    ASSERT_EQ(calls.size(), 1u) << credit_diagnostics();
    EXPECT_EQ(calls[0].requests.size(), 1u) << credit_diagnostics();
}

}  // namespace
}  // namespace pos::xtest
