// The end-of-day closing as a plan on disk ("Closing.Run"). Everything the closing writes is first
// made under names of its own (the new day's order queue, the copies of the fuel queue and the data
// base, the journal and the statistics with the closing's last records); then the plan is written
// and synced, listing every step that changes one of the site's files: the records written into
// the day's queue, the department roll, the fuel day roll, each rename and removal of the archive
// cycle, the kitchen dues' note and the closing program's start. Each step is marked done once
// taken, so that a server ended part-way (a crash, a power cut, a full disk) finishes the same
// steps at its next start, before it recreates CHARGE.QUE or opens ORDER.QUE, and a closing never
// starts over one that is not finished.
//
// Every step can be taken again: a rename whose source is gone was taken, a removal of a missing
// file was taken, a record write writes the same bytes at the same place, the fuel day roll zeroes
// what is zero, the dues' note names its closing. Renames never replace a file (a target that
// exists is refused and logged); the copies of files that are copies (Fuel1.que, POS-B) replace
// their old copy in one rename.
//
// The marks are one byte each, reserved when the plan is written and overwritten in place, so that
// marking needs no room on a full disk.
//
// For the tests that end a server inside a closing, the plan passes the test stop points
// (test_stop_point.h, nothing happens without their variables) "closing_step_0" once it is
// written and, after each step is marked, "closing_step_<steps done>" and a name of the step:
// "closing_<kind letter>_<source>" ("closing_R_Order00.Que"), "closing_dues", "closing_program".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The plan's file in the server's working folder.
inline constexpr char kClosingProgressName[] = "Closing.Run";
// A plan that does not read is kept aside here for the operator.
inline constexpr char kClosingProgressAsideName[] = "Closing.Bad";

struct CycleAction {
    enum Kind : char {
        kRename = 'R',   // from -> to, refused when `to` exists
        kReplace = 'M',  // from -> to, over an older `to` (a copy's new version)
        kDelete = 'D',   // from
        kRecord = 'W',   // 128 bytes (`data`) written as record `record` of `from`
        kFuelRoll = 'F', // the day roll of the fuel counters in `from`
        kDuesNote = 'K', // the kitchen dues told that the queue moved on (`from`: the closing's stamp)
        kProgram = 'P',  // the closing program `from` started in the folder `to`
    };
    Kind kind = kRename;
    std::string from;  // relative to the working folder
    std::string to;    // renames only
    // The log lines of the live closing: printf formats taking the prefix and the names (from, to)
    // and, for the error line, the error number first.
    std::string note;
    std::string error;
    long record = 0;
    std::string data;
    // Logged (live closing) once the step changed a file, with the prefix and the names.
    std::string done_note;
    // The prefix of this step's live lines, when not the plan's.
    std::string prefix;
};

// A step of the plan (the fields after `error` left empty).
CycleAction plan_step(CycleAction::Kind kind, std::string from, std::string to = {}, std::string note = {},
                      std::string error = {});

// Renames `from` to `to` unless `to` exists (EEXIST) or `from` is missing (ENOENT: nothing to
// do). 0 when renamed, else the error number.
int rename_refusing_target(queues::ServerContext& ctx, std::string_view from, std::string_view to);

// What takes the steps that are not file operations of the plan's own: the fuel day roll, the
// kitchen dues' note and the closing program. Each answers true when its step is done; a step
// whose routine is not given is done (a closing standing alone has none).
struct PlanSteps {
    std::function<bool(const CycleAction&)> fuel_roll;
    std::function<bool(const CycleAction&)> dues_note;
    std::function<bool(const CycleAction&)> program;
};

class CyclePlan {
public:
    CyclePlan(queues::ServerContext& ctx, std::string prefix, PlanSteps steps = {})
        : ctx_(ctx), prefix_(std::move(prefix)), steps_(std::move(steps)) {}

    // Whether a plan lies on disk (a closing that was not finished).
    bool pending() const;
    // Writes and syncs the plan with its marks reserved; false (logged) when it could not be
    // written, and then no file of it is there.
    bool begin(const std::vector<CycleAction>& actions);
    // Takes the steps from the first not marked done, marking each, up to `until` steps done (all
    // by default), and removes the plan once all are done. False when a step or its mark failed:
    // the plan stays, shown and logged, for the next start to take the step again. `after` runs
    // after each step is marked (with the step's index), for tests that end a closing part-way;
    // it returns false to stop there, as a crash would.
    bool run(const std::function<bool(std::size_t)>& after = {}, std::size_t until = SIZE_MAX);
    // Reads the plan on disk: its steps and how many are done. False when there is none or it
    // does not read.
    bool load(std::vector<CycleAction>* actions, std::size_t* done) const;

    std::size_t done() const { return done_; }
    std::size_t size() const { return actions_.size(); }
    // The first step of a kind at or after `from` (size() when none).
    std::size_t find(CycleAction::Kind kind, std::size_t from = 0) const;
    // The reason of the last failure ("" none).
    const std::string& failure() const { return failure_; }

private:
    const std::string& prefix_of(const CycleAction& a) const;
    bool take(const CycleAction& action, bool live);
    bool take_rename(const CycleAction& a, bool live, bool replace);
    bool take_delete(const CycleAction& a, bool live);
    bool take_record(const CycleAction& a);
    bool mark_done();
    void fail(const std::string& what);

    queues::ServerContext& ctx_;
    std::string prefix_;
    PlanSteps steps_;
    std::vector<CycleAction> actions_;
    std::size_t done_ = 0;
    std::uint64_t marks_at_ = 0;
    bool live_ = false;
    bool loaded_ = false;
    std::string failure_;
};

// The start-up's part: finishes a closing a server left unfinished, taking its other steps with
// `steps`. True when there was one; when one of its steps failed again the plan is still pending
// afterwards (CyclePlan::pending), and nothing may open the day's files.
bool finish_interrupted_cycle(queues::ServerContext& ctx, const PlanSteps& steps = {});

// The 128 bytes of a record as the plan keeps them (hexadecimal) and back.
std::string record_to_hex(const std::uint8_t* record, std::size_t n);
bool hex_to_record(std::string_view hex, std::string* bytes);

}  // namespace pos::biz
