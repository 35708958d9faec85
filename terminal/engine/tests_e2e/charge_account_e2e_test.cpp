// Client charge accounts on terminal 4 of the demo site, with the real TKV_TS and TKV_FS: the
// demo's clients read from the file server, an unknown account asked again or offered for adding,
// a server refused the adding, a manager adding a client through the client dialog (answered by
// the test as the window side would), the option digits in the order's header, the client edited
// with '9', and the charge key of the order screen before the send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using testing::site_file;

constexpr char kAccountClear = 20;

std::string client_key_of(const std::string& account) {
    std::string k = "16" + account;
    k.resize(22, ' ');
    return k;
}

class ChargeAccountE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00"}));
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            answer_dialog(b, c);
        };
    }

    // The client dialog: keeps what it was given, answers `dialog_answer` with `dialog_fields`.
    void answer_dialog(testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_RUN_DOCUMENT_DIALOG) return;
        std::string given(152, '\0');
        b.get_bridge_text(given.data(), given.size());
        dialogs.push_back(given);
        b.put_bridge_text(dialog_fields.c_str(), dialog_fields.size() + 1);
        b.answer(shell::REQ_RUN_DOCUMENT_DIALOG, dialog_answer);
    }

    std::int16_t select(std::int16_t mode, const std::string& keys) {
        bridge.type(keys);
        bridge.stop_after_empty_reads(200);
        std::int16_t result = 9;
        order_seams(engine).select_charge_account(engine, mode, result);
        bridge.stop_after_empty_reads(0);
        EXPECT_EQ(bridge.keys_left(), 0u);
        return result;
    }

    // The record of `account` as the file server holds it ("" when it has none).
    std::string client(const std::string& account) {
        std::int16_t out = 1;
        read_server_record(engine, client_key_of(account).c_str(), 1, out);
        if (out != 0) return {};
        return std::string(reinterpret_cast<const char*>(engine.state.server.record), 258);
    }
    static std::int16_t word(const std::string& r, std::size_t at) {
        return platform::get_i16(reinterpret_cast<const std::uint8_t*>(r.data()) + at);
    }
    std::string header(std::size_t at, std::size_t n) const {
        return std::string(engine.state.order.header + at, n);
    }
    std::string texts(shell::RequestCode code) const {
        std::string out;
        for (const auto& c : bridge.calls_of(code)) out += "[" + c.text + "]";
        return out;
    }

    std::vector<std::string> dialogs;
    std::string dialog_fields;
    std::uint16_t dialog_answer = 1;
};

// The demo's client 7001 with its option list: shown and charged; option '5' makes the order a
// to-go order; the account stays in the header, so the key takes it from there the next time.
TEST_F(ChargeAccountE2E, AListedClientIsChargedAndItsOptionSetsTheOrderType) {
    engine.state.orders.order_class = 1;
    EXPECT_EQ(select(0, "7001\r5"), 0);
    EXPECT_NE(texts(shell::REQ_TOP_FIELD_TEXT_1).find("HARBOUR MARINE LTD"), std::string::npos);
    const std::string listed = texts(shell::REQ_LIST_ADD_LINE);
    EXPECT_NE(listed.find("[4 DOCK ROAD             ]"), std::string::npos) << listed;
    EXPECT_NE(listed.find("[NET 30 ACCOUNT          ]"), std::string::npos) << listed;
    EXPECT_NE(listed.find("[Client Balance       001250  Charge to Client    ]"), std::string::npos)
        << listed;
    EXPECT_NE(listed.find("[1 93101 HouseChg        2 93102 Room Chg      ]"), std::string::npos) << listed;
    EXPECT_EQ(header(35, 1), "5");
    EXPECT_EQ(header(43, 1), "1");
    EXPECT_EQ(header(36, 3), "700");
    EXPECT_EQ(header(79, 5), "1    ");
    EXPECT_EQ(std::string(engine.state.orders.lists.customer, 10), "      7001");
    // The tender mode charges at once with a digit: 78 and 35 stay blank.
    std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
    EXPECT_EQ(select(1, "7001\r2"), 0);
    EXPECT_EQ(header(78, 1), " ");
    EXPECT_EQ(header(35, 1), " ");
    EXPECT_EQ(header(43, 1), "1");
    // Option word 1: no list, charged at once.
    std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
    EXPECT_EQ(select(1, "7002\r"), 0);
}

// An unknown account: the plain form asks again; the '?' form asks Yes/No, No asks again; a
// server (class 1) answering Yes gets message 109; CLEAR leaves with nothing charged.
TEST_F(ChargeAccountE2E, AnUnknownAccountIsAskedAgainAndOnlyCashiersAndManagersAddIt) {
    ASSERT_TRUE(client("9100").empty());
    engine.state.orders.order_class = 1;
    bridge.answer(shell::REQ_ASK_YES_NO, 7);
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    EXPECT_EQ(select(0, std::string("9100\r?9100\r?9100\r") + kAccountClear), 1);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_YES_NO), 2);
    EXPECT_NE(texts(shell::REQ_MESSAGE_BOX).find("Cashier-Mgr  Process"), std::string::npos);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(client("9100").empty());
    EXPECT_EQ(header(43, 1), " ");
    // Kind 0 with no count: the balance box, nothing charged.
    EXPECT_EQ(select(0, "7003\r"), 1);
    EXPECT_NE(texts(shell::REQ_MESSAGE_BOX).find("[Client Balance      ]"), std::string::npos);
}

// A manager adds client 91002233 through the client dialog: "16" + account is written with the
// dialog's lines and kind 1, and the account stands in header 36-38 and 79-83; '9' then edits it.
TEST_F(ChargeAccountE2E, AManagerAddsAClientAndEditsIt) {
    engine.state.orders.order_class = 9;
    ASSERT_TRUE(client("91002233").empty());
    dialog_fields = "SLIPWAY BAKERY|3 FERRY LANE|PORTSEA|DELIVER BY 7||";
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    EXPECT_EQ(select(0, "?91002233\r4"), 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0][0], 1);
    EXPECT_EQ(dialogs[0][1], 6);
    const std::string added = client("91002233");
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.substr(22, 24), "SLIPWAY BAKERY          ");
    EXPECT_EQ(added.substr(94, 24), "DELIVER BY 7            ");
    EXPECT_EQ(word(added, 136), 1);
    EXPECT_EQ(header(36, 3), "910");
    EXPECT_EQ(header(79, 5), "02233");
    // '9' edits the client the header names; then '6' a delivery order.
    dialog_fields = "SLIPWAY BAKERY LTD|3 FERRY LANE|PORTSEA|DELIVER BY 8||";
    engine.state.order.header[35] = '5';
    EXPECT_EQ(select(0, "96"), 0);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].substr(2, 24), "SLIPWAY BAKERY          ");
    const std::string edited = client("91002233");
    EXPECT_EQ(edited.substr(22, 24), "SLIPWAY BAKERY LTD      ");
    EXPECT_EQ(edited.substr(94, 24), "DELIVER BY 8            ");
    EXPECT_EQ(header(35, 1), "6");
    // A dialog the window side does not run (answer 0) adds nobody.
    dialog_answer = 0;
    std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    EXPECT_EQ(select(0, std::string("?91004455\r") + kAccountClear), 1);
    EXPECT_TRUE(client("91004455").empty());
}

// The charge key of the order screen: order 12, CLASSIC, key 31, client 7001 and an option; the
// send posts the order with the charge flag in its header.
TEST_F(ChargeAccountE2E, TheOrderScreensChargeKeyChargesTheOrderBeforeItsSend) {
    engine.state.presets.half = 0;
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge, {"1001", "12\r", "\xf5", "\x1f", "9300\r", "7001\r", "4", "\x08"}));
    EXPECT_NE(texts(shell::REQ_TOP_FIELD_TEXT_1).find("HARBOUR MARINE LTD"), std::string::npos);
    // The sales history is posted once, by the send, not also by the charge key.
    EXPECT_EQ(engine.seams.log.count("post_sales_history"), 1);
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::string posted;
    int lines = 0;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000012") != 0) continue;
        if (queue[at + 8] == '0') posted = queue.substr(at, 128);
        if (queue[at + 8] == '1') ++lines;
    }
    ASSERT_FALSE(posted.empty()) << testsupport::read_file(site.path() / "ts.out");
    EXPECT_EQ(posted[43], '1');
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace pos::engine

// The account slip of a customer's order: the customer's name and address come from the demo's
// client record "16" + account through the real file server; an account the data base does not
// know prints nothing.
namespace pos::engine {
namespace {

std::string slip_line40(const std::string& text) {
    return "\r\n" + text + std::string(40 - text.size(), ' ');
}

class ChargeSlipE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00"})); }

    // A cash order (tender kind 10) of order kind `kind` for the account written over header
    // columns 37-39 and 80-84; the slip of an amount due of 12.50.
    std::string slip(char kind, const char* first3, const char* next5) {
        char* h = engine.state.order.header;
        std::memset(h, ' ', kOrderHeaderSize);
        h[35] = kind;
        std::memcpy(h + 36, first3, 3);
        std::memcpy(h + 79, next5, 5);
        std::memcpy(h + 88, "10", 2);
        engine.state.check_totals.totals.AmountDue = 12.5;
        bridge.clear_calls();
        print_charge_slip(engine);
        return print_tape(bridge);
    }
};

TEST_F(ChargeSlipE2E, TheAccountSlipReadsTheClientsRecordsFromTheFileServer) {
    // Client 7001, left-justified from "  7" + "001  ": its four lines, the account, the tip,
    // agreement and sign lines of a kind-2 order with an amount due.
    const std::string tape = slip('2', "  7", "001  ");
    const std::string expected = slip_line40(" Account # 7001     2") + "\r\n " +
                                 slip_line40("          HARBOUR MARINE LTD") +
                                 slip_line40("          4 DOCK ROAD") + slip_line40("          PORTSEA") +
                                 slip_line40("          NET 30 ACCOUNT") + "\r\n ";
    EXPECT_EQ(decode_tape(tape.substr(0, expected.size())), decode_tape(expected));
    EXPECT_NE(tape.find(slip_line40("  Sign      _________________________")), std::string::npos)
        << decode_tape(tape);

    EXPECT_EQ(slip('2', "999", "99999"), "") << "no such client";
}

}  // namespace
}  // namespace pos::engine
