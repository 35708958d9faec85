/*
 * Keeps units and two amounts per category in memory for facilities, locations and servers. flsram
 * builds the category list from group records and title lines and must run before posting, because
 * a new row gets one cell per category and cells are found by category index. The up_ calls share
 * add_to, which finds or makes the row, asks find_category for the cell and adds. get_flash_totals
 * reads a cell back and remembers its row, so reading one number category by category searches
 * once. format_flash_amount right-aligns a value in a text field.
 */
#include "fileserver/business/totals/flash_totals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

constexpr std::size_t kGroupTitles = 22;   // ten slots of 12 bytes
constexpr std::size_t kGroupNumbers = 142; // ten signed 32-bit numbers
constexpr std::size_t kTitleSlot = 12;

using platform::get_i32;

// The view points into the title line, so that string must live until the piece is copied. A short
// line gives a short or empty piece.
std::string_view piece(const std::string& line, std::size_t column) {
    std::string_view s(line);
    return column < s.size() ? s.substr(column, 10) : std::string_view{};
}

bool read_group_record(queues::ServerContext& ctx, int group, std::uint8_t* record) {
    if (!ctx.keyed) return false;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "001601", 6);
    // Group 4 gives the key "0016014"; there is room for a single digit.
    key[6] = static_cast<std::uint8_t>('0' + group);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, key, &n, &tag, &found)) return false;
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0;
}

int find_row(const std::vector<FlashRow>& rows, int number) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].number == number) return static_cast<int>(i);
    return -1;
}

}  // namespace

void FlashTotals::add_category(std::int16_t code, std::string_view key, std::string_view title) {
    // Categories beyond the limit are left out without a message, and codes meant for them fall to
    // a later match or to none.
    if (static_cast<int>(categories_.size()) >= kMaxCategories) return;
    CategoryDef c;
    c.code = code;
    // At most five characters of key are kept. A length of 0 makes a keyless category, which
    // find_category matches by the code's first character.
    c.key_length = static_cast<std::int16_t>(key.size() < 5 ? key.size() : 5);
    if (c.key_length > 0) std::memcpy(c.key, key.data(), static_cast<std::size_t>(c.key_length));
    if (!title.empty()) std::memcpy(c.title, title.data(), title.size() < 10 ? title.size() : 10);
    categories_.push_back(c);
}

void FlashTotals::add_group(queues::ServerContext& ctx, int group) {
    std::uint8_t record[256] = {};
    if (!read_group_record(ctx, group, record)) return;
    for (int slot = 0; slot < 10; ++slot) {
        std::int32_t number = get_i32(record + kGroupNumbers + 4 * slot);
        if (number <= 0) continue;
        char digits[12];
        // Keeps the last five digits and then strips leading zeros: 912 becomes "00912" and then
        // "912", which matches each code that begins so.
        std::snprintf(digits, sizeof digits, "%05ld", static_cast<long>(number % 100000));
        std::string_view key(digits);
        key.remove_prefix(key.find_first_not_of('0') == std::string_view::npos ? key.size()
                                                                                 : key.find_first_not_of('0'));
        // 100000 leaves "00000" and so an empty key; added, it would act as a keyless category and
        // catch codes of other items.
        if (key.empty()) continue;
        add_category(static_cast<std::int16_t>(group), key,
                     std::string_view(reinterpret_cast<const char*>(record + kGroupTitles + kTitleSlot * slot), 10));
    }
}

void FlashTotals::flsram(queues::ServerContext& ctx, const FlashTitles& titles) {
    // Rows go together with the categories, since their cells are numbered by the old list.
    categories_.clear();
    facilities_.clear();
    locations_.clear();
    servers_.clear();
    remembered_row_ = -1;
    // The order counts, because find_category takes the first match.
    for (int group = 1; group <= 7; ++group) {
        switch (group) {
        case 1:
        case 4:
            // The keyed entries of the group come before its keyless one, which would otherwise
            // take their codes.
            add_group(ctx, group);
            add_category(static_cast<std::int16_t>(group), {}, piece(titles.title35_line2, 10));
            break;
        case 2:
            add_group(ctx, group);
            break;
        case 3:
            add_category(3, "TAX", piece(titles.title35_line1, 0));
            add_category(3, "TIPS", piece(titles.title35_line1, 10));
            break;
        case 5:
            add_category(5, "971", piece(titles.title35_line1, 20));
            add_category(5, "972", piece(titles.title35_line1, 30));
            add_category(5, "973", piece(titles.title35_line2, 0));
            break;
        case 6:
            add_category(6, "XSALE", piece(titles.title40_line1, 0));
            break;
        case 7:
            add_category(7, "XTRAN", "X-Trans   ");
            break;
        }
    }
}

int FlashTotals::find_category(const char* code6) const {
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        const CategoryDef& c = categories_[i];
        if (c.key_length > 0) {
            if (std::memcmp(code6, c.key, static_cast<std::size_t>(c.key_length)) == 0) return static_cast<int>(i);
            continue;
        }
        // A 'b' in sixth place skips the keyless categories: "97100b" gets past that of group 4 to
        // the key 971 in group 5, while "971000" stops at group 4 if no earlier key fits.
        if (code6[5] == 'b') continue;
        // The keyless category of group 1 takes codes starting below '9', that of group 4 those
        // starting with '9'. "TAX" fits neither and finds its own key.
        if (c.code == 1 ? code6[0] < '9' : code6[0] == '9') return static_cast<int>(i);
    }
    return -1;
}

int FlashTotals::add_to(std::vector<FlashRow>& rows, std::size_t limit, const char* what, int number,
                        const char* code6, std::int32_t units, std::int32_t amount1, std::int32_t amount2) {
    int row = find_row(rows, number);
    if (row < 0) {
        if (rows.size() >= limit) {
            // The original ended the server here (and the start-up replay would end it again at
            // every start); the value is left out and the operator told once.
            int which = &rows == &facilities_ ? 0 : &rows == &locations_ ? 1 : 2;
            if (!alerted_[which] && alert_) {
                char text[80];
                std::snprintf(text, sizeof text, "Flash totals full: no room for %s %d", what, number);
                alert_(text);
            }
            // Each table has its own flag, so a full server table is still reported after a full
            // facility table.
            alerted_[which] = true;
            return 0;
        }
        FlashRow r;
        r.number = static_cast<std::int16_t>(number);
        // The number of cells is fixed here; the category index used below is in range because
        // flsram clears the rows whenever it changes the list.
        r.cells.assign(categories_.size(), FlashCell{});
        rows.push_back(std::move(r));
        row = static_cast<int>(rows.size()) - 1;
    }
    int category = find_category(code6);
    // The row stays even when the code matches nothing, so a number can have a row of zeros.
    if (category < 0) return 0;
    FlashCell& cell = rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(category)];
    cell.units += units;
    cell.amount1 += amount1;
    cell.amount2 += amount2;
    return 1;
}

int FlashTotals::up_facil(int facility, const char* code6, std::int32_t units, std::int32_t amount1,
                          std::int32_t amount2) {
    return add_to(facilities_, kMaxFacilities, "facility", facility, code6, units, amount1, amount2);
}
int FlashTotals::up_loc(int location, const char* code6, std::int32_t units, std::int32_t amount1,
                        std::int32_t amount2) {
    return add_to(locations_, kMaxLocations, "location", location, code6, units, amount1, amount2);
}
int FlashTotals::up_serv(int server, const char* code6, std::int32_t units, std::int32_t amount1,
                         std::int32_t amount2) {
    return add_to(servers_, kMaxServers, "server", server, code6, units, amount1, amount2);
}

int FlashTotals::get_flash_totals(int kind, int number, int category, std::int32_t* units, std::int32_t* amount1,
                                  std::int32_t* amount2) {
    // The kinds are 5 for facilities, 6 for servers and 7 for locations. Another kind returns 1
    // and leaves the outputs as they were.
    const std::vector<FlashRow>* rows = kind == 5 ? &facilities_ : kind == 6 ? &servers_ : kind == 7 ? &locations_
                                                                                               : nullptr;
    if (!rows) {
        remembered_row_ = -1;
        return 1;
    }
    // Kind 5 does not compare the number, because it reads facility 1 whatever number is asked
    // for.
    bool reuse = kind == remembered_kind_ && (kind == 5 || number == remembered_number_) && remembered_row_ >= 0 &&
                 remembered_row_ < static_cast<int>(rows->size());
    if (!reuse) {
        int row = find_row(*rows, kind == 5 ? 1 : number);
        if (row < 0) {
            remembered_row_ = -1;
            // 0 means there is no row for the number; the outputs are not written.
            return 0;
        }
        remembered_kind_ = kind;
        remembered_number_ = number;
        remembered_row_ = row;
    }
    const FlashRow& r = (*rows)[static_cast<std::size_t>(remembered_row_)];
    FlashCell cell;
    // A category outside the row gives zeros and still returns 1.
    if (category >= 0 && category < static_cast<int>(r.cells.size())) cell = r.cells[static_cast<std::size_t>(category)];
    if (units) *units = cell.units;
    if (amount1) *amount1 = cell.amount1;
    if (amount2) *amount2 = cell.amount2;
    return 1;
}

void FlashTotals::free_flash_totals() {
    facilities_.clear();
    locations_.clear();
    servers_.clear();
}

void FlashTotals::dump_flash_totals(const std::function<void(std::string_view)>& log) const {
    if (!log) return;
    char text[160];
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        const CategoryDef& c = categories_[i];
        // The key is printed by its length, so it needs no terminating zero.
        std::snprintf(text, sizeof text, "[dump_flash_totals] Category %2zu group %d key |%.*s| title |%.10s|", i,
                      c.code, c.key_length, c.key, c.title);
        log(text);
    }
    auto rows = [&](const char* what, const std::vector<FlashRow>& table) {
        for (const FlashRow& r : table) {
            for (std::size_t i = 0; i < r.cells.size(); ++i) {
                const FlashCell& cell = r.cells[i];
                // Empty cells are left out to keep the log short.
                if (cell.units == 0 && cell.amount1 == 0 && cell.amount2 == 0) continue;
                std::snprintf(text, sizeof text, "[dump_flash_totals] %s %d category %zu: %ld %ld %ld", what, r.number,
                              i, static_cast<long>(cell.units), static_cast<long>(cell.amount1),
                              static_cast<long>(cell.amount2));
                log(text);
            }
        }
    };
    rows("Facility", facilities_);
    rows("Location", locations_);
    rows("Server", servers_);
}

// Writes from the right and expects a field already filled with blanks, since a zero value changes
// nothing. -1234 with 2 decimals and width 8 gives "  -12.34".
void format_flash_amount(std::int32_t value, int decimals, int width, char* field, bool no_point) {
    if (value == 0 || width <= 0) return;
    char digits[11];
    std::snprintf(digits, sizeof digits, "%010lu", static_cast<unsigned long>(std::labs(static_cast<long>(value))) % 10000000000ul);
    // Leading zeros become blanks but the decimal digits stay, so 5 with 2 decimals prints as
    // ".05".
    for (int i = 0; i < 10 - decimals && digits[i] == '0'; ++i) digits[i] = ' ';
    int placed = 0, next = 9;
    char* at = field + width - 1;
    // At most ten places are filled, the point included; in a wider field the left part is not
    // touched.
    const int limit = width < 10 ? width : 10;
    for (int i = 0; i < decimals && placed < limit && next >= 0; ++i, ++placed) *at-- = digits[next--];
    if (decimals > 0 && !no_point && placed < limit) {
        *at-- = '.';
        ++placed;
    }
    while (placed < limit && next >= 0) {
        *at-- = digits[next--];
        ++placed;
    }
    if (value < 0) {
        int first = 0;
        while (first < width && field[first] == ' ') ++first;
        // The minus goes directly before the first character that is not blank.
        field[first > 0 ? first - 1 : 0] = '-';
    }
}

}  // namespace pos::biz
