// What the receipt printing routines keep between calls: the terminal's print settings they read
// and the print state of the current order (header counters, copy kind, running sums, the slip
// item list).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

namespace pos::engine {

struct Engine;

inline constexpr int kSlipListSize = 19;

// Settings without a field of their own in the parameter records keep these values: 0, except
// the liquor/food breakdown (1 = off) and the masking mode (2 = always mask).
struct ReceiptSettings {
    std::int16_t print_mode = 0;  // the receipt routines set 2
    std::int16_t document_mode = 0;
    std::int16_t alternate_mark = 0;
    std::int16_t food_stamp_mark = 0;
    std::int16_t description_mode = 0;
    std::int16_t customer_banner = 0;  // 1: no customer-copy banner
    std::int16_t copy_label = 0;       // above 0: label store and office copies
    std::int16_t reference_blanking = 0;
    std::int16_t server_number_switch = 0;  // 1: no server number on the store line
    std::int16_t folio_switch = 0;
    std::int16_t logo_number = 0;
    std::int16_t logo_switch = 0;
    std::int16_t type9_margin = 0;
    std::int16_t type9_name_size = 0;
    std::int16_t voucher_mode = 0;
    std::int16_t masking_mode = 2;
    std::int16_t breakdown = 1;
    std::int16_t words_switch = 0;  // 2: amounts are also printed in words
    std::int16_t card_setting = 0;
    std::int16_t stamps_option = 0;  // 1: print the stamps earned
    std::int16_t copies = 0;         // above 0: a store copy follows the customer's
    std::int16_t single_copy = 0;    // 1: an order prints once (header column 45 't')
    std::int16_t code0_as_5 = 0;     // 1: the check slip of code 0 prints as code 5
    std::int16_t dollar_text = 0;    // above 0: a modifier's '$' text prints in its place on a check slip
    char store_number[3] = {' ', ' ', ' '};
    char lane_number[2] = {' ', ' '};
    char training = ' ';  // '9': training
    char no_reprint = ' ';  // '1': the current order is not printed again
    char trailer_texts[4][24] = {};
    std::int16_t trailer_blank_lines[4] = {};
    // The free receipt message is TRAILER.DOC as the load keeps it (DocumentState::trailer).
    ReceiptSettings() { std::memset(trailer_texts, ' ', sizeof trailer_texts); }
};

// Card details the tender code keeps for the check slip's tender lines (blank until a card tender
// gives them).
struct SlipCardDetails {
    static constexpr int kGiftEntries = 9;
    char debit_reference[8];
    char trace_number[8];
    char fee[8];        // amount text
    char cash_back[8];  // amount text
    char account_text[16];  // of a line of type '5'
    std::int16_t gift_count = 0;
    char gift_keys[kGiftEntries][8];  // equal to check-line columns 83-90
    char gift_references[kGiftEntries][2][8];
    SlipCardDetails() {
        std::memset(debit_reference, ' ', sizeof debit_reference);
        std::memset(trace_number, ' ', sizeof trace_number);
        std::memset(fee, ' ', sizeof fee);
        std::memset(cash_back, ' ', sizeof cash_back);
        std::memset(account_text, ' ', sizeof account_text);
        std::memset(gift_keys, ' ', sizeof gift_keys);
        std::memset(gift_references, ' ', sizeof gift_references);
    }
};

struct ReceiptState {
    std::int16_t header_pending = 0;
    std::int16_t header_counter = 0;
    std::int16_t duplicate_counter = 0;
    std::int16_t copy_kind = 0;  // 1 customer, 2 store, 3 or more office copy
    std::int16_t settlement = 0;
    std::int16_t banner_printed = 0;
    double printed_sum = 0;
    double house_sum = 0;
    // The printer of types 13-16 is reset once per program run.
    std::int16_t printer_reset_done = 0;
    // Order flags the header reads.
    std::int16_t receipt_state = 0;  // 1 print receipts, 2 skip special items
    // The duplicate flag is the reprint word that *Dup sets (FunctionModes::reprint_word).
    // The previous order's line count, kept by the send as it saves that order's header.
    std::int16_t previous_line_count = 0;
    std::int16_t recall_kind = 0;  // 1 previous-day order, 2 reviewed transaction
    std::int16_t recalled_order = 0;
    std::int16_t reprinting_document = 0;  // a reprint ran in document mode for this order
    std::int16_t gift_request = 0;
    // Amounts of the closing block that the discount and loyalty code and the tenders keep.
    double extra_change = 0;
    double coupon_savings = 0;
    double discount_savings = 0;
    double last_tender = 0;
    // The savings section of a reprint: its lines (the savings-lines store) and sums.
    std::int16_t savings_count = 0;
    double coupon_line_total = 0;
    char member_number[12] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::int16_t member_flag = 0;
    char check_digit = '1';
    // The slip item list: line numbers, negated for lines with '.' in column 67.
    std::int16_t slip_count = 0;
    std::int16_t slip_positive = 0;
    std::int16_t slip_lines[kSlipListSize] = {};
    // The card-voucher list: card tender lines to sign for.
    std::int16_t voucher_count = 0;
    std::int16_t voucher_lines[9] = {};
    // Set by the card purchase voucher when it prints tip lines; the charge slip's delivery order
    // then prints no tip, total or sign lines. Lives for one closing block.
    std::int16_t delivery_slip = 0;
    // The body's quantity-at-price text.
    char quantity_text[19] = {};
    std::int16_t quantity_present = 0;
    std::int16_t lines_printed = 0;
    // The slip dispatch: the order keys set print-by-check; the order screen's mode (5 and 9
    // reprint whatever the single-copy option says); the header as the last dispatch saw it.
    std::int16_t print_by_check = 0;
    std::int16_t order_screen_mode = 0;
    char dispatched_header[26] = {};
    // Per check digit 1-9: the check has lines (the dispatch narrows them to the card checks).
    std::uint8_t check_has_lines[9] = {};
    SlipCardDetails card_details;
};

// Orders other terminals queued for this terminal's printer, polled while the terminal idles.
struct RemoteOrderState {
    std::int16_t idle_counter = 0;
    std::int16_t busy = 0;  // the record readers consult it
    std::int16_t copy_count = 0;
};

struct ReceiptPrint {
    ReceiptSettings settings;
    ReceiptState state;
    RemoteOrderState remote;
    // The server's line transfer (request kind, argument) into the check lines; until it is built
    // it records its call and loads nothing (out 3, as with no data).
    std::function<void(Engine&, std::int16_t kind, std::int16_t report, std::int16_t argument, std::int16_t& out)>
        read_server_sequence;
    // One check's slip as the slip dispatch asks for it: print_check_slip_body.
    std::function<void(Engine&, std::int16_t code)> check_slip_body;
    ReceiptPrint();
};

}  // namespace pos::engine
