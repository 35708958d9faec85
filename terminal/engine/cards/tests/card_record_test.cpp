// The card dialogs' record exchange (the answer written back, a debit's service fee, no answer),
// the check verification's record, and the *CCr card refund against an order queue.
#include "terminal/engine/cards/card_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_display.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

// A card tender line as the tender screen writes it: status '1', split 1, pending 'z', the media
// code and caption, the number at 45, the amount at 61 and 69, the type at 79.
std::string card_line(char type, const std::string& number = "4111111111111111",
                      const std::string& amount = "   28.95") {
    std::string line(128, ' ');
    line[8] = '1';
    line[26] = '1';
    line[27] = 'z';
    line.replace(30, 5, type == '4' ? "94101" : "96101");
    line.replace(36, 8, type == '4' ? "Debit   " : "Visa    ");
    line.replace(45, number.size(), number);
    line.replace(61, 8, amount);
    line.replace(69, 8, amount);
    line[79] = type;
    line.replace(82, 6, "RRRRRR");
    line.replace(126, 2, "\r\n");
    return line;
}

class CardRecordTest : public ItemRoadTest {
  protected:
    CardRecordTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        bridge.stop_after_empty_reads(20);
    }

    // The card dialog answers every record of `code` with the approved line, a debit's fee and
    // four more amounts, and a reply text; `first` replaces the answer's first byte when set.
    void dialog_answers(shell::RequestCode code, const std::string& fee, int first = -1) {
        bridge.on_request = [code, fee, first](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != code) return;
            char answer[300];
            b.get_bridge_text(answer, sizeof answer);
            answer[27] = 'Z';
            std::memcpy(answer + 82, "123456", 6);
            answer[81] = '1';
            std::memcpy(answer + 128, (fee + "    2.00    3.00    4.00    5.00").data(), 40);
            std::memcpy(answer + 168, "AUTH OK", 7);
            if (first >= 0) answer[0] = static_cast<char>(first);
            b.put_bridge_text(answer, sizeof answer);
        };
    }

    std::string sent(shell::RequestCode code) const {
        const auto calls = bridge.calls_of(code);
        return calls.empty() ? std::string() : calls.back().raw;
    }
};

// The record that goes out: the line, the call kind, the mode word, the line number and the card
// setting, 200 bytes; what comes back replaces the line, and a debit answer's first amount is a
// service fee charged on a line of its own.
TEST_F(CardRecordTest, TheDialogsAnswerReplacesTheLineAndADebitFeeAddsItsOwnLine) {
    struct Case {
        const char* name;
        char type;
        std::string fee;
        int first;  // the answer's first byte; -1 as the dialog wrote it
        shell::RequestCode code;
        std::int16_t result;
        int lines;
        const char* at_27;
        const char* at_35;
    } cases[] = {
        {"credit approved", '6', "    0.00", -1, shell::REQ_CREDIT_CARD_DIALOG, 0, 1, "Z", " "},
        {"debit without a fee", '4', "    0.00", -1, shell::REQ_DEBIT_CARD_DIALOG, 0, 1, "Z", "d"},
        {"debit with a fee of 1.50", '4', "    1.50", -1, shell::REQ_DEBIT_CARD_DIALOG, 0, 2, "Z", "d"},
        {"debit with a fee of 0.01", '4', "    0.01", -1, shell::REQ_DEBIT_CARD_DIALOG, 0, 2, "Z", "d"},
        {"debit with a fee of 10.00", '4', "   10.00", -1, shell::REQ_DEBIT_CARD_DIALOG, 0, 2, "Z", "d"},
        {"a zero first byte is no answer", '4', "    1.50", 0, shell::REQ_DEBIT_CARD_DIALOG, 1, 1, "z", " "},
        {"a first byte of 9 is no answer", '6', "    0.00", 9, shell::REQ_CREDIT_CARD_DIALOG, 1, 1, "z", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.cards.exchange = CardExchangeState{};
        put_line(1, "11001", "   30.00", '1');
        const std::string line = card_line(c.type);
        engine.state.tables.write(Role::kCheckLines, 2, line.data());
        engine.state.check.line_count = 2;
        engine.state.receipt.settings.card_setting = 7;
        bridge.clear_calls();
        dialog_answers(c.code, c.fee, c.first);
        std::int16_t result = -1;
        exchange_card_tender_record_run(engine, 2, result);
        EXPECT_EQ(result, c.result);
        const std::string out = sent(c.code);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.substr(0, 128), line);
        EXPECT_EQ(out.substr(128, 9), "020000207");
        EXPECT_EQ(out.substr(137, 8), std::string(8, ' '));
        EXPECT_EQ(bridge.calls_of(c.code).back().text.size(), 200u);
        ASSERT_EQ(line_count(), 2 + c.lines - 1);
        EXPECT_EQ(columns(2, 28, 28), c.at_27);
        EXPECT_EQ(columns(2, 36, 36), c.at_35);
        EXPECT_EQ(columns(2, 46, 61), "4111111111111111");
        if (c.result == 0) {
            EXPECT_EQ(columns(2, 83, 88), "123456");
            // The reply text is bytes 150-199: the debit amounts' tail, then the dialog's text.
            EXPECT_EQ(std::string(engine.state.cards.exchange.reply_text, 25), "00    4.00    5.00AUTH OK");
        } else {
            EXPECT_EQ(check_line(2), line);
        }
        EXPECT_EQ(engine.state.cards.exchange.debit_count, c.at_35[0] == 'd' ? 1 : 0);
        if (c.lines == 2) {
            EXPECT_EQ(columns(3, 31, 35), "89111");
            EXPECT_EQ(columns(3, 37, 44), "SrvsFee ");
            EXPECT_EQ(columns(3, 47, 63), "Debit Service Fee");
            EXPECT_EQ(columns(3, 70, 77), c.fee);
            EXPECT_EQ(columns(3, 83, 90), c.fee);
            EXPECT_EQ(std::string(engine.state.cards.exchange.debit_amounts[0][0], 8), c.fee);
            EXPECT_EQ(std::string(engine.state.cards.exchange.debit_amounts[0][4], 8), "    5.00");
            // The fee is charged: the check owes it besides the item's 30.00.
            EXPECT_NEAR(totals().SubTotal, 30.00 + std::stod(c.fee), 0.001);
        }
    }
}

// A card line the tender screen wrote for the form (its amount, no card yet) that the form ends
// without a tender (Exit before a card was swiped or keyed, or after a decline) pays nothing: it
// is taken off, and the check owes its 30.00 still. A line that carries a card stays as it was.
TEST_F(CardRecordTest, ACardLineTheFormEndedWithoutACardIsTakenOff) {
    struct Case {
        const char* name;
        char type;
        shell::RequestCode code;
        std::string number;
        int lines;
        double due;
    } cases[] = {
        {"credit, no card", '6', shell::REQ_CREDIT_CARD_DIALOG, "", 1, 30.00},
        {"debit, no card", '4', shell::REQ_DEBIT_CARD_DIALOG, "", 1, 30.00},
        {"credit with its card", '6', shell::REQ_CREDIT_CARD_DIALOG, "4111111111111111", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.cards.exchange = CardExchangeState{};
        put_line(1, "11001", "   30.00", '1');
        std::string line = card_line(c.type, c.number, "   28.95");
        engine.state.tables.write(Role::kCheckLines, 2, line.data());
        engine.state.check.line_count = 2;
        refresh_check_totals(engine, 0);
        dialog_answers(c.code, "    0.00", 0);
        std::int16_t result = -1;
        exchange_card_tender_record_run(engine, 2, result);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(line_count(), c.lines);
        if (c.due >= 0) {
            EXPECT_NEAR(totals().AmountDue, c.due, 0.001);
        }
        if (c.lines == 2) {
            EXPECT_EQ(check_line(2), line);
        }
    }
}

// A check tender ("912", captioned Check) goes to the check verification, never to the credit card
// dialog, and stays as verified; a card the credit card dialog approved goes on to its amount and
// tip, as after the card entry's own approval.
TEST_F(CardRecordTest, ACheckGoesToTheCheckVerificationAndAnApprovedCardOnToItsAmountAndTip) {
    put_line(1, "11001", "   30.00", '1');
    std::string check = card_line('6');
    check.replace(30, 5, "91201");
    check.replace(36, 8, "Check   ");
    engine.state.tables.write(Role::kCheckLines, 2, check.data());
    engine.state.check.line_count = 2;
    dialog_answers(shell::REQ_CHECK_VERIFY_DIALOG, "    0.00");
    std::int16_t result = -1;
    exchange_card_tender_record_run(engine, 2, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bridge.calls_of(shell::REQ_CHECK_VERIFY_DIALOG).size(), 1u);
    EXPECT_TRUE(bridge.calls_of(shell::REQ_CREDIT_CARD_DIALOG).empty());
    EXPECT_EQ(engine.seams.log.count("authorize_over_tender"), 0);
    EXPECT_EQ(columns(2, 83, 88), "123456");

    engine.state.check.line_count = 1;
    // As the tender screen writes it: no amount at 61 until the tip is verified.
    std::string card = card_line('6');
    card.replace(61, 8, "        ");
    engine.state.tables.write(Role::kCheckLines, 2, card.data());
    engine.state.check.line_count = 2;
    dialog_answers(shell::REQ_CREDIT_CARD_DIALOG, "    0.00");
    result = -1;
    exchange_card_tender_record_run(engine, 2, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bridge.calls_of(shell::REQ_CREDIT_CARD_DIALOG).size(), 1u);
    EXPECT_EQ(engine.seams.log.count("authorize_over_tender"), 1);
}

// An approved card goes on to its amount and tip only while it waits for them (no amount at 61
// yet); a card the form approved with "0.00" there (a table's order: its tip comes later) has
// nothing to verify, and no "No OPEN Credit TRANS" is shown for it.
TEST_F(CardRecordTest, AnApprovedCardGoesOnToItsTipOnlyWhileItWaitsForIt) {
    const struct {
        const char* first_amount;
        int verifications;
    } cases[] = {{"        ", 1}, {"    0.00", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_amount);
        engine.state.check.line_count = 0;
        engine.seams.log.clear();
        put_line(1, "11001", "   30.00", '1');
        std::string card = card_line('6');
        card.replace(61, 8, c.first_amount);
        engine.state.tables.write(Role::kCheckLines, 2, card.data());
        engine.state.check.line_count = 2;
        const std::string first = c.first_amount;
        bridge.on_request = [first](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_CREDIT_CARD_DIALOG) return;
            char answer[300];
            b.get_bridge_text(answer, sizeof answer);
            std::memcpy(answer + 82, "123456", 6);
            answer[81] = '1';
            std::memcpy(answer + 61, first.data(), 8);
            b.put_bridge_text(answer, sizeof answer);
        };
        std::int16_t result = -1;
        exchange_card_tender_record_run(engine, 2, result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(engine.seams.log.count("authorize_over_tender"), c.verifications);
        for (const std::string& b : boxes()) {
            EXPECT_NE(b.substr(0, 20), "No OPEN Credit TRANS");
        }
    }
}

// Each debit of the check keeps its five amounts under its own count.
TEST_F(CardRecordTest, ASecondDebitOfTheCheckKeepsItsAmountsApart) {
    put_line(1, "11001", "   60.00", '1');
    std::string first = card_line('4');
    first[35] = 'd';
    engine.state.tables.write(Role::kCheckLines, 2, first.data());
    const std::string second = card_line('4', "4222222222222", "   31.05");
    engine.state.tables.write(Role::kCheckLines, 3, second.data());
    engine.state.check.line_count = 3;
    dialog_answers(shell::REQ_DEBIT_CARD_DIALOG, "    0.75");
    std::int16_t result = -1;
    exchange_card_tender_record_run(engine, 2, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(engine.state.cards.exchange.debit_count, 2);
    EXPECT_EQ(std::string(engine.state.cards.exchange.debit_amounts[1][0], 8), "    0.75");
    ASSERT_EQ(line_count(), 4);
    EXPECT_EQ(columns(4, 70, 77), "    0.75");
}

// The check verification dialog gets the amount due at 137 and answers 200 bytes.
TEST_F(CardRecordTest, TheCheckVerificationRecordCarriesTheAmountDue) {
    put_line(1, "11001", "   42.10", '1');
    refresh_check_totals(engine, 0);
    std::string line = card_line('6', "000123456789");
    line[44] = 'C';
    engine.state.tables.write(Role::kCheckLines, 2, line.data());
    engine.state.check.line_count = 2;
    engine.state.cards.exchange.line = 2;
    dialog_answers(shell::REQ_CHECK_VERIFY_DIALOG, "    0.00", 0);
    std::int16_t result = -1;
    exchange_check_verify_record(engine, 2, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sent(shell::REQ_CHECK_VERIFY_DIALOG).substr(137, 8), "   42.10");
    EXPECT_EQ(check_line(2), line);
}

// Through the tender screen: a debit media key writes the line and runs the debit dialog; its
// fee is charged, and a dialog that answered nothing (no card taken) leaves no line: the card
// paid nothing.
TEST_F(CardRecordTest, TheTenderScreensDebitKeyRunsTheDialogAndChargesItsFee) {
    add_item({"11001", "BURGER", 1000}, 1);
    TestItem debit{"94101", "Debit", 0};
    debit.item_class = 2;
    debit.kind = 4;
    add_item(debit, 2);
    struct Case {
        const char* name;
        int first;
        int lines;
        const char* at_35;
    } cases[] = {
        {"answered with a fee", -1, 3, "d"},
        {"no answer", 0, 1, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   10.00", '1');
        refresh_check_totals(engine, 0);
        bridge.clear_calls();
        dialog_answers(shell::REQ_DEBIT_CARD_DIALOG, "    1.50", c.first);
        bridge.type("1000" + preset(2) + "\x14");
        std::uint16_t status = 9;
        try {
            tender::tender_payment(engine, status);
        } catch (const shell::engine_abort&) {
        }
        ASSERT_EQ(bridge.count(shell::REQ_DEBIT_CARD_DIALOG), 1);
        ASSERT_EQ(line_count(), c.lines);
        if (c.lines == 1) {
            EXPECT_NEAR(totals().AmountDue, 10.00, 0.001);
            continue;
        }
        EXPECT_EQ(columns(2, 31, 35), "94101");
        EXPECT_EQ(columns(2, 36, 36), c.at_35);
        EXPECT_EQ(columns(2, 70, 77), "   10.00");
        if (c.lines == 3) {
            EXPECT_EQ(columns(3, 31, 35), "89111");
            EXPECT_EQ(columns(3, 70, 77), "    1.50");
        }
    }
}

// The order line list shows a card or check tender's number by its last four digits; the line
// itself keeps the whole number.
TEST(CardLineListTest, CardAndCheckNumbersShowOnlyTheirLastFourDigits) {
    struct Case {
        const char* name;
        std::string line;
        const char* shown;  // list columns 2-27: the text from 45
    } cases[] = {
        {"card", card_line('6', "4111111111111111", "        "), "xxxxxxxxxxxx1111         "},
        {"debit, 13 digits", card_line('4', "4222222222222", "        "), "xxxxxxxxx2222            "},
        {"check",
         [] {
             std::string l = card_line('6', "123456789", "        ");
             l[44] = 'C';
             return l;
         }(),
         "xxxxx6789                "},
        {"cash",
         [] {
             std::string l = card_line('1', "4111111111111111", "        ");
             l.replace(30, 5, "91101");
             return l;
         }(),
         "4111111111111111         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        line.replace(69, 8, "   28.95");
        const std::string shown = format_list_line(line.data());
        EXPECT_EQ(shown.substr(2, 25), c.shown);
        EXPECT_EQ(shown.substr(28, 8), "   28.95");
    }
}

// ---- The card refund ----

// An order queue: records by number; reads are function 20, writes function 25.
class QueueHost : public testing::ScriptHost {
  public:
    QueueHost() {
        type2 = [this](const std::uint8_t* header, const std::uint8_t* data, std::uint16_t,
                       std::uint8_t* reply_header, std::uint8_t* reply) -> std::uint16_t {
            const std::uint32_t record = platform::get_u32(data);
            std::memset(reply_header, 0, 5);
            if (header[type2_header::kFun] == 20) {
                auto it = records.find(record);
                if (it == records.end()) return shell::kHost8NotDone;
                std::memcpy(reply, it->second.data(), 128);
                return 1;
            }
            if (header[type2_header::kFun] == 25) {
                writes[record] = std::string(reinterpret_cast<const char*>(data) + 4, 128);
                return 1;
            }
            return shell::kHost8NotDone;
        };
    }
    std::map<std::uint32_t, std::string> records;
    std::map<std::uint32_t, std::string> writes;
};

class CardRefundTest : public CardRecordTest {
  protected:
    CardRefundTest() {
        bridge.set_host(&host);
        engine.state.order.employee_level = 9;
        // The queued card line: order record 40 is its closed order's header.
        // Verified: a tip of 5.00 at 61, amount and tip at 69.
        std::string line = card_line('6', "4111111111111111", "   35.00");
        line.replace(61, 8, "    5.00");
        line[27] = 'Z';
        line.replace(94, 4, "0123");
        line.replace(116, 5, "00040");
        host.records[57] = line;
        std::string header(128, ' ');
        header[0] = '1';
        host.records[40] = header;
    }

    // *CCr as the special-function key runs it, with the order number typed.
    void refund_key(const std::string& typed) {
        std::memcpy(engine.state.item.digits + 6, "*CCr    ", 8);
        bridge.type(typed);
        double out = 0;
        std::int16_t result = 0;
        try {
            dispatch_special_function(engine, 5, 0, out, result);
        } catch (const shell::engine_abort&) {
        }
    }

    QueueHost host;
};

TEST_F(CardRefundTest, TheReversalGoesBackMarkedAndTheCheckGetsTheNegatedLine) {
    refund_key("57\r");
    ASSERT_EQ(host.writes.count(57), 1u);
    EXPECT_EQ(host.writes[57][121], 'r');
    EXPECT_EQ(host.writes[57].substr(45, 16), "4111111111111111");
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(1, 31, 35), "96101");
    EXPECT_EQ(columns(1, 122, 122), "r");
    EXPECT_EQ(columns(1, 62, 69), "   -5.00");
    EXPECT_EQ(columns(1, 70, 77), "  -35.00");
    EXPECT_EQ(columns(1, 80, 80), "6");
    EXPECT_EQ(columns(1, 1, 4), "    ");
    EXPECT_EQ(columns(1, 17, 20), "    ");
    // The reversal leaves the 30.00 of the sale owing; the balancing line takes it up.
    EXPECT_EQ(columns(2, 31, 35), "96101");
    EXPECT_EQ(columns(2, 70, 77), "   30.00");
    EXPECT_EQ(columns(2, 80, 80), " ");
    EXPECT_NEAR(totals().AmountDue, 0.0, 0.001);
    EXPECT_TRUE(boxes().empty());
}

// A tip of 0.00 stays "    0.00"; a line another operator took is named in a beeped box.
TEST_F(CardRefundTest, AZeroTipStaysZeroAndAnotherOperatorsLineIsNamed) {
    host.records[57].replace(61, 8, "    0.00");
    host.records[57].replace(69, 8, "   30.00");
    host.records[57].replace(94, 4, "0456");
    refund_key("57\r");
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(1, 62, 69), "    0.00");
    EXPECT_EQ(columns(1, 70, 77), "  -30.00");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Operator 0456       ");
}

// Only a manager, with no check open, reverses; only a written, unvoided, unreversed media line
// of a closed order.
TEST_F(CardRefundTest, TheRefundRefusesWithItsMessages) {
    struct Case {
        const char* name;
        int level;
        int at;  // a column of the queued line to change (0-based), -1 none
        char value;
        const char* box;
    } cases[] = {
        {"below level 9", 5, -1, ' ', "MANAGER  Operation"},
        {"voided", 9, 29, 'V', "Voided PREVIOUSLY"},
        {"already reversed", 9, 121, 'r', "This item  REVERSED"},
        {"not written", 9, 8, '0', "Entry not acceptable"},
        {"not a media line", 9, 30, '1', "Entry not acceptable"},
    };
    const std::string queued = host.records[57];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.order.employee_level = static_cast<std::int16_t>(c.level);
        host.records[57] = queued;
        if (c.at >= 0) host.records[57][static_cast<std::size_t>(c.at)] = c.value;
        host.writes.clear();
        bridge.clear_calls();
        refund_key("57\r");
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back().substr(0, std::strlen(c.box)), c.box);
        EXPECT_TRUE(host.writes.empty());
        EXPECT_EQ(line_count(), 0);
    }
}

TEST_F(CardRefundTest, AnOpenCheckOrAnOpenOrderStopsTheRefund) {
    host.records[40][0] = '0';
    refund_key("57\r");
    EXPECT_TRUE(host.writes.empty());
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().substr(0, 18), "CLOSE Open  ORDERS");
    put_line(1, "11001", "   30.00", '1');
    bridge.clear_calls();
    const int requests = host.requests;
    refund_key("57\r");
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(host.requests, requests);
    EXPECT_EQ(line_count(), 1);
}

}  // namespace
}  // namespace pos::engine
