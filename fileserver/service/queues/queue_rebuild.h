// The start-up rebuild: CHARGE.QUE and ORDER.INX are made anew, ORDER.QUE is made sure of
// (created with its header record, or its header record checked and repaired), and every record
// of ORDER.QUE is replayed through posting, so that the flash, non-resettable and department
// totals, the table status, the fuel data base, the charge queue and the index of open orders
// come back as they were.
//
// ORDER.QUE is the day's record: a damaged header record is repaired in place (or the file moved
// aside when it cannot be read), never deleted with the day in it. The day's other records are
// checked before the replay (queue_salvage.h): the records of a posting that a crash cut short
// are taken back, so they are neither posted nor left for a later order to expose, and a damaged
// or empty record among the orders never hides the orders after it.
#pragma once

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

inline constexpr char kOrderQueName[] = "order.que";
// Where a queue whose header record cannot be read at all is moved.
inline constexpr char kOrderQueAsideName[] = "ORDERBAD.QUE";

// Loads the values of "001601" and "001600" that the queues use (the data base start-up's
// step); the order-number counter starts at the base. False when "001601" cannot be read.
bool load_queue_settings(ServerContext& ctx);

// Leaves ORDER.QUE and the index closed, the next free record number set and the totals filled.
void rebuild_from_order_que(ServerContext& ctx);

// Names every address on the status view and fills the terminal table from the terminal records
// "17" + address; does its work on its first call only.
void load_terminal_table(ServerContext& ctx);

}  // namespace pos::queues
