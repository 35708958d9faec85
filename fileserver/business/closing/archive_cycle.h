// The archive cycle of the system files at the end-of-day closing (stofd2): the order and data
// base journals, the order queue and its archives, the charge queue, the data base backup, the
// department queue, the fuel queue's copy and the LAN statistics logs each move one generation
// on, and the new day's files start. Every file action is logged under "[stofd2] ".
//
// The cycle comes in two parts, so that a full disk stops it before anything moves and a crash
// part-way is finished at the next start (closing_progress.h):
// - prepare() writes everything new under names of its own, while every file of the day stays
//   where it is: the new day's order queue "Order00.Que" with the open orders carried into it and
//   its header settled, the missing archives, the new charge queue "Charge00.Que", the copies of
//   FUEL.QUE and of the data base (".new"), the journal and the statistics log with what the
//   closing adds to them (".new"). Whole or not at all: when one of them cannot be written, what
//   was made is removed again and the closing does not start.
// - actions() lists the renames and removals that then move the day into its archives, taken
//   from a plan on disk.
//
// Until the plan is on disk, "Closing.New" lists every file the preparation makes, each name
// written and synced before its file is begun, and the process that makes them (whose temporary
// names carry its id). A server ended before its plan was written leaves the list behind; its next
// start removes what the list names (undo_unplanned_closing) and says the closing did not start:
// nothing of the day had moved, and the day goes on where it was.
//
// For the tests that end a server there, the preparation passes the test stop point
// (test_stop_point.h) "closing_making_<name>" once a name is in the list, before its file is begun
// ("closing_making_Order00.Que").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/records/data_base_backups.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The new day's order queue before it becomes ORDER.QUE, and the new charge queue before it
// becomes CHARGE.QUE.
inline constexpr char kNewOrderQueueName[] = "Order00.Que";
inline constexpr char kNewChargeQueueName[] = "Charge00.Que";
// The prepared copy of a file: its name with this after it.
inline constexpr char kPreparedSuffix[] = ".new";
// The list of the files the preparation made, while no plan names them.
inline constexpr char kClosingMadeName[] = "Closing.New";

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

// What the closing adds to the day's files and the new queue, beside the cycle's own.
struct CycleAdditions {
    // Records that follow the day's journal OrderQ.Seq in its archive (what the closing writes
    // into the day's queue).
    std::string journal_tail;
    // The statistics block that the closing appends to COMMUN.LOG.
    std::string commun_block;
    // The business day the request chose ("YYYYMMDD000000"), empty for none.
    std::string business_day;
};

class ArchiveCycle {
public:
    ArchiveCycle(queues::ServerContext& ctx, DataBaseBackups& backups) : ctx_(ctx), backups_(backups) {}

    void set_settings(const CycleSettings& settings) { settings_ = settings; }
    const CycleSettings& settings() const { return settings_; }

    // The new day's queue: header and N-1 filler records, whole or not at all. False (logged)
    // when it could not be written; a stale one from an ended closing is replaced.
    bool write_new_order_queue();
    // Everything new under names of its own (see above), from the day's files as they stand
    // (ORDER.QUE and the data base closed). False (logged) when something could not be written;
    // nothing it made is left then.
    bool prepare(const CycleAdditions& additions = {});
    // Removes what prepare() made (and Order00.Que), when the closing does not go on.
    void remove_prepared();
    // The plan on disk now names what was made: its list goes.
    void planned();
    // The renames and removals of the cycle, in its order: the journals, the order queue and its
    // archives, the charge queue, the data base backup, the department queue, the fuel queue's
    // copy and the LAN statistics logs.
    std::vector<CycleAction> actions() const;
    // The whole cycle standing alone: prepare, then the actions from a plan. `status` is set to
    // 1 at its start and left so (see closing_cycles.h).
    void stofd2(std::int16_t& status);

private:
    template <typename... Args>
    void log(const char* format, Args... args) const;
    void make_header(std::uint8_t* r, bool file_header_fields, bool last_order) const;
    bool create_queue_file(const std::string& name, std::uint32_t records, bool file_header_fields);
    bool create_missing_archives();
    void remove_temporary_names();
    bool carry_open_orders();
    bool settle_new_header(const std::string& business_day);
    bool create_missing_charge_archives();
    bool prepare_new_charge_queue();
    bool prepare_copy(const std::string& from, const std::string& to, const std::string& tail = {});
    bool prepare_data_base_copy();
    // Notes `name` in the list of what the preparation made, before its file is begun. False
    // (logged) when the list could not be written: nothing may be made then.
    bool note_made(const std::string& name);
    void add_journal_cycle(std::vector<CycleAction>& out, const char* live, const char* archive_base,
                           bool removing_words) const;

    queues::ServerContext& ctx_;
    DataBaseBackups& backups_;
    CycleSettings settings_;
    std::vector<std::string> created_;  // the names prepare() made
};

// The start's part, before a plan is finished or the day's files are opened: when a closing was
// ended before its plan was written, removes every file its list names (with what its process left
// under their temporary names) and the list, and answers true: that closing did not start. With a
// plan on disk the list goes alone, its files being the plan's. False when there was no list.
bool undo_unplanned_closing(queues::ServerContext& ctx);

}  // namespace pos::biz
