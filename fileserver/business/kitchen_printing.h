// Kitchen printing as the file server wires it: the routing tables, the ticket formatter and the
// printed journal on the server's thread, the remote printer spool, and the routing worker that
// prints the spool on its own thread. It fills the kitchen seams of the later routines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fileserver/business/biz_shared.h"
#include "fileserver/business/journal_print.h"
#include "fileserver/business/kitchen_routing_tables.h"
#include "fileserver/business/kitchen_ticket.h"
#include "fileserver/business/spool_report.h"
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

    // Report 55 for the terminal at `address`: the port-5 text of remote printer `printer`.
    void spool_report(int address, int printer, const ReportLineOut& out);

    // KitchenSpool: a refused ticket is alerted on the status view and in the trace log.
    bool put_ticket(int printer, const std::string& bytes, const char* what) override;

    bool remote_printing_off() const { return remote_off_; }
    const RoutingTables& tables() const { return tables_; }
    routing::RemoteSpool& spool() { return spool_; }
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

    BizShared& s_;
    RoutingTables tables_;
    routing::RemoteSpool spool_;
    routing::CRoutingThread worker_;
    KitchenTicket ticket_;
    JournalPrinter journal_;
    std::uint8_t last_line_[128] = {};
    bool settings_loaded_ = false;
    bool tables_loaded_ = false;
    bool start_with_first_text_ = false;
    bool remote_off_ = false;
};

}  // namespace pos::biz
