/*
 * Drives Pelmora's window through a TouchDriver one step at a time and reads back what the
 * programs wrote and printed. The touch steps share one pattern: wait for a TouchMap that meets a
 * predicate, then touch a target taken from that same map; many then wait again for the screen
 * that proves the touch was taken. Nothing is kept here between calls, so the order of steps lies
 * with the caller, for example sign_on, open_order, ring_items, send_order. A step that fails
 * returns false or nullopt and undoes nothing. The rest cuts queue records, time records and slips
 * out of strings at fixed places.
 */
#include "tools/xtest/tests_e2e/sale_steps.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/testsupport/temp_site.h"

namespace pos::xtest {

namespace {

constexpr std::size_t kRecord = 128;
constexpr std::size_t kKind = 8;
constexpr std::size_t kOrderNumber = 20;
constexpr std::size_t kOrderNumberLength = 6;
constexpr std::size_t kTextLength = 126;  // before CR LF
// The scans test a record's first byte against this and stop at the first match, so nothing behind
// an unwritten record is read.
constexpr char kUnwritten = '\x1a';

std::size_t list_size(const TouchMap& m) { return order_list_lines(m).size(); }

}  // namespace

// The list arrives as one caption with its lines joined by " | ": "A | B" gives "A", then from
// moves to 4 and the rest is "B". A missing list or an empty caption gives no lines instead of one
// empty line, so that ring_items can count from 0 to 1.
std::vector<std::string> order_list_lines(const TouchMap& map) {
    std::vector<std::string> lines;
    const MapTarget* list = map.first("list");
    if (!list || list->caption.empty()) return lines;
    const std::string& text = list->caption;
    std::size_t from = 0;
    for (std::size_t bar; (bar = text.find(" | ", from)) != std::string::npos; from = bar + 3) {
        lines.push_back(text.substr(from, bar - from));
    }
    // The last line has no separator behind it, so the loop leaves it over; a list of one line
    // comes from here alone.
    lines.push_back(text.substr(from));
    return lines;
}

MapTarget list_row(const MapTarget& list, int n) {
    constexpr int kListRowHeight = 29;
    MapTarget row = list;
    // For n = 3 the rectangle starts 62 pixels below the list's top (4 + 2 * 29) and is 14 high,
    // so it ends well before row 4's, which starts at 91. The other members stay the list's own,
    // and n is not checked against the rows shown.
    row.rect = QRect(list.rect.left() + 4, list.rect.top() + 4 + (n - 1) * kListRowHeight,
                     list.rect.width() / 2, kListRowHeight / 2);
    return row;
}

// Keys and list lines with the same words do not count, since kinds other than field and edit are
// passed over. Blanks must match exactly: "Balance Due     9.69" is not found with one blank
// fewer.
bool field_shows(const TouchMap& m, const std::string& text) {
    for (const MapTarget& t : m.targets)
        if ((t.kind == "field" || t.kind == "edit") && t.caption.find(text) != std::string::npos) return true;
    return false;
}

// A missing field and an empty one give the same result; a search for a non-empty text fails on
// both.
std::string field_caption(const TouchMap& m, int id) {
    const MapTarget* f = m.field_with_id(id);
    return f ? f->caption : std::string();
}

bool sign_on_prompt_shown(const TouchMap& m) {
    return m.shows_window(kFrameWindow) &&
           field_caption(m, top_view::kPromptLine).find("SIGN ON") != std::string::npos;
}

// The missing Cancel tells this box from the sign-on dialog and the confirm box, which both have
// one.
bool load_box_shown(const TouchMap& m) {
    return m.button("OK") && !m.button("Cancel") && !m.shows_window(kFrameWindow);
}

std::optional<TouchMap> after_load(TouchDriver& d, const std::function<void(int box)>& keep_box) {
    constexpr int kBoxesAtMost = 6;
    // The bound ends the walk with nullopt if boxes keep coming after each touch.
    for (int box = 0; box < kBoxesAtMost; ++box) {
        auto m = d.wait_for([](const TouchMap& x) { return load_box_shown(x) || waits_for_sign_on(x); },
                            kLoadLimitMs);
        // Two outcomes leave here: nullopt when the wait ran out, and the sign-on map, since a map
        // without a load box can only have met waits_for_sign_on.
        if (!m || !load_box_shown(*m)) return m;
        if (keep_box) keep_box(box);
        if (!d.touch(*m->button("OK"))) return std::nullopt;
        // The box must be seen gone before the next pass, or the same box would be counted and
        // touched a second time.
        if (!d.wait_for_change(m->generation, [](const TouchMap& x) { return !load_box_shown(x); }))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TouchMap> sign_on_dialog_again(TouchDriver& d) {
    const auto waiting =
        d.wait_for([](const TouchMap& m) { return field_shows(m, "SIGN ON") && m.key("CLEAR") != nullptr; });
    if (!waiting || !d.touch(*waiting->key("CLEAR"))) return std::nullopt;
    return d.wait_for(sign_on_dialog_shown);
}

bool prompt_has(const TouchMap& m, const std::string& text) {
    return field_caption(m, top_view::kPromptLine).find(text) != std::string::npos;
}

bool list_has(const TouchMap& m, const std::string& text) {
    for (const auto& line : order_list_lines(m))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool back_office_menu_shown(const TouchMap& m) {
    return prompt_has(m, "ENTER EDIT Option") && list_has(m, "15 Assign LOANERCard");
}

// Both keys are looked up under the dialog's own title, so another box with OK and Cancel is not
// taken for it.
bool sign_on_dialog_shown(const TouchMap& m) {
    return m.button("OK", kSignOnDialog) != nullptr && m.button("Cancel", kSignOnDialog) != nullptr;
}

bool waits_for_sign_on(const TouchMap& m) { return sign_on_dialog_shown(m) || field_shows(m, "SIGN ON"); }

const MapTarget* picture_banner_hide(const TouchMap& m) {
    const MapTarget* hide = m.button_with_id(picture_banner::kHide);
    return hide && hide->caption == "Hide" ? hide : nullptr;
}

std::optional<TouchMap> past_picture_banner(TouchDriver& d, const std::function<bool(const TouchMap&)>& ready) {
    // Just after the sign-on dialog's OK or Cancel a map may still hold the dialog, so such maps
    // are passed over. The banner is enough to end this wait, whether or not ready holds yet.
    const auto m = d.wait_for([&](const TouchMap& m) {
        return !sign_on_dialog_shown(m) && (picture_banner_hide(m) || ready(m));
    });
    // Without a banner the wait can only have ended on ready, so the map goes back with nothing
    // touched.
    if (!m || !picture_banner_hide(*m)) return m;
    if (!d.touch(*picture_banner_hide(*m))) return std::nullopt;
    // ready is asked again here because it may have held while the banner was still up.
    return d.wait_for_change(m->generation, [&](const TouchMap& m) { return !picture_banner_hide(m) && ready(m); });
}

namespace {

bool order_number_asked(const TouchMap& m) { return field_shows(m, "Enter  Order #"); }

}  // namespace

bool sign_on(TouchDriver& d, const SaleScript& s) {
    // The frame's prompt shows a moment before the dialog opens over it: only the dialog is sure
    // to take the code, whose field has the focus.
    if (!d.wait_for(sign_on_dialog_shown)) return false;
    if (!d.type(s.employee_code) || !d.press_key("Return")) return false;
    return past_picture_banner(d, order_number_asked).has_value();
}

bool sign_on_by_touch(TouchDriver& d, const std::string& employee_code) {
    for (char digit : employee_code) {
        if (!d.touch_button(std::string(1, digit), kSignOnDialog)) return false;
    }
    if (!d.touch_button("OK", kSignOnDialog)) return false;
    return past_picture_banner(d, order_number_asked).has_value();
}

// The sign-on dialog has OK and Cancel too. Without the last test clock_in_at_sign_on could take
// the dialog it has just typed into for the "Time In" box.
bool confirm_box_shown(const TouchMap& m) {
    return m.button("OK") != nullptr && m.button("Cancel") != nullptr && !sign_on_dialog_shown(m);
}

bool clock_in_at_sign_on(TouchDriver& d, const std::string& employee_code) {
    if (!d.wait_for(sign_on_dialog_shown)) return false;
    if (!d.type(employee_code) || !d.press_key("Return")) return false;
    const auto box = d.wait_for(confirm_box_shown);
    if (!box || !d.touch(*box->button("OK"))) return false;
    return d.wait_for_change(box->generation, sign_on_dialog_shown).has_value();
}

std::optional<TouchMap> dismiss_sign_on_dialog(TouchDriver& d) {
    if (!d.touch_button("Cancel", kSignOnDialog)) return std::nullopt;
    // The predicate excludes the dialog itself because past_picture_banner looks for it in its
    // first wait but not in the one after Hide.
    return past_picture_banner(
        d, [](const TouchMap& m) { return !sign_on_dialog_shown(m) && field_shows(m, "SIGN ON"); });
}

bool open_order(TouchDriver& d, const SaleScript& s) {
    if (!d.type(s.order_number)) return false;
    if (!d.wait_for([&](const TouchMap& m) { return field_shows(m, s.order_number + "????"); })) return false;
    if (!d.touch_button("Enter")) return false;
    // s.items must not be empty: front() of an empty vector is undefined. send_order has the same
    // precondition.
    return d.wait_for([&](const TouchMap& m) {
                return field_shows(m, "Item Entry") && m.key(s.items.front()) != nullptr;
            }).has_value();
}

bool ring_items(TouchDriver& d, const SaleScript& s) {
    for (const std::string& item : s.items) {
        const auto before = d.wait_for([&](const TouchMap& m) { return m.key(item) != nullptr; });
        if (!before || !d.touch(*before->key(item))) return false;
        // The count comes from the map before the touch. Comparing counts and not texts lets the
        // same item be rung twice in a row, and an item that adds more than one line also passes.
        const std::size_t lines = list_size(*before);
        if (!d.wait_for([&](const TouchMap& m) { return list_size(m) > lines; })) return false;
    }
    return true;
}

bool send_order(TouchDriver& d, const SaleScript& s) {
    const auto screen = d.wait_for([&](const TouchMap& m) { return m.key(s.send) != nullptr; });
    if (!screen || !d.touch(*screen->key(s.send))) return false;
    return d.wait_for([&](const TouchMap& m) {
                return m.key(s.items.front()) == nullptr && waits_for_sign_on(m);
            }).has_value();
}

namespace {

// The written records of a queue's bytes after its header.
std::size_t written_records(const std::string& q) {
    std::size_t n = 0;
    // Starting at kRecord skips the file's header, and a last piece shorter than 128 bytes is not
    // counted. With 512 bytes whose record at 384 is unwritten, the records at 128 and 256 give 2.
    for (std::size_t at = kRecord; at + kRecord <= q.size() && q[at] != kUnwritten; at += kRecord) ++n;
    return n;
}

}  // namespace

// The count leaves out the file's header just as skipped_records does, so it can be passed to
// read_order_que unchanged.
std::size_t order_que_records(const std::filesystem::path& file) {
    return written_records(testsupport::read_file(file));
}

std::vector<QueuedOrder> read_order_que(const std::filesystem::path& file, std::size_t skipped_records) {
    // One read serves both the count and the scan, so they agree even if the queue is written
    // meanwhile.
    const std::string q = testsupport::read_file(file);
    // A queue shorter than the records to skip was emptied since: all of it is new.
    if (written_records(q) < skipped_records) skipped_records = 0;
    std::vector<QueuedOrder> orders;
    // Finds the order of this number or appends a new one, which keeps the orders as they first
    // appear. The reference must be used at once, since a later append may move the vector's
    // elements.
    auto order = [&](const std::string& number) -> QueuedOrder& {
        for (QueuedOrder& o : orders) {
            if (o.number == number) return o;
        }
        return orders.emplace_back(QueuedOrder{number, {}, {}});
    };
    // The added 1 is the file's header: with 2 records skipped, reading starts at byte 384.
    for (std::size_t at = kRecord * (1 + skipped_records); at + kRecord <= q.size() && q[at] != kUnwritten;
         at += kRecord) {
        const std::string number = q.substr(at + kOrderNumber, kOrderNumberLength);
        // A later header of the same number replaces the earlier one, while item lines add up. An
        // order whose header was among the skipped records keeps an empty header, and other kinds
        // are ignored.
        if (q[at + kKind] == '0') order(number).header = q.substr(at, kTextLength);
        if (q[at + kKind] == '1') order(number).lines.push_back(q.substr(at, kTextLength));
    }
    return orders;
}

std::filesystem::path find_without_case(const std::filesystem::path& dir, const std::string& name) {
    auto lower = [](std::string s) {
        // tolower is undefined for negative values other than EOF, which a plain char above 0x7F
        // can be; hence the cast.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::error_code ec;
    // With ec a directory that cannot be opened gives an empty loop, not an exception, and the
    // result is dir / name.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (lower(e.path().filename().string()) == lower(name)) return e.path();
    }
    return dir / name;
}

// Bytes B0 04 give 0x04B0, 1200. Without the unsigned casts a low byte of 0x80 or more would be
// sign-extended and overwrite the high byte. Both bytes must lie inside the record.
std::int16_t record_word(const std::string& record, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(record[at]) |
                                     (static_cast<unsigned char>(record[at + 1]) << 8));
}

std::vector<std::string> slip_lines(const std::string& tape, const std::string& first) {
    std::vector<std::string> printed;
    std::size_t at = tape.find(first);
    while (at != std::string::npos && at < tape.size()) {
        const std::size_t end = tape.find('\n', at);
        printed.push_back(tape.substr(at, end - at));
        // The cut line is already stored when the loop ends, so it is part of the result. A tape
        // that stops without a cut gives the lines up to its end, with no empty line after a final
        // newline.
        if (end == std::string::npos || printed.back() == "-------- cut --------") break;
        at = end + 1;
    }
    return printed;
}

std::vector<std::string> checkout_slip(const std::string& header, const std::string& tips,
                                       const std::string& time_record) {
    // 830 becomes " 8:30". Under one hour the zero is blanked as well, so 5 becomes "  :05".
    auto hhmm = [](std::int16_t v) {
        char text[12];
        std::snprintf(text, sizeof text, "%2d:%02d", v / 100, v % 100);
        if (v / 100 == 0) text[0] = text[1] = ' ';
        return std::string(text);
    };
    // 704 becomes " 7/04". A zero date would come out as " 0/00", which is why the "Time Out" line
    // tests the date word at 250 first.
    auto mmdd = [](std::int16_t v) {
        char text[12];
        std::snprintf(text, sizeof text, "%2d/%02d", v / 100, v % 100);
        return std::string(text);
    };
    const std::string& r = time_record;
    // The last entry is the very text at which slip_lines stops, so both results can be compared
    // line by line.
    return {header,
            "--------------------------",
            " CASH Tendered",
            "  Change",
            "      NET Cash",
            "  Charge Tips",
            "  Bk Card Srv Fee",
            "      CASH Due",
            " CHARGES:",
            "  Outside [MC, etc",
            "  Inside [House]",
            "  Adjustments",
            "  Gift Certificate",
            "  Miscellaneous",
            "  Banking Entries",
            "  Room Charges",
            "  Coupons",
            "      TOTAL Charge",
            "         TOTAL Due",
            "",
            "  Cash   Media",
            "  Charge Media +",
            "     Meals, Etc -",
            "               -----------",
            "         RECEIPTS",
            "",
            "  SALES",
            tips.empty() ? "  TIPS   Reported" : "  TIPS   Reported " + tips,
            "",
            "Time DAY  " + hhmm(record_word(r, 240)),
            "Time  In " + hhmm(record_word(r, 244)) + " " + mmdd(record_word(r, 248)),
            // A server still on the clock has no time out to show.
            record_word(r, 250) == 0 ? "Time Out" : "Time Out " + hhmm(record_word(r, 246)) + " " + mmdd(record_word(r, 250)),
            "Time Worked   " + hhmm(record_word(r, 242)),
            "-------- cut --------"};
}

std::string today_mmddyy() {
    const std::time_t now = std::time(nullptr);
    // Six digits and the closing zero; with less room strftime would leave the contents
    // unspecified.
    char today[7];
    std::strftime(today, sizeof today, "%m%d%y", std::localtime(&now));
    return today;
}

// True means that the key was touched, not that the screen has answered; the caller waits for what
// should follow.
bool touch_key(TouchDriver& d, const std::string& caption) {
    const auto screen = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    return screen && d.touch(*screen->key(caption));
}

bool pay_typed_cash(TouchDriver& d, const std::string& due, const std::string& typed) {
    if (!touch_key(d, "TOTAL")) return false;
    if (!d.wait_for([&](const TouchMap& m) { return field_shows(m, due) && m.key("CASH") != nullptr; })) return false;
    if (!d.type(typed)) return false;
    // The digits must stand on the prompt line before CASH is touched, or the touch could come
    // ahead of them.
    if (!d.wait_for([&](const TouchMap& m) { return prompt_has(m, typed); })) return false;
    return touch_key(d, "CASH");
}

// The chain stops at the first step that fails. Waiting for 9.69 makes sure that the item and its
// tax are in before TOTAL is touched.
bool classic_to_tender_by_touch(TouchDriver& d, const std::string& employee_code, const std::string& order) {
    return sign_on_by_touch(d, employee_code) && touch_keypad(d, order) && touch_keypad_enter(d) &&
           touch_key(d, "CLASSIC") &&
           d.wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }).has_value() &&
           touch_key(d, "TOTAL") &&
           d.wait_for([](const TouchMap& m) { return field_shows(m, "Balance Due"); }).has_value();
}

// The first line that holds both the order and a '<' decides: "000012 <00345" gives "00345".
std::string listed_transaction_number(const TouchMap& m, const std::string& order) {
    for (const auto& line : order_list_lines(m)) {
        const auto open = line.find('<');
        if (line.find(order) != std::string::npos && open != std::string::npos) return line.substr(open + 1, 5);
    }
    return {};
}

bool touch_keypad(TouchDriver& d, const std::string& digits) {
    constexpr int kPadPrompt = 1312;
    for (char digit : digits) {
        const std::string caption(1, digit);
        const auto pad = d.wait_for([&](const TouchMap& m) {
            // The digit is looked up in the frame's window, because the sign-on dialog has digit
            // keys of its own.
            return m.field_with_id(kPadPrompt) != nullptr && m.button(caption, kFrameWindow) != nullptr;
        });
        if (!pad || !d.touch(*pad->button(caption, kFrameWindow))) return false;
    }
    return true;
}

bool touch_keypad_enter(TouchDriver& d) {
    constexpr int kPadEnter = 1050;
    const auto pad = d.wait_for([](const TouchMap& m) { return m.button_with_id(kPadEnter) != nullptr; });
    return pad && d.touch(*pad->button_with_id(kPadEnter));
}

bool touch_screen_enter(TouchDriver& d) {
    constexpr int kScreenEnter = 1009;
    const auto up = d.wait_for([](const TouchMap& m) { return m.button_with_id(kScreenEnter) != nullptr; });
    return up && d.touch(*up->button_with_id(kScreenEnter));
}

bool tip_asked(const TouchMap& m) {
    return field_caption(m, top_view::kPromptLine).find("Chg Tips") != std::string::npos;
}

// The brackets make blanks at a line's ends visible, and an empty line shows as [].
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "[" + l + "]\n";
    return out;
}

bool credit_form_asks_swipe(const TouchMap& m) {
    bool entry = false;
    // A swipe entry that is shown but disabled does not count.
    for (const MapTarget& t : m.targets) entry = entry || (t.kind == "edit" && t.id == 1623 && t.enabled);
    return entry && m.button("Voice Authorization") != nullptr;
}

bool credit_form_says(const TouchMap& m, const std::string& text) {
    for (const MapTarget& t : m.targets)
        if (t.id == 1624 && t.caption.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace pos::xtest
