// The routines of the table status table (table_status_table.h): updates from posted order
// records, bus updates and the reports to terminals through the report output.
#pragma once

#include <cstdint>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// init_table_status: all entries empty, logs "[crpt] Initializing 900 table entries".
void init_table_status(ServerContext& ctx);
// A table order's header whose opening time (bytes 4-7) is blank gets the current time HHMM.
// Part of tables_oq, which posting calls only after the header is stored; posting stamps the
// header with it before writing it, so that the stored header and the table agree.
void stamp_table_open_time(ServerContext& ctx, std::uint8_t* record);
// Updates the entry of the record's table (headers and order lines of table orders 1-899).
void tables_oq(ServerContext& ctx, std::uint8_t* record);
// Code = 1000 x bus digit + table number.
void tables_bus(ServerContext& ctx, int terminal, int code);
// Mode 0 every table in use, other modes only those changed since the last report.
void tables_rpt(ServerContext& ctx, int terminal, int mode);
void tables_open_rpt(ServerContext& ctx, int terminal);

}  // namespace pos::queues
