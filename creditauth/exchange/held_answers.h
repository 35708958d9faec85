// Answers kept on disk from the moment the worker has made them until the main thread has written
// them back into the terminal's record: a credit program that ends in between (killed, the
// machine stopped) finds them at its next start and delivers them then, with the journal records
// of their exchange, instead of leaving the terminal without an answer or asking the host again.
// One file per file-server link and terminal, "C:\Pos\CRHELD" + link + "." + terminal (three
// digits), owner-only: the answered record (no card number or track is left in it) and the
// journal records of its exchange, which hold the request as it went to the host; or, before an
// answer, the mark of the request taken (its record without the card's data) and, once it went
// to a host, the journal records of the request as sent.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/credit_record.h"

namespace pos::cr {

struct HeldAnswer {
    RecordImage image{};  // the answered record, as it is written back
    std::vector<std::array<std::uint8_t, kJournalBodySize>> journal;
};

class HeldAnswers {
  public:
    // `windows_folder`: where the files live ("C:\\Pos"), resolved at each use; a folder that
    // resolves to nothing keeps nothing.
    explicit HeldAnswers(std::string windows_folder);

    // Written whole and synced before it returns; false when it could not be.
    bool keep(int link, int terminal, const HeldAnswer& answer);
    std::optional<HeldAnswer> load(int link, int terminal) const;
    void release(int link, int terminal);

    std::filesystem::path file(int link, int terminal) const;

  private:
    std::string folder_;
};

}  // namespace pos::cr
