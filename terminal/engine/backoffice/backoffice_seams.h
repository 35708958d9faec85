// The back office's seams: the routines its menu calls that later work builds. Until then each
// hook records its call in the seam log and tells the operator "Not available yet".
#pragma once

#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct BackofficeSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kBackoffice;
    BackofficeSeams();

    // Choice 14: the day's time-and-attendance transactions listed for correction.
    std::function<void(Engine&)> load_time_transactions;
};

inline BackofficeSeams& backoffice_seams(Engine& e) {
    return e.seams_of<BackofficeSeams>();
}

void load_time_transactions(Engine& e);

}  // namespace pos::engine
