/*
 * Reads the deposit file and searches the archive for the posters, turning each failure into a
 * result line through the `log` they pass in. Both readers call ReadDepositLines and differ only
 * in how they treat a read error.
 */
#include "batchtools/posters/poster_file.h"

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posters/posting_env.h"
#include "batchtools/posting/deposit_lines.h"
#include "platform/clock.h"

namespace pos::batch {

bool ReadLinesToCheck(const PostingEnv& env, const PosterLog& log, std::vector<std::string>& lines) {
    const DepositRead read = ReadDepositLines(env.deposit_file, lines);
    if (read == DepositRead::kOpenFailed) {
        log(kDepositFailed, poster_text::ErrorOpening(env.deposit_name));
        return false;
    }
    // The lines read so far are still checked, so a cut-off file may also log a missing trailer or
    // a bad count.
    if (read == DepositRead::kReadError) log(kDepositFailed, poster_text::ErrorReading(env.deposit_name));
    return true;
}

bool ReadLinesToPost(const PostingEnv& env, const PosterLog& log, std::vector<std::string>& lines) {
    const DepositRead read = ReadDepositLines(env.deposit_file, lines);
    if (read == DepositRead::kOk) return true;
    log(kDepositFailed, read == DepositRead::kOpenFailed ? poster_text::ErrorOpening(env.deposit_name)
                                                         : poster_text::ErrorReading(env.deposit_name));
    return false;
}

// An empty name from the search means no match; otherwise the name goes into the log line.
int CheckArchiveForDuplicate(const PostingEnv& env, const PosterLog& log,
                             const std::vector<std::string>& values, const SummaryValues& summary) {
    const std::string duplicate =
        CheckForDuplicateInHistoryFiles(env.archive_dir, values, summary, env.clock.now());
    if (duplicate.empty()) return 0;
    log(kDepositFailed, poster_text::DuplicateIn(duplicate));
    return 4;
}

}  // namespace pos::batch
