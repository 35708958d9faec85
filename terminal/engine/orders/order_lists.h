// Customer orders: the order lists screen, where an operator types or looks up a customer by
// telephone number, the delivery history dialog of the window side shows the customer's records
// and chooses the order type, and the new order's header takes the customer and the type; the
// lists of the open to-go, delivery and assigned orders with their printout; and the delivery
// charge line of a delivery order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The customer's records (table 7 records 1 and 2, role "customer history"): "16" + the 20-
// character customer key, the second with "0001" at key positions 18-21.
namespace customer_record {
inline constexpr char kPrefix[] = "16";
inline constexpr std::size_t kKeyAt = 2;
inline constexpr std::size_t kKeyLength = 20;
// The second record's key: "0001" from position 18, which a longer customer key would overlap.
inline constexpr std::size_t kSubRecordAt = 18;
inline constexpr char kSubRecord[] = "0001";
inline constexpr std::size_t kLongestKey = kSubRecordAt - kKeyAt;  // 16
// The six 24-character fields the delivery history dialog shows: name, two address lines and
// the city in the first record (before its visit counts at 120), two information lines in the
// second (before its item lines at 90). The balance in cents (32-bit) after the first record's
// earlier orders.
inline constexpr std::size_t kFieldLength = 24;
inline constexpr std::size_t kFirstRecordFields[4] = {22, 46, 70, 94};
inline constexpr std::size_t kSecondRecordFields[2] = {22, 46};
inline constexpr std::size_t kBalance = 230;
// The first record's binary fields (the visits, counts and amounts from 120, the balance).
inline constexpr std::size_t kBinaryFrom = 120;
inline constexpr std::size_t kBinaryTo = kBalance + 4;
}  // namespace customer_record

// The delivery history dialog's record (200 characters, before the two customer records in the
// bridge buffer): byte 0 = 1, byte 1 = 6, six 24-character fields from 2, a blank 4-character
// field.
namespace delivery_dialog {
inline constexpr std::size_t kSize = 200;
inline constexpr std::size_t kFields = 2;
inline constexpr std::size_t kRecords = kSize;  // the two 256-byte customer records follow
inline constexpr std::size_t kBufferSize = kSize + 2 * 256;
}  // namespace delivery_dialog

// List kinds.
inline constexpr std::int16_t kListNone = 0;
inline constexpr std::int16_t kListChosen = 4;
inline constexpr std::int16_t kListOrderKeys = 6;
inline constexpr std::int16_t kListNewCustomer = 7;
// The lists of open orders by kind, with their names.
inline constexpr std::int16_t kAssignedOrders = 3;
inline constexpr std::int16_t kToGoOrders = 4;
inline constexpr std::int16_t kDeliveryOrders = 5;
inline constexpr char kAssignedOrdersName[] = "Assigned Orders";
inline constexpr char kToGoOrdersName[] = "List all To Go ";
inline constexpr char kDeliveryOrdersName[] = "List all Delivery";
// The delivery charge line.
inline constexpr char kDeliveryItem[] = "89999";
inline constexpr char kDeliveryText[] = "Delivery";
inline constexpr char kDeliveryQuantity[] = "    1.00";

// Cents as an amount "$$$$$.$$" (8 characters, right-justified; '-' before a negative one).
void amount_text_of_cents(std::int32_t cents, char* out);
// The cents of an amount field of n characters ("   12.50", "12.5", "  1250" whole units);
// digits past the second decimal are dropped.
std::int32_t cents_of_amount_field(const char* field, int n);

// select_order_from_list's results.
inline constexpr std::int16_t kListsContinue = 0;
inline constexpr std::int16_t kListsChosen = 1;
inline constexpr std::int16_t kListsLeave = 2;
inline constexpr std::int16_t kListsNotAllowed = -1;

// The order lists and the chosen order type are on (terminal options 198 above 0).
bool order_lists_on(const Engine& e);
// The delivery charge of the terminal's zone in cents (0: none).
std::int16_t delivery_charge_cents(const Engine& e);

// Mode 0 from the order-open screen, other modes (1-5) from the order screen. result: 0
// continue with the operator, 1 an order was chosen (its number in `number`), 2 leave, -1 a
// mode that has no lists.
void select_order_from_list_run(Engine& e, std::int16_t mode, char* number, std::int16_t& result);
// The chosen order type, the customer and the delivery zone into the order's header; false
// (nothing changed) when no type was chosen or the order's number is not the customer's.
bool apply_order_type_run(Engine& e);
// result 0: the dialog answered and both records were written and read back; 1 no answer; 2 an
// answer whose records could not be written (they stay in table 7).
void write_customer_records(Engine& e, std::int16_t& result);
// Both customer records of `key` (20 characters) blank, in table 7 with record number 0.
void new_customer_record(Engine& e, const char* key);
// result: the dialog's answer (0 none; 1-6 an order type).
void run_delivery_history(Engine& e, std::int16_t& result);
// result 0 a customer number was entered (in the order lists' customer), 1 left, 3-5 a list of
// open orders was asked for.
void find_customer_orders(Engine& e, std::int16_t& result);
// The operator's customer list in his employee image (only with the order lists on): mode 2
// closes the customer's entry, 3 the entries of the order's opening time, others add it.
void update_customer_list(Engine& e, std::int16_t mode, std::int16_t customer, std::int16_t value);
// The open orders of list `kind` (3-5); result 1 a delivery order was chosen (its number in
// `number`), 0 none.
void show_order_lists(Engine& e, std::int16_t kind, char* number, std::int16_t& result);
// The orders of list `kind` among the first `count` listed headers, the choice and the printout.
void list_open_orders(Engine& e, std::int16_t kind, int count, char* number, std::int16_t& result);
// Mode 1 after an item line: the delivery charge line, once, on a delivery order. Other modes
// (item entry): the terminal's delivery zone of a to-go or delivery order is remembered.
void add_delivery_charge_run(Engine& e, std::int16_t mode);

}  // namespace pos::engine
