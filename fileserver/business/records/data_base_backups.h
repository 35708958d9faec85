// The data base's backup copies on the server's share: POS-R and its index copied whole to POS-B
// and POS-B.XXX (the SKU data base, when one is open, to SKU-B), with the data base closed for the
// copy and opened again after it. Terminals fetch the copies as their local data base.
#pragma once

#include <string>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

class DataBaseBackups {
public:
    explicit DataBaseBackups(queues::ServerContext& ctx) : ctx_(ctx) {}

    // Command "POS-R => POS-B". Both copies are made under names of their own and replace the
    // old pair only when both are whole, so that a terminal never fetches a new data file with
    // yesterday's index.
    void copy_pos_r_to_pos_b();
    // POS-R and POS-R.XXX copied whole to the two names (each written under a temporary name and
    // renamed), with the data base closed for the copy and opened again after it when it was
    // open. False (shown and logged) when either could not be copied; neither is left then.
    bool copy_pos_r_pair_to(const std::string& data_name, const std::string& index_name);
    // Command "SKU-R => SKU-B": nothing unless the SKU data base is open beside POS-R.
    void copy_sku_r_to_sku_b();

    // Copies the file of one 11-character fixed name (8 + 3, blank padded) over another. The copy
    // is written under a temporary name and renamed over the old one, so that a terminal never
    // fetches half a backup and a failed copy keeps the previous one.
    bool copy_fixed_name_file(const char* from11, const char* to11);

private:
    bool copy_file(const std::string& from, const std::string& to);
    void reopen_pos_r();
    // A copy or a reopen that failed: logged and shown (the server runs on without its data
    // base otherwise unnoticed).
    void report_failure(const char* what);

    queues::ServerContext& ctx_;
};

}  // namespace pos::biz
