// NONSET.tkv: the totals that no closing resets (sales, tax and X-sales since the file was
// created, in 14-digit packed decimal) and the running non-resettable transaction number. 71
// records of 128 bytes; record 0 holds the grand totals, records 1-31 the totals of terminal
// address n + 1 (read by report 08 only). A file of the wrong size or with a damaged record 0
// is kept aside and rebuilt at the opening, with an alert (nonset_repair.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

namespace ns {
inline constexpr std::size_t kRecordBytes = 128;
inline constexpr int kRecords = 71;
inline constexpr std::size_t kSales = 0;        // 7 bytes BCD, cents
inline constexpr std::size_t kTax = 10;         // 7 bytes BCD
inline constexpr std::size_t kNextNumber = 20;  // u32 little-endian, record 0
inline constexpr std::size_t kTime = 30;        // "HHMMSS"
inline constexpr std::size_t kDate = 40;        // "MMDDYY"
inline constexpr std::size_t kXSales = 61;      // 7 bytes BCD
inline constexpr std::size_t kFormat = 125;     // 'Z': the totals are packed decimal
inline constexpr std::size_t kBcdBytes = 7;
inline constexpr int kBcdDigits = 14;
inline constexpr std::uint32_t kLastNumber = 999999;
inline constexpr int kXSaleMax = 250;
inline constexpr int kReportRecords = 32;
}  // namespace ns

inline constexpr char kNonsetName[] = "NONSET.tkv";
inline constexpr char kXSaleTableName[] = "xsale.tab";

class NonsetTotals {
  public:
    explicit NonsetTotals(queues::ServerContext& ctx) : ctx_(ctx) {}

    // 0 opens (creating the file and converting records of the older format), 1 posts a record
    // of ORDER.QUE with the order header in the context, 2 closes. -1 when the file cannot be
    // opened.
    int update_nonset_totals(int mode, const std::uint8_t* record);
    // The next transaction number as four base-40 characters, made durable before it is handed
    // out. -1 (nothing written) when the file is not open.
    int assign_nonset_number(char* field4);
    // Report 08 to the requesting terminal; `all_switch` 0 lists every terminal's record.
    void nonset_report(int all_switch);
    // The location setting of "001601" bytes 216-217; 2 shows the report's amounts without point.
    void set_decimal_setting(int setting) { decimal_setting_ = setting; }

    bool is_open() const { return file_ != nullptr; }
    bool sync();
    bool sync_on_any_thread() const { return file_ && file_->sync_on_any_thread(); }
    const std::vector<std::int16_t>& xsale_table() const { return xsale_; }

  private:
    int open();
    bool check_existing(const std::filesystem::path& path);
    std::string keep_aside(const std::filesystem::path& path);
    bool read_record(int n, std::uint8_t* record);
    bool write_record(int n, const std::uint8_t* record);
    void load_xsale_table();
    void post_header();

    queues::ServerContext& ctx_;
    std::unique_ptr<platform::RandomFile> file_;
    std::vector<std::int16_t> xsale_;
    int decimal_setting_ = 0;
    bool unsynced_ = false;
};

}  // namespace pos::biz
