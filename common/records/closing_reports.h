// The day-end reports of the last closing (its facility statement and department totals, written
// as "RP05MMDD" and "RP09MMDD"). A terminal that shows a report deletes the file of its name
// before it asks for it and again once it has read it, and a report asked for later that day
// takes the same name: without a kept copy, showing report 05 after the closing on the same
// date would leave no trace of the closing's statement. The closing keeps a copy of each of its
// report files beside it (the name + ".CLS"); a requester's delete of such a report file puts the
// closing's report back in its place. Only the last closing's copies are kept: the next closing
// drops them.
#pragma once

#include <filesystem>

#include "platform/file.h"

namespace pos::shared {

// The kept copy of the closing's report file `report` (its name + ".CLS").
std::filesystem::path kept_closing_report(const std::filesystem::path& report);

// The closing's report file copied to its kept copy; false (and no copy) when it cannot be read or
// the copy cannot be written whole.
bool keep_closing_report(platform::FileSystem& fs, const std::filesystem::path& report);

// Drops the kept copy of `report` (a report of an earlier closing).
void drop_kept_closing_report(platform::FileSystem& fs, const std::filesystem::path& report);

// After `report` was deleted on a requester's word: when a kept copy of the last closing stands
// beside it, the closing's report is put back in its place. True when it was.
bool put_back_closing_report(platform::FileSystem& fs, const std::filesystem::path& report);

}  // namespace pos::shared
