// CHARGE.QUE: the day's card and charge tender lines, copied from the orders as they are posted
// (and from ORDER.QUE by the start-up rebuild), in the container format of ORDER.QUE. Record 1
// counts the records written; the queue holds at most 9998 records and then refuses more with
// an alert instead of wrapping onto the day's first records.
#pragma once

#include <cstdint>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

inline constexpr char kChargeQueName[] = "Charge.Que";

// Creates the file anew: its header record and 999 empty records. 1, or 0 after a text.
int create_charge_que(ServerContext& ctx);
// Opens the file unless it is open; false after "Cannot open CHARGE.QUE : <reason>".
bool open_charge_que(ServerContext& ctx);
void close_charge_que(ServerContext& ctx);
// 1 when record n was read; 0 after its text.
int read_charge_que(ServerContext& ctx, long n, std::uint8_t* buf);
// CR LF at 126-127, then record n. 1 when written; 0 after its text.
int write_charge_que(ServerContext& ctx, long n, std::uint8_t* record);

// Whether an order line is a card or charge tender line that the queue collects.
bool charge_line_qualifies(const std::uint8_t* line);
// Appends a qualifying line, with its order's table or customer number in bytes 111-116.
void post_charge_record(ServerContext& ctx, const std::uint8_t* line);
// Appends a record as it stands after the last one (the record first, the counter after it).
// The record number written, or 0.
long append_charge_record(ServerContext& ctx, const std::uint8_t* record);

}  // namespace pos::queues
