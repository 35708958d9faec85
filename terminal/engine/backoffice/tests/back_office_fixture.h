// The back office on a scripted bridge and a keyed-record peer: manager 9999 signed on, the
// back-office texts in the message table, and a few items in the item index.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {

// Keys of the scripts.
inline constexpr char kClearKey[] = "\x14";
// The keys are strings, not single characters, so that a script can join them to a std::string of
// typed digits.
inline constexpr char kDownKey[] = "\x0a";
inline constexpr char kUpKey[] = "\x18";

// Offsets given to the helpers count from the start of a record, whose key fills bytes 0 to 21.
// The data handed to the peer begins at byte 22.
class BackOfficeTest : public EngineTest {
  protected:
    BackOfficeTest() {
        bridge.set_host(&peer);
        // A script that runs out of keys ends the run (the window side closing) instead of waiting.
        bridge.stop_after_empty_reads(200);
        for (const auto& [number, text] : kTexts) set_message(number, text);
        // Blanks the key and both name fields first, because the copies below fill only part of
        // them.
        std::memset(engine.state.orders.employee, ' ', 70);
        std::memcpy(engine.state.orders.employee, "199999            0002", 22);
        std::memcpy(engine.state.orders.employee + 46, "MANAGER     ", 12);
        // Class 9 is what opens the menu; a test that sets 1 here gets no menu.
        put16(engine.state.orders.employee, 74, 9);
        put16(engine.state.orders.employee, 256, 40);
        engine.state.orders.order_class = 9;
    }

    static void put16(std::uint8_t* r, int at, int v) {
        platform::put_i16(r + at, static_cast<std::int16_t>(v));
    }
    // For data without its key: offset 74 lands in data[52] and data[53], low byte first. The
    // offset must lie between 22 and 254 for the 234-byte data used here.
    static void put16(std::string& data, int at, int v) {
        data[static_cast<std::size_t>(at - 22)] = static_cast<char>(v & 0xFF);
        data[static_cast<std::size_t>(at - 21)] = static_cast<char>((v >> 8) & 0xFF);
    }
    std::int16_t word(const std::string& key, int at) const {
        return platform::get_i16(peer.record(key).data() + at);
    }
    // The length is explicit, so zero bytes inside the field are kept and can be compared.
    std::string bytes(const std::string& key, int at, int n) const {
        return std::string(reinterpret_cast<const char*>(peer.record(key).data()) + at,
                           static_cast<std::size_t>(n));
    }

    // An item index entry: the code, the 8-character name, the stock byte as the load writes it.
    void add_item(const char* code, const char* name) {
        // Bytes 0-4 hold the code, 5-12 the name, 13 the stock mark. The code needs at least 5
        // characters and the name at most 8.
        char index[16];
        std::memset(index, ' ', sizeof index);
        std::memcpy(index, code, 5);
        std::memcpy(index + 5, name, std::strlen(name));
        // The character '0', not the number 0: tests tell an untouched item ('0') from a listed
        // one (1) and a removed one (0).
        index[13] = '0';
        index[14] = 1;
        index[15] = 0;
        // Counting up before the write numbers the entries from 1.
        engine.state.tables.write(Role::kPluIndex, ++engine.state.items.plu_count, index);
    }
    char stock(int entry) {
        char index[16];
        engine.state.tables.read(Role::kPluIndex, entry, index);
        return index[13];
    }

    // An employee's two records: the time record "19nnnn" and the sales record "19nnnn...0002".
    void add_employee(const std::string& number, const std::string& long_name, const std::string& short_name,
                      int cls, std::uint16_t record_number) {
        // 22 key bytes and 234 data bytes make a 256-byte record.
        std::string data(234, '\0');
        std::memset(data.data(), ' ', 48);
        // Replacing as many characters as are put in keeps the length at 234, so later offsets do
        // not shift.
        data.replace(0, long_name.size(), long_name);
        data.replace(24, short_name.size(), short_name);
        put16(data, 74, cls);
        put16(data, 82, 1);
        put16(data, 90, 2);
        peer.put("19" + number, data, record_number);
        // The sales record takes the next record number, so callers leave a gap between employees
        // (20, 30, 40).
        peer.put("19" + number + "            0002", data, static_cast<std::uint16_t>(record_number + 1));
    }

    std::string line1() const {
        return bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1).back().text.substr(0, 20);
    }
    std::vector<std::string> listed(std::size_t n) const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.raw.substr(0, n));
        return out;
    }

    // Choice texts are padded to 20 characters because tests compare exactly the first 20.
    static inline const std::pair<int, const char*> kTexts[] = {
        {33, "SELECT function only"},  {35, "Entry not acceptable"},  {56, "Data Being collected"},
        {134, "NO Entries-This Sort"}, {36, "PLUcode not in table"},  {77, "NO Employee time rcd"},
        {208, "Enter Employee Card#"}, {213, "ENTER EDIT Option   "}, {214, "3 EDIT Time SCHEDULE"},
        {215, "4 EDIT ALL SCHEDULES"}, {217, "2 EDIT  Stock 86ing "}, {218, "ENTER Product CHANGE"},
        {219, "5 EDIT Employee Rcd "}, {299, "6 RECALL Closed Ords"}, {302, "14 Edit T/A Trans   "},
        {303, "15 Edit T/A Trans   "}, {311, "17 ReleaseConcurrent"}, {312, "Release Concurrency?"},
        {341, "OK  To VERIFY Choice"}, {450, "Employee LONG NAME  "}, {452, "Employee SHORT Name "},
        {454, "CLASSIFICATION Code "}, {456, "ACCOUNTABILITY Code "}, {607, "ENTER"},
        {798, "Enter LOANER Card#  "}, {799, "Enter Employee Card#"}, {809, "7 DISPLAY Host Rprts"},
        {810, "10 Change Time   ON "}, {811, "11 Time Employee OFF"}, {812, "12 Time Employee ON "},
        {856, "16 Re-Open Order    "}, {860, "8 PRINT   Host Rprts"}, {861, "9 DELETE Employee   "},
        {885, "13 Print EmployeeRpt"},
    };

    testing::OrderPeer peer;
};

}  // namespace pos::engine
