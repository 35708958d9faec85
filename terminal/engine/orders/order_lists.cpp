// The order lists screen: the customer typed or looked up, the customer screen with the delivery
// history dialog, the order number made from the customer's telephone number, and the chosen
// order type applied to the header of the order that opens.
#include "terminal/engine/orders/order_lists.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

namespace cr = customer_record;
namespace pr = parameter_record;

constexpr std::uint8_t kListsClearKey = 20;
constexpr std::uint8_t kListsEnterKey = 13;
constexpr std::uint8_t kListsBackKey = 21;
constexpr std::uint8_t kListsHistoryKey = 6;
constexpr std::uint8_t kListsStartOverKey = 5;
constexpr std::uint8_t kListsAcceptKey = '!';
constexpr std::uint8_t kListsOperatorKey = '"';
// '#', '$', '(': the list order types 1-3 (with their delivery zone).
constexpr std::uint8_t kListTypeKeys[3] = {'#', '$', '('};
// Soft-key screens: the customer entry (the three lists' keys 3-5), the customer screen.
constexpr std::int16_t kEntryScreen = 17;
constexpr std::int16_t kCustomerScreen = 11;
constexpr std::int16_t kCustomerDigits = 10;
// The two arrays lie side by side and share their index: 25 two-byte numbers fill bytes 152-201,
// and the value of entry i stands at 202 + 2 * i.
constexpr std::size_t kOpenOrderTables = 152;  // employee image: 25 numbers, then their values
constexpr std::size_t kOpenOrderValues = 202;
constexpr int kOpenOrderEntries = 25;

// The entry area comes first on the prompt line, as on the system's other prompts.
constexpr char kNumberPrompt[] = "xxxxxxxxxx Customer Phone #";
constexpr char kKeyPrompt[] = "xxxxxxxxxxxxxxxx Phone/Key";
constexpr char kKeyTooLong[] = "Key over 16 chars";
constexpr char kFoundText[] = "Customer found";
constexpr char kNewText[] = "New customer";
constexpr char kCustomerPrompt[] = "ACCEPT, History, CLEAR";

// Pads the text with blanks to the full prompt line, so nothing of a longer earlier prompt stays
// visible. The text must fit in kPromptLine characters, as the copy does not check it.
void show_prompt_words(Engine& e, const char* text) {
    char line[kPromptLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, text, std::strlen(text));
    show_prompt_text(e, line, sizeof line);
}

void show_line1(Engine& e, const char* text) {
    display_text(e, text, static_cast<std::int16_t>(std::strlen(text)));
}

// Takes a byte offset within the parameter record, not an index: an offset 6 bytes past
// kOptionWords reads option_words[3].
std::int16_t option_word(const Engine& e, std::size_t offset) {
    return e.state.facility.loaded.option_words[(offset - pr::kOptionWords) / 2];
}

// The entry's characters before trailing blanks.
int used_length(const char* text, int n) {
    while (n > 0 && text[n - 1] == ' ') --n;
    // An all-blank text gives 0, which the callers take as nothing typed. Blanks between
    // characters count: "A B  " with n = 5 gives 3.
    return n;
}

// Needs kKeyLength readable characters at the source, padded with blanks by the caller. The rest
// of the key is blank too, so the same customer gives the same key each time.
void customer_key(const char* customer, char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    std::memcpy(key, cr::kPrefix, 2);
    std::memcpy(key + cr::kKeyAt, customer, cr::kKeyLength);
}

// The record the last read brought into table 7 at `n`, its record number kept for the write.
void keep_record(Engine& e, int n) {
    // Table entries count from 1 and record_numbers from 0, so n = 2 stores its number in
    // record_numbers[1]. Both must be taken before the next server read, which brings its record
    // into the same shared image.
    const ServerLink& s = e.state.server;
    e.state.tables.write(Role::kCustomerHistory, n, s.record);
    e.state.orders.lists.record_numbers[n - 1] = platform::get_u16(s.record + server_record::kRecordNumber);
}

// Step 3: the customer's records read, or new ones made.
void load_customer(Engine& e) {
    // Fills entries 1 and 2 of the customer table, which the customer screen then lists. The first
    // record decides whether the customer is known; the history record is looked for only after it
    // was found.
    OrderListChoice& L = e.state.orders.lists;
    char key[server_record::kKeySize];
    customer_key(L.customer, key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out != 0) {
        new_customer_record(e, L.customer);
        show_line1(e, kNewText);
        return;
    }
    keep_record(e, 1);
    // The second key is the first one with four characters changed, so both records stay tied to
    // the same customer characters.
    std::memcpy(key + cr::kSubRecordAt, cr::kSubRecord, 4);
    read_server_record(e, key, 1, out);
    if (out == 0) {
        keep_record(e, 2);
    } else {
        // No history record yet: a blank one with its key, stored with the first write.
        std::uint8_t blank[256];
        std::memset(blank, ' ', sizeof blank);
        std::memcpy(blank, key, server_record::kKeySize);
        e.state.tables.write(Role::kCustomerHistory, 2, blank);
        // Zero replaces the record number that a previously loaded customer may have left here;
        // the blank record would otherwise be paired with that customer's history.
        L.record_numbers[1] = 0;
    }
    show_line1(e, kFoundText);
}

// The customer's six dialog fields as list lines.
void list_customer(Engine& e) {
    // Reads the fields back from the table, not from the shared server image, so the list shows
    // both records together and can be drawn again after they change.
    clear_list_view(e);
    std::uint8_t r[256];
    e.state.tables.read(Role::kCustomerHistory, 1, r);
    for (std::size_t at : cr::kFirstRecordFields)
        add_list_line(e, reinterpret_cast<const char*>(r + at), static_cast<std::int16_t>(cr::kFieldLength));
    e.state.tables.read(Role::kCustomerHistory, 2, r);
    for (std::size_t at : cr::kSecondRecordFields)
        add_list_line(e, reinterpret_cast<const char*>(r + at), static_cast<std::int16_t>(cr::kFieldLength));
}

std::uint8_t next_key(Engine& e) {
    for (;;) {
        const std::uint8_t k = read_key(e);
        if (k != kNoKey) return k;
        // A stop request is handed on as CLEAR, so a waiting customer screen ends by its ordinary
        // way out and the caller restores its state.
        if (stop_requested(e)) return kListsClearKey;
    }
}

// Step 6: the order number from the customer's number: its characters 7-10 (6-10 for a list
// order type) at the end, blanks as '0'; a '0' third and a '9' fourth become '1'.
void number_from_customer(const OrderListChoice& L, char* number) {
    // Right-justifies the first ten characters at most. "5551234" becomes "   5551234"; its last
    // four give "001234", and for list kinds 1-3 its last five give "051234".
    char right[kCustomerDigits];
    std::memset(right, ' ', sizeof right);
    const int n = used_length(L.customer, kCustomerDigits);
    std::memcpy(right + kCustomerDigits - n, L.customer, static_cast<std::size_t>(n));
    std::memset(number, ' ', 6);
    if (L.list_kind >= 1 && L.list_kind <= 3)
        std::memcpy(number + 1, right + 5, 5);
    else
        std::memcpy(number + 2, right + 6, 4);
    // These two changes come before blanks are filled, so only a typed '0' turns into '1'. A
    // customer "5550934" gives "001134", while "12" has a blank third character and ends as
    // "000012".
    if (number[2] == '0') number[2] = '1';
    if (number[3] == '9') number[3] = '1';
    for (int i = 0; i < 6; ++i)
        if (number[i] == ' ') number[i] = '0';
}

bool continues_after_dialog(const Engine& e) {
    const std::int16_t c = e.state.orders.order_class;
    return (c >= 4 && c <= 6) || c == 8 || c == 9;
}

// What was typed at a customer prompt.
struct Typed {
    std::uint8_t key = 0;
    char text[24];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
};

// The customer's entry, blank until typed: a telephone number on the keypad, or a key, which
// may have letters, on the on-screen keyboard (the entry hides it again).
Typed type_customer(Engine& e, const char* prompt, bool digits_only) {
    // The whole field is blanked first because callers copy only the typed characters into it; the
    // tail of a longer earlier customer would otherwise become part of the new key.
    std::memset(e.state.orders.lists.customer, ' ', sizeof e.state.orders.lists.customer);
    show_prompt_words(e, prompt);
    if (digits_only) {
        panels::show_keypad(e);
    } else {
        panels::show_keyboard(e);
    }
    Typed t;
    std::memset(t.text, ' ', sizeof t.text);
    // The keyboard entry accepts up to the full key length, more than read_customer_key allows, so
    // that a key that is too long is refused with a message and not silently cut.
    input_field(e, t.key, digits_only ? kCustomerDigits : static_cast<std::int16_t>(cr::kKeyLength), 0,
                digits_only ? kFieldDigitsOrSign : kFieldCharacterOrSwipe, t.text, t.length, t.outcome);
    return t;
}

// Step 2 from the order screen: the customer key, at most 16 characters. 0 entered, 1 left.
std::int16_t read_customer_key(Engine& e) {
    OrderListChoice& L = e.state.orders.lists;
    for (;;) {
        const Typed t = type_customer(e, kKeyPrompt, false);
        const std::uint8_t key = t.key;
        const char* text = t.text;
        const std::int16_t length = t.length, outcome = t.outcome;
        // An idle prompt is no answer: it is shown again, and the entry is left only when a stop
        // was requested.
        if (outcome == kFieldIdle) {
            if (stop_requested(e)) return 1;
            continue;
        }
        if (key == kListsClearKey || outcome == kFieldCleared) return 1;
        const int n = used_length(text, length);
        if (n == 0) continue;
        // The history record's "0001" would overwrite a longer key's characters 17-20, and two
        // customers would share their records.
        if (n > static_cast<int>(cr::kLongestKey)) {
            show_line1(e, kKeyTooLong);
            continue;
        }
        std::memcpy(L.customer, text, static_cast<std::size_t>(n));
        return 0;
    }
}

// What the caller does next: kAccept makes an order number, kEntry asks for a customer again with
// the choices kept, kStartOver also resets them, kOperator goes on without a number made from the
// customer, and kLeave gives up.
enum class Screen { kAccept, kEntry, kStartOver, kOperator, kLeave };

// Steps 4 and 5: the customer screen's keys.
Screen customer_screen(Engine& e) {
    OrderListChoice& L = e.state.orders.lists;
    for (;;) {
        select_soft_keys(e, kCustomerScreen);
        list_customer(e);
        show_prompt_words(e, kCustomerPrompt);
        // The flag stands in for one press of the history key and is cleared at once, so the next
        // pass waits for a real key and the loop cannot reopen the history by itself.
        const std::uint8_t key = L.history_first ? kListsHistoryKey : next_key(e);
        L.history_first = false;
        if (key == kListsBackKey) return Screen::kEntry;
        if (key == kListsStartOverKey) return Screen::kStartOver;
        if (key == kListsOperatorKey) return Screen::kOperator;
        if (key == kListsClearKey) return Screen::kLeave;
        if (key == kListsAcceptKey || key == kListsEnterKey) return Screen::kAccept;
        // A type key chooses and accepts in one press: '$' is index 1, so it sets list kind 2 and
        // type '2'.
        for (int k = 0; k < 3; ++k) {
            if (key != kListTypeKeys[k]) continue;
            L.list_kind = static_cast<std::int16_t>(k + 1);
            L.type = static_cast<char>('1' + k);
            return Screen::kAccept;
        }
        if (key != kListsHistoryKey) continue;
        std::int16_t written = 1;
        write_customer_records(e, written);
        // With list kind 1-6 and order class 4, 5, 6, 8 or 9 the dialog's end counts as
        // acceptance. Otherwise the screen is drawn again with the table's present contents and
        // waits for a key.
        if (L.list_kind >= 1 && L.list_kind <= 6 && continues_after_dialog(e)) return Screen::kAccept;
    }
}

}  // namespace

bool order_lists_on(const Engine& e) {
    return option_word(e, pr::kOptionOrderLists) > 0;
}

// The option that turns the lists on is also the zone number: 2 reads the second charge word.
// Values outside 1-3 use the first.
std::int16_t delivery_charge_cents(const Engine& e) {
    const std::int16_t lists = option_word(e, pr::kOptionOrderLists);
    const int zone = lists >= 1 && lists <= 3 ? lists : 1;
    return option_word(e, pr::kOptionDeliveryCharge[zone - 1]);
}

// Runs entry, customer screen and order lists as one loop until a result is set. The number is
// blanked before the mode is checked, so a refused mode also hands back six blanks.
void select_order_from_list_run(Engine& e, std::int16_t mode, char* number, std::int16_t& result) {
    OrderFlow& f = e.state.orders;
    OrderListChoice& L = f.lists;
    std::memset(number, ' ', 6);
    if (mode < 0 || mode > 5) {
        result = kListsNotAllowed;
        return;
    }
    // Saved outside the loop, since starting over sets entry_mode to 2 again and would lose the
    // caller's value. Each exit below puts it back.
    const std::int16_t entry_mode = f.entry_mode;
    for (bool start = true;;) {
        if (start) {
            f.entry_mode = 2;
            L.type = '6';
            L.list_kind = kListNone;
            L.delivery = 0;
            L.charge_added = 0;
            const std::uint8_t zero[2] = {0, 0};
            e.state.tables.write(Role::kListMark, 1, zero);
            e.state.tables.write(Role::kListMark, 2, zero + 1);
            focus_key_screen(e);
            start = false;
        }
        select_soft_keys(e, kEntryScreen);
        std::int16_t got = 1;
        // Both entries answer 0 for a customer typed and 1 for leaving. Only the telephone entry
        // of mode 0 can also answer with one of the three list keys.
        if (mode == 0) {
            find_customer_orders(e, got);
        } else {
            got = read_customer_key(e);
        }
        if (got == 1) {
            f.entry_mode = entry_mode;
            result = kListsLeave;
            return;
        }
        if (got >= kAssignedOrders && got <= kDeliveryOrders) {
            std::int16_t chosen = 0;
            if (mode == 0) show_order_lists(e, got, number, chosen);
            // A list left without a choice returns to the customer entry, with entry_mode still 2.
            if (chosen != 1) continue;
            // Only the to-go list keeps its own kind; an order from either of the other two lists
            // is marked as a delivery.
            L.list_kind = got == kToGoOrders ? kToGoOrders : kDeliveryOrders;
            f.entry_mode = entry_mode;
            result = kListsChosen;
            return;
        }
        load_customer(e);
        const Screen s = customer_screen(e);
        if (s == Screen::kEntry) continue;
        if (s == Screen::kStartOver) {
            start = true;
            continue;
        }
        // The chosen number is an order's own: it is fetched as a typed one is.
        f.entry_mode = entry_mode;
        if (s == Screen::kLeave) {
            result = kListsLeave;
            return;
        }
        if (s == Screen::kOperator) {
            result = kListsContinue;
            return;
        }
        number_from_customer(L, number);
        result = kListsChosen;
        return;
    }
}

bool apply_order_type_run(Engine& e) {
    const OrderListChoice& L = e.state.orders.lists;
    char* h = e.state.order.header;
    if (L.type < '1' || L.type > '6') return false;
    // The customer's number (10 characters, right-justified) against the order's number.
    char right[kCustomerDigits];
    std::memset(right, ' ', sizeof right);
    const int n = used_length(L.customer, kCustomerDigits);
    std::memcpy(right + kCustomerDigits - n, L.customer, static_cast<std::size_t>(n));
    const char* order = h + oq::kOrderNumber.at;
    const bool any_number = (L.list_kind >= 1 && L.list_kind <= 3) || L.list_kind == kListOrderKeys;
    // Refused only when both the last four and the last two digits differ. The second test is
    // needed because number_from_customer may change the third and fourth characters: customer
    // "5550934" has order "001134", where "0934" and "1134" differ but "34" agrees.
    if (!any_number && std::memcmp(right + 6, order + 2, 4) != 0 && std::memcmp(right + 8, order + 4, 2) != 0)
        return false;
    // The customer's first eight characters are split over two header fields: characters 1-3 go to
    // kListEntry and 4-8 to kListEntry2.
    std::memcpy(h + order_header::kListEntry2, L.customer + 3, 5);
    std::memcpy(h + order_header::kListEntry, L.customer, 3);
    h[order_header::kOrderType] = L.type;
    h[oq::kHdrChanged] = '1';
    // Types '4' to '6' carry no zone, so the header's zone stays as it was.
    if (L.type <= '3') h[order_header::kZone] = L.type;
    return true;
}

void find_customer_orders(Engine& e, std::int16_t& result) {
    OrderFlow& f = e.state.orders;
    OrderListChoice& L = f.lists;
    // The operator's open orders' customers, listed by name.
    clear_list_view(e);
    for (int i = 0; i < kOpenOrderEntries; ++i) {
        const std::int16_t customer = platform::get_i16(f.employee + kOpenOrderTables + 2 * i);
        // Skips free entries, which are 0, and those that update_customer_list has marked by
        // turning their number negative.
        if (customer <= 0) continue;
        char digits[cr::kKeyLength];
        std::memset(digits, ' ', sizeof digits);
        // The number is written as four digits with leading zeros, so entry 57 is looked up under
        // the customer "0057" followed by blanks. A number without such a record is left out of
        // the list.
        put_digits(digits, customer, 4);
        char key[server_record::kKeySize];
        customer_key(digits, key);
        std::int16_t out = 1;
        read_server_record(e, key, 1, out);
        if (out != 0) continue;
        char line[4 + 2 + cr::kFieldLength];
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, digits, 4);
        std::memcpy(line + 6, e.state.server.record + cr::kFirstRecordFields[0], cr::kFieldLength);
        add_list_line(e, line, static_cast<std::int16_t>(sizeof line));
    }
    for (;;) {
        const Typed t = type_customer(e, kNumberPrompt, true);
        const std::uint8_t key = t.key;
        const char* text = t.text;
        const std::int16_t length = t.length, outcome = t.outcome;
        e.state.keys.selected_line = -1;
        if (outcome == kFieldIdle) {
            if (!stop_requested(e)) continue;
            result = 1;
            return;
        }
        // A list key counts only while nothing is typed. After digits the same key merely ends the
        // entry, and the digits are taken as the customer.
        if (key >= kAssignedOrders && key <= kDeliveryOrders && used_length(text, length) == 0) {
            result = key;
            return;
        }
        if (key == kListsClearKey || outcome == kFieldCleared) {
            result = 1;
            return;
        }
        const int n = used_length(text, length);
        if (n == 0) continue;
        std::memcpy(L.customer, text, static_cast<std::size_t>(n));
        result = 0;
        return;
    }
}

// Mode 2 marks a customer's entries and gives them a new value, mode 3 marks entries by their
// opening time, and other modes add an entry. Marking negates the number, which hides it from
// find_customer_orders and lets its slot be reused.
void update_customer_list(Engine& e, std::int16_t mode, std::int16_t customer, std::int16_t value) {
    if (!order_lists_on(e)) return;
    OrderFlow& f = e.state.orders;
    const char* h = e.state.order.header;
    // The shared record image is the caller's: it is left as it was.
    std::uint8_t image[server_record::kSize];
    std::memcpy(image, e.state.server.record, sizeof image);
    const bool own = std::memcmp(h + oq::kHdrOwner.at, e.state.order.employee_number, 4) == 0;
    auto number_at = [&](int i) { return platform::get_i16(f.employee + kOpenOrderTables + 2 * i); };
    auto value_at = [&](int i) { return platform::get_i16(f.employee + kOpenOrderValues + 2 * i); };
    auto set = [&](int i, std::int16_t c, std::int16_t v) {
        platform::put_i16(f.employee + kOpenOrderTables + 2 * i, c);
        platform::put_i16(f.employee + kOpenOrderValues + 2 * i, v);
    };
    if (mode == 2) {
        const bool server = std::memcmp(h + oq::kHdrSecondOperator.at, e.state.order.employee_number, 4) == 0;
        // The second operator in the header may mark the entry as well as the owner; adding one,
        // further down, is left to the owner.
        if (own || server)
            for (int i = 0; i < kOpenOrderEntries; ++i)
                if (number_at(i) == customer) set(i, static_cast<std::int16_t>(-customer), value);
    } else if (mode == 3) {
        // Here the stored value is compared as a time: "1435" in the header matches an entry 27
        // with value 1435, which becomes -27 and keeps its 1435.
        const std::int16_t opened = static_cast<std::int16_t>(field_digits(h + oq::kHdrOpenTime.at, 4));
        for (int i = 0; i < kOpenOrderEntries; ++i)
            if (number_at(i) > 0 && value_at(i) == opened)
                set(i, static_cast<std::int16_t>(-number_at(i)), value_at(i));
    } else if (own) {
        int slot = -1;
        for (int i = 0; i < kOpenOrderEntries && slot < 0; ++i)
            if (number_at(i) == 0) slot = i;
        // Marked entries are reused only when no free one is left. An open entry is not
        // overwritten, so with 25 open ones the new customer is not added.
        for (int i = 0; i < kOpenOrderEntries && slot < 0; ++i)
            if (number_at(i) < 0) slot = i;
        if (slot >= 0) set(slot, customer, value);
    }
    // Set in each mode, even when no entry matched or the list was full; only switched-off lists
    // return before it.
    f.operator_record_due = true;
    std::memcpy(e.state.server.record, image, sizeof image);
}

}  // namespace pos::engine
