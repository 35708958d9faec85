// The terminal's own copy of each order it finishes, one file per order in the terminal's Pos
// folder ("ORD" + a letter + four characters + ".ord": the order's closing record, then its check
// lines, 128 bytes each), with the list of their names and a small table of recent orders that the
// drive-up and bump dialog reads. Files a day old go at start-up, and the list keeps the latest
// 100 names; a file is deleted only when its name is no longer in the list (an order written
// twice is listed twice). Card numbers are written masked to their last four digits: only the
// order list dialogs read the files.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/records/record_table.h"
#include "terminal/shell/files/file_ops_env.h"

namespace pos::shell {

inline constexpr char kOrderFileFolder[] = "C:\\POS";

// A card tender line of an order ('1' at byte 8, line type '6' card or '4' debit at byte 79, not
// a check tender: 'C' at byte 44) keeps only the last four characters of its card number (the
// 16 characters from byte 45), the ones before them 'x'. Other lines, and a line already masked,
// stay as they are.
void mask_card_number(std::uint8_t* line, std::size_t size);

class COrderLog {
  public:
    static constexpr std::size_t kNameLimit = 100;
    static constexpr std::time_t kAgeSeconds = 86400;
    static constexpr int kCheckLineTable = 6;
    static constexpr std::size_t kRecordBytes = 128;
    static constexpr int kRecentSlotsUsed = 9;
    static constexpr std::size_t kRecentSlotBytes = 20;
    static constexpr std::size_t kRecentBytes = 200;
    using RecentOrders = std::array<std::uint8_t, kRecentBytes>;

    COrderLog(FileOpsEnv& env, RecordTable& tables) : env_(env), tables_(tables) { recent_.fill(' '); }
    virtual ~COrderLog() = default;

    void ScanOrderFiles();
    // Request 507: n is the count of the order's lines in table 6; record n + 1 closes it.
    void WriteOrderFile(int n);
    // Flag 0 goes back to the first name, another value steps on; 1 while the position is at most
    // the count of names.
    int StepPosition(int flag);
    // 1 with the name at the position, 0 when there is none.
    int GetNameAtPosition(std::string* name) const;

    const std::vector<std::string>& names() const { return names_; }
    // The dialog reads and clears it.
    RecentOrders& recent_orders() { return recent_; }

  private:
    void append_name(const std::string& name);
    std::string path_of(const std::string& name) const;
    void record_recent(const std::string& name, const std::uint8_t* closing);

    FileOpsEnv& env_;
    RecordTable& tables_;
    int position_ = 0;
    std::vector<std::string> names_;
    RecentOrders recent_;
};

}  // namespace pos::shell
