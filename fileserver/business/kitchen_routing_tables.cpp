/*
 * Builds the in-memory kitchen routing tables from keyed records whose keys begin with "17". Each
 * read goes through the one shared record buffer, so the words wanted are copied out before the
 * next read. Missing records are skipped and leave their part of the tables at its defaults. Once
 * everything is loaded, zero words inside each group of four are filled from the words before
 * them.
 */
#include "fileserver/business/kitchen_routing_tables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/byte_order.h"

namespace pos::biz {
namespace {

using platform::get_i16;

// The record of the key (blank padded to 22) into the record buffer; false when it is missing.
bool read_routing_record(BizShared& s, const std::string& key) {
    std::string k = key;
    k.resize(kKeyBytes, ' ');
    return read_record_by_key(s, k.c_str(), 1) == 0;
}

void copy_words(const std::uint8_t* record, std::size_t at, std::int16_t* words, int n) {
    for (int i = 0; i < n; ++i) words[i] = get_i16(record + at + 2 * static_cast<std::size_t>(i));
}

// Word 0 is neither changed nor carried. A zero in words 1 to 3 takes the last nonzero word before
// it in that range: {7, 0, 5, 0} becomes {7, 0, 5, 5}, the second word staying 0 because nothing
// has been carried yet.
void fill_group(std::int16_t* g) {
    std::int16_t carry = 0;
    for (int w = 1; w < 4; ++w) {
        if (g[w] == 0)
            g[w] = carry;
        else
            carry = g[w];
    }
}

}  // namespace

bool RoutingTables::location_byte(int printer, std::uint8_t* b) const {
    *b = 0;
    if (printer < 1 || printer > kKitchenPrinters) return false;
    const PrinterRoute& p = printers[static_cast<std::size_t>(printer)];
    // The ranges let location and channel share one byte, location in the high half: location 3
    // with channel 9 gives 3 * 16 + 9 = 57. Outside them the caller gets false and a byte of 0.
    if (p.location < 1 || p.location > 5 || p.channel < 0 || p.channel > 15) return false;
    *b = static_cast<std::uint8_t>(p.location * 16 + p.channel);
    return true;
}

void fill_forward(RoutingTables& t) {
    for (auto& row : t.rows)
        for (int g = 0; g < kRowGroups; ++g) fill_group(&row[static_cast<std::size_t>(g * 4)]);
    for (int g = 0; g < kExtraGroups; ++g) fill_group(&t.extra[static_cast<std::size_t>(g * 4)]);
}

void load_printer_routing(BizShared& s, RoutingTables& t) {
    using namespace routing_record;
    // A reload starts from empty tables, so entries whose records have gone do not linger.
    t = RoutingTables{};
    int k = 0;
    for (const char* d = kCategoryKeyDigits; *d; ++d) {
        // k does not move for a missing record, so the entries of the next one follow without a
        // gap.
        if (!read_routing_record(s, std::string("17000") + *d)) continue;
        for (int e = 0; e < kEntriesPerRecord && k < kCategories; ++e) {
            const std::uint8_t* entry =
                s.record + kCategoryEntries + kCategoryEntryBytes * static_cast<std::size_t>(e);
            // Counting up before use puts the first category at index 1; index 0 keeps its
            // default.
            KitchenCategory& c = t.categories[static_cast<std::size_t>(++k)];
            c.code = get_i16(entry);
            for (int w = 1; w <= kLoadedItemCodes; ++w) {
                std::int16_t item = get_i16(entry + 2 * static_cast<std::size_t>(w));
                if (item <= 0) continue;
                char text[8];
                // Left-justified text, so 42 becomes "42" and two blanks. Word 0 of the entry is
                // the category's code, hence word w goes to items[w - 1].
                std::snprintf(text, sizeof text, "%-4d", item);
                std::memcpy(c.items[static_cast<std::size_t>(w - 1)].data(), text, kItemCodeChars);
            }
        }
    }
    if (read_routing_record(s, "170003"))
        copy_words(s.record, kExtraGroupWords, t.extra.data(), kExtraGroups * 4);
    if (read_routing_record(s, "170001")) {
        for (int p = 1; p <= kKitchenPrinters; ++p) {
            const std::size_t at = 2 * static_cast<std::size_t>(p - 1);
            PrinterRoute& r = t.printers[static_cast<std::size_t>(p)];
            r.type = get_i16(s.record + kPrinterTypes + at);
            r.location = get_i16(s.record + kPrinterLocations + at);
            r.channel = get_i16(s.record + kPrinterChannels + at);
        }
    }
    for (int term = 2; term <= kRoutedTerminals; ++term) {
        auto& row = t.rows[static_cast<std::size_t>(term)];
        char key[24];
        std::snprintf(key, sizeof key, "17%03d", term);
        // Terminal 2 has the key "17002" for the first half of its row and "170003", eight blanks
        // and "02" for the second. Either record alone marks the terminal present; the half
        // without a record stays zero until the fill.
        if (read_routing_record(s, key)) {
            t.terminal_present[static_cast<std::size_t>(term)] = static_cast<std::int16_t>(term);
            copy_words(s.record, kRowFirstHalf, row.data(), kRowWords / 2);
        }
        std::snprintf(key, sizeof key, "170003        %02d", term);
        if (read_routing_record(s, key)) {
            t.terminal_present[static_cast<std::size_t>(term)] = static_cast<std::int16_t>(term);
            copy_words(s.record, kRowSecondHalf, row.data() + kRowWords / 2, kRowWords / 2);
        }
    }
    // Has to come after all the loads, since it replaces zeros by looking at the loaded words.
    fill_forward(t);
}

}  // namespace pos::biz
