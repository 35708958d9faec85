// ORDER.INX, the index of open orders in index slot 2: ' ' + order number + six blanks names an
// open order's header record; '9' + target order + order names an order transferred into the
// target. Thirteen significant bytes; the record number is kept as a 16-bit value and the tag
// byte ((n / 65536) & 0x7F), tag 0xFF marking a deleted key.
#pragma once

#include <cstdint>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

inline constexpr int kOrderIndexSlot = 2;
inline constexpr char kOrderIndexName[] = "ORDER   INX";
inline constexpr char kOrderIndexFile[] = "ORDER.INX";
inline constexpr std::uint16_t kOrderIndexMinKeys = 2000;

// Results of setinx.
enum : int {
    SX_EXISTS = 0,
    SX_NEW = 1,
    SX_NONCUR = 2,
    SX_NOT_FOUND = 3,
    // Mode 0: the key could not be added (the index is full or failed); shown on the status view.
    SX_ADD_FAILED = 4,
};

// Mode 0 find or add (a '9' key points at *record, any other at the next free record), 1 delete
// (always SX_NOT_FOUND), 2 find only. SX_NOT_FOUND in every mode while slot 2 is not open.
int setinx(ServerContext& ctx, int mode, char prefix, const char* field1, const char* field2, long* record);

// create_order_index: room for at least the ORDER.QUE allocation; fails and changes nothing
// when the file exists. open_order_index: 1 when slot 2 is open afterwards.
int create_order_index(ServerContext& ctx);
int open_order_index(ServerContext& ctx);
void close_order_index(ServerContext& ctx);
// open_order_files: ORDER.QUE (journal rebuilt), then the index created when missing and opened.
int open_order_files(ServerContext& ctx);

// The record of the header of an order marked for transfer (state 'T', under the key '9' + its
// destination + its number) with the destination in `destination` (6 characters); 0 when the
// order is not marked.
long find_marked_order(ServerContext& ctx, const char* order, char* destination);

// Loads record n into the order header buffer and prepares it for a terminal. 1 or 0.
int load_order_header(ServerContext& ctx, long n);

// 'R': find (or create) the order named by the request in the message buffer and load its
// header; 'W': store the header in the buffer as a terminal returned it. 1 or 0. A marked order
// returned with its mark cleared (its transfer completed or refused) stands under its own number
// again, as the start-up rebuild would put it, and its transfer key goes.
int open_or_return_order(ServerContext& ctx, char code, int slot);
// The 'R' path for a number the caller has in hand: D1 and, for a '9' look-up, D2.
int open_order_by_number(ServerContext& ctx, const char* d1, const char* d2, bool two_fields, int slot);

// Makes the queue's and the totals' changes of one request durable.
void sync_queue_request(ServerContext& ctx);

}  // namespace pos::queues
