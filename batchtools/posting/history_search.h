// The search of the deposit archive for a deposit already posted: files named "C<yymmdd>.<nnn>"
// dated within the last 30 days are opened, their first summary record (the poster's header or
// trailer) is read as the current batch's is, and the poster's values (transaction count and
// amount) are compared without regard to case. A file still being written (a temporary name of
// the writer, "C<yymmdd>.<nnn>.tmp<pid>") is no deposit and is never compared.
//
// Beside the posted deposits the archive folder keeps the batches whose closing message went out
// and whose answer never came ("Unanswered.<nnn>", a copy of the deposit file each): whether the
// host took them is unknown, and a run finds them by the same comparison.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::batch {

// The values a poster compares, read from a line that is its summary record; nothing for any
// other line.
using SummaryValues = std::function<std::optional<std::vector<std::string>>(std::string_view line)>;

// True when the archive name's date ("C" yy mm dd, yy below 70 meaning 20yy) at local midnight
// plus `days` days is not earlier than `now`; false for a name that gives no date.
bool CheckFileDateRange(std::string_view file_name, int days, std::time_t now);

// True when the first summary record of `file` has `values` (case-insensitively); a file that
// cannot be opened, or has no summary record, is no duplicate.
bool CheckSingleHistoryFileForDuplicate(const std::filesystem::path& file,
                                        const std::vector<std::string>& values, const SummaryValues& summary);

// The name (without folder) of the first recent archive file that duplicates `values`; empty
// when none does or the folder cannot be listed.
std::string CheckForDuplicateInHistoryFiles(const std::filesystem::path& archive_dir,
                                            const std::vector<std::string>& values,
                                            const SummaryValues& summary, std::time_t now);

// "Unanswered": the base name of the marks of batches sent without an answer.
inline constexpr char kUnansweredBase[] = "Unanswered";

// The name of the first mark of a batch sent without an answer that has `values`, whatever its
// age; empty when none does.
std::string FindUnansweredBatch(const std::filesystem::path& archive_dir, const std::vector<std::string>& values,
                                const SummaryValues& summary);

}  // namespace pos::batch
