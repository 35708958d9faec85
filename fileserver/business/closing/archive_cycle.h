// The archive cycle of the system files at the end-of-day closing (stofd2): the order and data
// base journals, the order queue and its archives, the charge queue, the data base backup, the
// department queue and the LAN statistics logs each move one generation on, and the new day's
// files start. Every file action is logged under "[stofd2] "; a failed one is logged and the
// cycle goes on.
//
// The new day's order queue is written first, under its temporary name "Order00.Que", before
// the closing removes or renames anything (write_new_order_queue): a closing that cannot write
// it changes no file. The open orders are carried into it and its header is settled before the
// first rename of the queue files, and those renames run from a plan on disk (closing_progress.h)
// that a start finishes when a server ended part-way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fileserver/business/records/data_base_backups.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The new day's order queue before it becomes ORDER.QUE.
inline constexpr char kNewOrderQueueName[] = "Order00.Que";

// What the cycle takes from the location record "001601" and the file header record "001600".
struct CycleSettings {
    int generations = 7;                 // G, 7 to 9
    std::uint32_t queue_records = 10000; // N, at least 10 000
    int closing_time = 0;                // HHMM
    int last_order_number = 1000;
    bool have_file_header = false;       // "001600" read: its fields go into created archives
    std::uint8_t file_header[256] = {};

    // From the location record (offsets 146, 198 and 210), clamped as the cycle takes them.
    static CycleSettings from_location(const std::uint8_t* location, int last_order_number);
};

class ArchiveCycle {
public:
    ArchiveCycle(queues::ServerContext& ctx, DataBaseBackups& backups) : ctx_(ctx), backups_(backups) {}

    void set_settings(const CycleSettings& settings) { settings_ = settings; }
    const CycleSettings& settings() const { return settings_; }

    // The new day's queue: header and N-1 filler records, whole or not at all. False (logged)
    // when it could not be written; a stale one from an ended closing is replaced.
    bool write_new_order_queue();
    // The cycle. `status` is set to 1 at its start and left so (see closing_cycles.h).
    void stofd2(std::int16_t& status);
    // FUEL.QUE copied to Fuel1.que (nothing when FUEL.QUE is missing).
    void copy_fuel_queue();

    // Runs after each rename of the queue files is marked done; false stops the cycle there, as
    // a crash would (tests).
    std::function<bool(std::size_t)> after_rename;

private:
    template <typename... Args>
    void log(const char* format, Args... args) const;
    void make_header(std::uint8_t* r, bool file_header_fields, bool last_order) const;
    bool create_queue_file(const std::string& name, std::uint32_t records, bool file_header_fields);
    void cycle_journal(const char* live, const char* archive_base, bool removing_words);
    void create_missing_archives();
    void remove_temporary_names();
    void carry_open_orders();
    void settle_new_header();
    void cycle_order_queue();
    void cycle_charge_queue();
    void cycle_department_queue();
    void cycle_commun_logs();

    queues::ServerContext& ctx_;
    DataBaseBackups& backups_;
    CycleSettings settings_;
};

}  // namespace pos::biz
