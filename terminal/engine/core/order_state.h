// The order state that the order routines share: the settings they read, the operator signed on
// with his employee record image, the per-order flags and counters, this send's own copies of the
// header and of the employee image, the sign-on list and the order stream's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/engine/core/order_send_list.h"
#include "terminal/engine/core/server_layouts.h"

namespace pos::engine {

// Terminal and facility settings of the order routines. Program load fills the two that have a
// place among the parameter records: the sign-on dialog (terminal options 208) and the employee
// card prefix (the site code at location 252). The terminal identity comes from the terminal's
// number at each sign-on. The others have no place; they keep the values shown (a counter
// terminal without table numbering, help or local order numbers).
struct OrderSettings {
    std::int16_t resend_voids = 0;       // voids of lines never sent go to the server too
    std::int16_t table_numbering = 0;    // 1: every order number's digits 3-6 are its table number
    std::int16_t sign_on_dialog = 0;     // 1: operators sign on through the window side's dialog
    std::int16_t local_order_base = 0;   // 0: the server assigns new order numbers
    std::int16_t order_mode = 0;         // the terminal's order mode (2, 3, 9)
    std::int16_t hold_word = 0;          // 2: the terminal is held (message 31)
    std::int16_t help_enabled = 0;
    std::int16_t manager_help_enabled = 0;
    std::int16_t cards_required = 0;     // 1: operators sign on by card only
    std::int16_t asks_guests = 0;        // 1: a new order asks for the guest count
    std::int16_t check_mode = 0;         // 1 managers choose the checks, 2 no checks asked
    std::int16_t card_on_file = 0;
    std::int16_t restrict_opening = 0;   // 1: only classes 5 and 9 open new orders
    std::int16_t split_checks = 0;       // split checks are active
    std::int16_t check_print = 0;        // 1: the check key prints nothing more (order key 7)
    char single_check = ' ';             // the facility's single-check character
    char terminal_identity[2] = {' ', ' '};  // header bytes 16-17 of the orders opened here
    char level_digit = ' ';              // the terminal's level digit (header byte 110)
    // An employee card's leading characters: the location's 3-digit site code (none configured:
    // length 0).
    char employee_card_prefix[8] = {};
    std::int16_t employee_card_prefix_length = 0;
};

// The order lists' customer and the order type chosen for the next order: kept from the list
// screen until the order opens and takes them into its header, cleared for each new order.
struct OrderListChoice {
    // 0 none; 1-3 a list order type with its delivery zone; 4 and above an order chosen from a
    // list; 6 the order keys take over; 7 a new customer record is needed.
    std::int16_t list_kind = 0;
    char type = ' ';              // '1'-'6' (header byte 35); '5' to go, '6' delivery
    std::int16_t delivery = 0;    // 1: a delivery order (the delivery charge applies)
    std::int16_t zone = 0;        // the delivery zone 1-3 remembered at item entry
    std::int16_t charge_added = 0;
    char customer[20] = {};       // the customer key as entered, blank padded
    // The server's record numbers of table 7's two customer records (0: not stored yet).
    std::uint16_t record_numbers[2] = {};
    // The order's customer fields, from the customer's records.
    std::int32_t customer_balance = 0;  // cents
    char customer_name[24] = {};
    // The Delivery key: the customer's screen opens the delivery customer dialog straight away.
    bool history_first = false;
};

// What the last send attempt left for the check that decides whether it was posted after all.
struct SendAttempt {
    bool carried_lines = false;  // the header went out with function 4 and a line count
    char send_number[2] = {' ', ' '};
    char counts[9] = {};         // header bytes 99-107 as sent
    char order_number[6] = {};
    std::uint32_t record = 0;    // the order's header record in ORDER.QUE
    char header[kOrderHeaderSize] = {};  // the header as this attempt sent it
    // What the attempt carried: a repeated send that finds it posted finishes with these lines
    // (the operator's amount, the order stream, the table's order file).
    SendList list;
};

// The order host's feed as the engine follows it: the feed lines taken so far, the orders they
// make active, the orders whose items are still coming, and the keys of an order replayed into
// the check.
struct OrderFeed {
    static constexpr int kActiveEntries = 1000;
    static constexpr int kShownOrders = 100;
    static constexpr int kReplayBytes = 1000;
    static constexpr std::int16_t kEmptyEntry = -1;

    bool started = false;  // the first poll with the stream on has run
    std::int16_t polls = 0;  // the polls counted 1-100
    std::int16_t last_line = 0;  // the feed line last taken, 1-1000 (0: none yet)
    // Per feed line taken: its order number, negative when the order is not this terminal's or
    // closed, kEmptyEntry when empty. The cursor (1-1000) names the entry last written.
    std::int16_t active[kActiveEntries] = {};
    std::int16_t cursor = 0;
    std::int16_t shown[kShownOrders] = {};
    std::int16_t shown_count = 0;
    char prefix[4] = {'0', '0', '0', '0'};  // the order numbers' first digits this terminal takes
    // The keys of the order being replayed: its bytes before `replay_length` are given out
    // from `replay_position`.
    char replay[kReplayBytes] = {};
    std::int16_t replay_length = 0;
    std::int16_t replay_position = 0;
};

struct OrderFlow {
    OrderSettings settings;

    // The operator signed on: employee record image and what the screens keep of it.
    std::uint8_t employee[server_record::kSize] = {};
    char short_name[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    char manager_number[4] = {' ', ' ', ' ', ' '};
    char approving_number[4] = {' ', ' ', ' ', ' '};
    std::int16_t manager_mode = 0;  // 9 while a manager is signed in
    std::int16_t order_class = 0;

    // Per-order flags and counters.
    std::int16_t view_only = 0;
    std::int16_t recalled = 0;
    std::int16_t pending_mode = 0;
    std::int16_t order_changed = 0;
    std::int16_t entry_mode = 0;  // 0 digits typed, 2 chosen from a list, 4 waiting for input
    std::int16_t tax_at_open = 0;  // 1: the manager's option menu asked the next order's tax exemption
    std::int16_t pending_text_flag = 0;
    char pending_text[20] = {};
    std::int16_t transfer = 0;
    std::int16_t split_mode = 0;
    std::int16_t new_order = 0;
    std::int16_t timing_word = 5000;
    std::int16_t order_words[3] = {1, 1, 1};
    std::int16_t order_pending = 0;
    std::int16_t order_counter = 0;  // sends 1-9; at 10 the out-of-stock list is refreshed
    std::int16_t refresh_stock = 0;
    std::int16_t help_state = 0;
    std::int16_t idle_sign_off = 0;  // line 1 says the order number prompt waited in vain
    std::int16_t operator_entry_flag = 0;  // set by the order key 28 for operators whose record asks it
    // 0 none, 2 a recalled closed order may be re-opened, 3 a re-open is in progress.
    std::int16_t reopen_state = 0;

    // The number entry of the order-open screen.
    char entered[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    char list_entry[12] = {};
    std::int16_t digits = 0;
    std::int16_t table_number = 0;
    std::int16_t opening_time = 0;
    std::int16_t last_local_number = 0;

    // Sending: this send's own copy of the header and of the employee image from before the
    // send, kept apart from the check lines and from the saved headers of the working tables.
    char pre_send_header[kOrderHeaderSize] = {};
    std::uint8_t pre_send_employee[server_record::kSize] = {};
    SendAttempt last_attempt;
    bool status_reply_seen = false;      // a status poll was answered since the program started
    bool operator_write_failed = false;  // the operator record could not be written after a send
    bool operator_record_due = false;
    // A send was confirmed and its amounts are in the image: the sales history takes them from
    // the image from before the send.
    bool history_due = false;
    bool closed_by_send = false;  // this send closed the order (its table is free again)
    char pending_header[kOrderHeaderSize] = {};  // a pending order's header as fetched

    // Sign-on list: the 200 characters last given to the window side.
    char sign_on_list[200] = {};

    // The order stream.
    bool stream_started = false;  // the first record after program start went out
    std::vector<std::string> item_list;  // type-9 records waiting for a flush

    OrderListChoice lists;
    OrderFeed feed;
};

}  // namespace pos::engine
