// The SKU record of an unknown code: made from the code, edited in the window side's editor over
// the bridge (request 530; the block and the answer written out here from their layouts) or in the
// engine's field form, and written to the server.
#include "terminal/engine/scanning/sku_record_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine {
namespace {

// The editor's block: the 14 fields at their places (from the block's byte 2: description 24,
// short text 12, prices 1-4 of 6, tax code 1, item number 5, department 4, category 2, link 1,
// quantities 2-4 of 4), each followed by a NUL.
constexpr std::size_t kFieldAt[14] = {2, 27, 40, 47, 54, 61, 68, 70, 76, 81, 84, 86, 91, 96};
constexpr std::size_t kFieldWidth[14] = {24, 12, 6, 6, 6, 6, 1, 5, 4, 2, 1, 4, 4, 4};

std::string field_of(const std::string& block, int f) {
    return block.substr(kFieldAt[f], kFieldWidth[f]);
}

std::string trimmed(std::string s) {
    while (s.size() > 1 && s.back() == ' ') s.pop_back();
    return s;
}

// The answer: two bytes, then the 15 fields, each ended by a NUL, in the editor's order
// (description, short text, prices 1-4, tax code, item number, the rental flag, department,
// category, link, quantities 2-4).
std::string answer_of(const std::vector<std::string>& fields) {
    std::string a = "\x01\x06";
    for (const auto& f : fields) a += f + '\0';
    return a;
}

class SkuRecordEditTest : public EngineTest {
  protected:
    SkuRecordEditTest() {
        bridge.set_host(&server);
        set_option(238, 1);
        set_option(250, 1);
        set_message(539, "Book");
        set_message(540, "Magazine");
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_SKU_EDIT_DIALOG) return;
            blocks.push_back(call.raw.substr(0, 152));
            const std::string a = answer ? answer(blocks.back()) : std::string();
            if (!a.empty()) b.put_bridge_text(a.data(), a.size());
        };
    }

    void set_option(int offset, std::int16_t v) {
        engine.state.facility.loaded.option_words[(offset - 150) / 2] = v;
    }

    // The record image as an existing record leaves it: description, short text, item number,
    // prices, the number fields.
    void existing_record() {
        std::uint8_t* r = engine.state.server.record;
        std::memset(r, 0, 258);
        std::memset(r, ' ', 118);
        std::memcpy(r, "12012345678905", 14);
        std::memcpy(r + 22, "OLIVE OIL", 9);
        std::memcpy(r + 94, "OIL", 3);
        std::memcpy(r + 58, "31001", 5);
        platform::put_i32(r + 118, 1250);
        platform::put_i32(r + 214, 500);
        platform::put_i32(r + 218, 1255);
        platform::put_i32(r + 222, 1234500);
        platform::put_u16(r + 200, 1);
        platform::put_u16(r + 208, 12);
        platform::put_u16(r + 210, 81);
        platform::put_u16(r + 206, 3);
        platform::put_u16(r + 226, 2);
        platform::put_u16(r + 228, 3);
        platform::put_u16(r + 230, 10);
    }

    void look_up_key(const std::string& code) {
        std::memset(engine.state.scanned.look_up_key, ' ', 22);
        std::memcpy(engine.state.scanned.look_up_key, ("12" + code).data(), 2 + code.size());
    }

    std::int16_t edit(std::int16_t mode) {
        std::int16_t result = -1;
        edit_sku_record(engine, mode, result);
        return result;
    }

    const std::uint8_t* image() const { return engine.state.server.record; }
    std::string text_at(std::size_t at, std::size_t n) const {
        return std::string(reinterpret_cast<const char*>(image()) + at, n);
    }

    testing::RecordServer server;
    std::vector<std::string> blocks;
    std::function<std::string(const std::string&)> answer;
};

TEST_F(SkuRecordEditTest, UntouchedFieldsComeBackAsTheyWere) {
    existing_record();
    // The editor as an operator who only presses OK leaves it: each text as shown, trailing blanks
    // cut, the rental box set by a category of 81.
    answer = [](const std::string& block) {
        std::vector<std::string> f;
        for (int i = 0; i < 8; ++i) f.push_back(trimmed(field_of(block, i)));
        f.push_back(field_of(block, 9) == "81" ? "1" : "0");
        for (int i = 8; i < 14; ++i) f.push_back(trimmed(field_of(block, i)));
        return answer_of(f);
    };
    bridge.answer(shell::REQ_SKU_EDIT_DIALOG, 1);
    EXPECT_EQ(edit(0), 0);
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& b = blocks[0];
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 6);
    // The fields as shown: prices as edited amounts with two decimals (to the cent; one decimal
    // where two do not fit), the numbers with their leading zeros, every field ended by a NUL.
    const char* shown[14] = {"OLIVE OIL               ",
                             "OIL         ",
                             "  1.25",
                             "   .50",
                             "  1.26",
                             "1234.5",
                             "1",
                             "31001",
                             "0012",
                             "81",
                             "3",
                             "0002",
                             "0003",
                             "0010"};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(field_of(b, i), shown[i]) << i;
        EXPECT_EQ(b[kFieldAt[i] + kFieldWidth[i]], '\0') << i;
    }
    EXPECT_EQ(platform::get_i32(image() + 118), 1250);
    EXPECT_EQ(platform::get_i32(image() + 214), 500);
    // Shown to the cent and untouched, it keeps its part of a cent.
    EXPECT_EQ(platform::get_i32(image() + 218), 1255);
    EXPECT_EQ(platform::get_i32(image() + 222), 1234500);
    EXPECT_EQ(text_at(22, 24), "OLIVE OIL               ");
    EXPECT_EQ(platform::get_u16(image() + 208), 12);
    EXPECT_EQ(platform::get_u16(image() + 210), 81);
    EXPECT_EQ(platform::get_u16(image() + 230), 10);
    // Written, and the panel hidden after the edit.
    EXPECT_EQ(server.writes, 1);
    EXPECT_EQ(bridge.count(shell::REQ_SKU_PANEL_HIDE), 1);
}

TEST_F(SkuRecordEditTest, EmptyFieldsComeBackBlankOrZeroAndPricesAreAmountsOrCents) {
    existing_record();
    answer = [](const std::string&) {
        return answer_of({"", "", "3", "1.5", "", "12.345", "", "", "", "", "05", "", "", "", ""});
    };
    bridge.answer(shell::REQ_SKU_EDIT_DIALOG, 1);
    // A record is written when its description is not the prompt line's text.
    std::memcpy(engine.state.display.prompt, "ENTER UPC Index", 15);
    EXPECT_EQ(edit(0), 0);
    EXPECT_EQ(server.writes, 1);
    EXPECT_EQ(text_at(22, 24), std::string(24, ' '));
    EXPECT_EQ(text_at(94, 12), std::string(12, ' '));
    EXPECT_EQ(text_at(58, 5), "     ");
    // "3" without a point is 3 cents; "1.5" is 1.50; "12.345" to the thousandth.
    EXPECT_EQ(platform::get_i32(image() + 118), 30);
    EXPECT_EQ(platform::get_i32(image() + 214), 1500);
    EXPECT_EQ(platform::get_i32(image() + 218), 0);
    EXPECT_EQ(platform::get_i32(image() + 222), 12345);
    for (std::size_t at : {200, 208, 206, 226, 228, 230}) EXPECT_EQ(platform::get_u16(image() + at), 0) << at;
    EXPECT_EQ(platform::get_u16(image() + 210), 5);
}

TEST_F(SkuRecordEditTest, EditorPriceTexts) {
    struct Case {
        const char* text;
        bool taken;
        std::int32_t thousandths;
    } cases[] = {
        {"  1.25", true, 1250}, {"1.25", true, 1250}, {"125", true, 1250}, {"100", true, 1000},
        {"", true, 0},          {"   ", true, 0},     {".5", true, 500},   {"2.", true, 2000},
        {"1 .25", true, 1250},  {"1.2.5", false, 0},  {"-1.00", false, 0}, {"12a", false, 0},
        {"1.0001", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = -7;
        EXPECT_EQ(sku_editor_price(c.text, std::strlen(c.text), v), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(v, c.thousandths) << c.text;
        }
    }
}

TEST_F(SkuRecordEditTest, ARetailBookNumberMakesItsRecordWithoutTheEditor) {
    engine.state.facility.totals.retail_mode = 1;
    look_up_key("978316148410");
    EXPECT_EQ(edit(1), 0);
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(bridge.count(shell::REQ_SKU_EDIT_DIALOG), 0);
    EXPECT_EQ(text_at(0, 22), "12978316148410        ");
    EXPECT_EQ(text_at(94, 12), "Book        ");
    EXPECT_EQ(text_at(58, 5), "70117");
    EXPECT_EQ(platform::get_u16(image() + 204), 5);
    EXPECT_EQ(platform::get_u16(image() + 256), 0);
    // A magazine opens the editor with its number fields empty; another code is no retail record.
    look_up_key("100123400789");
    answer = [](const std::string&) { return std::string(); };
    bridge.answer(shell::REQ_SKU_EDIT_DIALOG, 0);
    EXPECT_EQ(edit(1), 3);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(field_of(blocks[0], 1), "Magazine    ");
    EXPECT_EQ(field_of(blocks[0], 7), "70117");
    EXPECT_EQ(field_of(blocks[0], 2), "      ");
    EXPECT_EQ(field_of(blocks[0], 8), "    ");
    look_up_key("012345678905");
    EXPECT_EQ(edit(1), 1);
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(server.writes, 0);
}

TEST_F(SkuRecordEditTest, NothingIsWrittenWhenCancelledOffOrWithTheEditorOff) {
    struct Case {
        const char* name;
        std::int16_t editing, editor, stream;
        std::int16_t result;
        int dialogs, forms;
    } cases[] = {
        {"editing off", 0, 1, 0, 1, 0, 0},
        {"editing mode 3", 3, 1, 0, 1, 0, 0},
        {"order stream on", 1, 1, 1, 1, 0, 0},
        {"editor cancelled", 1, 1, 0, 3, 1, 0},
        // CLEAR on the field form's first field cancels it.
        {"editor off: the field form", 2, 0, 0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.seams.log.clear();
        bridge.clear_calls();
        set_option(238, c.editing);
        set_option(250, c.editor);
        engine.state.facility.order_stream_option = c.stream;
        look_up_key("012345678905");
        bridge.answer(shell::REQ_SKU_EDIT_DIALOG, 0);
        if (c.forms > 0) bridge.type("\x14");
        EXPECT_EQ(edit(1), c.result);
        EXPECT_EQ(bridge.count(shell::REQ_SKU_EDIT_DIALOG), c.dialogs);
        EXPECT_EQ(engine.seams.log.count("edit_record_fields"), c.forms);
        EXPECT_EQ(server.writes, 0);
    }
}

// Without the SKU editor the engine's field form takes the new record's fields one by one; Enter
// on an empty field keeps it.
TEST_F(SkuRecordEditTest, TheFieldFormMakesTheNewRecordWhenTheEditorIsOff) {
    set_option(250, 0);
    look_up_key("012345678905");
    bridge.type(
        "GROUND COFFEE\r"
        "COFFEE\r"
        "6.49");
    for (int field = 4; field <= 14; ++field) bridge.type("\r");
    EXPECT_EQ(edit(1), 0);
    EXPECT_EQ(engine.seams.log.count("edit_record_fields"), 1);
    EXPECT_EQ(bridge.count(shell::REQ_SKU_EDIT_DIALOG), 0);
    ASSERT_EQ(server.writes, 1);
    EXPECT_EQ(text_at(22, 24), "GROUND COFFEE           ");
    EXPECT_EQ(text_at(94, 12), "COFFEE      ");
    EXPECT_EQ(platform::get_i32(image() + 118), 6490);  // 6.49 in thousandths
}

TEST(RemoveBlanks, MovesTheCharactersToTheStart) {
    char f[] = " 1 2  3 ";
    remove_blanks(f, 8);
    EXPECT_EQ(std::string(f, 8), "123     ");
}

}  // namespace
}  // namespace pos::engine
