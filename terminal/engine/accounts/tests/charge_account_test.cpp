// The charge account of an order: the account typed, the client read or added through the client
// dialog, the client shown with its balance, the option list and what each option leaves in the
// order's header. The selection runs through the hook the order keys and the tender screen call.
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/accounts/client_accounts.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/tender/tender_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

constexpr char kClear = 20;

// A client record's data (from record offset 22): the four lines and the binary words.
struct Client {
    std::string account;
    std::string lines[4];
    std::int16_t option_word = 1;
    std::int16_t balance = 0;
    std::int16_t count = 0;
    std::int16_t kind = 1;
};

class ChargeAccountTest : public EngineTest {
  protected:
    ChargeAccountTest() {
        bridge.set_host(&server);
        load_messages_1_300(engine);
        option(232, 1);
        engine.state.orders.order_class = 5;
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        // Nothing the routine asks is left waiting: a script that runs out ends the test.
        bridge.stop_after_empty_reads(200);
        funds_result = 0;
        tender_seams(engine).check_bank_funds = [this](Engine& e, std::int16_t& result) {
            e.seams.log.record("check_bank_funds", {});
            result = funds_result;
        };
    }
    void option(std::size_t offset, std::int16_t v) {
        engine.state.facility.loaded.option_words[(offset - 150) / 2] = v;
    }
    static std::string key_of(const std::string& account) {
        std::string k = "16" + account;
        k.resize(22, ' ');
        return k;
    }
    void put_client(const Client& c, std::uint16_t number = 40) {
        std::string data(234, ' ');
        for (int i = 0; i < 4; ++i)
            data.replace(static_cast<std::size_t>(i) * 24, c.lines[i].size(), c.lines[i]);
        auto word = [&](std::size_t at, std::int16_t v) {
            platform::put_i16(reinterpret_cast<std::uint8_t*>(data.data()) + at - 22, v);
        };
        word(130, c.option_word);
        word(132, c.balance);
        word(134, c.count);
        word(136, c.kind);
        server.put(key_of(c.account), data, number);
    }
    std::int16_t select(std::int16_t mode, const std::string& keys) {
        bridge.type(keys);
        std::int16_t result = 9;
        order_seams(engine).select_charge_account(engine, mode, result);
        return result;
    }
    std::string header(std::size_t at, std::size_t n) const {
        return std::string(engine.state.order.header + at, n);
    }
    std::string list() const { return texts_of(shell::REQ_LIST_ADD_LINE); }
    std::string boxes() const { return texts_of(shell::REQ_MESSAGE_BOX); }
    std::string record_text(const std::string& account, std::size_t at, std::size_t n) const {
        const auto& r = server.record(key_of(account));
        return std::string(reinterpret_cast<const char*>(r.data()) + at, n);
    }
    std::int16_t record_word(const std::string& account, std::size_t at) const {
        return platform::get_i16(server.record(key_of(account)).data() + at);
    }
    // The client dialog answers `answer`; the fields, written here joined by '|', come back as the
    // window side leaves them: bytes 0 and 1 as sent, then each field and a NUL in a row from
    // byte 2, NUL to 152 bytes. What it was given is kept.
    void dialog(std::uint16_t answer, const std::string& fields) {
        bridge.on_request = [this, answer, fields](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_RUN_DOCUMENT_DIALOG) return;
            std::string given(152, '\0');
            b.get_bridge_text(given.data(), given.size());
            dialog_given.push_back(given);
            std::string back = given.substr(0, 2);
            for (char ch : fields) back += ch == '|' ? '\0' : ch;
            back += '\0';
            back.resize(152, '\0');
            b.put_bridge_text(back.data(), back.size());
            b.answer(shell::REQ_RUN_DOCUMENT_DIALOG, answer);
        };
    }

    testing::RecordServer server;
    std::vector<std::string> dialog_given;
    std::int16_t funds_result = 0;
};

Client listed() {
    Client c;
    c.account = "12345678";
    c.lines[0] = "HARBOUR MARINE LTD";
    c.lines[1] = "4 DOCK ROAD";
    c.lines[2] = "PORTSEA";
    c.lines[3] = "NET 30";
    c.balance = 1250;
    c.count = 2;
    c.kind = 2;
    return c;
}

TEST_F(ChargeAccountTest, WithChargeAccountsOffNothingIsAskedOrRead) {
    option(232, 0);
    put_client(listed());
    EXPECT_EQ(select(0, "12345678\r"), 1);
    EXPECT_EQ(server.requests_by_function[2], 0);
    EXPECT_EQ(bridge.keys_left(), 9u);
    EXPECT_EQ(header(43, 1), " ");
}

// A client found: its name on line 1, its four lines, the balance (message 107) and message 110
// listed; the order is marked charged and the chosen-option bytes blanked; outside the tender
// mode the sales history is posted. A client with an option word above 0 gets no option list.
TEST_F(ChargeAccountTest, AFoundClientIsShownAndTheOrderCharged) {
    put_client(listed());
    std::memcpy(engine.state.order.header + 35, "4XYZ", 4);
    std::memcpy(engine.state.order.header + 78, "0ABCDE", 6);
    // Header byte 35 '4' and 78 '0': no option chosen yet, the account is typed.
    engine.state.order.header[35] = '3';
    EXPECT_EQ(select(0, "12345678\r"), 0);
    EXPECT_EQ(header(43, 1), "1");
    EXPECT_EQ(header(35, 4), "    ");
    EXPECT_EQ(header(78, 6), "      ");
    const std::string l = list();
    EXPECT_NE(l.find("[HARBOUR MARINE LTD      ]"), std::string::npos) << l;
    EXPECT_NE(l.find("[4 DOCK ROAD             ]"), std::string::npos) << l;
    EXPECT_NE(l.find("[PORTSEA                 ]"), std::string::npos) << l;
    EXPECT_NE(l.find("[NET 30                  ]"), std::string::npos) << l;
    EXPECT_NE(l.find("[Client Balance       001250  Charge to Client    ]"), std::string::npos) << l;
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("HARBOUR MARINE LTD"), std::string::npos);
    EXPECT_EQ(engine.seams.log.count("post_sales_history"), 1);
    EXPECT_EQ(engine.seams.log.count("check_bank_funds"), 0);
    // The client is kept for its update after the charge.
    char kept[22];
    engine.state.tables.read_bytes(Role::kClientRecord, 0, 22, kept);
    EXPECT_EQ(std::string(kept, 22), key_of("12345678"));
}

// The tender mode posts no sales history and asks for the bank funds before charging; funds
// refused charge nothing.
TEST_F(ChargeAccountTest, TheTenderModeChecksTheBankFundsAndPostsNoSalesHistory) {
    put_client(listed());
    EXPECT_EQ(select(1, "12345678\r"), 0);
    EXPECT_EQ(engine.seams.log.count("post_sales_history"), 0);
    EXPECT_EQ(engine.seams.log.count("check_bank_funds"), 1);
    funds_result = 1;
    std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
    EXPECT_EQ(select(1, "12345678\r"), 1);
}

// The order keys on the order screen (the main loop's mode 2) run the selection in mode 1.
TEST_F(ChargeAccountTest, TheChargeKeyOfTheOrderScreenSelectsInTheTenderMode) {
    put_client(listed());
    bridge.type("12345678\r");
    engine.state.loop.order_key_result = -99;
    handle_order_key(engine, 2, 31);
    EXPECT_EQ(engine.state.loop.order_key_result, 1);
    EXPECT_EQ(engine.seams.log.count("select_charge_account"), 1);
    EXPECT_EQ(engine.seams.log.calls().front().args, std::vector<long>{1});
    EXPECT_EQ(header(43, 1), "1");
    EXPECT_EQ(engine.seams.log.count("post_sales_history"), 0);
}

// An account not on file: the plain form asks again (no Yes/No); the '?' and '@' forms ask
// Yes/No to add, No asks again; CLEAR leaves with nothing done and the header as it was but for
// the not-found blanks of 78-83.
TEST_F(ChargeAccountTest, AnUnknownAccountIsAskedAgainOrOfferedForAdding) {
    put_client(listed());
    struct Case {
        const char* name;
        std::string keys;
        int yes_no_asked;
        std::int16_t result;
    } cases[] = {
        {"plain, then a listed one", "999\r12345678\r", 0, 0},
        {"plain, then CLEAR", std::string("999\r") + kClear, 0, 1},
        {"'?' form, No, then CLEAR", std::string("?999\r") + kClear, 1, 1},
        {"'@' form, No, then a listed one", "@999\r12345678\r", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        bridge.answer(shell::REQ_ASK_YES_NO, 7);
        EXPECT_EQ(select(0, c.keys), c.result);
        EXPECT_EQ(bridge.count(shell::REQ_ASK_YES_NO), c.yes_no_asked);
        EXPECT_EQ(bridge.count(shell::REQ_RUN_DOCUMENT_DIALOG), 0);
        EXPECT_FALSE(server.has(key_of("999")));
        EXPECT_EQ(header(43, 1), c.result == 0 ? "1" : " ");
    }
}

// Adding a client is for classes 5 and 9: others get message 109 and nothing is written.
TEST_F(ChargeAccountTest, OnlyCashiersAndManagersAddClients) {
    set_message(109, "Cashier-Mgr  Process");
    for (std::int16_t order_class : {1, 3, 8}) {
        SCOPED_TRACE(order_class);
        engine.state.orders.order_class = order_class;
        bridge.clear_calls();
        bridge.answer(shell::REQ_ASK_YES_NO, 6);
        EXPECT_EQ(select(0, std::string("?55501\r") + kClear), 1);
        EXPECT_EQ(boxes(), "[Cashier-Mgr  Process]");
        EXPECT_EQ(bridge.count(shell::REQ_RUN_DOCUMENT_DIALOG), 0);
        EXPECT_FALSE(server.has(key_of("55501")));
    }
}

// A cashier adds a client: the client dialog gets the record (1, 6, four blank lines), its
// answer's fields are the new client's lines; the record "16" + account is written with kind 1;
// the option list follows (a new client has none of its own) and the account stands in header
// bytes 36-38 and 79-83. A cancelled dialog adds nobody.
TEST_F(ChargeAccountTest, ACashierAddsAClientThroughTheClientDialog) {
    for (std::int16_t order_class : {5, 9}) {
        SCOPED_TRACE(order_class);
        engine.state.orders.order_class = order_class;
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        dialog_given.clear();
        const std::string account = order_class == 5 ? "87654321" : "ACME0099";
        dialog(1, "QUAYSIDE CAFE|9 PIER ST|PORTSEA|OPENED TODAY||");
        bridge.answer(shell::REQ_ASK_YES_NO, 6);
        EXPECT_EQ(select(0, "?" + account + "\r4"), 0);
        ASSERT_EQ(dialog_given.size(), 1u);
        EXPECT_EQ(dialog_given[0][0], 1);
        EXPECT_EQ(dialog_given[0][1], 6);
        // Four blank lines, each followed by a NUL, and NUL to the end.
        std::string four;
        for (int i = 0; i < 4; ++i) four += std::string(24, ' ') + '\0';
        EXPECT_EQ(dialog_given[0].substr(2), four + std::string(150 - four.size(), '\0'));
        ASSERT_TRUE(server.has(key_of(account)));
        EXPECT_EQ(record_text(account, 22, 24), "QUAYSIDE CAFE           ");
        EXPECT_EQ(record_text(account, 46, 24), "9 PIER ST               ");
        EXPECT_EQ(record_text(account, 70, 24), "PORTSEA                 ");
        EXPECT_EQ(record_text(account, 94, 24), "OPENED TODAY            ");
        EXPECT_EQ(record_word(account, 136), 1);
        EXPECT_EQ(record_word(account, 130), 0);
        EXPECT_EQ(header(36, 3), account.substr(0, 3));
        EXPECT_EQ(header(79, 5), account.substr(3, 5));
        EXPECT_EQ(header(43, 1), "1");
    }
    // Cancelled: asked again, CLEAR leaves; nothing written.
    bridge.clear_calls();
    dialog(0, "");
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    EXPECT_EQ(select(0, std::string("?11112222\r") + kClear), 1);
    EXPECT_EQ(bridge.count(shell::REQ_RUN_DOCUMENT_DIALOG), 1);
    EXPECT_FALSE(server.has(key_of("11112222")));
}

// The option list (messages 176-181 that are not blank, and 7) and what each digit leaves: 1-3
// the zone byte 78, 5 and 6 the order type byte 35, the others neither; every one of them the
// account as the order's customer number (right-justified) and in the header. In the tender
// mode any digit charges at once and sets neither.
TEST_F(ChargeAccountTest, EachOptionDigitSetsItsHeaderByte) {
    Client c = listed();
    c.option_word = 0;
    c.account = "4455";
    put_client(c);
    struct Case {
        std::int16_t mode;
        char digit;
        char zone;  // header 78
        char type;  // header 35
        bool customer;
    } cases[] = {
        {0, '1', '1', ' ', true},  {0, '2', '2', ' ', true},  {0, '3', '3', ' ', true},
        {0, '4', ' ', ' ', true},  {0, '5', ' ', '5', true},  {0, '6', ' ', '6', true},
        {0, '7', ' ', ' ', true},  {0, '8', ' ', ' ', true},  {1, '1', ' ', ' ', false},
        {1, '5', ' ', ' ', false}, {1, '6', ' ', ' ', false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(k.mode) + " digit " + k.digit);
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        std::memset(engine.state.orders.lists.customer, ' ', 20);
        bridge.clear_calls();
        EXPECT_EQ(select(k.mode, std::string("4455\r") + k.digit), 0);
        EXPECT_EQ(engine.state.order.header[78], k.zone);
        EXPECT_EQ(engine.state.order.header[35], k.type);
        EXPECT_EQ(header(43, 1), "1");
        EXPECT_EQ(std::string(engine.state.orders.lists.customer, 10),
                  k.customer ? "      4455" : "          ");
        EXPECT_EQ(header(36, 3), k.customer ? "445" : "   ");
        EXPECT_EQ(header(79, 5), k.customer ? "5    " : "     ");
        const std::string l = list();
        // Two options to a line; 7 with the next message (blank here).
        EXPECT_NE(l.find("[1 93101 HouseChg        2 93102 Room Chg      ]"), std::string::npos) << l;
        EXPECT_NE(l.find("[3 93104 MemberCh        4       EAT  In       ]"), std::string::npos) << l;
        EXPECT_NE(l.find("[5       PICK Up         6       DELIVERY      ]"), std::string::npos) << l;
        EXPECT_NE(l.find("[7                     ]"), std::string::npos) << l;
    }
}

// A blank option text is not listed.
TEST_F(ChargeAccountTest, ABlankOptionIsNotListed) {
    Client c = listed();
    c.option_word = 0;
    put_client(c);
    set_message(177, "");
    EXPECT_EQ(select(0, "12345678\r4"), 0);
    EXPECT_EQ(list().find("2 93102"), std::string::npos);
    EXPECT_NE(list().find("[1 93101 HouseChg        3 93104 MemberCh      ]"), std::string::npos) << list();
}

// An option chosen before (header 78 or 35) takes the account from the header: nothing is typed.
TEST_F(ChargeAccountTest, AChosenOptionTakesTheAccountFromTheHeader) {
    Client c = listed();
    c.option_word = 0;
    put_client(c);
    std::memcpy(engine.state.order.header + 36, "123", 3);
    std::memcpy(engine.state.order.header + 79, "45678", 5);
    engine.state.order.header[35] = '5';
    EXPECT_EQ(select(0, "6"), 0);
    EXPECT_EQ(header(35, 1), "6");
    EXPECT_EQ(header(36, 3), "123");
    EXPECT_EQ(header(79, 5), "45678");
    // Not on file any more: the account is asked for.
    std::memcpy(engine.state.order.header + 36, "999", 3);
    engine.state.order.header[78] = '2';
    EXPECT_EQ(select(0, std::string(1, kClear)), 1);
}

// '9' edits the client through the dialog (cashiers and managers only) and asks again.
TEST_F(ChargeAccountTest, NineEditsTheClient) {
    Client c = listed();
    c.option_word = 0;
    put_client(c, 77);
    dialog(1, "HARBOUR MARINE PLC|4 DOCK ROAD|PORTSEA|NET 60||");
    EXPECT_EQ(select(0, "12345678\r95"), 0);
    ASSERT_EQ(dialog_given.size(), 1u);
    EXPECT_EQ(dialog_given[0].substr(2, 24), "HARBOUR MARINE LTD      ");
    EXPECT_EQ(dialog_given[0].substr(27, 24), "4 DOCK ROAD             ");
    EXPECT_EQ(dialog_given[0].substr(77, 24), "NET 30                  ");
    EXPECT_EQ(record_text("12345678", 22, 24), "HARBOUR MARINE PLC      ");
    EXPECT_EQ(record_text("12345678", 94, 24), "NET 60                  ");
    EXPECT_EQ(platform::get_u16(server.record(key_of("12345678")).data() + 256), 77);
    EXPECT_EQ(header(35, 1), "5");
    // A server edits nothing: message 109.
    set_message(109, "Cashier-Mgr  Process");
    engine.state.orders.order_class = 1;
    std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
    dialog_given.clear();
    EXPECT_EQ(select(0, "12345678\r95"), 0);
    EXPECT_TRUE(dialog_given.empty());
    EXPECT_EQ(boxes(), "[Cashier-Mgr  Process]");
}

// Kind 0 with a second count of 0: message 107 in a box, nothing charged.
TEST_F(ChargeAccountTest, AClientOfKindZeroAndNoCountGetsTheBalanceBox) {
    Client c = listed();
    c.kind = 0;
    c.count = 0;
    put_client(c);
    EXPECT_EQ(select(0, "12345678\r"), 1);
    EXPECT_EQ(boxes(), "[Client Balance      ]");
    EXPECT_EQ(header(43, 1), " ");
    // Either one above 0 charges.
    for (auto [kind, count] : {std::pair<std::int16_t, std::int16_t>{0, 1}, {3, 0}}) {
        c.kind = kind;
        c.count = count;
        put_client(c);
        EXPECT_EQ(select(0, "12345678\r"), 0);
    }
}

// CLEAR at the option prompt leaves the order's header as it was.
TEST_F(ChargeAccountTest, ClearAtTheOptionPromptLeavesTheHeaderAsItWas) {
    Client c = listed();
    c.option_word = 0;
    put_client(c);
    std::memcpy(engine.state.order.header + 35, "3abc", 4);
    std::memcpy(engine.state.order.header + 78, "0defgh", 6);
    const std::string before(engine.state.order.header, sizeof engine.state.order.header);
    EXPECT_EQ(select(0, std::string("12345678\r") + kClear), 1);
    EXPECT_EQ(std::string(engine.state.order.header, sizeof engine.state.order.header), before);
    char kept[22];
    engine.state.tables.read_bytes(Role::kClientRecord, 0, 22, kept);
    EXPECT_EQ(std::string(kept, 2), "  ");
}

// A card swiped at the client prompt (a keyboard reader types its track): the account is the
// track's number, after the start sentinel up to the separator.
TEST_F(ChargeAccountTest, ASwipedCardNamesTheAccount) {
    put_client(listed());
    EXPECT_EQ(select(0, ";12345678=2612101?"), 0);
    EXPECT_EQ(header(43, 1), "1");
    char kept[22];
    engine.state.tables.read_bytes(Role::kClientRecord, 0, 22, kept);
    EXPECT_EQ(std::string(kept, 22), key_of("12345678"));
}

}  // namespace
}  // namespace pos::engine
