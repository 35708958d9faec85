// Kitchen printing as the file server wires it: the routing tables, the ticket formatter and the
// printed journal on the server's thread, the remote printer spool, and the routing worker that
// prints the spool on its own thread. It fills the kitchen seams of the later routines.
//
// No ticket of a posted order is lost without a word. The posting notes the order in the ticket
// dues (ticket_dues.h) before it routes a line; what a request puts into the spool reaches the
// printers once the request is done (so that a server ending inside a posting leaves nothing
// printed that its start would print again), and a ticket is noted done once its printer has
// printed it. At start the tickets still owed are routed again from ORDER.QUE. A ticket the
// spool has no room for waits, in order, until the printer has made room. A line whose routing
// names a printer that cannot print it, a kitchen line whose terminal's routing names none (its
// order keeps owing its tickets when no printer took any), an order whose owed tickets cannot be
// found again, and a ticket thrown away are alerted on the status view, in the trace and event
// logs and on the console; the routing records and printers that cannot print are told so when
// they are loaded.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/kitchen/journal_print.h"
#include "fileserver/business/kitchen/kitchen_routing_tables.h"
#include "fileserver/business/kitchen/kitchen_ticket.h"
#include "fileserver/business/kitchen/spool_report.h"
#include "fileserver/business/kitchen/ticket_dues.h"
#include "fileserver/service/document/record_hooks.h"
#include "fileserver/service/routing/remote_spool.h"
#include "fileserver/service/routing/routing_thread.h"

namespace pos::biz {

class KitchenPrinting : public fs::KitchenRoutines, public KitchenSpool {
  public:
    explicit KitchenPrinting(BizShared& s, platform::FileSystem& fs = platform::default_fs());
    // Stops the worker when it still runs.
    ~KitchenPrinting() override;
    KitchenPrinting(const KitchenPrinting&) = delete;
    KitchenPrinting& operator=(const KitchenPrinting&) = delete;

    // Where the spool and the worker show status lines and write trace lines (from either
    // thread: the callee must be safe for that), and their clock.
    void set_outputs(routing::RoutingOutputs out);
    // The server takes orders as soon as its link is read, which may be before its state machine
    // starts the worker: with this set, the first text put into the spool starts it. (Tests that
    // run the worker's passes themselves leave it off.)
    void set_start_with_first_text(bool on) { start_with_first_text_ = on; }

    // ---- the seams ----
    // Loads the routing tables, the remote printing switch and the journal print mode.
    void load_printer_routing() override;
    // Makes the spool (so that the first order's tickets are not lost) and starts the worker,
    // unless it runs already.
    void start_routing_worker() override;
    void stop_routing_worker() override;
    // Mode 0: one order line (routed lines are counted); any other mode: the end of the order.
    void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) override;
    void journal_print_record(const std::uint8_t* record) override;
    void kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) override;
    // Puts what the request made into the spool (tickets and journal lines, in order).
    void release_tickets() override;
    // Routes again the tickets that orders still owe (start_routing_worker does it once).
    void route_owed_tickets();

    // Report 55 for the terminal at `address`: the port-5 text of remote printer `printer`.
    void spool_report(int address, int printer, const ReportLineOut& out);

    // KitchenSpool: the text waits for the end of the request (release_tickets).
    bool put_ticket(int printer, const std::string& bytes, const char* what) override;
    void ticket_dropped(const char* order, const std::string& why) override;

    bool remote_printing_off() const { return remote_off_; }
    const RoutingTables& tables() const { return tables_; }
    routing::RemoteSpool& spool() { return spool_; }
    TicketDues& dues() { return dues_; }
    // Text made but not yet in the spool: this request's, and what waits for room.
    std::size_t waiting_text() const;
    routing::CRoutingThread& worker() { return worker_; }
    KitchenTicket& ticket() { return ticket_; }
    JournalPrinter& journal() { return journal_; }
    // The printers' ports as the worker gets them (printer 1 first).
    std::array<int, kKitchenPrinters> printer_ports() const;

  private:
    void load_ticket_settings();
    // Orders may be posted before the server's state machine loads the tables (between the
    // registration reply and its next step): the first of them loads them and makes the spool.
    void ready_for_text();
    // The batch being served syncs the dues' notes ahead of its other files (once a batch).
    void sync_dues_with_batch();
    void route_with_header(int mode, std::int16_t& kitchen_count, const std::uint8_t* record,
                           const std::uint8_t* header);
    // An order's owed tickets, routed again from its records in ORDER.QUE.
    void route_again(const TicketDue& due);
    // Puts the waiting text into the spool while it has room (any thread).
    void pump_waiting();
    void ticket_done(int printer, long id, bool printed);
    // An alert: the status view (error), the trace log, the event log and the console.
    void alert(const std::string& text, const std::string& event);

    struct Text {
        int printer = 0;
        std::string bytes;
        long due = -1;  // the ticket's entry in the dues; -1 for journal lines
        std::string order;
        bool ticket = false;  // else a journal line
        bool told = false;    // that it waits for room
    };

    BizShared& s_;
    RoutingTables tables_;
    routing::RemoteSpool spool_;
    routing::CRoutingThread worker_;
    KitchenTicket ticket_;
    JournalPrinter journal_;
    std::uint8_t last_line_[128] = {};
    TicketDues dues_;
    long current_due_ = -1;          // the order being routed
    bool due_printers_known_ = false;
    bool dues_sync_noted_ = false;   // the batch syncs the dues' notes
    std::vector<Text> made_;         // this request's text
    mutable std::mutex waiting_mu_;  // the worker makes room from its thread
    std::deque<Text> waiting_;       // text the spool had no room for
    bool owed_routed_ = false;
    routing::RoutingOutputs out_;
    bool settings_loaded_ = false;
    bool tables_loaded_ = false;
    bool start_with_first_text_ = false;
    bool remote_off_ = false;
};

}  // namespace pos::biz
