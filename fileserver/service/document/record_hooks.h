// The business routines that the request dispatch and the data base start-up call, as
// interfaces, so that the service library does not link the business library (the same seam as
// business_hooks.h): the program wires the real ones.
//
// RecordHooks: the record send and receive service, the item blocks and the start-up steps that
// go with them (fileserver/business). LaterRoutines: the reports, the closing, the communication
// statistics, kitchen routing and fuel, built by later work; until then the program wires a
// recorder (later_routines_recorder.h) that notes each call and does nothing else, which is what
// the dispatch does for a report or command that is not available.
#pragma once

#include <cstdint>
#include <vector>

namespace pos::fs {

class RecordHooks {
public:
    virtual ~RecordHooks() = default;

    // Function 2: looks the 22-character key up and answers the requesting address itself; a
    // found record's reply carries `read_status`. 0 when a record was read, else 1.
    virtual int send_sbase_record(const std::uint8_t* key, int mode, std::uint16_t read_status) = 0;
    // The record the last send_sbase_record read (256 bytes).
    virtual const std::uint8_t* last_record() const = 0;
    // Function 9 from the shared message buffer; 0 stored, 1 refused. It sends no reply.
    virtual int receive_sbase_record() = 0;
    // Function 1: answers the requesting address itself. 0 when a reply was sent.
    virtual int send_plu_block() = 0;

    // Start-up steps: the run state of the record service (pending accountability list, employee
    // key template), the shared constants and the token records "21001" to "21070".
    virtual void reset_record_service() = 0;
    virtual void load_constants() = 0;
    virtual void init_tokens() = 0;
};

// Kitchen printing: the routing tables, the routing worker, the kitchen tickets of posted orders
// and the printed journal (fileserver/business). The later routines hand these calls to it once
// the program has wired it.
class KitchenRoutines {
public:
    virtual ~KitchenRoutines() = default;
    virtual void load_printer_routing() = 0;
    virtual void start_routing_worker() = 0;
    virtual void stop_routing_worker() = 0;
    virtual void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) = 0;
    virtual void journal_print_record(const std::uint8_t* record) = 0;
    // The order's tickets are owed until printed (business_hooks.h), and the text a request put
    // into the spool goes to the printers once the request is done.
    virtual void kitchen_tickets_due(const std::uint8_t* /*header*/, const std::vector<long>& /*line_records*/) {}
    virtual void release_tickets() {}
};

class LaterRoutines {
public:
    virtual ~LaterRoutines() = default;

    // Function 12: the report or command number in the shared message buffer (payload word 1,
    // word 2 the server or sub-code) for the requesting address.
    virtual void report_dispatch() = 0;
    // Whether a report number (1 to 99) names a report of the number table; numbers that name
    // none are refused before they leave anything in the day's queue.
    virtual bool names_report(int /*number*/) const { return true; }
    // Communication statistics: -1 writes them now.
    virtual void write_commun_log(int interval) = 0;
    virtual void clear_commun_counters() = 0;
    virtual void count_intake_error(int address) = 0;
    virtual void copy_pos_r_to_pos_b() = 0;
    virtual void copy_sku_r_to_sku_b() = 0;
    // The end-of-day closing (runs the data base shut-down and start-up itself, sets the last
    // closing stamp). False when no closing could start (none is wired, or it could not begin
    // without risking a file): the server then stops its automatic closing until a restart.
    virtual bool closing() = 0;
    // Kitchen routing: the tables, then the routing worker (started once), stopped at the end.
    virtual void load_printer_routing() = 0;
    virtual void start_routing_worker() = 0;
    virtual void stop_routing_worker() = 0;
    // Start-up steps: report titles and flash tables, the fuel data base, the fuel index record.
    virtual void flsram() = 0;
    virtual void open_fuel_data_base() = 0;
    virtual void build_fuel_index_record() = 0;
    // The record service's fuel keys and employee shift journal.
    virtual bool fuel_pump_list_loaded() = 0;
    virtual void serve_fuel_pump_list(const std::uint8_t* key, int mode) = 0;
    // After a write of a POS-R record: `before` is the stored record as it stood before the write
    // (nullptr for a new record).
    virtual void journal_employee_shift(const std::uint8_t* before, const std::uint8_t* record) = 0;
    // What posting calls of the same later work (business_hooks.h has their contracts).
    virtual void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) = 0;
    virtual void journal_print_record(const std::uint8_t* record) = 0;
    virtual void kitchen_tickets_due(const std::uint8_t* /*header*/, const std::vector<long>& /*line_records*/) {}
    // A request has been served: what it printed goes to the printers.
    virtual void release_tickets() {}
    virtual void post_fuel_transaction(int mode, const std::uint8_t* record) = 0;
    virtual void update_dept_que(int mode, const std::uint8_t* record) = 0;
    virtual void report_line_out(int mode, int terminal, const char* line40) = 0;
};

}  // namespace pos::fs
