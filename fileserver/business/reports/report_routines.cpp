/*
 * Joins the report object's parts to one server context, report area and title table, and passes
 * some calls on to other routines. Its flsram must load the titles before it hands title lines to
 * the flash totals, and passes the decimal setting to the nonset totals.
 */
#include "fileserver/business/reports/report_routines.h"

#include <cstring>

#include "fileserver/business/records/employee_records.h"
#include "fileserver/business/shared/report_records.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

constexpr std::size_t kDecimalSetting = 216;  // "001601": 2 shows amounts without a point

bool read_location_record(queues::ServerContext& ctx, std::uint8_t* record) {
    return read_keyed_record(ctx, "001601", record);
}

}  // namespace

void get_revision_text(char* destination) {
    static constexpr char kRevision[] = "  Revision 5.00  04-22-01  ";
    static_assert(sizeof kRevision - 1 == kRevisionTextBytes);
    std::memcpy(destination, kRevision, kRevisionTextBytes);
}

// output_ and lines_ are built on area_ and titles_, so the header has to keep those two declared
// before them.
ReportRoutines::ReportRoutines(queues::ServerContext& ctx, BusinessTotals& totals, fs::LaterRoutines& pending)
    : ctx_(ctx),
      totals_(totals),
      pending_(pending),
      output_(ctx, area_),
      lines_(ctx, area_, titles_),
      dept_(ctx),
      lan_(ctx) {}

void ReportRoutines::report_line_out(int mode, int terminal, const char* line40) {
    output_.report_line_out(mode, terminal, line40);
}

void ReportRoutines::journal_employee_shift(const std::uint8_t* before, const std::uint8_t* record) {
    // The biz:: prefix is needed: inside the class the plain name would find this method, not the
    // free function.
    biz::journal_employee_shift(ctx_, before, record,
                                [this](const std::uint8_t* r) { pending_.journal_print_record(r); });
}

void ReportRoutines::flsram() {
    titles_.reset();
    titles_.load(ctx_.resolve("titler.doc"));
    std::uint8_t location[256];
    // When record "001601" can't be read the setting is 0, and the unfilled buffer is not looked
    // at.
    decimal_setting_ = read_location_record(ctx_, location) ? platform::get_i16(location + kDecimalSetting) : 0;
    FlashTitles names;
    names.title35_line1 = titles_.line(35, 1);
    names.title35_line2 = titles_.line(35, 2);
    names.title40_line1 = titles_.line(40, 1);
    totals_.flash().flsram(ctx_, names);
    totals_.nonset().set_decimal_setting(decimal_setting_);
}

}  // namespace pos::biz
