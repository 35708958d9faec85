// The operator's new card batch number: the value "Next Batch Nbr" of the credit settings key,
// offered in the batch number dialog, written back and noted in the deposit result log
// C:\Pos\Cmn.Log, so that the log shows where the numbering was reset. The batch tools read and
// advance the same value from their own processes: the last writer wins; each write is whole.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace pos::backoffice {

inline constexpr const char* kNextBatchValue = "Next Batch Nbr";
inline constexpr const char* kDepositLog = "C:\\Pos\\Cmn.Log";
inline constexpr int kMinBatchNumber = 1;
inline constexpr int kMaxBatchNumber = 999;
// The system error code of a file that another writer holds locked.
inline constexpr int kSharingViolation = 32;

// The batch number dialog's check of its field: the number, or nullopt with the framework's range
// message in `message`.
std::optional<int> check_batch_number(std::string_view field, std::string* message);

// The log line for `number` written at `when`: "MM-DD-YY HH:MM:SS SET BATCH NBR  0045", 30
// blanks and CR LF.
std::string batch_number_log_line(int number, std::time_t when);

// Appends `line` to the log under an exclusive lock, creating the log when missing. 0 when
// written; otherwise the system error code, with `writing` telling whether the open or the write
// failed.
int append_to_deposit_log(std::string_view line, bool* writing, std::string_view windows_path = kDepositLog);

// What the window gives the command: OK boxes and the batch number dialog.
class BatchNumberUi {
  public:
    virtual ~BatchNumberUi() = default;
    virtual void message_box(std::string_view text) = 0;
    // The dialog offering `offered`: the number confirmed with OK (checked by check_batch_number),
    // nullopt for Cancel.
    virtual std::optional<int> ask_batch_number(int offered) = 0;
};

// The whole command: reads the number, asks, writes it and the log line.
void set_new_batch_number(BatchNumberUi& ui, platform::Registry& registry);

// The number offered for a stored value: its leading digits, 1 when that is 0.
int offered_batch_number(std::string_view stored);

}  // namespace pos::backoffice
