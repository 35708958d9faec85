/*
 * Builds the kitchen routing tables from keyed records and reports settings that cannot work. Each
 * record is read into the one shared record buffer, so its words must be copied out before the
 * next read. Once all are loaded, the printers are checked, then the groups that name them, and
 * last the empty printer words are filled from the word before. The checks add to the table's
 * problem list and stop nothing: the load goes on, and the caller decides how to announce them.
 */
#include "fileserver/business/kitchen/kitchen_routing_tables.h"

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

// Word 0, the category code, is left alone; a zero in words 1 to 3 takes the nearest nonzero
// printer word before it. So 3, 7, 0, 9 becomes 3, 7, 7, 9, while 3, 0, 5, 0 becomes 3, 0, 5, 5,
// since nothing precedes the first zero.
void fill_group(std::int16_t* g) {
    std::int16_t carry = 0;
    for (int w = 1; w < 4; ++w) {
        if (g[w] == 0)
            g[w] = carry;
        else
            carry = g[w];
    }
}

// Indexes the table directly, so callers must have limited the printer to 0 to kKitchenPrinters
// first. The ranges are those location_byte accepts and must stay the same, or the checks would
// disagree with the routing.
bool has_location(const RoutingTables& t, int printer) {
    const PrinterRoute& r = t.printers[static_cast<std::size_t>(printer)];
    return r.location >= 1 && r.location <= 5 && r.channel >= 0 && r.channel <= 15;
}

void note(RoutingTables& t, std::string text, std::string event) {
    if (event.size() > 40) event.resize(40);
    t.problems.push_back({std::move(text), std::move(event)});
}

void check_printers(RoutingTables& t) {
    char text[128], event[48];
    for (int p = 1; p <= kKitchenPrinters; ++p) {
        const PrinterRoute& r = t.printers[static_cast<std::size_t>(p)];
        if (r.location == 0) continue;  // not in use
        if (r.location < 1 || r.location > 5) {
            std::snprintf(text, sizeof text, "Remote printer %d: location %d is none of 1 to 5, it prints nothing", p,
                          r.location);
            std::snprintf(event, sizeof event, "Printer %d location %d refused", p, r.location);
            note(t, text, event);
            // A refused location ends the checks for this printer, whereas a refused channel still
            // lets its type be checked.
            continue;
        }
        if (r.channel < 0 || r.channel > 15) {
            std::snprintf(text, sizeof text, "Remote printer %d: channel %d is none of 0 to 15, it prints nothing", p,
                          r.channel);
            std::snprintf(event, sizeof event, "Printer %d channel %d refused", p, r.channel);
            note(t, text, event);
        }
        // Location 5 is exempt from the type check. An unknown type is only reported; has_location
        // and location_byte do not look at it.
        if (r.location <= 4 && (r.type < 1 || r.type > 23)) {
            std::snprintf(text, sizeof text,
                          "Remote printer %d: type %d is none of 1 to 23, printed without size and cut commands", p,
                          r.type);
            std::snprintf(event, sizeof event, "Printer %d type %d unknown", p, r.type);
            note(t, text, event);
        }
    }
}

// Scans all slots, filled or not; check_group turns away codes of zero or less before asking.
bool category_exists(const RoutingTables& t, std::int16_t code) {
    for (int k = 1; k <= kCategories; ++k)
        if (t.categories[static_cast<std::size_t>(k)].code == code) return true;
    return false;
}

// Group g's printers: the printer of its lines (word 2) and its backups (words 3 and 4). A group
// whose code is no category routes nothing (a terminal record's unused bytes read as groups).
void check_group(RoutingTables& t, std::int16_t* words, const char* who, int g) {
    if (words[0] <= 0 || !category_exists(t, words[0])) return;
    char text[160], event[48];
    const int p = words[1];
    if (p < 0 || p > kKitchenPrinters) {
        std::snprintf(text, sizeof text, "%s group %d: printer %d is none of 1 to 20, its lines are not printed", who,
                      g, p);
        std::snprintf(event, sizeof event, "%s G%d printer %d refused", who, g, p);
        note(t, text, event);
    } else if (p > 0 && !has_location(t, p)) {
        std::snprintf(text, sizeof text, "%s group %d: printer %d has no location, its lines are not printed", who, g,
                      p);
        std::snprintf(event, sizeof event, "%s G%d printer %d no location", who, g, p);
        note(t, text, event);
    }
    for (int w = 2; w <= 3; ++w) {
        const int b = words[w];
        if (b >= 0 && b <= kKitchenPrinters && (b == 0 || has_location(t, b))) continue;
        std::snprintf(text, sizeof text, "%s group %d: backup printer %d %s, taken as no backup", who, g, b,
                      b < 0 || b > kKitchenPrinters ? "is none of 1 to 20" : "has no location");
        std::snprintf(event, sizeof event, "%s G%d backup %d refused", who, g, b);
        note(t, text, event);
        // Zero means no backup here, and fill_forward later replaces it with the printer before
        // it: with printer 7 and a refused first backup, that backup becomes 7.
        words[w] = 0;
    }
}

void check_groups(RoutingTables& t) {
    char who[24];
    for (int term = 1; term <= kRoutedTerminals; ++term) {
        if (!t.terminal_routed(term)) continue;
        std::snprintf(who, sizeof who, "Terminal %d", term);
        for (int g = 0; g < kRowGroups; ++g) check_group(t, &t.rows[static_cast<std::size_t>(term)][static_cast<std::size_t>(g * 4)], who, g + 1);
    }
    for (int g = 0; g < kExtraGroups; ++g) check_group(t, &t.extra[static_cast<std::size_t>(g * 4)], "Extra", g + 1);
}

}  // namespace

// Packs the location into the high four bits and the channel into the low four: location 3,
// channel 10 gives 58 (0x3A). Valid results run from 16 to 95, so the zero left on failure is
// never a real address.
bool RoutingTables::location_byte(int printer, std::uint8_t* b) const {
    *b = 0;
    if (printer < 1 || printer > kKitchenPrinters) return false;
    const PrinterRoute& p = printers[static_cast<std::size_t>(printer)];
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
    // A reload starts from empty tables, so neither old routes nor old problems survive it. A
    // record that is missing below simply leaves its part at the defaults, with no problem noted.
    t = RoutingTables{};
    int k = 0;
    for (const char* d = kCategoryKeyDigits; *d; ++d) {
        if (!read_routing_record(s, std::string("17000") + *d)) continue;
        // The slot counter runs on across the records, so a missing record leaves no gap and slot
        // 0 stays unused. The second condition keeps a surplus of entries from running past the
        // table.
        for (int e = 0; e < kEntriesPerRecord && k < kCategories; ++e) {
            const std::uint8_t* entry =
                s.record + kCategoryEntries + kCategoryEntryBytes * static_cast<std::size_t>(e);
            KitchenCategory& c = t.categories[static_cast<std::size_t>(++k)];
            c.code = get_i16(entry);
            for (int w = 1; w <= kLoadedItemCodes; ++w) {
                std::int16_t item = get_i16(entry + 2 * static_cast<std::size_t>(w));
                if (item <= 0) continue;
                char text[8];
                // Item codes are kept as left-aligned text padded to four characters, so 42
                // becomes "42  ". The largest 16-bit value has five digits and still fits the
                // buffer.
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
    // A terminal's row comes from two records, one for each half. Either one marks the terminal
    // present, and the half whose record is missing keeps its defaults.
    for (int term = 2; term <= kRoutedTerminals; ++term) {
        auto& row = t.rows[static_cast<std::size_t>(term)];
        char key[24];
        std::snprintf(key, sizeof key, "17%03d", term);
        if (read_routing_record(s, key)) {
            t.terminal_present[static_cast<std::size_t>(term)] = static_cast<std::int16_t>(term);
            copy_words(s.record, kRowFirstHalf, row.data(), kRowWords / 2);
        }
        // The terminal number follows eight blanks, so terminal 5's key ends in 05 and differs
        // from the blank-padded 170003 that holds the extra groups.
        std::snprintf(key, sizeof key, "170003        %02d", term);
        if (read_routing_record(s, key)) {
            t.terminal_present[static_cast<std::size_t>(term)] = static_cast<std::int16_t>(term);
            copy_words(s.record, kRowSecondHalf, row.data() + kRowWords / 2, kRowWords / 2);
        }
    }
    check_printers(t);
    // Needs the categories and printers already loaded, and must run before fill_forward:
    // otherwise a bad backup would already have been copied into the empty word after it, and a
    // cleared one would stay zero.
    check_groups(t);
    fill_forward(t);
}

}  // namespace pos::biz
