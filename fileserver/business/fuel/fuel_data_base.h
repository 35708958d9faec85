// The fuel data base of a fuel site: FUEL.QUE (the sales counters of every dispenser and product
// by shift, day and to date, and one sale entry per pump), the pump list record "009991" in
// memory slot 101 through which the terminals coordinate the pumps, the fuel lines of posted
// orders, the fuel reports and the shift and day rolls. TKV_FS wires one of these
// (FileServerBusiness); the record service, posting, the start-up and the report dispatch reach
// it through the later routines, and the closing rolls the day with report_fuel_products(91).
//
// Runs on the server's one thread, like the other business routines. FUEL.QUE is opened and
// closed around every use; a missing FUEL.QUE is created only by open_fuel_data_base (whole,
// under a temporary name): the other routines find nothing and change nothing.
#pragma once

#include <cstdint>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/fuel/fuel_que_layout.h"
#include "fileserver/business/shared/report_lines.h"

namespace pos::biz {

class FuelDataBase {
public:
    // `area` and `lines` are the report routines' own: the fuel reports go out as theirs do.
    FuelDataBase(BizShared& s, ReportArea& area, ReportLines& lines) : s_(s), area_(area), lines_(lines) {}
    FuelDataBase(const FuelDataBase&) = delete;
    FuelDataBase& operator=(const FuelDataBase&) = delete;

    // ---- start-up ----
    // "Create/open Fuel data base": creates FUEL.QUE when missing, copies the dispensers' setup
    // words into their product records, and takes the pump release window from "001601".
    void open_fuel_data_base();
    // Builds the pump list in slot 101 from the completed sale entries; the list counts as not
    // loaded until its first change.
    void build_fuel_index_record();
    bool fuel_pump_list_loaded() const { return list_loaded_; }

    // ---- the terminals' pump requests (function 2, record type 20) ----
    // `key` is the request's key; the 128-byte sale entry image follows the mode word in the
    // shared message buffer. Answers the requesting address.
    void serve_fuel_pump_list(const std::uint8_t* key, int mode);
    // Status 0 done, 1 refused or failed, 2 the pump's list entry is to be freed.
    int update_fuel_sale_entry(int mode, int pump, const std::uint8_t* image);
    // Status 0 with the entry in `out`, else 1.
    int find_fuel_sale_entry(int mode, int pump, std::uint8_t* out);

    // ---- posting ----
    // A posted order line (count > 0); the start-up replay changes nothing.
    void post_fuel_transaction(int count, const std::uint8_t* line);

    // ---- reports and rolls ----
    // 70 shift, 71 day, 72 to date: one block per dispenser.
    void report_fuel_dispensers(int number);
    // 80 shift, 81 day, 82 to date (the number only titles the report; every period is listed),
    // 90 rolls the shift, 91 the shift and the day; a roll answers an empty report, except 91,
    // the closing's day roll, which sends nothing.
    void report_fuel_products(int number);
    // The closing's day roll (what report 91 does): the shift and day counters of every
    // dispenser and product zeroed, the totals to date kept. Taken again it changes nothing more.
    // False when FUEL.QUE is there but could not be read or written whole.
    bool roll_day();

    struct ReleaseWindow {
        int on = 0;     // 1: a posted fuel sale re-arms its pump
        int start = 0;  // HHMM
        int end = 0;
    };
    const ReleaseWindow& release_window() const { return release_; }

private:
    // ---- FUEL.QUE through the shared direct-file units ----
    bool que_exists() const;
    bool open_que();  // false when FUEL.QUE is missing or cannot be opened
    void close_que();
    bool read(long n, std::uint8_t* buffer);
    bool write(long n, const std::uint8_t* buffer);
    bool create_que();
    void copy_dispenser_setup();
    void load_release_window();

    // ---- pump list ----
    struct Served {
        int word = 2;
        bool with_entry = false;
    };
    Served serve(int mode, const std::uint8_t* image, bool image_whole, std::uint8_t* entry_out);
    void compact(std::uint8_t* list);
    // Clears the pump's entry of the posted sale; the pump list's history in `list` notes it.
    int open_fuel_sale_entry(int pump, const std::uint8_t* line, std::uint8_t* list);
    void post_fuel_product_totals(const std::uint8_t* line);
    void post_fuel_pump_release(const std::uint8_t* line);

    // ---- reports ----
    void start_report(int number);
    void send_line(const char* text40);
    void product_line(int slot, int blend, const std::int64_t* values, char* line);
    // 1 the shift, 2 the shift and the day.
    bool roll(int which);

    BizShared& s_;
    ReportArea& area_;
    ReportLines& lines_;
    char descriptor_[1 + kUnitNameBytes] = {};
    bool list_loaded_ = false;
    ReleaseWindow release_;
};

}  // namespace pos::biz
