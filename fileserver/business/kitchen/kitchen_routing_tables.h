// Which kitchen printer prints which order line: the printers (location, channel, type), the
// category table of item codes, one routing row per terminal and the extra groups for all
// terminals, loaded from the data base records "170000" to "170005", "170001", "170003" and the
// terminals' "17" records.
//
// A routing group is four words: a category code, then three printer numbers: the printer that
// prints the line, and the printers whose locations make the three locations of its spool prefix.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fileserver/business/shared/biz_shared.h"

namespace pos::biz {

inline constexpr int kKitchenPrinters = 20;
inline constexpr int kRoutedTerminals = 30;
inline constexpr int kRowWords = 72;
inline constexpr int kRowGroups = kRowWords / 4;  // 18
inline constexpr int kExtraGroups = 15;
inline constexpr int kAllGroups = kRowGroups + kExtraGroups;  // 33
inline constexpr int kCategories = 32;
inline constexpr int kItemCodes = 18;
inline constexpr int kLoadedItemCodes = 9;
inline constexpr int kItemCodeChars = 4;

// Offsets of the routing records (256-byte records, 16-bit little-endian words).
namespace routing_record {
inline constexpr char kCategoryKeyDigits[] = "0245";  // "170000", "170002", "170004", "170005"
inline constexpr std::size_t kCategoryEntries = 94;
inline constexpr std::size_t kCategoryEntryBytes = 20;
inline constexpr int kEntriesPerRecord = 8;
inline constexpr std::size_t kPrinterTypes = 94;  // "170001"
inline constexpr std::size_t kPrinterLocations = 134;
inline constexpr std::size_t kPrinterChannels = 174;
inline constexpr std::size_t kExtraGroupWords = 126;  // "170003"
inline constexpr std::size_t kRowFirstHalf = 174;     // "17" + terminal: row words 1-36
inline constexpr std::size_t kRowSecondHalf = 126;    // "170003" + 8 blanks + terminal: 37-72
}  // namespace routing_record

// Words of the location record "001601" that kitchen printing reads.
namespace location_word {
inline constexpr std::size_t kJournalMode = 190;
inline constexpr std::size_t kTicketFeedLines = 192;
inline constexpr std::size_t kRemotePrinting = 194;  // 1: no kitchen tickets
}  // namespace location_word

struct PrinterRoute {
    std::int16_t location = 5;  // 1-4 COM1-COM4, 5 another printer's reader; outside 1-5: none
    std::int16_t channel = 0;
    std::int16_t type = 0;
};

struct KitchenCategory {
    std::int16_t code = 0;
    std::array<std::array<char, kItemCodeChars>, kItemCodes> items;
    KitchenCategory() {
        for (auto& i : items) i.fill(' ');
    }
};

// A routing record or printer that cannot be printed as it stands: the text for the trace and
// the status view, and a short one (at most 40 characters) for the event log.
struct RoutingProblem {
    std::string text;
    std::string event;
};

struct RoutingTables {
    std::array<PrinterRoute, kKitchenPrinters + 1> printers{};  // [1..20]
    std::array<std::int16_t, kRoutedTerminals + 1> terminal_present{};
    std::array<std::array<std::int16_t, kRowWords>, kRoutedTerminals + 1> rows{};
    std::array<std::int16_t, kExtraGroups * 4> extra{};
    std::array<KitchenCategory, kCategories + 1> categories{};  // [1..32]
    // What the load found wrong (load_printer_routing).
    std::vector<RoutingProblem> problems;

    bool terminal_routed(int t) const { return t >= 1 && t <= kRoutedTerminals && terminal_present[t] != 0; }
    // Group g (1..18 the terminal's row, 19..33 the extra groups): its four words.
    const std::int16_t* group(int terminal, int g) const {
        return g <= kRowGroups
                   ? &rows[static_cast<std::size_t>(terminal)][static_cast<std::size_t>((g - 1) * 4)]
                   : &extra[static_cast<std::size_t>((g - kRowGroups - 1) * 4)];
    }
    // The printer's spool location byte (location x 16 + channel); false when the printer's
    // location and channel make no location (a location outside 1..5 or a channel above 15).
    bool location_byte(int printer, std::uint8_t* b) const;
};

// Clears the tables and loads them from the data base (the record buffer is used). Printers and
// groups that cannot print are noted in `problems`: a printer whose location is none of 1 to 5
// (0 is a printer not in use), whose channel is none of 0 to 15, or whose type is none of 1 to 23
// (printed without size and cut commands); a group whose printer is none of 1 to 20 or has no
// location (its lines are not printed: each ticket that loses one is alerted when formatted); a
// backup that is none of 1 to 20, which is taken as no backup (the location before it stands)
// instead of a location byte of 0, which would throw the ticket away while its printer is off.
void load_printer_routing(BizShared& s, RoutingTables& t);
// In every group, printer words 2-4 that are 0 take the printer before them.
void fill_forward(RoutingTables& t);

}  // namespace pos::biz
