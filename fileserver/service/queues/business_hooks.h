// The business routines that the queues and posting call, as two interfaces, so that the
// service library does not link the business library: the program wires the real ones, tests
// wire recorders (business_hooks_recorder.h).
//
// BusinessHooks: kitchen routing, the printed journal, item records, fuel, the department file,
// the token records and the report output; each is built with its own part of the business
// routines. TotalsHooks: the flash totals and the non-resettable totals (fileserver/business).
// Every record argument is one 128-byte queue record; every category is six characters.
#pragma once

#include <cstdint>
#include <vector>

namespace pos::queues {

class BusinessHooks {
  public:
    virtual ~BusinessHooks() = default;

    // Mode 0 once per order line, mode 1 once after the last line with the order header. The
    // caller sets the count to 0 before an order's first line and passes it to every call of
    // that order.
    virtual void route_order_to_printers(int mode, std::int16_t& kitchen_count,
                                         const std::uint8_t* record) = 0;
    // Posting has written an order's records to ORDER.QUE and is about to route its lines: the
    // header (its link field names its record) and the record numbers of the lines it will route
    // that no earlier posting printed (the posting marks those it prints, oq::kLnPrinted).
    // Kitchen printing notes that the order owes its tickets until they are printed.
    virtual void kitchen_tickets_due(const std::uint8_t* /*header*/,
                                     const std::vector<long>& /*line_records*/) {}
    virtual void journal_print_record(const std::uint8_t* record) = 0;
    virtual void update_item_from_transaction(const std::uint8_t* record) = 0;
    // Mode 0 starts the fuel data base for the rebuild; any other mode posts a fuel line.
    virtual void post_fuel_transaction(int mode, const std::uint8_t* record) = 0;
    // 0 create or open, 1 add a line, 4 subtract it, 2 post the order's amount, 3 close.
    virtual void update_dept_que(int mode, const std::uint8_t* record) = 0;
    // Mode 0 starts a report for the terminal, 1 adds one 40-character line, 2 finishes it.
    virtual void report_line_out(int mode, int terminal, const char* line40) = 0;
    // Writes the token records "21001" to "21070" (start-up rebuild).
    virtual void init_tokens() = 0;
};

class TotalsHooks {
  public:
    virtual ~TotalsHooks() = default;

    // Add one posted value to a facility, location or server row under a category; 1 when a
    // category took it, 0 when the code belongs to none.
    virtual int up_facil(int facility, const char* category6, std::int32_t units, std::int32_t amount1,
                         std::int32_t amount2) = 0;
    virtual int up_loc(int location, const char* category6, std::int32_t units, std::int32_t amount1,
                       std::int32_t amount2) = 0;
    virtual int up_serv(int server, const char* category6, std::int32_t units, std::int32_t amount1,
                        std::int32_t amount2) = 0;
    // Kind 5 facility 1, 6 a server, 7 a location; any other kind forgets the remembered row.
    virtual int get_flash_totals(int kind, int number, int category, std::int32_t* units,
                                 std::int32_t* amount1, std::int32_t* amount2) = 0;
    virtual void free_flash_totals() = 0;
    virtual void dump_flash_totals() = 0;
    // The next non-resettable transaction number as four base-40 characters; -1 when the file
    // is not open.
    virtual int assign_nonset_number(char* field4) = 0;
    // 0 open (create, repair), 1 post the record, 2 close. -1 on a failure.
    virtual int update_nonset_totals(int mode, const std::uint8_t* record) = 0;
    // Makes what the postings changed durable; called once at the end of each posting.
    virtual bool sync_totals() { return true; }
    // True when sync_totals may run on another thread while the caller waits for it.
    virtual bool totals_sync_on_any_thread() const { return false; }
};

}  // namespace pos::queues
