// Recorders of the business interfaces (business_hooks.h): each call is kept with its
// arguments, in order, for tests and for a program run without the business routines. They
// produce nothing: routing, journals, item records and the totals are the real routines' work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fileserver/service/queues/business_hooks.h"

namespace pos::queues {

struct HookCall {
    std::string name;
    int mode = 0;           // mode, kind, or the facility/location/server number
    int number = 0;         // kitchen count as passed, terminal, or the flash-totals number
    std::string category;   // six characters for the totals, the line for report_line_out
    std::int32_t units = 0, amount1 = 0, amount2 = 0;
    std::string record;     // the 128-byte record, when the call carried one
};

class RecordingBusinessHooks : public BusinessHooks {
public:
    std::vector<HookCall> calls;
    // When set, an order line it takes counts as routed (the kitchen count grows), as the
    // kitchen's routing counts a line it prints.
    std::function<bool(const std::uint8_t* line)> kitchen_takes;

    void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) override;
    // Kept with the record numbers in `category`, separated by blanks.
    void kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) override;
    void journal_print_record(const std::uint8_t* record) override;
    void update_item_from_transaction(const std::uint8_t* record) override;
    void post_fuel_transaction(int mode, const std::uint8_t* record) override;
    void update_dept_que(int mode, const std::uint8_t* record) override;
    void report_line_out(int mode, int terminal, const char* line40) override;
    void init_tokens() override;

    // The calls of one name, in order.
    std::vector<HookCall> named(const std::string& name) const;
};

class RecordingTotalsHooks : public TotalsHooks {
public:
    std::vector<HookCall> calls;

    int up_facil(int facility, const char* category6, std::int32_t units, std::int32_t amount1,
                 std::int32_t amount2) override;
    int up_loc(int location, const char* category6, std::int32_t units, std::int32_t amount1,
               std::int32_t amount2) override;
    int up_serv(int server, const char* category6, std::int32_t units, std::int32_t amount1,
                std::int32_t amount2) override;
    int get_flash_totals(int kind, int number, int category, std::int32_t* units, std::int32_t* amount1,
                         std::int32_t* amount2) override;
    void free_flash_totals() override;
    void dump_flash_totals() override;
    // No file behind the recorder: recorded, and answered as "not open" (-1).
    int assign_nonset_number(char* field4) override;
    int update_nonset_totals(int mode, const std::uint8_t* record) override;

    std::vector<HookCall> named(const std::string& name) const;
};

}  // namespace pos::queues
