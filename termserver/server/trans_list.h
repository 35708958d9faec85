// The per-terminal transaction spool. A terminal sends an order as its 128-byte header (Type 1
// function 4) and one Transaction frame per line; the spool gathers them into
// "C:\tdrive\trans%02d" (header, then the 128-byte records in arrival order, nothing else) and,
// after the last line, the program hands the set to the file server as function 16.
//
// The set is built under a temporary name beside the spool ("trans05.new") and renamed over the
// spool only when the last line is written, so the file server never reads half an
// order. Every spool error is a return value: the caller must not acknowledge a line that was
// not spooled, and a set with a failed line is refused until the terminal starts it again with a
// new header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "common/frames/term_msg.h"

namespace pos::ts {

// Spool file layout.
namespace spool {
inline constexpr std::size_t kRecordSize = 128;
inline constexpr std::size_t kHeaderPayload = 8;  // body offset of the header in the function-4 request
inline constexpr std::size_t kTransRecord = 5;    // body offset of the record in a Transaction frame
inline constexpr std::size_t kOrderIdSize = 26;   // header characters 0 to 25
inline constexpr std::size_t kCountOffset = 99;   // header characters 99 to 101
inline constexpr std::size_t kCountDigits = 3;
inline constexpr const char* kTempSuffix = ".new";
inline constexpr unsigned kPerms = 0640;  // lines may carry card numbers
}  // namespace spool

// Where the spool reports: the status view's message line and the trace log.
class SpoolObserver {
  public:
    virtual ~SpoolObserver() = default;
    virtual void show_message_line(int column, std::string_view text) = 0;
    virtual void trace(std::string_view line) = 0;
};

// "C:\tdrive\trans%02d" for a terminal address.
std::string spool_windows_path(std::int16_t terminal_addr);
// The transaction count of an order header: characters 99 to 101, a character that is not a
// digit counting as 0 ("0 5" is 5).
int header_transaction_count(const std::uint8_t* header);

class CTransList {
  public:
    enum class AddResult {
        kAdded,  // spooled, more lines expected
        kLast,   // spooled, the set is complete and the spool file is in place
        kError,  // not spooled (no set open, file error, or an earlier line of the set failed)
    };

    explicit CTransList(SpoolObserver& observer, platform::FileSystem& fs = platform::default_fs());

    // Starts the terminal's set with the order header of a function-4 request (body bytes 8 to
    // 135); the terminal address is the message's. An earlier set of this terminal is abandoned.
    // False when the spool could not be made (reported on the message line).
    bool CreateTransaction(const frames::CTermMsg& msg);
    // Appends the 128-byte record of a Transaction frame.
    AddResult AddTransaction(const frames::CTermMsg& msg);
    // Turns the last Transaction frame into the function-16 request and marks the set sent.
    void HandOver(frames::CTermMsg& msg);
    void MarkSent() { remaining_ = -1; }
    // Reports a spool file error: kind 1 create, 2 open, 3 write.
    void TransErrorAbort(int kind);

    // Transactions still expected; 0 at construction, -1 once handed over.
    std::int16_t remaining() const { return remaining_; }
    std::int16_t terminal_address() const { return terminal_address_; }
    const std::string& order_id() const { return order_id_; }
    // True while the set is arriving and no line of it failed.
    bool set_open() const { return remaining_ > 0 && !failed_; }
    const std::filesystem::path& spool_path() const { return path_; }
    const std::filesystem::path& temp_path() const { return temp_path_; }

  private:
    void fail(int kind);
    bool finish_set();
    std::string added_line(const char* prefix, const std::uint8_t* record) const;

    SpoolObserver& observer_;
    platform::FileSystem& fs_;
    std::int16_t remaining_ = 0;
    std::int16_t terminal_address_ = 0;
    bool failed_ = false;
    std::string order_id_;
    std::filesystem::path path_;
    std::filesystem::path temp_path_;
};

// The document's spool list: one CTransList per terminal that has sent an order, found by the
// message's address.
class SpoolList {
  public:
    explicit SpoolList(SpoolObserver& observer, platform::FileSystem& fs = platform::default_fs())
        : observer_(observer), fs_(fs) {}

    // Finds or makes the terminal's spool and starts its set (CreateTransaction's result).
    bool addActiveTrans(const frames::CTermMsg& msg);
    CTransList* findActiveTrans(const frames::CTermMsg& msg);
    CTransList* find(std::int16_t terminal_addr);
    std::size_t size() const { return lists_.size(); }

  private:
    SpoolObserver& observer_;
    platform::FileSystem& fs_;
    std::vector<std::unique_ptr<CTransList>> lists_;
};

}  // namespace pos::ts
