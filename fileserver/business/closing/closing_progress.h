// The renames of the order queue's archive cycle as a plan on disk. The plan is written and
// synced before the first rename, and each action is marked done once taken, so that a server
// ended part-way (a crash, a power cut) finishes the same renames at its next start, before it
// opens ORDER.QUE: otherwise the start would make an empty ORDER.QUE beside the day's queue
// left under a temporary name, and the next closing would delete that name.
//
// Renames never replace a file: a target that exists is refused and logged (the day's queue
// must never be renamed over an archive, nor an archive over it).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The plan's file in the server's working folder.
inline constexpr char kClosingProgressName[] = "Closing.Run";

struct CycleAction {
    enum Kind : char { kRename = 'R', kDelete = 'D' };
    Kind kind = kRename;
    std::string from;  // relative to the working folder
    std::string to;    // renames only
    // The log lines of the live cycle: printf formats taking the prefix and the names (a rename:
    // from, to; a delete: from) and, for the error line, the error number first.
    std::string note;
    std::string error;
};

// Renames `from` to `to` unless `to` exists (EEXIST) or `from` is missing (ENOENT: nothing to
// do). 0 when renamed, else the error number.
int rename_refusing_target(queues::ServerContext& ctx, std::string_view from, std::string_view to);

class CyclePlan {
public:
    CyclePlan(queues::ServerContext& ctx, std::string prefix) : ctx_(ctx), prefix_(std::move(prefix)) {}

    // Whether a plan lies on disk (a cycle that was not finished).
    bool pending() const;
    // Writes and syncs the plan; false (logged) when it could not be written.
    bool begin(const std::vector<CycleAction>& actions);
    // Takes the actions from the first not marked done, marking each, and removes the plan when
    // all are taken. `after` runs after each action is marked (its index), for tests that end a
    // cycle part-way; it returns false to stop there, as a crash would.
    void run(const std::function<bool(std::size_t)>& after = {});
    // Reads the plan on disk: its actions and how many are done. False when there is none or it
    // does not read (a plan cut short before its end line was never begun).
    bool load(std::vector<CycleAction>* actions, std::size_t* done) const;

private:
    void take(const CycleAction& action, bool live);
    bool mark_done();

    queues::ServerContext& ctx_;
    std::string prefix_;
    std::vector<CycleAction> actions_;
    std::size_t done_ = 0;
    bool live_ = false;
};

// The start-up's part: finishes a cycle a server left unfinished. True when there was one.
bool finish_interrupted_cycle(queues::ServerContext& ctx);

}  // namespace pos::biz
