// How every poster meets its deposit file and the archive: the file read for the checks and again
// for posting, and the search for the same deposit archived in the last 30 days, each failure
// written to the result log as the posters all write it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batchtools/posting/history_search.h"

namespace pos::batch {

struct PostingEnv;

// Writes one result line with the poster's batch fields.
using PosterLog = std::function<void(int kind, const std::string& message)>;

// The lines to check: false (FAILED "Error Opening: ...") when the file cannot be opened; a read
// error is logged ("Error Reading: ...") and the checks go on with the lines read.
bool ReadLinesToCheck(const PostingEnv& env, const PosterLog& log, std::vector<std::string>& lines);
// The lines to post: false with the FAILED line also on a read error, since part of a batch must
// never reach the host as if it were all of it.
bool ReadLinesToPost(const PostingEnv& env, const PosterLog& log, std::vector<std::string>& lines);
// 4 with FAILED "Duplicate Amt In: <name>" when a recent archived deposit has `values`, else 0.
int CheckArchiveForDuplicate(const PostingEnv& env, const PosterLog& log,
                             const std::vector<std::string>& values, const SummaryValues& summary);

}  // namespace pos::batch
