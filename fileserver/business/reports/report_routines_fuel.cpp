// The fuel routines of the later routines: the fuel data base once the program has wired it,
// else the stand-in that notes the calls.
#include "fileserver/business/fuel/fuel_data_base.h"
#include "fileserver/business/reports/report_routines.h"

namespace pos::biz {

void ReportRoutines::open_fuel_data_base() {
    if (fuel_) return fuel_->open_fuel_data_base();
    pending_.open_fuel_data_base();
}

void ReportRoutines::build_fuel_index_record() {
    if (fuel_) return fuel_->build_fuel_index_record();
    pending_.build_fuel_index_record();
}

bool ReportRoutines::fuel_pump_list_loaded() {
    return fuel_ ? fuel_->fuel_pump_list_loaded() : pending_.fuel_pump_list_loaded();
}

void ReportRoutines::serve_fuel_pump_list(const std::uint8_t* key, int mode) {
    if (fuel_) return fuel_->serve_fuel_pump_list(key, mode);
    pending_.serve_fuel_pump_list(key, mode);
}

void ReportRoutines::post_fuel_transaction(int mode, const std::uint8_t* record) {
    if (fuel_) return fuel_->post_fuel_transaction(mode, record);
    pending_.post_fuel_transaction(mode, record);
}

}  // namespace pos::biz
