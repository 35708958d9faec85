// The flash totals: the day's running totals by sales category, in memory, for the facility,
// each location and each server. The category table is built from the group records of POS-R
// ("001601" + group digit) and fixed entries; posting adds every posted line through up_facil,
// up_loc and up_serv, and the performance statements read them with get_flash_totals.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

struct CategoryDef {
    std::int16_t code = 0;        // group 1-7
    std::int16_t key_length = 0;  // 0-5 significant characters
    char key[5] = {' ', ' ', ' ', ' ', ' '};
    char title[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

struct FlashCell {
    std::int32_t units = 0, amount1 = 0, amount2 = 0;
};

struct FlashRow {
    std::int16_t number = 0;
    std::vector<FlashCell> cells;  // one per category
};

// The report title lines that name the fixed categories (titles 35 and 40 of the report title
// table; a site's titler.doc may change them).
struct FlashTitles {
    std::string title35_line1 = " Tax       Chg Srv   PAID Out  PAID Srvc";
    std::string title35_line2 = " PAID In   Other                        ";
    std::string title40_line1 = " X-Sales                                ";
};

inline constexpr int kMaxCategories = 35;
inline constexpr int kMaxFacilities = 1;
inline constexpr int kMaxLocations = 100;
inline constexpr int kMaxServers = 250;

class FlashTotals {
public:
    // flsram: builds the category table from the group records and empties the three tables.
    void flsram(queues::ServerContext& ctx, const FlashTitles& titles = FlashTitles{});

    int up_facil(int facility, const char* code6, std::int32_t units, std::int32_t amount1, std::int32_t amount2);
    int up_loc(int location, const char* code6, std::int32_t units, std::int32_t amount1, std::int32_t amount2);
    int up_serv(int server, const char* code6, std::int32_t units, std::int32_t amount1, std::int32_t amount2);
    int get_flash_totals(int kind, int number, int category, std::int32_t* units, std::int32_t* amount1,
                         std::int32_t* amount2);
    void free_flash_totals();
    // Writes the category table and every row to the log, one line each.
    void dump_flash_totals(const std::function<void(std::string_view)>& log) const;

    int find_category(const char* code6) const;
    const std::vector<CategoryDef>& categories() const { return categories_; }
    const std::vector<FlashRow>& facilities() const { return facilities_; }
    const std::vector<FlashRow>& locations() const { return locations_; }
    const std::vector<FlashRow>& servers() const { return servers_; }
    // Where a row could not be added (the table is full): once per table.
    void set_alert(std::function<void(std::string_view)> alert) { alert_ = std::move(alert); }

private:
    int add_to(std::vector<FlashRow>& rows, std::size_t limit, const char* what, int number, const char* code6,
               std::int32_t units, std::int32_t amount1, std::int32_t amount2);
    void add_category(std::int16_t code, std::string_view key, std::string_view title);
    void add_group(queues::ServerContext& ctx, int group);

    std::vector<CategoryDef> categories_;
    std::vector<FlashRow> facilities_, locations_, servers_;
    int remembered_kind_ = -1, remembered_number_ = -1, remembered_row_ = -1;
    std::function<void(std::string_view)> alert_;
    bool alerted_[3] = {false, false, false};
};

// The number formatter of the statements: writes |value| with d decimals right-aligned in the
// w positions at `field` (nothing for 0); `no_point` shows the decimals as plain digits.
void format_flash_amount(std::int32_t value, int decimals, int width, char* field, bool no_point);

}  // namespace pos::biz
