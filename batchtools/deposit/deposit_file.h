// The deposit file Credit.Dat, built in memory line by line and written whole: a text file whose
// line feeds end in CR LF, created under a temporary name (owner read and write only: it holds
// card numbers) and renamed over the old one once complete, so that the posting program never
// finds half a batch.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pos::platform {
class FileSystem;
}

namespace pos::batch {

inline constexpr const char* kDepositFileName = "Credit.Dat";

class DepositFile {
  public:
    // Appends `text` as a text-mode write: every '\n' becomes CR LF, other bytes stay.
    void Write(std::string_view text);
    const std::string& bytes() const { return bytes_; }

    // Writes the file under a temporary name in the same folder (mode 0600), syncs it and renames
    // it over `path`. False when any step fails; a failure leaves no deposit file at all (see
    // Discard).
    bool Commit(platform::FileSystem& fs, const std::filesystem::path& path) const;

    // A writer that fails once it has read its charge file leaves no deposit file: an older batch
    // left in its place would be posted a second time by a caller that missed the exit code.
    static void Discard(platform::FileSystem& fs, const std::filesystem::path& path);

  private:
    std::string bytes_;
};

}  // namespace pos::batch
