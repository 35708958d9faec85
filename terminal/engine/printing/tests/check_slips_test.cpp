// The slip dispatch: which copies of a settled check print, for which checks, and when the header
// is printed again.
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {
namespace {

// A check line: column 9 status '1', 27 the check digit, 31-35 item, 37-44 description,
// 70-77 amount, 80 type.
std::string check_line(char check, const char* item, const char* amount, char type = ' ') {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = check;
    l.replace(30, 5, item);
    l.replace(36, 6, "ITEM  ");
    l.replace(60, 8, "    1.00");
    l.replace(69, 8, amount);
    l[79] = type;
    return l;
}
std::string card_line(char check) {
    std::string l = check_line(check, "91002", "    5.00", '6');
    l.replace(45, 16, "4111111111111111");
    return l;
}

struct Slip {
    long code;
    long check;
    long copy_kind;
    bool operator==(const Slip&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Slip& s) {
    return o << "{code " << s.code << " check " << s.check << " copy " << s.copy_kind << "}";
}

class CheckSlipsTest : public EngineTest {
  protected:
    CheckSlipsTest() {
        // Every slip the dispatch asks for is noted, then printed.
        r().check_slip_body = [this](Engine& e, std::int16_t code) {
            slips_.push_back({code, e.state.check.current_check, e.state.receipt.state.copy_kind});
            print_check_slip_body(e, code);
        };
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
        std::memcpy(engine.state.order.header + receipt_header::kOrderNumber, "000123", 6);
    }
    void set_lines(const std::vector<std::string>& lines) {
        std::int16_t n = 0;
        for (const std::string& l : lines) engine.state.tables.write(Role::kCheckLines, ++n, l.data());
        engine.state.check.line_count = n;
    }
    void set_kind(const char* two_digits) { std::memcpy(engine.state.order.header + 88, two_digits, 2); }
    std::vector<Slip> slips() const { return slips_; }
    std::vector<Slip> slips_;
    ReceiptPrint& r() { return engine.state.receipt; }
};

TEST_F(CheckSlipsTest, TheHeaderIsPrintedAgainOnlyWhenItsFirstColumnsOrTheOrderNumberChange) {
    set_lines({check_line('1', "10001", "    5.00")});
    print_check_slips(engine, 1);
    EXPECT_EQ(r().state.header_pending, 1) << "a first dispatch";
    struct Case {
        int column;
        char value;
        std::int16_t pending;
    };
    for (const Case c : {Case{-1, ' ', 0},                      // the same header
                         Case{30, 'x', 0},                      // past the compared columns
                         Case{19, 'x', 0},                      // the column between the two parts
                         Case{5, '9', 1},                       // within 1-18
                         Case{receipt_header::kOrderNumber + 5, '4', 1}}) {  // the order number
        if (c.column >= 0) engine.state.order.header[c.column] = c.value;
        r().state.header_pending = 0;
        print_check_slips(engine, 1);
        EXPECT_EQ(r().state.header_pending, c.pending) << "column " << c.column + 1;
    }
}

TEST_F(CheckSlipsTest, CodeFourPrintsOneSlipPerCheckWithLinesInCheckOrder) {
    std::string voided = check_line('4', "10004", "    2.00");
    voided[29] = 'V';
    set_lines({check_line('3', "10001", "    5.00"), check_line('1', "10002", "    1.50"), voided,
               check_line('2', "10003", "    4.00"), check_line('3', "10005", "    2.50")});
    print_check_slips(engine, 4);
    EXPECT_EQ(slips(), (std::vector<Slip>{{4, 1, 1}, {4, 2, 1}, {4, 3, 1}}));
    EXPECT_EQ(r().state.check_has_lines[3], 0) << "a check of void lines only";
    EXPECT_EQ(r().state.check_has_lines[2], 1) << "the flags are as before the dispatch";
}

TEST_F(CheckSlipsTest, OtherCodesPrintTheCurrentCheckOnlyAndNothingForAnEmptyOne) {
    set_lines({check_line('1', "10001", "    5.00"), check_line('2', "10002", "    1.50")});
    engine.state.check.current_check = 2;
    print_check_slips(engine, 0);
    EXPECT_EQ(slips(), (std::vector<Slip>{{0, 2, 1}}));
    engine.seams.log.clear();
    slips_.clear();
    engine.state.check.current_check = 3;
    print_check_slips(engine, 0);
    EXPECT_TRUE(slips().empty());
    engine.state.check.current_check = 1;
    r().settings.description_mode = 9;
    print_check_slips(engine, 0);
    EXPECT_TRUE(slips().empty()) << "description mode 9 prints no check slips";
}

// Step by tender kind, copies setting and header column 43: the copies after the customer's.
TEST_F(CheckSlipsTest, StoreAndExtraCopiesFollowTheTenderKindAndTheCopiesSetting) {
    struct Case {
        const char* kind;
        std::int16_t copies;
        char column43;
        bool card;
        std::vector<Slip> expected;
    };
    const Case cases[] = {
        {"00", 0, ' ', true, {{0, 1, 1}}},                        // no copies
        {"00", 1, ' ', true, {{0, 1, 1}, {0, 1, 2}}},             // a store copy for a card check
        {"00", 1, ' ', false, {{0, 1, 1}}},                       // no card lines: the dispatch ends
        {"34", 1, ' ', false, {{2, 1, 1}, {2, 1, 2}, {2, 1, 2}}},  // room charge: code 2 and the extra copy
        {"36", 1, ' ', false, {{2, 1, 1}, {2, 1, 2}, {2, 1, 2}}},
        {"34", 0, ' ', false, {{2, 1, 1}}},                       // the extra copy only after a store copy
        {"37", 1, ' ', false, {{0, 1, 1}, {0, 1, 2}}},            // 37 without '5' in column 43
        {"37", 1, '5', false, {{0, 1, 1}, {0, 1, 2}, {0, 1, 2}}},
        {"38", 1, '5', false, {{2, 1, 1}, {2, 1, 2}, {2, 1, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {check_line('1', "10001", "    5.00")};
        if (c.card) lines.push_back(card_line('1'));
        set_lines(lines);
        set_kind(c.kind);
        engine.state.order.header[42] = c.column43;
        r().settings.copies = c.copies;
        engine.seams.log.clear();
        slips_.clear();
        print_check_slips(engine, 0);
        EXPECT_EQ(slips(), c.expected) << "kind " << c.kind << " copies " << c.copies << " column 43 "
                                       << c.column43 << (c.card ? " with a card line" : "");
    }
}

TEST_F(CheckSlipsTest, TheStoreCopyStartsAtTheFirstCheckWithCardLines) {
    set_lines({check_line('1', "10001", "    5.00"), check_line('2', "10002", "    1.50"), card_line('3'),
               check_line('3', "10003", "    2.00")});
    r().settings.copies = 1;
    print_check_slips(engine, 4);
    EXPECT_EQ(slips(), (std::vector<Slip>{{4, 1, 1}, {4, 2, 1}, {4, 3, 1}, {4, 3, 2}}))
        << "the store copy prints only the check with the card line";
    EXPECT_EQ(engine.state.check.current_check, 3);
    EXPECT_EQ(r().state.check_has_lines[0], 1) << "the flags are restored";
}

TEST_F(CheckSlipsTest, SingleCopyPrintsOnceThenShowsPrompt59) {
    set_lines({check_line('1', "10001", "    5.00")});
    r().settings.single_copy = 1;
    print_check_slips(engine, 0);
    EXPECT_EQ(slips().size(), 1u);
    EXPECT_EQ(std::string(engine.state.order.header + 43, 2), "1t");
    struct Case {
        std::int16_t code;
        std::int16_t screen_mode;
        std::size_t slips;
        std::size_t prompts;
    };
    for (const Case c : {Case{0, 0, 0, 1}, Case{2, 0, 0, 1}, Case{1, 0, 0, 0}, Case{0, 5, 1, 0}, Case{0, 9, 1, 0}}) {
        engine.seams.log.clear();
        slips_.clear();
        bridge.clear_calls();
        r().state.order_screen_mode = c.screen_mode;
        print_check_slips(engine, c.code);
        EXPECT_EQ(slips().size(), c.slips) << "code " << c.code << " screen mode " << c.screen_mode;
        const auto prompts = bridge.calls_of(shell::REQ_GET_PROMPT_TEXT);
        ASSERT_EQ(prompts.size(), c.prompts) << "code " << c.code << " screen mode " << c.screen_mode;
        if (c.prompts != 0) {
            EXPECT_EQ(prompts[0].count, kPrintedOncePrompt);
        }
    }
}

TEST_F(CheckSlipsTest, DocumentModePrintsTheWholeCheckAndSignatureSlipsForCardLines) {
    // A card tender to sign for ('r' at 28, '6' at 45).
    std::string card = card_line('1');
    card[27] = 'r';
    card[44] = '6';
    set_lines({check_line('1', "10001", "    5.00"), card});
    load_print_templates(engine);
    engine.state.facility.loaded.printer_type = 13;
    r().settings.document_mode = 1;
    r().state.receipt_state = 1;
    r().settings.copies = 1;
    r().state.slip_count = 1;  // the closing block's list of card lines
    r().state.recall_kind = 1;  // a recalled check goes to paper in document mode
    // The card line's stored reply: the closing block lists the line, the signature slip prints.
    std::string reply(256, ' ');
    reply.replace(0, 30, card.substr(0, 30));
    engine.state.tables.write(Role::kCardReplies, 1, reply.data());
    print_check_slips(engine, 0);
    const std::string tape = print_tape(bridge);
    EXPECT_TRUE(slips().empty()) << "no check slips in document mode";
    // The store copy's signature slip (copy kind 2, then 3 for the next) ends the tape with its cut.
    const std::string signed_slip = std::string("\r\n  Sign -------------------------------- ") +
                                    "\x1b"
                                    "d\x05\x1bm";
    EXPECT_TRUE(tape.ends_with(signed_slip)) << decode_tape(tape);
    EXPECT_EQ(r().state.copy_kind, 3);
    EXPECT_EQ(r().state.voucher_count, 0);
    // Printer type 9 prints no lines; code 1 with no card lines prints no signature slips.
    engine.state.facility.loaded.printer_type = 9;
    bridge.clear_calls();
    engine.seams.log.clear();
    slips_.clear();
    print_check_slips(engine, 1);
    EXPECT_EQ(print_tape(bridge), "");
    EXPECT_EQ(engine.seams.log.count("print_signature_slips"), 0);
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The tender's closing and the check-line writer reach the dispatch through their seams.
TEST_F(CheckSlipsTest, TheClosingAndTheLineWriterSeamsDispatch) {
    set_lines({check_line('1', "10001", "    5.00"), check_line('1', "10002", "    1.50")});
    tender_seams(engine).print_check_slips(engine);
    EXPECT_EQ(slips(), (std::vector<Slip>{{0, 1, 1}}));

    engine.seams.log.clear();
    slips_.clear();
    r().state.header_pending = 0;
    std::memset(engine.state.order.header, '7', 6);  // a new order
    std::memset(engine.state.check.working_line, 'w', sizeof engine.state.check.working_line);
    check_seams(engine).print_due_check_slips(engine);
    EXPECT_TRUE(slips().empty()) << "a line being added prints no check slip";
    EXPECT_EQ(r().state.header_pending, 1);
    EXPECT_EQ(std::string(engine.state.check.working_line, 128), std::string(128, 'w'));
}

}  // namespace
}  // namespace pos::engine
