// The check line editor: the operator steps through the check's lines and holds, voids,
// reverses or moves the one shown to another split check. The variant for an order with sent
// lines also settles the lines of a paid split check (managers) and reverses sent payments.
#include <cstring>
#include <map>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_menus.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/order_stream.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr std::int16_t kEditMessage = 136;
constexpr std::int16_t kVoidPrompt = 295;
// The check screen with hold and reverse.
constexpr std::int16_t kCheckKeys = 16;
constexpr char kCheckPrompt[] = "                      Ck# -   ";
static_assert(sizeof kCheckPrompt - 1 == 30);
constexpr int kCheckColumn = 26;
constexpr std::int16_t kEditorStreamItem = 3;
constexpr std::uint8_t kNextKey = 10;
constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kPreviousKey = 24;
constexpr std::uint8_t kEditorClearKey = 20;
constexpr std::uint8_t kEndKey = '!';
constexpr std::uint8_t kSettleKey = 'S';
constexpr std::int16_t kSavePrompt = -2;
constexpr std::int16_t kRestorePrompt = -1;
constexpr int kChitMark = 107;  // '1': the line printed as its chit (a void on the receipt)

enum class EditorVariant { kOpenOrder, kSentLines };
enum class Step { kStay, kNext, kEnd };

bool modifier_line(const char* l) {
    return l[cl::kLineType] == 'm';
}
bool is_void_line(const char* l) {
    return l[cl::kVoid] == 'V';
}
bool settled_line(const char* l) {
    return l[cl::kRefund] == 's';
}
bool reversed(const char* l) {
    return l[cl::kRefund] == 'r';
}

class LineEditor {
  public:
    LineEditor(Engine& e, EditorVariant v) : e_(e), variant_(v), manager_(edit_manager(e)) {}

    void run() {
        CheckState& c = e_.state.check;
        if (c.line_count < 1 || e_.state.orders.view_only > 0) return;
        hide_preset_panel(e_);
        // The editor's line texts ("*VOID*", the line's check) take the prompt line while it runs;
        // the prompt that stood there comes back when it ends.
        show_prompt_text(e_, nullptr, kSavePrompt);
        // A one-time note on the line (what the last key did) is over: its prompt comes back.
        DisplayState& d = e_.state.display;
        if (d.prompt_note_shown) std::memcpy(d.saved_prompt, d.plain_prompt, sizeof d.saved_prompt);
        display_message(e_, kEditMessage);
        e_.state.loop.check_edit = 1;
        const std::int16_t soft_keys_before = e_.state.soft_keys.current_set;
        select_soft_keys(e_, kCheckKeys);
        show_check_options(e_, kOptionsLine);
        refresh_check_totals(e_, 0);
        if (start()) edit();
        finish();
        // The keys the operator had before: left with the editor's, the next touch of a key
        // where the editor's stood would mean the editor's key.
        if (soft_keys_before > 0) select_soft_keys(e_, soft_keys_before);
    }

  private:
    // The line the operator touched, or the first; lines of modifiers (and, without a touched
    // line, of paid checks) are passed over. False when no line is left.
    bool start() {
        MainLoopState& m = e_.state.main_loop;
        std::int16_t touched = 0;
        if (m.pending_line_edit > 0)
            touched = m.pending_line_edit;
        else if (e_.state.keys.selected_line >= 0)
            touched = static_cast<std::int16_t>(e_.state.keys.selected_line + 1);
        m.pending_line_edit = 0;
        e_.state.keys.selected_line = -1;
        return go_to(touched);
    }

    // Line `touched` (from 1; 0 or out of range: the first), or the first line after it that is
    // no modifier line; without a touched line lines of paid checks are passed over too. A
    // touched modifier line stands for its item, the line above it that is no modifier.
    bool go_to(std::int16_t touched) {
        n_ = touched > 0 && touched <= e_.state.check.line_count ? touched : 1;
        if (touched > 0) {
            for (read(); n_ > 1 && modifier_line(line_); read()) --n_;
        }
        for (; n_ <= e_.state.check.line_count; ++n_) {
            read();
            if (modifier_line(line_)) continue;
            if (touched == 0 && split_check_paid(e_, line_split(line_))) continue;
            return true;
        }
        return false;
    }

    // A line touched on the list while the editor runs is the line it edits from then on: the
    // keys that follow (VOIDtoggle, HOLDtoggle, a check's digit) act on it.
    void take_touched_line() {
        KeyEntryState& k = e_.state.keys;
        const auto touched = static_cast<std::int16_t>(k.selected_line + 1);
        k.selected_line = -1;
        const std::int16_t before = n_;
        if (touched > e_.state.check.line_count || !go_to(touched)) {
            n_ = before;
            read();
        }
    }

    // The editor's line is the one lit on the list, and only it: a touch lights the row it hit,
    // and redrawing the lines after a change lights none.
    void show_cursor() {
        if (cursor_ == n_) return;
        refresh_list_row(e_, 0);
        select_list_row(e_, n_);
        cursor_ = n_;
    }

    void edit() {
        for (;;) {
            read();
            if (split_check_paid(e_, line_split(line_)) &&
                !(variant_ == EditorVariant::kSentLines && manager_)) {
                show_message_box(
                    e_, manager_ && !special_line(line_) ? kNotAcceptableMessage : kSeeManagerMessage);
                return;
            }
            show_line_prompt();
            show_cursor();
            std::uint8_t key = read_key(e_);
            if (e_.state.keys.selected_line >= 0) {
                take_touched_line();
                cursor_ = 0;
                continue;
            }
            if (key == kNoKey) {
                if (stop_requested(e_)) return;
                continue;
            }
            Step s = act(key);
            if (s == Step::kEnd) return;
            if (s == Step::kNext && !advance(key == kPreviousKey ? -1 : 1)) return;
        }
    }

    Step act(std::uint8_t key) {
        switch (key) {
            case kNextKey:
            case kEnterKey:
            case kPreviousKey:
                return Step::kNext;
            case kEditorClearKey:
            case kEndKey:
                return Step::kEnd;
            case 'H':
                return toggle_hold();
            case 'V':
                return toggle_void();
            case 'R':
                return reverse();
            case kSettleKey:
                return settle();
            default:
                if (key >= '1' && key <= '9') return move_to_check(key);
                return Step::kStay;
        }
    }

    // Enter walks down (after the last line, line 1), key 24 up; modifier lines are passed over.
    bool advance(int step) {
        const std::int16_t count = e_.state.check.line_count;
        for (int tries = 0; tries < count; ++tries) {
            n_ = static_cast<std::int16_t>(n_ + step);
            if (n_ > count) n_ = 1;
            if (n_ < 1) n_ = count;
            read();
            if (!modifier_line(line_)) return true;
        }
        return false;
    }

    Step toggle_hold() {
        if (settled_line(line_) || special_line(line_) || is_void_line(line_)) return refuse();
        line_[cl::kVoid] = line_[cl::kVoid] == 'H' ? ' ' : 'H';
        changed();
        return Step::kStay;
    }

    Step toggle_void() {
        const bool payment = special_line(line_);
        if (is_void_line(line_)) {
            line_[cl::kVoid] = ' ';
        } else {
            if (settled_line(line_) && !manager_) return refuse();
            if (payment && (settled_line(line_) || reversed(line_))) return refuse();
            const char state = line_[cl::kRefund];
            if (!manager_ && (state == 'v' || state == 's' || state == 'r')) return refuse();
            line_[cl::kVoid] = 'V';
            flag();
        }
        changed();
        std::memcpy(e_.state.check.working_line, line_, cl::kSize);
        send_order_stream_record(e_, kEditorStreamItem);
        return Step::kStay;
    }

    Step reverse() {
        if (!manager_ || !special_line(line_) || is_void_line(line_) || line_[cl::kStatus] != '1')
            return refuse();
        if (variant_ == EditorVariant::kSentLines && line_[cl::kPriceMark] == 'd' &&
            std::memcmp(line_ + cl::kAmount, line_ + cl::kListPrice, cl::kAmountLength) != 0)
            return refuse();
        show_prompt_text(e_, kToggleReverse, static_cast<std::int16_t>(sizeof kToggleReverse - 1));
        if (reversed(line_)) return Step::kEnd;
        if (!settle_sent_line(e_, 1, n_)) return refuse();
        return Step::kEnd;
    }

    Step settle() {
        if (variant_ != EditorVariant::kSentLines || !manager_ || !split_check_paid(e_, line_split(line_)))
            return refuse();
        if (!settle_sent_line(e_, 2, n_)) return refuse();
        cursor_ = 0;
        return Step::kStay;
    }

    Step move_to_check(std::uint8_t key) {
        if (line_[cl::kLineType] == 'h') {
            show_message_box(e_, kHouseChargeLineMessage);
            return Step::kStay;
        }
        const int target = key - '0';
        const char checks = e_.state.order.header[oq::kHdrCheckCount.at];
        const int count = checks >= '1' && checks <= '9' ? checks - '0' : 1;
        if (target > count || is_void_line(line_) || split_check_paid(e_, target) ||
            split_check_paid(e_, line_split(line_)))
            return refuse();
        flag();
        line_[cl::kSplit] = static_cast<char>(key);
        changed();
        std::memcpy(e_.state.check.working_line, line_, cl::kSize);
        send_order_stream_record(e_, kEditorStreamItem);
        refresh_check_totals(e_, 0);
        return Step::kStay;
    }

    // The line's chit is due when the editor ends: flagged with the check it had when flagged
    // first.
    void flag() { flagged_.emplace(n_, line_[cl::kSplit]); }

    // The chits of the lines this run left void or on another check: each line printed as a void
    // receipt line ('1' in its chit mark, no void mark), the line itself left as it is.
    void print_chits() {
        if (!prints_line_chits(e_)) return;
        for (const auto& [n, split] : flagged_) {
            char l[cl::kSize];
            e_.state.tables.read(Role::kCheckLines, n, l);
            if (!is_void_line(l) && l[cl::kSplit] == split) continue;
            l[kChitMark] = '1';
            l[cl::kVoid] = ' ';
            print_line_chit(e_, l);
        }
    }

    Step refuse() {
        show_message_box(e_, kNotAcceptableMessage);
        return Step::kStay;
    }

    // Step 5: the line goes again, and its modifiers with it.
    void changed() {
        line_[cl::kChanged] = '1';
        pop_display_window(e_);
        std::memcpy(e_.state.check.working_line, line_, cl::kSize);
        rewrite_check_line(e_, n_);
        resend_modifier_lines(e_, n_);
        split_checks::redisplay_check_lines(e_, 0);
        cursor_ = 0;
    }

    void show_line_prompt() {
        char text[30];
        std::memcpy(text, kCheckPrompt, sizeof text);
        text[kCheckColumn] = line_[cl::kSplit] >= '1' && line_[cl::kSplit] <= '9' ? line_[cl::kSplit] : '1';
        if (is_void_line(line_)) {
            std::memset(text, ' ', sizeof text);
            get_message_text(e_, kVoidPrompt, 20, text);
        } else if (line_[cl::kVoid] == 'H') {
            std::memset(text, ' ', sizeof text);
            std::memcpy(text, kHeldPrompt, sizeof kHeldPrompt - 1);
        } else if (special_line(line_) && reversed(line_)) {
            std::memset(text, ' ', sizeof text);
            std::memcpy(text, kReversedPrompt, sizeof kReversedPrompt - 1);
        }
        show_prompt_text(e_, text, sizeof text);
    }

    void finish() {
        e_.state.keys.selected_line = -1;
        show_prompt_text(e_, nullptr, kRestorePrompt);
        print_chits();
        open_check_options_panel(e_);
        show_preset_panel(e_);
        split_checks::redisplay_check_lines(e_, 0);
        e_.state.loop.check_edit = 0;
        refresh_check_totals(e_, 0);
        if (variant_ == EditorVariant::kSentLines && e_.state.loop.seat_ordering > 0) enter_items_by_seat(e_);
    }

    void read() { e_.state.tables.read(Role::kCheckLines, n_, line_); }

    Engine& e_;
    EditorVariant variant_;
    bool manager_;
    std::int16_t n_ = 1;
    std::int16_t cursor_ = 0;  // the line lit on the list; 0 when none is
    char line_[cl::kSize] = {};
    std::map<std::int16_t, char> flagged_;  // line number: its check when first flagged
};

}  // namespace

void edit_check_lines_run(Engine& e) {
    LineEditor(e, EditorVariant::kOpenOrder).run();
}

void edit_sent_check_lines_run(Engine& e) {
    LineEditor(e, EditorVariant::kSentLines).run();
}

}  // namespace pos::engine
