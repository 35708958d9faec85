// The stand-in for the routines of later work (reports, closing, communication statistics,
// fuel): each call is noted, with its arguments, and nothing else is done. Kitchen routing goes
// to kitchen printing when the program has wired it, and is noted like the others when not.
// The dispatch therefore treats every report and command as one that is not available: no
// reply, no file. The program traces the calls; tests read them back. Only the latest calls are
// kept (a server runs for days), with the count of all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/document/record_hooks.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::fs {

class LaterRoutinesRecorder : public LaterRoutines {
public:
    // `ctx` gives the request being served (report numbers, addresses) to the notes.
    explicit LaterRoutinesRecorder(const queues::ServerContext& ctx) : ctx_(ctx) {}

    void set_trace(std::function<void(std::string_view)> trace) { trace_ = std::move(trace); }
    // Kitchen printing, once it is wired: its calls go there instead of being noted.
    void set_kitchen(KitchenRoutines* kitchen) { kitchen_ = kitchen; }
    static constexpr std::size_t kKept = 256;

    const std::vector<std::string>& calls() const { return calls_; }
    std::size_t total_calls() const { return total_; }
    void clear() { calls_.clear(); }

    void report_dispatch() override;
    void write_commun_log(int interval) override;
    void clear_commun_counters() override;
    void count_intake_error(int address) override;
    void copy_pos_r_to_pos_b() override;
    void copy_sku_r_to_sku_b() override;
    bool closing() override;
    void load_printer_routing() override;
    void start_routing_worker() override;
    void stop_routing_worker() override;
    void flsram() override;
    void open_fuel_data_base() override;
    void build_fuel_index_record() override;
    bool fuel_pump_list_loaded() override { return false; }
    void serve_fuel_pump_list(const std::uint8_t* key, int mode) override;
    void journal_employee_shift(const std::uint8_t* before, const std::uint8_t* record) override;
    void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) override;
    void journal_print_record(const std::uint8_t* record) override;
    void kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) override;
    void release_tickets() override;
    void post_fuel_transaction(int mode, const std::uint8_t* record) override;
    void update_dept_que(int mode, const std::uint8_t* record) override;
    void report_line_out(int mode, int terminal, const char* line40) override;

private:
    void note(std::string call);

    const queues::ServerContext& ctx_;
    KitchenRoutines* kitchen_ = nullptr;
    std::function<void(std::string_view)> trace_;
    std::vector<std::string> calls_;
    std::size_t total_ = 0;
};

}  // namespace pos::fs
