/*
 * Sends the alerts of the flash totals to the context's show_error and their dump, line by line,
 * to its log.
 */
#include "fileserver/business/totals/business_totals.h"

namespace pos::biz {

BusinessTotals::BusinessTotals(queues::ServerContext& ctx) : ctx_(ctx), nonset_(ctx) {
    flash_.set_alert([this](std::string_view text) { ctx_.show_error(text); });
}

void BusinessTotals::dump_flash_totals() {
    flash_.dump_flash_totals([this](std::string_view line) { ctx_.log(line); });
}

}  // namespace pos::biz
