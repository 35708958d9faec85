// Moving orders: an order marked for transfer to another order (or for a new number) on the
// transfer screen, and the transfer completed when that other order is next opened: it takes
// the marked order's lines, and the marked order closes. The list of
// pending transfers is the server's report of the orders now open, read as report lines.
#pragma once

#include <cstdint>
#include <vector>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kTransferScreen = 0;
inline constexpr std::int16_t kTransferComplete = 1;
// Results.
inline constexpr std::int16_t kTransferLeft = 0;
inline constexpr std::int16_t kTransferRefusedAtEntry = 1;
inline constexpr std::int16_t kTransferFirstRestored = 2;
inline constexpr std::int16_t kTransferCompleted = 3;
// The open mode of a marked order whose destination could not be opened: nothing is opened.
inline constexpr std::int16_t kTransferNotOpened = 1;
inline constexpr int kTransferLineLimit = 800;
inline constexpr char kTransferSetComplete[] = "TRNSFR Set complete:  ";

// One line of the open-orders report as a transfer entry.
struct TransferEntry {
    int line = 0;  // report line number
    char from[6];
    char operator_number[4];
    char to[6];  // blank: no transfer pending
    int count = 0;
};

// The report's lines 4 and on that carry a count above 0 and a CR.
std::vector<TransferEntry> read_transfer_entries(Engine& e);
bool entry_has_to_order(const TransferEntry& t);

// Lists the entries (filter 1 only those without a to-order, 2 only those with one; an operator
// who is not a manager sees his own); empty 1 when nothing was listed. The listed entries are
// returned in list order.
std::vector<TransferEntry> list_transfers(Engine& e, std::int16_t filter, std::int16_t& empty);
// result 1 (refused) when the to-order already is a to-order in the list, or no entry carries the
// from-order without a to-order.
void check_transfer_pair(Engine& e, const char* from, const char* to, std::int16_t& result);
// result 1 (refused) when the new number already is a to-order in the list, when the chosen
// from- or to-order is blank, or when no entry pairs them.
void check_new_order_number(Engine& e, const char* from, const char* to, const char* new_number,
                            std::int16_t& result);

// Mode 0 the transfer screen (result 0 done or left, 1 refused at entry); mode 1 completes the
// marked order just opened (result 2 the first order restored, 3 the transfer completed).
void transfer_order_run(Engine& e, std::int16_t mode, std::int16_t& result);

}  // namespace pos::engine

namespace pos::engine {

// The order-open screen's open mode for an order just fetched: 2 open it, 3 a transfer into it
// was completed and the order goes on unchanged, 1 nothing opens (a marked order whose
// destination could not be fetched).
std::int16_t transfer_open_mode(Engine& e);
// A marked order's header fetched by its number, when the server's status query says the
// number is marked for transfer; false when the number names no marked order.
bool fetch_marked_order(Engine& e, const char* number);
// The order sent unchanged after a completed transfer: fetched again by its number; false when
// the pass ends (terminal 69, a failed fetch, a training operator's order with lines).
bool send_order_unchanged(Engine& e);
// The header of a marked order by its destination and its number; false when the server holds
// no such pair.
bool fetch_order_pair(Engine& e, const char* to, const char* from);

}  // namespace pos::engine
