/*
 * Plays keys and OK/Cancel answers into enter_document_number and compares what it leaves behind:
 * amount, status, length, entry columns, prompts and boxes. Keys and answers are queued before the
 * call, because the routine asks and reads while it runs. Two more tests follow the result
 * further, one into the funds totals that start_order_entry clears, the other through ring onto a
 * check line. The engine outlives each pass of a loop, so two loops reset what an earlier case
 * could leave, while the funds steps let the total carry over on purpose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/items/document_number.h"
#include "terminal/engine/items/modifier_routines.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {
namespace {

using er = ItemEntryRecord;

constexpr char kEnter = 13;
constexpr char kClear = 20;
constexpr std::uint16_t kOk = 1;
constexpr std::uint16_t kCancel = 2;

// The document entry as the program wires it (the modifier routines put it behind its seam), on
// an item file of one document item whose kind and price each case sets.
class DocumentNumberTest : public ItemRoadTest {
  protected:
    DocumentNumberTest() {
        install_modifier_routines(engine);
        bridge.stop_after_empty_reads(200);
        set_message(160, "Chg Tips xxxxxxx");
        set_message(161, "Doc ID#  xxxxxxx");
        set_message(195, "CompName");
        set_message(342, "OK    To VERIFY Tips");
        set_message(891, "LARGE TIP Caution");
    }

    // The limit is given in whole currency units although the cases type cents: with 5, an entry
    // of 500 is stopped and 499 passes. A limit of 0 stops nothing, as the cases that take 2.50 or
    // 7.00 show. The word index comes to (216 - 202) / 2 = 7.
    void tip_limit(std::int16_t whole_units) {
        engine.state.facility.loaded.header_words[(216 - 202) / 2] = whole_units;
    }

    // How often the prompt line asked with the text: shown with its entry area empty (the typed
    // characters show in the first eight places, beside the text).
    int prompts_with(const std::string& text) {
        // Searching backwards from position 0 tests the start of the line alone. A redraw with
        // typed characters in the first eight places is therefore not taken for a second question,
        // while an empty ENTER followed by a fresh prompt is: "\r100\r" counts 2.
        int n = 0;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3)) {
            const std::string p = c.raw.substr(0, 30);
            if (p.rfind(std::string(8, ' '), 0) == 0 && p.find(text) != std::string::npos) ++n;
        }
        return n;
    }

    // Amounts are doubles, so they are compared as rounded cents; a sum a hair off 22.50 still
    // gives 2250, and -4.00 gives -400.
    static long cents(double v) { return std::lround(v * 100.0); }
};

TEST_F(DocumentNumberTest, KindAndModeDecideWhatIsAskedAndWhatIsTaken) {
    // Status 0 goes with nothing asked, 1 with a value taken, 3 with an entry ended by CLEAR or by
    // the tip limit; on 0 and 3 the incoming 10.00 comes back unchanged. Kinds 1 and 4 replace the
    // amount, kinds 2 and 3 put text in the field. Mode 3 adds the charge: 10.00 + 12.50 = 22.50
    // for a document, 3.00 + 12.50 = 15.50 for a tip. Kind 3 with a preset of 400 gives -4.00
    // there, without the charge.
    struct Case {
        const char* name;
        int kind;
        std::int32_t price;  // the item's preset amount, cents
        std::int16_t mode;
        const char* charge;  // entry columns 36-43 (8): the tender's charge amount, "" none
        std::string keys;
        std::vector<std::uint16_t> answers;  // OK/Cancel, in turn
        std::int16_t limit;
        std::int16_t status;
        long amount;  // cents out; 1000 went in
        const char* field;
        std::int16_t length;
        char mark;         // entry column 2
        const char* word;  // entry columns 30-34
        const char* prompt;  // shown on the prompt line, counted
        int prompt_count;
        int confirms;
        int large_tip_boxes;
    } cases[] = {
        {"plain item: nothing", 0, 0, 1, "", "", {}, 0, 0, 1000, "        ", 0, ' ', "     ", "", 0, 0, 0},
        {"kind 1, preset below 0: nothing", 1, -100, 1, "", "", {}, 0, 0, 1000, "        ", 0, ' ', "     ", "Chg Tips", 0, 0, 0},
        {"kind 1, preset 0: asked, cents typed", 1, 0, 1, "", "250\r", {kOk}, 0, 1, 250, "    2.50", 8, ' ', "     ", "Chg Tips", 1, 1, 0},
        {"kind 4, preset 0: a point typed", 4, 0, 1, "", "3.5\r", {kOk}, 0, 1, 350, "    3.50", 8, ' ', "     ", "Chg Tips", 1, 1, 0},
        {"kind 1, preset: not asked, marked 'e'", 1, 500, 1, "", "", {kOk}, 0, 1, 500, "    5.00", 8, 'e', "     ", "Chg Tips", 0, 1, 0},
        {"kind 1, preset cancelled: asked again", 1, 500, 1, "", "700\r", {kCancel, kOk}, 0, 1, 700, "    7.00", 8, 'e', "     ", "Chg Tips", 1, 2, 0},
        {"kind 1, typed cancelled: asked again", 1, 0, 1, "", "900\r600\r", {kCancel, kOk}, 0, 1, 600, "    6.00", 8, ' ', "     ", "Chg Tips", 2, 2, 0},
        {"kind 1, the limit reached", 1, 0, 1, "", "500\r", {}, 5, 3, 1000, "    5.00", 0, ' ', "     ", "Chg Tips", 1, 0, 1},
        {"kind 1, below the limit", 1, 0, 1, "", "499\r", {kOk}, 5, 1, 499, "    4.99", 8, ' ', "     ", "Chg Tips", 1, 1, 0},
        {"kind 1, a preset at the limit", 4, 2000, 1, "", "", {}, 20, 3, 1000, "   20.00", 0, 'e', "     ", "Chg Tips", 0, 0, 1},
        {"kind 1, empty entry asks again", 1, 0, 1, "", "\r100\r", {kOk}, 0, 1, 100, "    1.00", 8, ' ', "     ", "Chg Tips", 2, 1, 0},
        {"kind 1, CLEAR", 1, 0, 1, "", std::string(1, kClear), {}, 0, 3, 1000, "        ", 0, ' ', "     ", "Chg Tips", 1, 0, 0},
        {"kind 1, CLEAR after typing", 1, 0, 1, "", "12" + std::string(1, kClear), {}, 0, 3, 1000, "        ", 0, ' ', "     ", "Chg Tips", 1, 0, 0},
        {"kind 2: the document", 2, 0, 1, "", "A12345\r", {}, 0, 1, 1000, "A12345  ", 6, ' ', "Doc #", "Doc ID#", 1, 0, 0},
        {"kind 2, empty entry asks again", 2, 0, 1, "", "\rX9\r", {}, 0, 1, 1000, "X9      ", 2, ' ', "Doc #", "Doc ID#", 2, 0, 0},
        {"kind 2, CLEAR: no document mark", 2, 0, 1, "", std::string(1, kClear), {}, 0, 3, 1000, "        ", 0, ' ', "     ", "Doc ID#", 1, 0, 0},
        {"kind 3: the comp name", 3, 0, 2, "", "SMITH\r", {}, 0, 1, 1000, "SMITH   ", 5, ' ', "Comp#", "CompName", 1, 0, 0},
        {"mode 3, kind 2: the charge amount added", 2, 0, 3, "   12.50", "D7\r", {}, 0, 1, 2250, "D7      ", 2, ' ', "Doc #", "Doc ID#", 1, 0, 0},
        {"mode 3, no charge point: nothing added", 2, 0, 3, "   12 50", "D7\r", {}, 0, 1, 1000, "D7      ", 2, ' ', "Doc #", "Doc ID#", 1, 0, 0},
        {"mode 2 ignores a charge amount", 2, 0, 2, "   12.50", "D7\r", {}, 0, 1, 1000, "D7      ", 2, ' ', "Doc #", "Doc ID#", 1, 0, 0},
        {"mode 3, kind 3 with a preset: its negation", 3, 400, 3, "   12.50", "SMITH\r", {}, 0, 1, -400, "SMITH   ", 5, ' ', "Comp#", "CompName", 1, 0, 0},
        {"mode 3, kind 1: the charge on the amount taken", 1, 0, 3, "   12.50", "300\r", {kOk}, 0, 1, 1550, "    3.00", 8, ' ', "     ", "Chg Tips", 1, 1, 0},
        {"mode 3, CLEAR: the amount as it came", 2, 0, 3, "   12.50", std::string(1, kClear), {}, 0, 3, 1000, "        ", 0, ' ', "     ", "Doc ID#", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the tables first keeps the item of the previous case, with its kind and preset,
        // out of this one.
        engine.state.items = ItemTables{};
        TestItem item{"80201", "COUPON", c.price};
        item.kind = c.kind;
        item.item_class = 2;
        item.option = -1;
        engine.state.item.current_entry = add_item(item);
        engine.state.item.price_level = 1;
        tip_limit(c.limit);
        char* entry = engine.state.item.entry;
        // The entry is engine state and would still hold the last case's document, mark and word.
        // Blanks are also expected results here, for instance column 2 when the amount was typed
        // and not preset.
        std::memset(entry, ' ', er::kSize);
        // The charge sits in the same eight columns that receive the typed document. The routine
        // has to pick it up before the entry overwrites it: "   12.50" goes in, "D7      " comes
        // out, and the amount still grows by 12.50. Each non-empty charge must be exactly eight
        // characters long for this copy.
        if (*c.charge) std::memcpy(entry + er::kDocument, c.charge, 8);
        bridge.clear_calls();
        for (std::uint16_t a : c.answers) bridge.answer(shell::REQ_ASK_OK_CANCEL, a);
        bridge.type(c.keys);
        double amount = 10.00;
        // Neither -1 is an expected result, so a path that forgets to set length or status fails,
        // even where 0 is wanted.
        std::int16_t length = -1;
        std::int16_t status = -1;
        enter_document_number(engine, c.mode, amount, entry + er::kDocument, length, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(cents(amount), c.amount);
        // A tip stopped by the limit stays visible in the field, "    5.00", though its length is
        // 0; CLEAR blanks the field even after "12" was typed.
        EXPECT_EQ(std::string(entry + er::kDocument, 8), c.field);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(entry[er::kLineMark], c.mark);
        EXPECT_EQ(std::string(entry + er::kDocumentWord, 5), c.word);
        // An empty text would be found in every prompt, so the plain item case skips the count.
        if (*c.prompt) {
            EXPECT_EQ(prompts_with(c.prompt), c.prompt_count);
        }
        // The limit comes before the question: an amount that reaches it shows the caution box and
        // no OK/Cancel. A cancelled amount costs one more question, hence 2 for {kCancel, kOk}.
        EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), c.confirms);
        int large = 0;
        for (const auto& b : boxes()) large += b.rfind("LARGE TIP Caution", 0) == 0 ? 1 : 0;
        EXPECT_EQ(large, c.large_tip_boxes);
        // Leftover keys would mean the routine returned early, and they would be read by the next
        // case.
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

// The steps share one running total. The first cancels 1.50 and accepts 1.00, leaving 1.00; the
// second accepts 4.50, and 1.00 + 4.50 = 5.50 is cut to the 5.00 available. Swapping the steps
// would change both expected values.
TEST_F(DocumentNumberTest, FundsRedeemedNeverExceedFundsOnDepositAndDepositedAndANewOrderClearsThem) {
    TestItem tip{"80201", "TIP", 0};
    tip.kind = 1;
    tip.item_class = 2;
    engine.state.item.current_entry = add_item(tip);
    // A reference, not a copy: the checks after start_order_entry must see the engine's own
    // totals.
    CheckKeysState& k = engine.state.modifiers.keys;
    k.funds_on_deposit = 3.00;
    k.funds_deposited = 2.00;
    struct Step {
        std::string keys;
        std::vector<std::uint16_t> answers;
        long redeemed;
    } steps[] = {
        {"150\r100\r", {kCancel, kOk}, 100},  // a cancelled amount redeems nothing
        {"450\r", {kOk}, 500},                // 5.50 bounded by 3.00 + 2.00
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.keys);
        for (std::uint16_t a : s.answers) bridge.answer(shell::REQ_ASK_OK_CANCEL, a);
        bridge.type(s.keys);
        double amount = 0;
        std::int16_t length = 0;
        std::int16_t status = 0;
        char* entry = engine.state.item.entry;
        enter_document_number(engine, documents::kFromItemEntry, amount, entry + er::kDocument, length, status);
        EXPECT_EQ(status, documents::kTaken);
        EXPECT_EQ(cents(k.funds_redeemed), s.redeemed);
    }
    start_order_entry(engine);
    // Exact comparison is right here, since the totals are expected to be reset and not reckoned
    // down to zero.
    EXPECT_EQ(k.funds_redeemed, 0.0);
    EXPECT_EQ(k.funds_on_deposit, 0.0);
    EXPECT_EQ(k.funds_deposited, 0.0);
}

// A class-2 item rung with a coupon code asks its document; the line carries it where the check
// summary looks for document lines ("  Doc # " at 53-60, the number from 61).
TEST_F(DocumentNumberTest, ACouponOfClassTwoTakesItsDocumentNumberOnItsLine) {
    struct Case {
        int item_class;
        std::string keys;  // after the preset key
        const char* at53;
        const char* document;
    } cases[] = {
        {2, "D4711\r", "  Doc # ", "D4711   "},
        {0, "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item_class);
        engine.state.items = ItemTables{};
        engine.state.check.line_count = 0;
        TestItem coupon{"80201", "COUPON", 500};
        coupon.kind = 2;
        coupon.item_class = c.item_class;
        coupon.option = 1;  // a code with second digit '0' is sold only with a positive option
        add_item(coupon, 1);
        // The class 0 case expects no "Doc ID#" prompt, and would otherwise count the one shown
        // for the class 2 case before it.
        bridge.clear_calls();
        ItemStep step = ring(preset(1) + c.keys);
        EXPECT_EQ(step.item_outcome, kItemDone);
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(bridge.keys_left(), 0u);
        const std::string line = check_line(1);
        EXPECT_EQ(line[79], 'b');  // a coupon line
        if (c.at53) {
            // The word takes columns 55-59 with two blanks before it and one after, so the number
            // begins at 53 + 8 = 61, padded to eight places.
            EXPECT_EQ(line.substr(53, 8), c.at53);
            EXPECT_EQ(line.substr(61, 8), c.document);
            EXPECT_EQ(prompts_with("Doc ID#"), 1);
        } else {
            // Without a document, the five columns of the word must stay blank.
            EXPECT_EQ(line.substr(55, 5), "     ");
            EXPECT_EQ(prompts_with("Doc ID#"), 0);
        }
        // The preset of 500 cents reaches columns 69-76 in both cases, so asking for a document
        // does not disturb the amount.
        EXPECT_EQ(line.substr(69, 8), "    5.00");
    }
}

}  // namespace
}  // namespace pos::engine
