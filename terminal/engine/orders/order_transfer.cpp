// The transfer screen, where an order is marked for transfer to another order or for a new
// number, and the completion of a marked order when it is next opened: the destination's lines
// move into it and the mark is cleared. A completion that cannot fetch or send leaves the mark,
// so the next open completes it again.
#include "terminal/engine/orders/order_transfer.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr std::int16_t kTransferKeys = 26;
constexpr std::int16_t kTransferReport = 101;
constexpr std::int16_t kMenuKind = 2;
// The transfer screen's menu reads its choice from the screen's own keys ("AddNew Trs" 4,
// "Change Trs" 5, CLEAR), not from the last function-key menu's.
constexpr std::int16_t kScreenKeysKind = 0;
constexpr std::int16_t kChoiceTransfer = 4;
constexpr std::int16_t kChoiceChange = 5;
constexpr std::int16_t kChoiceLeave = 8;
constexpr std::int16_t kNotAllowed = 34;
constexpr std::int16_t kNoTransferOrder = 47;
constexpr std::int16_t kPendingAlready = 48;
constexpr std::int16_t kImproperTransfer = 53;
constexpr std::int16_t kFromPrompt = 683;
constexpr std::int16_t kToPrompt = 684;
constexpr std::int16_t kRejectedMenu = 27;
constexpr std::int16_t kAcceptMenu = 25;
constexpr std::int16_t kAcceptKeysMenu = 4;  // the menu whose keys are the accept screen's
constexpr std::int16_t kAcceptedMenu = 26;
constexpr std::int16_t kLimitMenu = 50;
constexpr std::int16_t kTransferOrderMenu = 8;
constexpr std::uint8_t kTransferClearKey = 20;
constexpr std::uint16_t kStartOrder = 4;
constexpr int kMarkSends = 4;
constexpr int kRestoreFetches = 9;
constexpr int kRestoreSends = 10;
constexpr int kPauseMs = 1000;
constexpr int kTransferLine = 128;
constexpr int kItemDestination = 102;  // check line: the destination order (items only)
constexpr int kNoTransferMark = 122;   // header: 't' an order that may not be transferred
constexpr int kOpenList = 1;
constexpr int kCloseList = 2;
constexpr int kTransferList3 = 3;

bool zero6(const char* p) {
    return std::memcmp(p, "000000", 6) == 0;
}

// "0009" in characters 2-5: the numbers 000090-000099 (and their like) are never a destination.
bool reserved_number(const char* p) {
    return std::memcmp(p + 1, "0009", 4) == 0;
}

// A 20-character text with a number put in at a column, as a box.
void box_with(Engine& e, const char* literal, int at, const char* number, int n) {
    char text[21];
    std::memcpy(text, literal, 20);
    std::memcpy(text + at, number, static_cast<std::size_t>(n));
    text[20] = '\0';
    beep_message(e, text);
}

void not_open(Engine& e, const char* number) {
    display_message(e, kNoTransferOrder);
    box_with(e, "Ordxxxxxx IsNot Open", 3, number, 6);
}

// Six typed digits right-justified and zero-filled.
void six_digits(const char* text, std::int16_t length, char* out) {
    std::memset(out, '0', 6);
    int n = length > 6 ? 6 : length;
    for (int i = 0; i < n; ++i) out[6 - n + i] = text[i] == ' ' ? '0' : text[i];
}

// The header alone with function 4: no lines follow ("000"), else the terminal server would keep
// it for lines that never come.
bool send_header_only(Engine& e, const char* header, int tries) {
    char copy[kOrderHeaderSize];
    std::memcpy(copy, header, sizeof copy);
    std::memcpy(copy + oq::kHdrLinesSent.at, "000", 3);
    ServerLink& s = e.state.server;
    for (int i = 0; i < tries; ++i)
        if (host_succeeded(
                e.bridge.bios_host_request(kStartOrder, copy, kOrderHeaderSize, s.result, s.reply)))
            return true;
    return false;
}

// The fetch of an order by number: mode 2 finds only an order that exists (no new order is
// made for a number that names none).
bool fetch(Engine& e, const char* number, std::int16_t entry_mode) {
    OrderFlow& f = e.state.orders;
    std::memcpy(f.entered, number, 6);
    std::memcpy(e.state.order.header + oq::kOrderNumber.at, number, 6);
    derive_table_number(e);
    f.entry_mode = entry_mode;
    std::memset(f.list_entry, ' ', sizeof f.list_entry);
    std::uint16_t result = 1;
    send_order_to_server(e, 'R', result);
    f.entry_mode = 0;
    return result == 0;
}

// Sets the transfer flags for one run of transfer_order, however it ends.
class TransferFlags {
  public:
    explicit TransferFlags(Engine& e) : e_(e) {
        e_.state.order.order_transfer = e_.state.orders.transfer = 1;
    }
    ~TransferFlags() { e_.state.order.order_transfer = e_.state.orders.transfer = 0; }
    TransferFlags(const TransferFlags&) = delete;
    TransferFlags& operator=(const TransferFlags&) = delete;

  private:
    Engine& e_;
};

class TransferScreen {
  public:
    explicit TransferScreen(Engine& e) : e_(e) {}

    void run() {
        for (;;) {
            select_soft_keys(e_, kTransferKeys);
            show_server_report(e_, kTransferReport);
            std::int16_t empty = 0;
            listed_ = list_transfers(e_, 0, empty);
            std::int16_t choice = 0;
            for (;;) {
                choice = 0;
                run_soft_key_menu(e_, kScreenKeysKind, choice);
                if (choice == 6 || choice == 7) {
                    show_function_key_menu(e_, kTransferOrderMenu);
                    listed_ = list_transfers(e_, 0, empty);
                    continue;
                }
                if (choice < 1 || choice >= kChoiceLeave) return;
                if (choice >= kChoiceTransfer) break;
            }
            change_ = choice == kChoiceChange;
            listed_ = list_transfers(e_, change_ ? 2 : 1, empty);
            if (empty == 1) return;
            if (!mark_one()) return;
        }
    }

  private:
    enum class Step { kLeave, kAgain };

    // Steps 3-8; false when the operator leaves.
    bool mark_one() {
        for (;;) {
            char from[6];
            char to[6];
            std::memset(to, ' ', sizeof to);
            display_message(e_, kFromPrompt);
            static const char kLine4[] = "ENTER or Select ORDER # being transferred         ";
            display_text_line4(e_, kLine4, static_cast<std::int16_t>(sizeof kLine4 - 1));
            set_keypad_prompt(e_, 6, change_ ? 600 : 598);
            prompt("xxxxxx Order# to transfer     ", nullptr);
            std::uint8_t key = 0;
            char text[24];
            std::int16_t length = 0;
            std::int16_t outcome = 0;
            std::memset(text, ' ', sizeof text);
            input_field(e_, key, 6, 0, kFieldDigitsOrSign, text, length, outcome);
            const std::int16_t row = e_.state.keys.selected_line;
            e_.state.keys.selected_line = -1;
            if (row >= 0 && row < static_cast<std::int16_t>(listed_.size())) {
                const TransferEntry& t = listed_[static_cast<std::size_t>(row)];
                if (!edit_manager(e_) &&
                    std::memcmp(t.operator_number, e_.state.order.employee_number, 4) != 0) {
                    box_with(e_, "Srv xxxx Restriction", 4, t.operator_number, 4);
                    return true;
                }
                std::memcpy(from, t.from, 6);
                if (!entry_has_to_order(t) && change_) {
                    box_with(e_, "xxxxxx NOT Pending  ", 0, t.from, 6);
                    return true;
                }
                if (entry_has_to_order(t) && !change_) {
                    box_with(e_, "xxxxxx Is Transfered", 0, t.from, 6);
                    return true;
                }
                std::memcpy(to, t.to, 6);
            } else {
                if (key == kTransferClearKey || outcome == kFieldCleared || outcome == kFieldIdle ||
                    length <= 0)
                    return false;
                six_digits(text, length, from);
                if (zero6(from)) {
                    display_message(e_, kNotAllowed);
                    box_with(e_, "Ordxxxxxx NotAllowed", 3, from, 6);
                    return true;
                }
                if (change_) {
                    for (const TransferEntry& t : read_transfer_entries(e_))
                        if (std::memcmp(t.from, from, 6) == 0) std::memcpy(to, t.to, 6);
                }
            }
            if (!change_) {
                Step s = Step::kAgain;
                if (!ask_to_order(from, to, s)) {
                    if (s == Step::kLeave) return true;
                    continue;
                }
            }
            mark(from, to);
            return true;
        }
    }

    // The six digits of an order number typed at a prompt that names `shown` (its first six
    // characters) with line 4 saying what the number is for; false when nothing was taken
    // (CLEAR, idle, an empty field).
    bool read_order_number(const char (&prompt_text)[31], std::int16_t keypad_message, const char* line4,
                           std::size_t line4_length, std::int16_t message, const char* shown, char* number) {
        char text[30];
        std::memcpy(text, prompt_text, sizeof text);
        std::memcpy(text, shown, 6);
        show_prompt_text(e_, text, sizeof text);
        set_keypad_prompt(e_, 6, keypad_message);
        char l4[44];
        std::memcpy(l4, line4, line4_length);
        std::memcpy(l4 + 15, shown, 6);
        display_text_line4(e_, l4, static_cast<std::int16_t>(line4_length));
        if (message != 0) display_message(e_, message);
        std::uint8_t key = 0;
        char typed[24];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        std::memset(typed, ' ', sizeof typed);
        input_field(e_, key, 6, 0, kFieldDigitsOrSign, typed, length, outcome);
        if (key == kTransferClearKey || outcome == kFieldCleared || outcome == kFieldIdle || length <= 0)
            return false;
        six_digits(typed, length, number);
        return true;
    }

    // Step 6; false when the entry went back to the from-order (kAgain) or was refused (kLeave).
    bool ask_to_order(const char* from, char* to, Step& s) {
        if (!read_order_number("xxxxxx Enter Transfer-> Order#", 597,
                               "Enter ORDER#   xxxxxx   will Transfer to", 40, kToPrompt, from, to)) {
            s = Step::kAgain;
            return false;
        }
        s = Step::kLeave;
        if (std::memchr(from, '.', 6)) {
            show_message_box(e_, kImproperTransfer);
            return false;
        }
        if (zero6(to)) {
            display_message(e_, kNotAllowed);
            box_with(e_, "Ordxxxxxx NotAllowed", 3, to, 6);
            return false;
        }
        return true;
    }

    // Steps 7-8: the order checked on the server and its header marked.
    void mark(const char* from, const char* to) {
        if (reserved_number(to)) {
            show_message_box(e_, kNoTransferOrder);
            return;
        }
        char* h = e_.state.order.header;
        if (change_) {
            // A pending order is held under the pair of its destination and its number.
            const bool fetched = all_blank(to, 6) ? fetch(e_, from, 0) : fetch_order_pair(e_, to, from);
            if (!fetched || e_.state.order.lead_words[1] != 0) {
                not_open(e_, from);
                return;
            }
            char fresh[6];
            if (!ask_new_number(from, fresh)) return;
            std::int16_t refused = 1;
            check_new_order_number(e_, from, to, fresh, refused);
            if (zero6(fresh) || std::memcmp(fresh, from, 6) == 0 || refused == 1 || reserved_number(fresh)) {
                not_open(e_, from);
                return;
            }
            h[oq::kHdrState] = 'C';
            send_mark(from, fresh);
            return;
        }
        std::int16_t refused = 1;
        check_transfer_pair(e_, from, to, refused);
        if (refused == 1) {
            show_message_box(e_, kImproperTransfer);
            return;
        }
        if (!fetch(e_, from, 0) || e_.state.order.lead_words[1] > 0) {
            not_open(e_, from);
            return;
        }
        if (h[kNoTransferMark] == 't') {
            show_message_box(e_, kImproperTransfer);
            return;
        }
        if (h[oq::kHdrState] == 'T') {
            display_message(e_, kPendingAlready);
            box_with(e_, "Ordxxxxxx NowPending", 3, from, 6);
            return;
        }
        h[oq::kHdrState] = 'T';
        send_mark(from, to);
    }

    bool ask_new_number(const char* old, char* fresh) {
        return read_order_number("xxxxxx CHANGED to Order#      ", 599,
                                 "Enter ORDER#   xxxxxx   will Change to     ", 43, 0, old, fresh);
    }

    void send_mark(const char* from, const char* to) {
        char* h = e_.state.order.header;
        std::memcpy(h + oq::kHdrLinkedOrder.at, to, 6);
        if (!send_header_only(e_, h, kMarkSends)) {
            not_open(e_, from);
            return;
        }
        char line4[41] = "Transfer From  xxxxxx  nnnnnn -> xxxxxx ";
        std::memcpy(line4 + 15, from, 6);
        std::memcpy(line4 + 23, h + oq::kHdrCustomer.at, 6);
        std::memcpy(line4 + 33, to, 6);
        display_text_line4(e_, line4, 40);
        if (!change_) update_server_open_orders(e_, kTransferList3, from, 0);
        request(e_, shell::REQ_RELEASE_CONCURRENCY);
    }

    void prompt(const char* literal, const char* number) {
        char text[30];
        std::memcpy(text, literal, sizeof text);
        if (number) std::memcpy(text, number, 6);
        show_prompt_text(e_, text, sizeof text);
    }

    Engine& e_;
    bool change_ = false;
    std::vector<TransferEntry> listed_;
};

// The completion, in the order the marked order was to go into (the one just opened, whose
// header names the marked order at 84-89): the marked order is fetched with its lines by the
// pair of the two numbers, the operator accepts, the lines are stamped as moved into the opened
// order and sent with the marked order's header, which closes it ('A'); the opened order then
// takes them into its count and chain and goes back to the server. A transfer the operator
// refuses (or that would pass 800 lines) ends too: the marked order loses its mark and stands
// under its own number again. One that cannot be done now (the marked order cannot be fetched,
// is held elsewhere, brings no lines, or cannot be sent) keeps the mark for the next open.
class TransferCompletion {
  public:
    explicit TransferCompletion(Engine& e) : e_(e) {}

    std::int16_t run() {
        OrderState& o = e_.state.order;
        e_.state.check.line_count = 0;
        std::memcpy(first_, o.header, sizeof first_);
        std::memcpy(source_, first_ + oq::kHdrLinkedOrder.at, 6);
        const Outcome outcome = accept();
        std::int16_t result = restore(outcome);
        if (outcome == Outcome::kAccepted) e_.state.check.line_count = 0;
        return result;
    }

  private:
    enum class Outcome { kAccepted, kRefused, kNotNow };

    void reject() {
        show_function_key_menu(e_, kRejectedMenu);
        e_.clock.sleep_ms(kPauseMs);
        e_.state.check.line_count = 0;
    }

    const char* number() const { return first_ + oq::kOrderNumber.at; }

    // The marked order by the pair (this order, the marked one): it is no longer in the
    // server's index under its own number. It must still be marked for this order.
    bool fetch_source() {
        OrderState& o = e_.state.order;
        if (!fetch_order_pair(e_, number(), source_)) return false;
        if (o.lead_words[1] == 2 || o.lead_words[1] == 3) return false;
        return o.header[oq::kHdrState] == 'T' &&
               std::memcmp(o.header + oq::kHdrLinkedOrder.at, number(), 6) == 0;
    }

    Outcome accept() {
        OrderState& o = e_.state.order;
        CheckState& c = e_.state.check;
        if (!fetch_source()) {
            reject();
            return Outcome::kNotNow;
        }
        // The marked order's lines as any fetched order's pending lines come (functions 25 and
        // 22), shown on the list for the operator to review.
        c.pending_server_lines =
            static_cast<std::int16_t>(header_counts(o.header) > 0 ? header_counts(o.header) : 1);
        std::int16_t fetched = 1;
        fetch_server_records(e_, 1, fetched);
        c.pending_server_lines = 0;
        if (c.line_count <= 0) {
            reject();
            return Outcome::kNotNow;
        }
        // The accept screen's keys: "Accept Trs" (1), "Reject Trs" (2), "Review Trs" (3).
        show_function_key_menu(e_, kAcceptMenu);
        show_function_key_menu(e_, kAcceptKeysMenu);
        for (;;) {
            std::int16_t choice = 0;
            run_soft_key_menu(e_, kMenuKind, choice);
            if (choice == 3) {
                split_checks::redisplay_check_lines(e_, 0);
                continue;
            }
            if (choice != 1) {
                reject();
                return Outcome::kRefused;
            }
            break;
        }
        moved_ = c.line_count;
        if (field_digits(first_ + oq::kHdrLinesPosted.at, 3) + moved_ > kTransferLineLimit) {
            show_function_key_menu(e_, kLimitMenu);
            reject();
            return Outcome::kRefused;
        }
        char* h = o.header;
        std::memcpy(source_header_, h, sizeof source_header_);
        h[oq::kHdrState] = 'A';
        h[oq::kHdrClosed] = '1';
        h[oq::kHdrChanged] = '1';
        // Emptied by the move, the order closes now, as a paid one does at the tender: the
        // table status takes it as closed at this time, not as open since its opening.
        const std::tm now = e_.clock.local_time();
        put_digits(h + oq::kHdrClosedTime.at, now.tm_hour * 100 + now.tm_min, 4);
        put_digits(h + oq::kHdrLinesSent.at, moved_, 3);
        std::memcpy(h + order_header::kSendNumber, first_ + order_header::kSendNumber, 2);
        std::memset(h + order_header::kSendState, ' ', 32);
        stamp_lines();
        refresh_check_totals(e_, 0);
        std::uint16_t sent = 1;
        send_order_to_server(e_, 'S', sent);
        if (sent != 0) {
            reject();
            return Outcome::kNotNow;
        }
        char line4[32] = "Transfer From  xxxxxx  nnnnnn  ";
        std::memcpy(line4 + 15, h + oq::kOrderNumber.at, 6);
        std::memcpy(line4 + 23, h + oq::kHdrCustomer.at, 6);
        display_text_line4(e_, line4, 31);
        update_server_open_orders(e_, kCloseList, source_, 0);
        show_function_key_menu(e_, kAcceptedMenu);
        e_.clock.sleep_ms(kPauseMs);
        return Outcome::kAccepted;
    }

    // Every moved line becomes a line of this order: its number, its header record, and the
    // first line of the moved chain follows this order's last line, so that the order's chain
    // runs through the moved lines to its own.
    void stamp_lines() {
        CheckState& c = e_.state.check;
        std::vector<std::uint32_t> moved;
        for (std::int16_t n = 1; n <= c.line_count; ++n) {
            char line[kTransferLine];
            e_.state.tables.read(Role::kCheckLines, n, line);
            moved.push_back(header_record(line));
        }
        const char record[5] = {first_[oq::kLinkHigh], first_[0], first_[1], first_[2], first_[3]};
        char last[5];
        std::memcpy(last, first_ + oq::kHdrLastLine.at, 5);
        if (field_digits(last, 5) <= 0) std::memcpy(last, "00000", 5);
        for (std::int16_t n = 1; n <= c.line_count; ++n) {
            char line[kTransferLine];
            e_.state.tables.read(Role::kCheckLines, n, line);
            std::memcpy(line + cl::kOrder, number(), 6);
            line[cl::kChanged] = '1';
            std::memcpy(line + cl::kOperator, e_.state.order.employee_number, 4);
            if (line[cl::kItem] != '9') std::memcpy(line + kItemDestination, source_, 6);
            const auto previous = static_cast<std::uint32_t>(field_digits(line + oq::kLnPrevious.at, 5));
            if (std::find(moved.begin(), moved.end(), previous) == moved.end())
                std::memcpy(line + oq::kLnPrevious.at, last, 5);
            std::memcpy(line + oq::kLnHeader.at, record, 5);
            line[cl::kRefund] = 'A';
            e_.state.tables.write(Role::kCheckLines, n, line);
            e_.state.tables.write(Role::kLineMarks, n, "A");
        }
    }

    // This order fetched again by its number, without the transfer the server names in it.
    bool fetch_first(int tries) {
        OrderState& o = e_.state.order;
        for (int i = 0; i < tries; ++i) {
            if (fetch(e_, number(), 0) && o.lead_words[1] <= 1) {
                std::memset(o.header + oq::kHdrLinkedOrder.at, ' ', oq::kHdrLinkedOrder.len);
                o.header[oq::kHdrState] = ' ';
                return true;
            }
        }
        std::memcpy(o.header, first_, sizeof first_);
        std::memset(o.header + oq::kHdrLinkedOrder.at, ' ', oq::kHdrLinkedOrder.len);
        o.header[oq::kHdrState] = ' ';
        return false;
    }

    // Steps 6-7: this order fetched again; after an accepted transfer its count and chain take
    // the moved lines and its header goes back.
    std::int16_t restore(Outcome outcome) {
        OrderState& o = e_.state.order;
        if (outcome == Outcome::kRefused) drop_mark();
        const bool accepted = outcome == Outcome::kAccepted;
        if (!fetch_first(accepted ? kRestoreFetches : 1) || !accepted) return kTransferFirstRestored;
        char* h = o.header;
        if (all_blank(h + oq::kHdrOwner.at, 4)) {
            std::memcpy(h + oq::kHdrOwner.at, o.employee_number, 4);
            std::tm t = e_.clock.local_time();
            put_digits(h + oq::kHdrOpenTime.at, t.tm_hour * 100 + t.tm_min, 4);
            h[oq::kHdrPending] = '2';
        }
        put_digits(h + oq::kHdrLinesPosted.at, field_digits(first_ + oq::kHdrLinesPosted.at, 3) + moved_, 3);
        if (field_digits(h + oq::kHdrFirstLine.at, 5) <= 0)
            std::memcpy(h + oq::kHdrFirstLine.at, source_header_ + oq::kHdrFirstLine.at, 5);
        std::memcpy(h + oq::kHdrLastLine.at, source_header_ + oq::kHdrLastLine.at, 5);
        if (first_[oq::kHdrCheckCount.at] < '2') h[oq::kHdrCheckCount.at] = first_[oq::kHdrCheckCount.at];
        h[oq::kHdrChanged] = '1';
        if (!send_header_only(e_, h, kRestoreSends)) return kTransferFirstRestored;
        update_server_open_orders(e_, kOpenList, h + oq::kOrderNumber.at, e_.state.orders.opening_time);
        ServerLink& s = e_.state.server;
        std::memcpy(s.record, e_.state.orders.employee, server_record::kSize);
        std::int16_t out = 1;
        write_server_record(e_, out);
        e_.state.orders.operator_record_due = false;
        char line4[41] = "TRNSFR Set complete:  ffffff -> tttttt  ";
        std::memcpy(line4 + 22, source_, 6);
        std::memcpy(line4 + 32, number(), 6);
        display_text_line4(e_, line4, 40);
        return kTransferCompleted;
    }

    // A refused transfer: the marked order (the header fetched by the pair) goes back without
    // its mark, so that it stands under its own number again and no open offers the transfer
    // again. A header that cannot go back keeps its mark.
    void drop_mark() {
        char unmarked[kOrderHeaderSize];
        std::memcpy(unmarked, e_.state.order.header, sizeof unmarked);
        if (std::memcmp(unmarked + oq::kOrderNumber.at, source_, 6) != 0) return;
        std::memset(unmarked + oq::kHdrLinkedOrder.at, ' ', oq::kHdrLinkedOrder.len);
        unmarked[oq::kHdrState] = ' ';
        unmarked[oq::kHdrChanged] = '1';
        send_header_only(e_, unmarked, kRestoreSends);
    }

    Engine& e_;
    char first_[kOrderHeaderSize] = {};
    char source_header_[kOrderHeaderSize] = {};
    char source_[6] = {};
    int moved_ = 0;
};

}  // namespace

void transfer_order_run(Engine& e, std::int16_t mode, std::int16_t& result) {
    TransferFlags flags(e);
    if (mode == kTransferComplete) {
        result = TransferCompletion(e).run();
        return;
    }
    result = kTransferLeft;
    TransferScreen(e).run();
}

}  // namespace pos::engine
