// Records that the file server appends to ORDER.QUE at the next free record on its own
// account: control records, and records handed in whole (the queue append of the Type 2 file
// functions).
#pragma once

#include <cstdint>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// Control codes and their names.
inline constexpr int kControlNone = 0;
inline constexpr int kControlReportRequest = 1;  // "Rpt Req "
inline constexpr int kControlRelease = 2;        // "Release Concurrency"

// A control record (kind '3') stamped with the current time, its link field still blank.
void make_control_record(ServerContext& ctx, int terminal, int code, long number1, long number2, std::uint8_t* record);
// Writes a control record (kind '3') at the next free record and advances it. The record
// number written, or 0 when the queue refused it (the number is then not taken).
long append_order_control_record(ServerContext& ctx, int terminal, int code, long number1, long number2);
// Writes the record with its link field set at the next free record and advances it; the
// record number, or 0.
long append_order_record(ServerContext& ctx, std::uint8_t* record);

}  // namespace pos::queues
