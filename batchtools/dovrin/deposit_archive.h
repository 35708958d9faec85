// The deposit archive: every posted deposit file is kept as "C<yymmdd>.<nnn>" in the archive
// folder, where the duplicate search of later runs finds it. A batch whose closing message is
// about to go is first kept as "Unanswered.<nnn>" in the same folder (the mark that it was sent
// and its answer is not known yet); the host's acceptance renames that copy to its archive name,
// a refusal removes it, and an answer that never comes leaves it for later runs to find.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace pos::platform {
class FileSystem;
}

namespace pos::batch {

// "C050321" for 21 March 2005.
std::string ArchiveBaseName(const std::tm& local);

// The first of "<base>.001" to "<base>.998" that does not exist in `folder`; ".998" when all do
// (it is overwritten then).
std::string ArchiveFileName(const std::filesystem::path& folder, const std::string& base);

struct ArchiveOutcome {
    bool deposit_found = false;  // the deposit file exists
    bool copied = false;
    std::string name;  // the archive file's name in the folder, empty when none was chosen
};

// Copies `deposit_file` into `folder` (made, one level, when missing) under the next free name of
// `local`'s day. The copy is written under a temporary name, readable by its owner only, and
// renamed, so that a reader never meets half a deposit. Nothing is copied (and nothing chosen)
// when the deposit file does not exist.
ArchiveOutcome ArchiveDepositFile(platform::FileSystem& fs, const std::filesystem::path& deposit_file,
                                  const std::filesystem::path& folder, const std::tm& local);

// Writes the mark of a batch sent without an answer yet: a copy of `deposit_file` in `folder`
// (made, one level, when missing) as `name`, or when `name` is empty as the first free
// "Unanswered.<nnn>"; written under a temporary name, synced and renamed (the rename synced).
ArchiveOutcome WriteUnansweredMark(platform::FileSystem& fs, const std::filesystem::path& deposit_file,
                                   const std::filesystem::path& folder, const std::string& name);

// The mark becomes the posted deposit: renamed (synced) to the next free archive name of
// `local`'s day.
ArchiveOutcome RecordMarkAsPosted(platform::FileSystem& fs, const std::filesystem::path& folder,
                                  const std::string& mark, const std::tm& local);

// Removes what a run ended while writing left in `folder`: the temporary files of archive copies
// and marks whose writer is no longer running.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace pos::batch
