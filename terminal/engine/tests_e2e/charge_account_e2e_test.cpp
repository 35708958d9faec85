// Client charge accounts on terminal 4 of the demo site, with the real TKV_TS and TKV_FS: the
// demo's clients read from the file server, an unknown account asked again or offered for adding,
// a server refused the adding, a manager adding a client through the client dialog (its buffer
// read and written by the window side's own guest form routines, the operator's typing given by
// the test), the option digits in the order's header, the client edited with '9' or left with
// Cancel, and the charge key of the order screen before the send.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/dialogs/guest_entry_dlg.h"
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

    // The client dialog as the window side runs it: the form opens with what the guest form reads
    // from the buffer (kept in `shown`), the operator types over it (`typing`), and OK has the
    // form's answer written into the buffer; Cancel (typing false) leaves the buffer and answers 0.
    void answer_dialog(testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_RUN_DOCUMENT_DIALOG) return;
        std::vector<std::uint8_t> buffer(152, 0);
        b.get_bridge_text(reinterpret_cast<char*>(buffer.data()), buffer.size());
        dialogs.emplace_back(buffer.begin(), buffer.end());
        shell::guest_buffer::Fields fields = shell::guest_buffer::read_sent(buffer);
        shown.push_back(fields);
        if (!typing || !typing(fields)) {
            b.answer(shell::REQ_RUN_DOCUMENT_DIALOG, 0);
            return;
        }
        shell::guest_buffer::write_answer(buffer, fields);
        b.put_bridge_text(reinterpret_cast<const char*>(buffer.data()), buffer.size());
        b.answer(shell::REQ_RUN_DOCUMENT_DIALOG, 1);
    }
    // The operator types `lines` into the six fields ("" leaves a field as the form showed it)
    // and touches OK.
    static std::function<bool(shell::guest_buffer::Fields&)> types(std::vector<std::string> lines) {
        return [lines](shell::guest_buffer::Fields& f) {
            for (std::size_t i = 0; i < lines.size() && i < f.size(); ++i)
                if (!lines[i].empty()) f[i] = lines[i];
            return true;
        };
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
    std::vector<shell::guest_buffer::Fields> shown;
    std::function<bool(shell::guest_buffer::Fields&)> typing;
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

// The client's four lines as the file server holds them: every byte one a person can read.
bool readable_lines(const std::string& r) {
    for (std::size_t at = 22; at < 22 + 4 * 24; ++at)
        if (static_cast<unsigned char>(r[at]) < ' ' || r[at] == 127) return false;
    return true;
}

// A manager adds client 91002233 through the client dialog, typing all six fields: "16" + account
// is written with the first four as its lines (name, address, city, information) and kind 1, and
// the account stands in header 36-38 and 79-83. '9' opens the dialog on those lines: a changed
// name and note are stored and the lines left alone stay; Cancel leaves the record as it was.
TEST_F(ChargeAccountE2E, AManagerAddsAClientAndEditsIt) {
    engine.state.orders.order_class = 9;
    ASSERT_TRUE(client("91002233").empty());
    typing = types({"SLIPWAY BAKERY", "3 FERRY LANE", "PORTSEA PO1 3AB", "DELIVER BY 7", "SIDE DOOR", "CALL FIRST"});
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    EXPECT_EQ(select(0, "?91002233\r4"), 0);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0][0], 1);
    EXPECT_EQ(dialogs[0][1], 6);
    EXPECT_EQ(shown[0], (shell::guest_buffer::Fields{"", "", "", "", "", ""}));
    const std::string added = client("91002233");
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.substr(22, 96), "SLIPWAY BAKERY          3 FERRY LANE            PORTSEA PO1 3AB         "
                                    "DELIVER BY 7            ");
    EXPECT_TRUE(readable_lines(added));
    EXPECT_EQ(word(added, 136), 1);
    EXPECT_EQ(header(36, 3), "910");
    EXPECT_EQ(header(79, 5), "02233");

    struct Edit {
        const char* what;
        std::function<bool(shell::guest_buffer::Fields&)> typing;
        std::string name_shown;  // the name the form opens with
        std::string lines;       // the four lines stored after it
    };
    const Edit edits[] = {
        {"name and note changed", types({"SLIPWAY BAKERY LTD", "", "", "DELIVER BY 8"}), "SLIPWAY BAKERY",
         "SLIPWAY BAKERY LTD      3 FERRY LANE            PORTSEA PO1 3AB         DELIVER BY 8            "},
        {"Cancel", nullptr, "SLIPWAY BAKERY LTD",
         "SLIPWAY BAKERY LTD      3 FERRY LANE            PORTSEA PO1 3AB         DELIVER BY 8            "},
        {"only the city changed", types({"", "", "PORTSEA PO2 9ZZ"}), "SLIPWAY BAKERY LTD",
         "SLIPWAY BAKERY LTD      3 FERRY LANE            PORTSEA PO2 9ZZ         DELIVER BY 8            "},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const std::string before = client("91002233");
        const std::size_t opened = shown.size();
        typing = e.typing;
        // '9' edits the client the header names; then '6' a delivery order.
        engine.state.order.header[35] = '5';
        EXPECT_EQ(select(0, "96"), 0);
        ASSERT_EQ(shown.size(), opened + 1);
        // The form opens on the client's four lines.
        EXPECT_EQ(shown[opened][0], e.name_shown);
        EXPECT_EQ(shown[opened][1], "3 FERRY LANE");
        EXPECT_EQ(shown[opened][3], "DELIVER BY " + std::string(opened == 1 ? "7" : "8"));
        const std::string after = client("91002233");
        EXPECT_EQ(after.substr(22, 96), e.lines);
        EXPECT_TRUE(readable_lines(after));
        if (!e.typing) {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(header(35, 1), "6");
    }
    // A dialog the operator cancels adds nobody.
    typing = nullptr;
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
