// The charge account of an order: the account typed or swiped, the client read from the server
// (or added by a cashier or manager through the client dialog), shown with its balance, and the
// way the order is charged or served chosen from the option list.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/byte_order.h"
#include "terminal/engine/accounts/client_accounts.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/raw_key_read.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {

namespace {

namespace cr = client_record;
namespace cd = client_dialog;
namespace oh = order_header;

constexpr std::uint8_t kClearKey = 20;
constexpr std::int16_t kTenderMode = 1;
constexpr std::int16_t kAccountKeys = 10;
constexpr std::int16_t kAccountPrompt = 104;
constexpr std::int16_t kPromptArea = 8;
constexpr std::int16_t kBalanceMessage = 107;
constexpr std::int16_t kAddingRefused = 109;
constexpr std::int16_t kChargeMessage = 110;
constexpr std::int16_t kFirstOption = 176;  // options 1-7: messages 176-182
constexpr int kOptions = 7;
constexpr std::int16_t kNewKind = 1;
constexpr int kBalanceDigits = 6;
constexpr int kCustomerDigits = 10;
constexpr char kNotOnFile[] = "Client NOT on file";
constexpr char kAddClient[] = "ADD as NEW Client?  ";
constexpr char kOptionPrompt[] = "x  Select Option              ";
static_assert(sizeof kOptionPrompt - 1 == kPromptLine);

std::int16_t charge_accounts(const Engine& e) {
    return e.state.facility.loaded
        .option_words[(parameter_record::kOptionChargeAccounts - parameter_record::kOptionWords) / 2];
}

bool may_add_clients(const Engine& e) {
    const std::int16_t c = e.state.orders.order_class;
    return c == 5 || c == 9;
}

void client_key(const char* account, char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    std::memcpy(key, cr::kPrefix, 2);
    std::memcpy(key + cr::kAccountAt, account, cr::kAccountLength);
}

void left_justify(char* text, int n) {
    int first = 0;
    while (first < n && text[first] == ' ') ++first;
    std::memmove(text, text + first, static_cast<std::size_t>(n - first));
    std::memset(text + n - first, ' ', static_cast<std::size_t>(first));
}

// The account of a track 2 swipe: the characters after the start sentinel up to the separator.
void account_of_swipe(const char* track, int n, char* account) {
    std::memset(account, ' ', cr::kAccountLength);
    int i = n > 0 && (track[0] == ';' || track[0] == '%') ? 1 : 0;
    for (std::size_t at = 0; i < n && at < cr::kAccountLength; ++i) {
        const char c = track[i];
        if (c == '=' || c == '^' || c == '?') break;
        account[at++] = c;
    }
}

// The account into header bytes 36-38 and 79-83 (its characters 1-3 and 4-8).
void account_into_header(Engine& e, const char* account) {
    char* h = e.state.order.header;
    std::memcpy(h + oh::kListEntry, account, 3);
    std::memcpy(h + oh::kListEntry2, account + 3, 5);
}

enum class Entry { kAccount, kLeave };

// Step 2: the account typed on the keypad (which shows the client prompt) or swiped; `may_add`
// is the '?' or '@' form. Line 1 is cleared for the first ask only: an account asked for again
// keeps its "not on file" there.
Entry read_account(Engine& e, char* account, bool& may_add, bool first) {
    KeyEntryState& k = e.state.keys;
    std::memset(account, ' ', cr::kAccountLength);
    if (first) display_message(e, 0);
    for (;;) {
        show_prompt(e, kAccountPrompt, ' ', kPromptArea);
        k.card_text_count = 0;
        k.field_leaves_swipe = true;
        std::uint8_t key = 0;
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, static_cast<std::int16_t>(cr::kAccountLength), kAccountPrompt,
                    kFieldCharacterOrSwipe, text, length, outcome);
        k.field_leaves_swipe = false;
        if (outcome == kFieldDone && length == 0 && k.card_text_count > 0) {
            char swipe[40];
            const std::int16_t n = take_card_swipe(e, swipe);
            account_of_swipe(swipe, n, account);
            explicit_bzero(swipe, sizeof swipe);
            may_add = false;
            return all_blank(account, cr::kAccountLength) ? Entry::kLeave : Entry::kAccount;
        }
        // A prompt left without a key waits on, unless the program is closing.
        if (outcome == kFieldIdle && length <= 0) {
            if (stop_requested(e)) return Entry::kLeave;
            continue;
        }
        if (key == kClearKey || outcome == kFieldCleared || length <= 0) return Entry::kLeave;
        std::memcpy(account, text, static_cast<std::size_t>(length > 20 ? 20 : length));
        may_add = account[0] == '?' || account[0] == '@';
        if (may_add) account[0] = ' ';
        left_justify(account, cr::kAccountLength);
        if (all_blank(account, cr::kAccountLength)) return Entry::kLeave;
        return Entry::kAccount;
    }
}

bool read_client(Engine& e, const char* account) {
    char key[server_record::kKeySize];
    client_key(account, key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out != 0) return false;
    e.state.tables.write(Role::kCustomerHistory, 1, e.state.server.record);
    e.state.orders.lists.record_numbers[0] =
        platform::get_u16(e.state.server.record + server_record::kRecordNumber);
    return true;
}

// The record image of table 7's client record (258 bytes, its record number kept apart).
void client_image(Engine& e, std::uint8_t* r) {
    e.state.tables.read(Role::kCustomerHistory, 1, r);
    platform::put_u16(r + server_record::kRecordNumber, e.state.orders.lists.record_numbers[0]);
}

bool write_client(Engine& e, const std::uint8_t* r) {
    std::memcpy(e.state.server.record, r, server_record::kSize);
    std::int16_t out = 1;
    write_server_record(e, out);
    return out == 0;
}

// A new client: blank lines, no history, kind 1, opened today.
void new_client(Engine& e, const char* account) {
    std::uint8_t r[server_record::kSize];
    std::memset(r, ' ', sizeof r);
    client_key(account, reinterpret_cast<char*>(r));
    std::memset(r + cr::kOptionWord, 0, server_record::kRecordNumber - cr::kOptionWord);
    platform::put_i16(r + cr::kKind, kNewKind);
    const std::tm t = e.clock.local_time();
    platform::put_i16(r + cr::kOpenedDay, static_cast<std::int16_t>((t.tm_mon + 1) * 100 + t.tm_mday));
    platform::put_i16(r + cr::kOpenedYear, static_cast<std::int16_t>(t.tm_year % 100));
    platform::put_u16(r + server_record::kRecordNumber, 0);
    e.state.tables.write(Role::kCustomerHistory, 1, r);
    e.state.orders.lists.record_numbers[0] = 0;
}

enum class Found { kClient, kAgain, kLeave };

// Step 3: the client read, or (in the adding form, by a cashier or manager) added through the
// client dialog.
Found find_client(Engine& e, const char* account, bool may_add) {
    if (read_client(e, account)) return Found::kClient;
    char* h = e.state.order.header;
    display_text(e, kNotOnFile, static_cast<std::int16_t>(sizeof kNotOnFile - 1));
    h[oh::kZone] = ' ';
    std::memset(h + oh::kListEntry2, ' ', 5);
    if (!may_add) return Found::kAgain;
    if (ask_yes_no_text(e, kAddClient) != kAnswerYes) return Found::kAgain;
    if (!may_add_clients(e)) {
        show_message_box(e, kAddingRefused);
        return Found::kAgain;
    }
    new_client(e, account);
    std::int16_t written = 1;
    edit_client_record(e, written);
    // A cancelled dialog adds nobody: the account is asked for again.
    if (written != 0) return Found::kAgain;
    if (!read_client(e, account)) return Found::kAgain;
    h[oh::kZone] = '1';
    account_into_header(e, account);
    return Found::kClient;
}

// Step 4: the client's name on line 1, the four lines, the balance and the charge text listed.
void show_client(Engine& e, const std::uint8_t* r) {
    display_text(e, reinterpret_cast<const char*>(r + cr::kLines[0]),
                 static_cast<std::int16_t>(cr::kLineLength));
    clear_list_view(e);
    for (std::size_t at : cr::kLines)
        add_list_line(e, reinterpret_cast<const char*>(r + at), static_cast<std::int16_t>(cr::kLineLength));
    // The balance and the charge text share a line, so that the client's lines and the options
    // stay in view together.
    char line[20 + 1 + kBalanceDigits + 2 + 20];
    std::memset(line, ' ', sizeof line);
    get_message_text(e, kBalanceMessage, 20, line);
    put_digits(line + 21, platform::get_i16(r + cr::kBalance), kBalanceDigits);
    get_message_text(e, kChargeMessage, 20, line + 21 + kBalanceDigits + 2);
    add_list_line(e, line, static_cast<std::int16_t>(sizeof line));
}

// The options 1-7 listed two to a line: "n " and the option's text, those of 1-6 only when not
// blank.
void list_options(Engine& e) {
    constexpr int kOption = 2 + 20;
    constexpr int kGap = 2;
    char line[2 * kOption + kGap];
    int placed = 0;
    for (int i = 0; i < kOptions; ++i) {
        char option[kOption];
        std::memset(option, ' ', sizeof option);
        option[0] = static_cast<char>('1' + i);
        get_message_text(e, static_cast<std::int16_t>(kFirstOption + i), 20, option + 2);
        if (i < kOptions - 1 && all_blank(option + 2, 20)) continue;
        if (placed == 0) std::memset(line, ' ', sizeof line);
        std::memcpy(line + placed * (kOption + kGap), option, kOption);
        if (++placed == 2) {
            add_list_line(e, line, static_cast<std::int16_t>(sizeof line));
            placed = 0;
        }
    }
    if (placed == 1) add_list_line(e, line, kOption);
}

// One digit typed at the option prompt; 0 for CLEAR or nothing.
char read_option(Engine& e) {
    for (;;) {
        show_prompt_text(e, kOptionPrompt, static_cast<std::int16_t>(sizeof kOptionPrompt - 1));
        panels::show_keypad(e);
        std::uint8_t key = 0;
        char text[24];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 1, 0, kFieldDigitsOrSign, text, length, outcome);
        if (outcome == kFieldIdle && length <= 0) {
            if (stop_requested(e)) return 0;
            continue;
        }
        if (key == kClearKey || outcome == kFieldCleared) return 0;
        if (length >= 1 && text[0] >= '0' && text[0] <= '9') return text[0];
        if (outcome == kFieldEnded && length <= 0) return 0;
    }
}

// The client kept for its update after the charge, with the order it was taken for.
void keep_client(Engine& e, const std::uint8_t* r) {
    e.state.tables.write_bytes(Role::kClientRecord, 0, server_record::kSize, r);
    e.state.tables.write_bytes(Role::kClientRecord, static_cast<int>(kept_client::kOrderAt),
                               static_cast<int>(kept_client::kOrderLength),
                               e.state.order.header + oq::kOrderNumber.at);
}

// A charge from the tender mode: the customer's funds limit a stored-value tender.
std::int16_t charged_in_tender_mode(Engine& e) {
    std::int16_t funds = 0;
    check_bank_funds(e, funds);
    return funds == 0 ? 0 : 1;
}

}  // namespace

void run_client_dialog(Engine& e, std::int16_t& result, char* fields) {
    std::uint8_t r[server_record::kSize];
    e.state.tables.read(Role::kCustomerHistory, 1, r);
    char record[cd::kSize];
    std::memset(record, 0, sizeof record);
    record[0] = 1;
    record[1] = 6;
    for (int i = 0; i < 4; ++i) std::memcpy(record + cd::kLines[i], r + cr::kLines[i], cr::kLineLength);
    std::memset(fields, ' ', cd::kFields * cr::kLineLength);
    result =
        static_cast<std::int16_t>(request_text(e, shell::REQ_RUN_DOCUMENT_DIALOG, record, sizeof record));
    if (result <= 0) return;
    char back[cd::kSize];
    std::memset(back, 0, sizeof back);
    e.bridge.get_bridge_text(back, cd::kSize);
    std::size_t at = cd::kFirstField;
    for (int field = 0; field < cd::kFields && at < cd::kSize; ++field) {
        const std::size_t reach = std::min(cd::kFieldReach, cd::kSize - at);
        std::size_t n = 0;
        while (n < reach && back[at + n] != 0) ++n;
        char* slot = fields + field * cr::kLineLength;
        // An empty field leaves its slot blank; a control character is stored as a blank.
        for (std::size_t i = 0; i < n && i < cr::kLineLength; ++i) {
            const auto c = static_cast<unsigned char>(back[at + i]);
            slot[i] = c < ' ' || c == 127 ? ' ' : static_cast<char>(c);
        }
        at += n + 1;
    }
}

void edit_client_record(Engine& e, std::int16_t& result) {
    result = 1;
    char fields[cd::kFields * cr::kLineLength];
    std::int16_t answer = 0;
    run_client_dialog(e, answer, fields);
    if (answer <= 0 || all_blank(fields, sizeof fields)) return;
    std::uint8_t r[server_record::kSize];
    client_image(e, r);
    std::memcpy(r + cr::kLines[0], fields, 4 * cr::kLineLength);
    e.state.tables.write(Role::kCustomerHistory, 1, r);
    if (write_client(e, r)) result = 0;
}

void select_charge_account_run(Engine& e, std::int16_t mode, std::int16_t& result) {
    result = 1;
    if (charge_accounts(e) <= 0) return;
    char* h = e.state.order.header;
    const std::int16_t outcome = e.state.loop.order_key_result;
    const std::int16_t soft_keys = e.state.soft_keys.current_set;
    select_soft_keys(e, kAccountKeys);
    panels::hide_preset_panel(e);
    clear_list_view(e);
    focus_key_screen(e);
    e.state.keys.card_text_count = 0;
    char account[cr::kAccountLength];
    bool may_add = false;
    // An account the header named that is not on file is asked for.
    bool ask = false;
    for (;;) {
        if (ask || (h[oh::kZone] < '1' && h[oh::kOrderType] < '4')) {
            if (read_account(e, account, may_add, !ask) == Entry::kLeave) break;
        } else {
            std::memset(account, ' ', sizeof account);
            std::memcpy(account, h + oh::kListEntry, 3);
            std::memcpy(account + 3, h + oh::kListEntry2, 5);
            h[oh::kZone] = ' ';
            may_add = false;
            left_justify(account, cr::kAccountLength);
        }
        const Found found = find_client(e, account, may_add);
        if (found == Found::kAgain) {
            ask = true;
            continue;
        }
        if (found == Found::kLeave) break;
        if (mode != kTenderMode) post_sales_history(e);
        std::uint8_t r[server_record::kSize];
        client_image(e, r);
        show_client(e, r);
        if (platform::get_i16(r + cr::kKind) == 0 && platform::get_i16(r + cr::kSecondCount) == 0) {
            show_message_box(e, kBalanceMessage);
            break;
        }
        // The header as it stood: a CLEAR at the option prompt leaves the order as it was.
        char kept[kOrderHeaderSize];
        std::memcpy(kept, h, sizeof kept);
        h[oq::kHdrChanged] = '1';
        std::memset(h + oh::kZone, ' ', 6);
        std::memset(h + oh::kOrderType, ' ', 4);
        // The client is kept for the update after the charge.
        keep_client(e, r);
        if (platform::get_i16(r + cr::kOptionWord) >= 1) {
            result = mode == kTenderMode ? charged_in_tender_mode(e) : 0;
            break;
        }
        list_options(e);
        char digit = read_option(e);
        while (digit == '9') {
            if (may_add_clients(e)) {
                std::int16_t written = 1;
                edit_client_record(e, written);
                client_image(e, r);
                keep_client(e, r);
                show_client(e, r);
                list_options(e);
            } else {
                show_message_box(e, kAddingRefused);
            }
            digit = read_option(e);
        }
        if (digit == 0) {
            std::memcpy(h, kept, sizeof kept);
            std::uint8_t blank[server_record::kSize];
            std::memset(blank, ' ', sizeof blank);
            e.state.tables.write_bytes(Role::kClientRecord, 0, server_record::kSize, blank);
            break;
        }
        if (mode == kTenderMode) {
            result = charged_in_tender_mode(e);
            break;
        }
        if (digit >= '1' && digit <= '3') h[oh::kZone] = digit;
        if (digit == '5' || digit == '6') h[oh::kOrderType] = digit;
        // The order's customer: the account right-justified in 10 characters; the header keeps
        // the account, so the key asks for no account again.
        OrderListChoice& L = e.state.orders.lists;
        int n = static_cast<int>(cr::kAccountLength);
        while (n > 0 && account[n - 1] == ' ') --n;
        if (n > kCustomerDigits) n = kCustomerDigits;
        std::memset(L.customer, ' ', sizeof L.customer);
        std::memcpy(L.customer + kCustomerDigits - n, account, static_cast<std::size_t>(n));
        account_into_header(e, account);
        result = 0;
        break;
    }
    e.state.loop.order_key_result = outcome;
    display_message(e, 0);
    // The caller's screen again: its keys, the preset panel and the check's lines.
    e.state.soft_keys.current_set = 0;
    select_soft_keys(e, soft_keys);
    panels::show_preset_panel(e);
    redisplay_check_lines(e, 0);
}

}  // namespace pos::engine
