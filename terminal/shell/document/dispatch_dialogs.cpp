// Dialogs run on the window thread while the engine waits, and the sign-on entries they use.
#include <algorithm>
#include <cstring>

#include "terminal/shell/document/manager_functions.h"
#include "terminal/shell/document/record_editor.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/files/file_operations.h"

namespace pos::shell {

namespace {

constexpr int kTransferAnswerA = 2;
constexpr int kTransferAnswerB = 3;
constexpr std::uint16_t kTransferEntryChars = 30;
constexpr std::uint16_t kTransferPrompt = 63;
constexpr std::size_t kSignOnListBytes = 200;
constexpr int kOpenOrdersValue = 1;

DispatchOutcome guest_entry(DispatchContext& c, PostedRequest& r) {
    r.result = c.window.run_guest_entry_dialog(r.text) == 1 ? 1 : 0;
    return {};
}

DispatchOutcome inventory_item(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(run_inventory_item_editor(r.text, c.window));
    return {};
}

DispatchOutcome sku_edit(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(run_sku_editor(r.text, c.window));
    return {};
}

DispatchOutcome date_time(DispatchContext& c, PostedRequest& r) {
    c.window.run_date_time_dialog(r.text);
    return {};
}

DispatchOutcome table_map_modal(DispatchContext& c, PostedRequest&) {
    c.window.run_table_map_modal();
    return {};
}

// The transfer dialog's choice goes to the engine as keys, then the keypad asks for the entry.
DispatchOutcome transfer(DispatchContext& c, PostedRequest&) {
    const int answer = c.window.run_transfer_dialog();
    if (answer == kTransferAnswerA || answer == kTransferAnswerB) {
        const std::uint8_t keys[] = {2, '9', answer == kTransferAnswerA ? std::uint8_t('4') : std::uint8_t('5')};
        for (std::uint8_t k : keys) c.doc.PushInput(k);
    }
    c.window.set_keypad_mode(kTransferEntryChars, kTransferPrompt, c.key_view.prompts.prompt(kTransferPrompt));
    return {};
}

DispatchOutcome transfer_close(DispatchContext& c, PostedRequest&) {
    c.window.close_transfer_dialog();
    return {};
}

DispatchOutcome manager_functions(DispatchContext& c, PostedRequest& r) {
    const int choice = c.window.run_manager_functions(r.count, r.value);
    if (choice == kEditUpcsFunction) {
        if (const char* refusal = manager_refusal(choice, r.count)) {
            c.window.message_box(refusal, MessageBoxStyle::kOk);
        } else {
            c.doc.files().RunInventoryMaintenance();
        }
    }
    r.result = static_cast<std::uint16_t>(choice);
    return {};
}

DispatchOutcome card_help(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.run_card_help_dialog());
    return {};
}

DispatchOutcome delivery_history(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.run_delivery_history_dialog(r.text, r.count, r.value));
    return {};
}

DispatchOutcome split_checks(DispatchContext& c, PostedRequest& r) {
    c.window.run_split_checks_dialog(r.count, buffer_text(r.text));
    return {};
}

// The dialog lists the sale lines the loader put into table 6: it is given their count.
DispatchOutcome fuel_transaction_select(DispatchContext& c, PostedRequest& r) {
    const int loaded = c.doc.files().LoadFuelTransactions();
    r.result =
        static_cast<std::uint16_t>(loaded <= 0 ? loaded : c.window.run_fuel_select_dialog(r.text, loaded));
    return {};
}

DispatchOutcome swipe_card(DispatchContext& c, PostedRequest& r) {
    r.text.put("", 0);
    PanelAnswer a = c.window.run_swipe_card_dialog();
    if (!a.text.empty()) r.text.put(a.text.data(), a.text.size());
    r.result = static_cast<std::uint16_t>(a.answer);
    return {};
}

DispatchOutcome age_verify(DispatchContext& c, PostedRequest&) {
    c.window.run_age_verify_dialog();
    return {};
}

// Digits typed before the dialog opened (while the program load ran, even at its message boxes,
// which pass digits on to the queue) are the operator's number: the dialog takes them off the
// queue, or OK would sign on without them and the order number prompt would read them next.
DispatchOutcome sign_on(DispatchContext& c, PostedRequest&) {
    const auto& entries = c.key_view.sign_on_entries;
    const std::string typed = c.doc.input().TakeDigits(KeyViewState::kSignOnAnswerBytes - 1);
    c.key_view.sign_on_answer = c.window.run_sign_on_dialog(
        std::span<const SignOnEntry>(entries.data(), KeyViewState::kSignOnOffered), typed);
    return {};
}

// 100 bytes: the answer, its terminator and zeros after it.
DispatchOutcome get_sign_on_result(DispatchContext& c, PostedRequest& r) {
    const std::string& answer = c.key_view.sign_on_answer;
    auto bytes = r.text.bytes();
    std::memset(bytes.data(), 0, KeyViewState::kSignOnAnswerBytes);
    std::memcpy(bytes.data(), answer.data(), std::min(answer.size(), KeyViewState::kSignOnAnswerBytes - 1));
    return {};
}

DispatchOutcome set_sign_on_list(DispatchContext& c, PostedRequest& r) {
    auto& entries = c.key_view.sign_on_entries;
    const auto bytes = r.text.bytes();
    const std::size_t size = sizeof(SignOnEntry::bytes);
    static_assert(KeyViewState::kSignOnEntries * sizeof(SignOnEntry::bytes) == kSignOnListBytes);
    for (std::size_t i = 0; i < entries.size(); ++i) std::memcpy(entries[i].bytes.data(), bytes.data() + i * size, size);
    return {};
}

DispatchOutcome closed_orders(DispatchContext& c, PostedRequest& r) {
    r.text.put("", 0);
    c.window.run_closed_orders_dialog(r.text);
    return {};
}

DispatchOutcome drive_up_orders(DispatchContext& c, PostedRequest& r) {
    // Only a chosen order writes the answer: Clear, OK and Cancel leave the buffer empty rather
    // than the engine's last text, which it would take as a table number.
    r.text.put("", 0);
    r.result = static_cast<std::uint16_t>(c.window.run_drive_up_orders_dialog(r.text, r.count));
    return {};
}

DispatchOutcome open_orders(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.run_open_orders_dialog(r.text, r.count, kOpenOrdersValue));
    return {};
}

// The card dialogs' outcome is the record they leave in the buffer; the request answers 0, or
// 65535 on a terminal without the card dialogs.
DispatchOutcome card_dialog(DispatchContext& c, PostedRequest& r) {
    r.result = c.window.run_card_dialog(r.code, r.text) < 0 ? 0xFFFF : 0;
    return {};
}

}  // namespace

void add_dialog_handlers(HandlerTable& t) {
    t[REQ_RUN_DOCUMENT_DIALOG] = guest_entry;
    t[REQ_INVENTORY_ITEM_DIALOG] = inventory_item;
    t[REQ_SKU_EDIT_DIALOG] = sku_edit;
    t[REQ_DATE_TIME_DIALOG] = date_time;
    t[REQ_TABLE_MAP_DIALOG] = table_map_modal;
    t[REQ_TRANSFER_DIALOG] = transfer;
    t[REQ_TRANSFER_DIALOG_CLOSE] = transfer_close;
    t[REQ_MANAGER_FUNCTIONS] = manager_functions;
    t[REQ_CARD_HELP_DIALOG] = card_help;
    t[REQ_DELIVERY_HISTORY_DIALOG] = delivery_history;
    t[REQ_SPLIT_CHECKS_DIALOG] = split_checks;
    t[REQ_FUEL_TRANSACTION_SELECT] = fuel_transaction_select;
    t[REQ_SWIPE_CARD_DIALOG] = swipe_card;
    t[REQ_AGE_VERIFY_DIALOG] = age_verify;
    t[REQ_SIGN_ON_DIALOG] = sign_on;
    t[REQ_GET_SIGN_ON_RESULT] = get_sign_on_result;
    t[REQ_SET_SIGN_ON_LIST] = set_sign_on_list;
    t[REQ_CLOSED_ORDERS_DIALOG] = closed_orders;
    t[REQ_DRIVE_UP_ORDERS_DIALOG] = drive_up_orders;
    t[REQ_OPEN_ORDERS_DIALOG] = open_orders;
    for (RequestCode code = REQ_GIFT_CARD_DIALOG; code <= REQ_CHECK_VERIFY_DIALOG; ++code) t[code] = card_dialog;
}

}  // namespace pos::shell
