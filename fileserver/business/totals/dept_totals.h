// DEPT0.QUE: the day's sales by department, 29-byte records (no header) in the order the
// departments were first posted, with an index in memory sorted by department number. Posting
// adds every order line to its department (class x 1000 + number) and each order's change,
// charged tips and tax to the order totals record 19999. Values are 10-digit packed decimal with
// three implied decimals; a negative one is the ten's complement of its magnitude.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

namespace dept {
inline constexpr std::size_t kRecordBytes = 29;
inline constexpr std::size_t kNumber = 0;        // u16 little-endian
inline constexpr std::size_t kSales = 2;         // 5 bytes BCD: cents x 10
inline constexpr std::size_t kUnits = 7;         // 5 bytes BCD: units x 1000
inline constexpr std::size_t kFrequency = 12;    // 5 bytes BCD: lines x 1000
inline constexpr std::size_t kDescription = 17;  // 12 characters, zero bytes until known
inline constexpr std::size_t kBcdBytes = 5;
inline constexpr int kBcdDigits = 10;
inline constexpr std::size_t kDescriptionBytes = 12;
inline constexpr int kMaxEntries = 1000;
inline constexpr int kOrderTotals = 19999;  // sales = change, units = charged tips, frequency = tax
inline constexpr int kUncategorized = 19998;
}  // namespace dept

inline constexpr char kDeptFileName[] = "DEPT0.QUE";

using DeptRecord = std::uint8_t[dept::kRecordBytes];

struct DeptEntry {
    std::int16_t number = 0;
    std::uint64_t position = 0;
};

// A tender line: media codes 91xxx-96xxx (cash, cards, charges).
bool tender_line(const std::uint8_t* line);
// The department of an order line: class (byte 98: '1', '2' or '9', else 1; always 9 for a
// tender line) x 1000 + the number in bytes 99-101 when it is 1 to 99, else 100.
int line_department(const std::uint8_t* line);

// Adds (add true) or subtracts each value x 10 to or from the record's three fields; a negative
// value turns its operation round.
void add_to_dept_record(bool add, std::int64_t sales, std::int64_t units, std::int64_t frequency, std::uint8_t* record);

class DeptTotals {
public:
    explicit DeptTotals(queues::ServerContext& ctx) : ctx_(ctx) {}

    // 0 open, 1 add the order line, 4 subtract it (a void), 2 end of order (record 19999), 3
    // close. Only while posting is live.
    void update_dept_que(int mode, const std::uint8_t* record);

    bool open_dept_file();
    void close_dept_file();
    bool is_open() const { return file_ != nullptr; }
    bool read_dept_record(int department, std::uint8_t* record);
    bool write_dept_record(int department, const std::uint8_t* record);
    bool add_dept_record(int department);
    const DeptEntry* find_dept_entry(int department) const;
    // The index in department order.
    const std::vector<DeptEntry>& entries() const { return index_; }

private:
    void build_dept_index();
    void refresh_dept_description(const DeptEntry& entry, std::uint8_t* record);
    bool read_item_description(int department, std::uint8_t* item);
    void post(int department, bool add, std::int64_t sales, std::int64_t units, std::int64_t frequency);
    void log(const char* format, int value) const;

    queues::ServerContext& ctx_;
    std::unique_ptr<platform::RandomFile> file_;
    std::vector<DeptEntry> index_;
    std::int64_t tips_ = 0;  // cents, the tips of the lines posted since the last end of order
};

}  // namespace pos::biz
