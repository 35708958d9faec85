// Sending an order: the attempts with their one deadline each, the check before a repeated
// attempt whether the last one was posted after all, and the failure message. Fetching an
// order's header (mode 'R') shares the entry point.
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/orders/order_confirm.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_send_attempt.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/orders/order_seams.h"

namespace pos::engine {

namespace {

constexpr int kSendAttempts = 11;
constexpr int kFetchAttempts = 3;
constexpr int kDownPauseMs = 1000;
constexpr std::int16_t kRefreshEverySends = 10;
// The short busy wait (count 2000) after the comm error: well under a millisecond on the
// machines it was counted for, so the least pause the clock gives.
constexpr int kCommErrorPauseMs = 1;
constexpr std::int16_t kCommErrorMenu = 56;
constexpr std::int16_t kConcurrentActivity = 55;
constexpr int kBeforeSendRecord = 4;  // saved header 799
constexpr char kCommError[] = "Comm error---Re-SEND";
static_assert(sizeof kCommError == 21);
constexpr char kQueueFull[] = "order queue full: close the day";

// The end of a send or fetch that failed every attempt.
void show_comm_error(Engine& e) {
    show_function_key_menu(e, kCommErrorMenu);
    beep_message(e, kCommError);
    e.clock.sleep_ms(kCommErrorPauseMs);
}

// No communication failed: the communication error's key menu ("Communications Delay") is not
// shown.
void show_queue_full(Engine& e) {
    show_long_text_box(e, kQueueFull, static_cast<std::int16_t>(sizeof kQueueFull - 1));
}

void restore_before_send(Engine& e) {
    OrderFlow& f = e.state.orders;
    std::memcpy(e.state.order.header, f.pre_send_header, kOrderHeaderSize);
    std::memcpy(f.employee, f.pre_send_employee, sizeof f.employee);
}

bool repeats_last_attempt(const SendAttempt& a, const char* h) {
    if (!a.carried_lines || a.record != header_record(h)) return false;
    if (std::memcmp(a.order_number, h + oq::kOrderNumber.at, oq::kOrderNumber.len) != 0) return false;
    char next[2];
    put_digits(next, field_digits(h + order_header::kSendNumber, 2) + 1, 2);
    return std::memcmp(a.send_number, next, 2) == 0;
}

void fetch_order(Engine& e, std::uint16_t& result) {
    OrderFlow& f = e.state.orders;
    OrderState& o = e.state.order;
    result = 1;
    char data[12];
    std::uint16_t length = 10;
    std::memcpy(data, f.entered, 6);
    if (f.entry_mode == 2) {
        std::memcpy(data + 6, f.list_entry, 6);
        length = 12;
    } else {
        std::memcpy(data + 6, o.employee_number, 4);
    }
    bool done = false;
    for (int attempt = 0; attempt < kFetchAttempts && !done; ++attempt) {
        std::int16_t out = 0;
        done = send_server_request(e, kFunctionOpenOrder, data, length, out) == 1;
        if (!done && o.lead_words[1] == 2) {
            show_message_box(e, kConcurrentActivity);
            f.pending_mode = 0;
            return;
        }
    }
    if (!done) {
        show_comm_error(e);
        return;
    }
    const char* h = o.header;
    if (h[order_header::kEntryState] == '1') std::memcpy(f.pending_header, h, kOrderHeaderSize);
    if (o.lead_words[1] <= 1) {
        if (f.settings.card_on_file > 0 && h[order_header::kEntryState] == '1')
            o.header[order_header::kCardOnFile] = '1';
        std::int16_t card = 0;
        authorize_card_key(e, 3, card);
        f.order_pending = 0;
        result = 0;
    } else if (o.lead_words[1] == 2) {
        show_message_box(e, kConcurrentActivity);
    }
}

}  // namespace

void send_order_records(Engine& e, std::uint16_t& result) {
    SendList list;
    AttemptOutcome outcome = transmit_order(e, e.clock.monotonic_ms() + kAttemptDeadlineMs, list);
    if (outcome == AttemptOutcome::kSent) finish_send(e, list);
    result = outcome == AttemptOutcome::kSent ? 0 : 1;
}

void send_order_to_server(Engine& e, char mode, std::uint16_t& result) {
    if (mode == 'R') {
        fetch_order(e, result);
        return;
    }
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    result = 1;
    e.state.order.lead_words[1] = 0;
    // This send's own copy: a header that must not be saved over record 799 ('8') still needs
    // one to restore from.
    std::memcpy(f.pre_send_header, h, kOrderHeaderSize);
    std::memcpy(f.pre_send_employee, f.employee, sizeof f.employee);
    if (h[order_header::kSendState] != '8') {
        e.state.tables.write(Role::kSavedHeaders, kBeforeSendRecord, h);
        // *Dup prints this order again from its header and lines; a new order starts its counts.
        e.state.receipt.state.previous_line_count = e.state.check.line_count;
        e.state.receipt.state.header_counter = 0;
        e.state.receipt.state.duplicate_counter = 0;
    }
    reorder_check_items(e);
    // A send repeated after "Comm error---Re-SEND" is a repeated attempt too: the last attempt of
    // this order with the send number this one would carry may have been posted after all.
    if (!repeats_last_attempt(f.last_attempt, h)) f.last_attempt = SendAttempt{};
    bool sent = false;
    bool queue_full = false;
    SendList list;
    for (int attempt = 0; attempt < kSendAttempts && !sent && !queue_full; ++attempt) {
        if (attempt > 0 || f.last_attempt.carried_lines) {
            restore_before_send(e);
            const SendAttempt previous = f.last_attempt;
            if (previous.carried_lines) {
                // A repeated attempt never posts the order twice: it goes only when the last
                // one is known not to have arrived.
                PostedCheck check = check_posted(e, previous);
                if (check == PostedCheck::kPosted) {
                    // Posted by an attempt of this send or of one before the comm error: either
                    // way the lines that attempt carried are the ones this send finishes.
                    std::memcpy(h, previous.header, kOrderHeaderSize);
                    list = previous.list;
                    sent = true;
                    break;
                }
                if (check == PostedCheck::kUnknown) {
                    e.clock.sleep_ms(kDownPauseMs);
                    continue;
                }
            }
        }
        AttemptOutcome outcome = transmit_order(e, e.clock.monotonic_ms() + kAttemptDeadlineMs, list);
        if (outcome == AttemptOutcome::kSent) sent = true;
        else if (outcome == AttemptOutcome::kQueueFull) queue_full = true;
        else if (outcome == AttemptOutcome::kLinkDown) e.clock.sleep_ms(kDownPauseMs);
    }
    if (!sent) {
        restore_before_send(e);
        // The lines stay on the check for a re-send; a full queue takes no more tries.
        if (queue_full)
            show_queue_full(e);
        else
            show_comm_error(e);
        return;
    }
    finish_send(e, list);
    f.history_due = true;
    post_sales_history(e);
    close_active_order(e);
    result = 0;
    // Every tenth order sent, the next open marks the out-of-stock items again.
    if (++f.order_counter >= kRefreshEverySends) {
        f.order_counter = 1;
        f.refresh_stock = 1;
    }
    std::int16_t card = 0;
    authorize_card_key(e, 3, card);
    f.order_pending = 0;
}

}  // namespace pos::engine
