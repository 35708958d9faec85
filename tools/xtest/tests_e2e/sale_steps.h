// The steps of a sale as a person makes it on terminal 4 of the demo site, by typing and touching
// keys in Pelmora's window, and the order read back from the file server's ORDER.QUE. Each step waits
// until the screen shows that it was taken. The captions are the demo site's and live in the
// test's SaleScript, so that a change of the site's keys is a change of one table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/touch_driver.h"

namespace pos::xtest {

struct SaleScript {
    std::string employee_code;       // typed at the sign-on wait (four digits sign on)
    std::string order_number;        // typed at the order prompt, then the Enter key touched
    std::vector<std::string> items;  // preset keys by caption, a line each
    std::string send;                // the order screen's key that sends the order
};

// True when a field of the map shows the text: a top-view field, a box's text or an edit field.
bool field_shows(const TouchMap& m, const std::string& text);
// The text of the field of this control id; empty when the map has none.
std::string field_caption(const TouchMap& m, int id);

// The frame's window title: the top view, the order line list and the key screen.
inline constexpr char kFrameWindow[] = "PELMORA";
// The top view's four fields by control id (the message window over the key screen, which the
// clock shows at the sign-on wait, has a field of its own).
namespace top_view {
inline constexpr int kPromptLine = 1516;
inline constexpr int kLine2 = 1517;  // the operator and the clock
inline constexpr int kLine4 = 1518;  // the totals line
inline constexpr int kLine1 = 1519;  // messages
}  // namespace top_view
// The key screen's sign-on prompt, with no dialog over it.
bool sign_on_prompt_shown(const TouchMap& m);
// A box that asks only for OK, over the frame: the terminal's receipt printer is not built, so
// the program load says "Printer Not Ready !!".
bool load_box_shown(const TouchMap& m);

// The picture banner that the idle screen opens over the whole frame (its caption the clock),
// until the operator's first key: its caption and its Hide key.
namespace picture_banner {
inline constexpr int kCaption = 1512;
inline constexpr int kHide = 1513;
}  // namespace picture_banner
// The picture banner's Hide key when the banner is up; null when it is not.
const MapTarget* picture_banner_hide(const TouchMap& m);
// With the picture banner up, its Hide key touched (as a person does who wants the screen behind
// it) and the map once it has gone; without it, the map as it is. `ready` is what the screen
// shows once neither the banner nor a dialog stands over it (it may already hold while the banner
// is up, for a panel over the banner). nullopt when that did not come.
std::optional<TouchMap> past_picture_banner(TouchDriver& d, const std::function<bool(const TouchMap&)>& ready);

// The prompt line holds `text`.
bool prompt_has(const TouchMap& m, const std::string& text);
// A line of the order line list holds `text`.
bool list_has(const TouchMap& m, const std::string& text);
// The back-office menu is up: its prompt, and its first page's loaner line.
bool back_office_menu_shown(const TouchMap& m);

// The sign-on dialog's window title (the demo's terminals sign on through it).
inline constexpr char kSignOnDialog[] = "Sign On";
// The sign-on dialog is up (it is modal: the map then holds its keys only).
bool sign_on_dialog_shown(const TouchMap& m);
// The terminal waits for a sign-on: the sign-on dialog, or the frame's prompt "SIGN ON" when no
// dialog is up.
bool waits_for_sign_on(const TouchMap& m);

// The start-up as a person at the terminal walks it once the program load runs: each OK box of
// the load acknowledged with a touch (`keep_box`, when given, is called with the box's number
// first, while the box waits: to keep its picture, or to type at it); then the map once the
// terminal waits for a sign-on
// (waits_for_sign_on). nullopt when that did not come. The frame's prompt shows a moment before
// the dialog opens over it: a step that needs the dialog waits for it.
std::optional<TouchMap> after_load(TouchDriver& d, const std::function<void(int box)>& keep_box = {});
// CLEAR touched at the key screen's sign-on prompt: the wait starts again, with the dialog. The
// dialog's map; nullopt when it did not come.
std::optional<TouchMap> sign_on_dialog_again(TouchDriver& d);

// The employee code typed into the sign-on dialog (the demo's terminals sign on through it) and
// the Enter key, the dialog's OK; true once the terminal asks for the order number, with the
// picture banner hidden. (On the key screen, once the dialog is dismissed, four typed digits sign
// on without Enter.)
bool sign_on(TouchDriver& d, const SaleScript& s);
// The employee code touched on the sign-on dialog's digit pad, then its OK; true once the
// terminal asks for the order number.
bool sign_on_by_touch(TouchDriver& d, const std::string& employee_code);
// Signs on an employee who is off the clock: his clock-in's "Time In" box is confirmed and the
// pass ends at the sign-on dialog again.
bool clock_in_at_sign_on(TouchDriver& d, const std::string& employee_code);
bool confirm_box_shown(const TouchMap& m);
// Cancel on the sign-on dialog: the terminal then waits for the code on its key screen, which
// shows once the picture banner is hidden. The map of that key screen; nullopt when it did not
// come.
std::optional<TouchMap> dismiss_sign_on_dialog(TouchDriver& d);
// The order number typed and the Enter key touched; true once the order entry screen shows the
// preset grid with the first item's key.
bool open_order(TouchDriver& d, const SaleScript& s);
// Each item's preset key in turn; true once the order line list has a line more for each.
bool ring_items(TouchDriver& d, const SaleScript& s);
// The send key; true once the item keys are gone and the terminal waits at its sign-on again.
bool send_order(TouchDriver& d, const SaleScript& s);

// Waits for the key screen's key `caption` and touches it.
bool touch_key(TouchDriver& d, const std::string& caption);
// Cash typed on the tender screen: TOTAL touched, the due shown (`due`, as "Balance Due    9.69")
// with the CASH key, `typed` typed and shown on the prompt line, then CASH touched. True once
// CASH was touched.
bool pay_typed_cash(TouchDriver& d, const std::string& due, const std::string& typed);
// The keypad panel's digits touched one key each, the panel (its prompt field, id 1312) waited for
// before each; then its Enter key (id 1050).
bool touch_keypad(TouchDriver& d, const std::string& digits);
bool touch_keypad_enter(TouchDriver& d);
// By touch alone, from the sign-on dialog: `employee_code` signs on, `order` is opened on the
// keypad, CLASSIC is rung (TOTAL 9.69 with its tax) and TOTAL touched: true once the tender screen
// shows the balance due.
bool classic_to_tender_by_touch(TouchDriver& d, const std::string& employee_code, const std::string& order);
// The five-digit transaction number that the closed-order search ("All~Orders") lists for
// `order` (six digits) between '<' and its end; empty when the order is not listed.
std::string listed_transaction_number(const TouchMap& m, const std::string& order);
// The key screen's own Enter (control id 1009, beside the keypads' and the keyboard's "Enter"),
// touched once it is up. A touch lands where a typed Return may not: an engine panel holding the
// focus passes the digits typed at it on to the key screen, but not Return.
bool touch_screen_enter(TouchDriver& d);
// The tip of an approved card asked on the prompt line ("Chg Tips").
bool tip_asked(const TouchMap& m);
// Lines one a row, each in brackets, for a failure's message.
std::string joined(const std::vector<std::string>& lines);
// The credit card form asks for the swipe: its swipe entry (1623) enabled and Voice Authorization.
bool credit_form_asks_swipe(const TouchMap& m);
// The credit card form's message line (1624) says `text`.
bool credit_form_says(const TouchMap& m, const std::string& text);

// The lines the order line list shows, as its map target tells them.
std::vector<std::string> order_list_lines(const TouchMap& map);
// A touch well inside row n (from 1) of the order line list, whose rows are 29 pixels high.
MapTarget list_row(const MapTarget& list, int n);

struct QueuedOrder {
    std::string number;               // bytes 20-25 of its records
    std::vector<std::string> lines;   // its item lines (records of kind '1'), 126 bytes each
    std::string header;               // its header (the record of kind '0'), 126 bytes
};
// The orders of an ORDER.QUE in the order they first appear, each with its item lines;
// read by the file's layout: 128-byte records, record 1 the file's header, byte 8 the kind, an
// unwritten record filled with 0x1A. The first `skipped_records` records after the header are
// left out (those of an earlier case), unless the queue now holds fewer.
std::vector<QueuedOrder> read_order_que(const std::filesystem::path& file, std::size_t skipped_records = 0);
// The written records of an ORDER.QUE after its header.
std::size_t order_que_records(const std::filesystem::path& file);
// The file of `dir` whose name is `name` without regard to case (the site's programs name their
// files in either case); `dir`/`name` when there is none.
std::filesystem::path find_without_case(const std::filesystem::path& dir, const std::string& name);

// A 16-bit word of a record image (little-endian).
std::int16_t record_word(const std::string& record, std::size_t at);
// The lines of a printed slip on a printer's tape, from the first line that begins with `first`
// through its cut ("-------- cut --------"); empty when no such line.
std::vector<std::string> slip_lines(const std::string& tape, const std::string& first);
// An employee's checkout slip as its layout has it, on the printer's text (no trailing blanks):
// the header printed, the rule, the twenty amount lines with every amount 0 but the reported tips
// (`tips` as printed, 8 characters, or empty), the media lines, and the lines of the time record
// `time_record` (256 bytes): day hours, time in, time out, time worked; then the cut.
std::vector<std::string> checkout_slip(const std::string& header, const std::string& tips,
                                       const std::string& time_record);
// Today's date as MMDDYY.
std::string today_mmddyy();

}  // namespace pos::xtest
