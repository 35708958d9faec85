// An engine with an item file of 5-digit codes in its tables (as the load leaves them), presets
// on a page that is shown, a check service level above 0, and helpers that ring items up
// through key scripts and read check lines back.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/screen/item_key_list.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {

// One item of the item file: its PLU index entry and its item record.
struct TestItem {
    TestItem(std::string code_, std::string name_, std::int32_t price_)
        : code(std::move(code_)), name(std::move(name_)), price(price_) {}
    std::string code;
    std::string name;
    std::int32_t price = 0;  // level 1, cents
    std::int32_t prices[8] = {};  // levels 2-8 when set (index 1-7)
    int function = 0;
    int tax_code = 1;
    int kind = 0;
    int item_class = 0;
    int mark_flag = 0;
    int state_mark = 0;
    int eligible_flag = 0;
    int prompt_kind = 0;
    int option = 1;  // item byte 41: 1 a plain item
    std::int32_t limit = 0;
    int stock = 0;
    int group = 1;
    std::string description;
};

class ItemRoadTest : public EngineTest {
  protected:
    ItemRoadTest() {
        FacilityParameters& f = engine.state.facility;
        f.check_service_level = 1;
        f.decimal_quantities = 1;
        f.totals.TaxRates[0] = 825;
        // A page of presets is shown, so preset bytes reach the entry as keys.
        engine.state.presets.half = 1;
        engine.state.terminal.number = 4;
        std::memcpy(engine.state.terminal.number_text, "004", 3);
        std::memcpy(engine.state.order.employee_number, "0123", 4);
        std::memcpy(engine.state.order.header + 20, "000777", 6);  // the order number, header bytes 20-25
        set_message(35, "Entry not acceptable");
        set_message(36, "PLUcode not in table");
        set_message(42, "This check tendered");
        set_message(148, "Change  Due      $$$");
        set_message(199, "Units");
        set_message(220, " OUT Of Stock...    ");
        set_message(235, "MANAGER  Operation  ");
        set_message(490, "Sales");
        set_message(491, "Tx");
        set_message(600, "TOTAL");
        set_message(634, "Item Entry");
    }

    // Adds an item after the last one (codes ascending) and puts it on preset entry `preset`
    // (0: none). Returns its PLU index entry number.
    std::int16_t add_item(const TestItem& item, int preset = 0) {
        ItemTables& t = engine.state.items;
        std::int16_t n = ++t.plu_count;
        char index[16];
        std::memset(index, ' ', sizeof index);
        std::memcpy(index, item.code.data(), std::min<std::size_t>(5, item.code.size()));
        std::memcpy(index + 5, item.name.data(), std::min<std::size_t>(8, item.name.size()));
        index[13] = static_cast<char>(item.stock);
        index[14] = static_cast<char>(item.group & 0xFF);
        index[15] = static_cast<char>(item.group >> 8);
        engine.state.tables.write(Role::kPluIndex, n, index);
        std::uint8_t r[85] = {};
        std::string description = item.description.empty() ? item.name : item.description;
        std::memset(r, ' ', 24);
        std::memcpy(r, description.data(), std::min<std::size_t>(24, description.size()));
        r[29] = static_cast<std::uint8_t>(item.function);
        r[30] = static_cast<std::uint8_t>(item.tax_code);
        r[31] = static_cast<std::uint8_t>(item.eligible_flag);
        r[40] = static_cast<std::uint8_t>(static_cast<std::int8_t>(item.option));
        r[43] = static_cast<std::uint8_t>(item.state_mark);
        r[45] = static_cast<std::uint8_t>(item.item_class);
        r[46] = static_cast<std::uint8_t>(item.kind);
        r[47] = static_cast<std::uint8_t>(item.mark_flag);
        put_i32(r + 48, item.price);
        for (int level = 2; level <= 8; ++level) put_i32(r + 48 + 4 * (level - 1), item.prices[level - 1]);
        put_i32(r + 80, item.limit);
        r[84] = static_cast<std::uint8_t>(item.prompt_kind);
        engine.state.tables.write(Role::kItems, n, r);
        if (preset > 0) {
            t.preset_layout()[static_cast<std::size_t>(preset - 1)] = n;
            std::memcpy(engine.state.keys.preset_codes[preset - 1], index, 5);
        }
        return n;
    }

    static void put_i32(std::uint8_t* p, std::int32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    }

    // The key byte of preset entry n.
    static std::string preset(int n) { return std::string(1, static_cast<char>(246 - n)); }

    // Types the keys and runs one entry step.
    ItemStep ring(const std::string& keys) {
        bridge.type(keys);
        return item_entry_step(engine);
    }

    std::string check_line(int n) {
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        return std::string(line, 128);
    }
    // Columns from..to (from 1) of check line n.
    std::string columns(int n, int from, int to) { return check_line(n).substr(from - 1, to - from + 1); }
    int line_count() const { return engine.state.check.line_count; }
    const CheckTotals& totals() const { return engine.state.check_totals.totals; }

    // A check line written directly, as the writers of other lines (tenders, deductions) leave
    // them: blank, status '1', the split digit, the item code, the amount and tax code, the line
    // type, CR LF.
    void put_line(int n, const std::string& code, const std::string& amount8, char tax_code, char type = ' ',
                  char split = '1') {
        std::string line(128, ' ');
        line[8] = '1';
        line[26] = split;
        line.replace(30, 5, code);
        line.replace(69, 8, amount8);
        line[77] = tax_code;
        line[79] = type;
        line[126] = '\r';
        line[127] = '\n';
        engine.state.tables.write(Role::kCheckLines, n, line.data());
        engine.state.tables.write(Role::kLineMarks, n, "1");
        if (n > engine.state.check.line_count) engine.state.check.line_count = static_cast<std::int16_t>(n);
    }

    std::string line4() {
        auto calls = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
        return calls.empty() ? std::string() : calls.back().raw.substr(0, 50);
    }

    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) out.push_back(c.text);
        return out;
    }
};

}  // namespace pos::engine
