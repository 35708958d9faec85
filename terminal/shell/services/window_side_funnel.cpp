/*
 * Turns window, dialog, device and file services into named requests: a method packs its arguments
 * into a SeamCall and passes it to the virtual seam(), through call(), or through answer() where
 * only the number is wanted. Numbers, flags and enum values travel as longs in args, and a string
 * travels in text. From the SeamReply a method returns the number or text, copies the text into
 * the caller's BridgeText with fill(), or drops the reply. The funnel keeps no state between
 * calls, so it enforces no order among the services. When a request goes unanswered, some methods
 * choose a fallback of their own.
 */
#include "terminal/shell/services/window_side_funnel.h"

namespace pos::shell {

namespace {

// Copies the bytes one for one. The string is built from a begin and end rather than up to a
// terminator, so zero bytes inside printer data stay in it, and an empty span gives an empty
// string.
std::string to_text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// These names are the first half of request names such as "keypad.show", so whoever implements
// seam() and compares names depends on their exact spelling. There is no default label, which lets
// a compiler that checks enum switches point out a panel added without a name.
const char* panel_name(Panel panel) {
    switch (panel) {
        case Panel::kPresetGrid: return "preset_grid";
        case Panel::kEditsPanel: return "edits_panel";
        case Panel::kSalePanel: return "sale_panel";
        case Panel::kActionPanel: return "action_panel";
        case Panel::kKeypad: return "keypad";
        case Panel::kKeyboard: return "keyboard";
        case Panel::kInventoryPanel: return "inventory_panel";
        case Panel::kTableMap: return "table_map";
        case Panel::kSkuPanel: return "sku_panel";
        case Panel::kCardStatus: return "card_status";
        case Panel::kFuelPump: return "fuel_pump";
        case Panel::kOrderDisplay: return "order_display";
        case Panel::kLoyaltyPanel: return "loyalty_panel";
        case Panel::kSwipePanel: return "swipe_panel";
        case Panel::kPictureBanner: return "picture_banner";
        case Panel::kMessageBanner: return "message_banner";
    }
    // Reached for a value outside the cases. The callers build a std::string from the result,
    // which a null pointer would not allow.
    return "?";
}

// Gives the second half of a panel request name: kHide for the sale panel ends up as
// "sale_panel.hide".
const char* panel_command_name(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate: return "create";
        case PanelCommand::kHide: return "hide";
        case PanelCommand::kShow: return "show";
        case PanelCommand::kClose: return "close";
    }
    return "?";
}

// The name and args are moved in, but the text is copied from the view into a string of its own.
// The SeamCall therefore does not depend on the caller's buffer, which a method may overwrite with
// the reply afterwards.
SeamReply WindowSideFunnel::call(std::string name, std::vector<long> args, std::string_view text) {
    return seam(SeamCall{std::move(name), std::move(args), std::string(text)});
}

// Returns the result without looking at answered. A reply left at its defaults gives 0, so a
// caller cannot tell an absent service from one that answered 0.
int WindowSideFunnel::answer(std::string name, std::vector<long> args, std::string_view text) {
    return call(std::move(name), std::move(args), text).result;
}

void WindowSideFunnel::fill(BridgeText& buffer, const SeamReply& reply) {
    // Both tests must hold, otherwise the buffer keeps what it held before the request. A text
    // that is present but empty still reaches put(), with size 0, which is different from no text
    // at all.
    if (reply.answered && reply.text) buffer.put(reply.text->data(), reply.text->size());
}

// ---- top view and order list ----

void WindowSideFunnel::append_top_field_char(int field, std::uint8_t c) { call("append_top_field_char", {field, c}); }
void WindowSideFunnel::append_top_field_text(int field, std::string_view text) {
    call("append_top_field_text", {field}, text);
}
// The flag becomes 1 or 0 as the only entry in args.
void WindowSideFunnel::list_add_line(std::string_view text, bool scroll) { call("list_add_line", {scroll}, text); }
void WindowSideFunnel::list_replace_line(int index, std::string_view text) { call("list_replace_line", {index}, text); }
void WindowSideFunnel::list_redraw() { call("list_redraw"); }
void WindowSideFunnel::list_deselect_line(int n) { call("list_deselect_line", {n}); }
void WindowSideFunnel::list_focus() { call("list_focus"); }
void WindowSideFunnel::list_set_mark(std::uint16_t mark) { call("list_set_mark", {mark}); }
void WindowSideFunnel::list_highlight_line(int index) { call("list_highlight_line", {index}); }
void WindowSideFunnel::list_deselect_lines(int n) { call("list_deselect_lines", {n}); }
// An empty string stands for an unavailable service, for a reply without text and for a line that
// is really empty. The caller cannot tell these apart.
std::string WindowSideFunnel::list_read_line(int n) {
    SeamReply r = call("list_read_line", {n});
    return r.answered && r.text ? *r.text : std::string();
}
void WindowSideFunnel::list_clear() { call("list_clear"); }
void WindowSideFunnel::list_truncate(int n) { call("list_truncate", {n}); }

// ---- key view ----

int WindowSideFunnel::panel_command(Panel panel, PanelCommand command) {
    return answer(std::string(panel_name(panel)) + "." + panel_command_name(command));
}
void WindowSideFunnel::focus_key_view() { call("focus_key_view"); }
void WindowSideFunnel::set_program_key_captions(const std::array<std::string, 12>& captions) {
    std::string joined;
    // The bar follows each caption, the last one too, so an empty caption still holds its place:
    // "A", "" and "B" at the start of the array give "A||B|".
    for (const auto& c : captions) joined += c + "|";
    call("set_program_key_captions", {}, joined);
}
// Only the byte count of the records goes with the request, under a name such as
// "preset_grid.load". An implementer of seam() does not see the records themselves.
void WindowSideFunnel::load_panel_buttons(Panel panel, std::span<const std::uint8_t> records) {
    call(std::string(panel_name(panel)) + ".load", {static_cast<long>(records.size())});
}
void WindowSideFunnel::set_keypad_mode(std::uint16_t max_length, std::uint16_t value, std::string_view prompt) {
    call("set_keypad_mode", {max_length, value}, prompt);
}
void WindowSideFunnel::table_set_status(int table, int status) { call("table_set_status", {table, status}); }
void WindowSideFunnel::table_set_server(int table, std::string_view text) { call("table_set_server", {table}, text); }
void WindowSideFunnel::table_status_report(int report) { call("table_status_report", {report}); }
void WindowSideFunnel::card_status_show_type(int type) { call("card_status_show_type", {type}); }
int WindowSideFunnel::card_status_text(int line_code, int selector, std::string_view text) {
    return answer("card_status_text", {line_code, selector}, text);
}
// The number is taken from the reply as it stands, while the text is taken only from an answered
// reply that has one. A default reply thus gives 0 and an empty string.
PanelAnswer WindowSideFunnel::fuel_panel_start(int count) {
    SeamReply r = call("fuel_panel_start", {count});
    return {r.result, r.answered && r.text ? *r.text : std::string()};
}
void WindowSideFunnel::stop_fuel_panel_if_present() { call("stop_fuel_panel_if_present"); }
// The message is represented by its length alone, as the second argument after the code.
int WindowSideFunnel::order_panel_message(RequestCode code, std::span<const std::uint8_t> message) {
    return answer("order_panel_message", {code, static_cast<long>(message.size())});
}
// The buffer works in both directions: its present text goes out with the request and the reply's
// text then replaces it. If nothing comes back, the outgoing text stays in place.
int WindowSideFunnel::loyalty_show_account(BridgeText& buffer) {
    const auto bytes = buffer.bytes();
    // text_length() bounds the view, so only the text part of the buffer is sent. call() copies it
    // before fill() writes to the same buffer.
    SeamReply r = call("loyalty_show_account", {},
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), buffer.text_length()));
    if (r.answered) fill(buffer, r);
    return r.result;
}
PanelAnswer WindowSideFunnel::swipe_panel_read() {
    SeamReply r = call("swipe_panel_read");
    return {r.result, r.answered && r.text ? *r.text : std::string()};
}
void WindowSideFunnel::set_picture_banner_text(std::string_view text) { call("set_picture_banner_text", {}, text); }
void WindowSideFunnel::open_message_banner(std::string_view text) { call("open_message_banner", {}, text); }
void WindowSideFunnel::make_message_banner() { call("make_message_banner"); }
int WindowSideFunnel::show_progress(int count, std::string_view title) {
    // The whole reply is kept instead of using answer(), because answer() would give 0 for a
    // missing display.
    SeamReply r = call("show_progress", {count}, title);
    // Without a display nothing can be cancelled: the caller goes on as when it is shown.
    return r.answered ? r.result : 1;
}
void WindowSideFunnel::reset_progress_position() { call("reset_progress_position"); }
void WindowSideFunnel::show_copy_progress(int count) { call("show_copy_progress", {count}); }
void WindowSideFunnel::set_main_window_title(std::string_view title) { call("set_main_window_title", {}, title); }

// ---- dialogs ----

int WindowSideFunnel::run_guest_entry_dialog(BridgeText& buffer) {
    SeamReply r = call("run_guest_entry_dialog");
    // Only result 1 lets the text into the buffer. With any other result the buffer stays
    // untouched, even if the reply carries a text.
    if (r.result == 1) fill(buffer, r);
    return r.result;
}
// The fields are sent joined by bars and come back as a separate list. The caller's array changes
// only when the request was answered with 1; on false it is exactly as it was passed in.
bool WindowSideFunnel::run_inventory_item_dialog(std::array<std::string, 14>& fields) {
    std::string joined;
    for (const auto& f : fields) joined += f + "|";
    SeamReply r = call("run_inventory_item_dialog", {}, joined);
    if (!r.answered || r.result != 1) return false;
    // The shorter list sets the limit. A reply with three fields replaces fields[0] to fields[2]
    // and leaves the other eleven as they were sent; entries beyond the fourteenth are ignored.
    for (std::size_t i = 0; i < fields.size() && i < r.fields.size(); ++i) fields[i] = r.fields[i];
    return true;
}
// Follows the same rule as the inventory item dialog, with the check flag added: it goes out as 1
// or 0 in args and is written back only after result 1.
bool WindowSideFunnel::run_sku_edit_dialog(std::array<std::string, 14>& fields, bool& check) {
    std::string joined;
    for (const auto& f : fields) joined += f + "|";
    SeamReply r = call("run_sku_edit_dialog", {check ? 1 : 0}, joined);
    if (!r.answered || r.result != 1) return false;
    for (std::size_t i = 0; i < fields.size() && i < r.fields.size(); ++i) fields[i] = r.fields[i];
    // The flag is taken over even if the reply listed no fields. SeamReply starts it as false, so
    // an accepting reply that does not set it clears the caller's flag.
    check = r.check;
    return true;
}
// The reply is a temporary that lives until the end of the statement, long enough for fill() to
// copy its text.
void WindowSideFunnel::run_date_time_dialog(BridgeText& buffer) { fill(buffer, call("run_date_time_dialog")); }
void WindowSideFunnel::run_table_map_modal() { call("run_table_map_modal"); }
int WindowSideFunnel::run_transfer_dialog() { return answer("run_transfer_dialog"); }
void WindowSideFunnel::close_transfer_dialog() { call("close_transfer_dialog"); }
int WindowSideFunnel::run_manager_functions(int level, int value) { return answer("run_manager_functions", {level, value}); }
int WindowSideFunnel::run_card_help_dialog() { return answer("run_card_help_dialog"); }
// Unlike the guest entry dialog, the text is put into the buffer whatever the result is, so the
// caller has to judge by the returned number whether to use it.
int WindowSideFunnel::run_delivery_history_dialog(BridgeText& buffer, int count, int value) {
    SeamReply r = call("run_delivery_history_dialog", {count, value});
    fill(buffer, r);
    return r.result;
}
void WindowSideFunnel::run_split_checks_dialog(int mode, std::string_view text) {
    call("run_split_checks_dialog", {mode}, text);
}
int WindowSideFunnel::run_fuel_select_dialog(BridgeText& buffer, int count) {
    SeamReply r = call("run_fuel_select_dialog", {count});
    if (r.answered) fill(buffer, r);
    return r.result;
}
PanelAnswer WindowSideFunnel::run_swipe_card_dialog() {
    SeamReply r = call("run_swipe_card_dialog");
    return {r.result, r.answered && r.text ? *r.text : std::string()};
}
void WindowSideFunnel::run_age_verify_dialog() { call("run_age_verify_dialog"); }
// The entries are represented by their count only, next to what was already typed. An empty string
// comes back when the service is unavailable or gave no text.
std::string WindowSideFunnel::run_sign_on_dialog(std::span<const SignOnEntry> entries,
                                                 std::string_view typed) {
    SeamReply r = call("run_sign_on_dialog", {static_cast<long>(entries.size())}, typed);
    return r.answered && r.text ? *r.text : std::string();
}
void WindowSideFunnel::run_closed_orders_dialog(BridgeText& buffer) { fill(buffer, call("run_closed_orders_dialog")); }
int WindowSideFunnel::run_drive_up_orders_dialog(BridgeText& buffer, int count) {
    SeamReply r = call("run_drive_up_orders_dialog", {count});
    fill(buffer, r);
    return r.result;
}
// Sends the buffer's present text along and then reuses the buffer for the reply. The order
// matters: the request must be built before fill() replaces that text.
int WindowSideFunnel::run_open_orders_dialog(BridgeText& buffer, int count, int value) {
    const auto bytes = buffer.bytes();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), buffer.text_length());
    SeamReply r = call("run_open_orders_dialog", {count, value}, text);
    fill(buffer, r);
    return r.result;
}
int WindowSideFunnel::run_card_dialog(RequestCode code, BridgeText& buffer) {
    SeamReply r = call("run_card_dialog", {code});
    fill(buffer, r);
    return r.result;
}
int WindowSideFunnel::run_reconnect_dialog() { return answer("run_reconnect_dialog"); }

// ---- message boxes, sound, help ----

int WindowSideFunnel::message_box(std::string_view text, MessageBoxStyle style) {
    return answer("message_box", {static_cast<long>(style)}, text);
}
void WindowSideFunnel::play_sound() { call("play_sound"); }
int WindowSideFunnel::raise_program_window(std::string_view program) {
    return answer("raise_program_window", {}, program);
}
void WindowSideFunnel::html_help(std::string_view file, HelpCommand command) {
    call("html_help", {static_cast<long>(command)}, file);
}

// ---- devices ----

void WindowSideFunnel::pinpad_display(std::string_view text) { call("pinpad_display", {static_cast<long>(text.size())}); }
void WindowSideFunnel::pinpad_operation(int device_index, int operation, BridgeText& buffer) {
    fill(buffer, call("pinpad_operation", {device_index, operation}));
}
// This method returns nothing, so the buffer is the only sign of an outcome. Without an answer it
// still holds its earlier content, which a caller could take for a new reading.
void WindowSideFunnel::read_scale(int device_index, BridgeText& buffer) {
    fill(buffer, call("read_scale", {device_index}));
}
void WindowSideFunnel::set_com_lines(int device_index, bool raise) { call("set_com_lines", {device_index, raise}); }
void WindowSideFunnel::read_com_reply(int device_index, BridgeText& buffer) {
    fill(buffer, call("read_com_reply", {device_index}));
}
void WindowSideFunnel::print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) {
    // Here the bytes themselves are sent as well as their count, so the second argument always
    // equals the size of the request's text.
    SeamReply r = call("print", {printer_index, static_cast<long>(text.size())}, to_text(text));
    // A printer that is not there never prints: the request answers "print failed".
    status.failed = r.answered ? r.result : 1;
}
void WindowSideFunnel::printer_drawer_status(int printer_index, int drawer, PrintStatus& status) {
    SeamReply r = call("printer_drawer_status", {printer_index, drawer});
    // Not there: as a printer port that cannot be opened, the status stays as it stood.
    if (r.answered) status.failed = r.result;
}
int WindowSideFunnel::usb_drawer_open(int drawer) { return answer("usb_drawer_open", {drawer}); }
int WindowSideFunnel::usb_drawer_status(int drawer) { return answer("usb_drawer_status", {drawer}); }
void WindowSideFunnel::pole_display_text(int display_index, std::string_view text) {
    call("pole_display_text", {display_index}, text);
}
int WindowSideFunnel::msr_enable() { return answer("msr_enable"); }
int WindowSideFunnel::msr_disable() { return answer("msr_disable"); }
// Splits one reply three ways: the text goes to the buffer, the result becomes the status and the
// numbers become the lengths. The status is set even if nothing answered, and is then 0 for a
// default reply.
MsrRead WindowSideFunnel::msr_read(BridgeText& buffer) {
    SeamReply r = call("msr_read");
    fill(buffer, r);
    MsrRead read;
    read.status = r.result;
    // At most three numbers are used. With numbers {79, 40}, lengths[0] becomes 79 and lengths[1]
    // becomes 40, while lengths[2] keeps the value MsrRead starts with.
    for (std::size_t i = 0; i < 3 && i < r.numbers.size(); ++i) read.lengths[i] = static_cast<int>(r.numbers[i]);
    return read;
}

// ---- files and programs ----

void WindowSideFunnel::help_file(RequestCode code) { call("help_file", {code}); }
void WindowSideFunnel::start_report_viewer() { call("start_report_viewer"); }
void WindowSideFunnel::register_calendar_control() { call("register_calendar_control"); }
void WindowSideFunnel::prepare_folders() { call("prepare_folders"); }
void WindowSideFunnel::archive_order_queues() { call("archive_order_queues"); }
void WindowSideFunnel::sync_zip_backups() { call("sync_zip_backups"); }
void WindowSideFunnel::run_backup_upload() { call("run_backup_upload"); }
void WindowSideFunnel::run_set_temp() { call("run_set_temp"); }
void WindowSideFunnel::run_upc_seek(BridgeText& buffer) { fill(buffer, call("run_upc_seek")); }
void WindowSideFunnel::run_order_queue_task() { call("run_order_queue_task"); }
void WindowSideFunnel::transfer_order_queue() { call("transfer_order_queue"); }
void WindowSideFunnel::sync_server_files() { call("sync_server_files"); }
int WindowSideFunnel::release_concurrency() { return answer("release_concurrency"); }
int WindowSideFunnel::load_prompt_file(int digit) { return answer("load_prompt_file", {digit}); }
std::uint16_t WindowSideFunnel::query_plu_file_crc() {
    // The cast keeps the low 16 bits of the result: 65541 becomes 5 and -1 becomes 65535. A
    // default reply gives 0, which looks the same as a computed value of 0.
    return static_cast<std::uint16_t>(answer("query_plu_file_crc"));
}
int WindowSideFunnel::check_terminal_record() { return answer("check_terminal_record"); }
void WindowSideFunnel::refresh_sku_files() { call("refresh_sku_files"); }
int WindowSideFunnel::load_fuel_transactions() { return answer("load_fuel_transactions"); }
void WindowSideFunnel::trim_local_queues() { call("trim_local_queues"); }
void WindowSideFunnel::write_order_file(int records) { call("write_order_file", {records}); }
void WindowSideFunnel::record_server_open_order(int server, std::string_view text) {
    call("record_server_open_order", {server}, text);
}
int WindowSideFunnel::fetch_server_pos_file(std::string_view name) { return answer("fetch_server_pos_file", {}, name); }
int WindowSideFunnel::run_order_queue_list() { return answer("run_order_queue_list"); }
void WindowSideFunnel::run_inventory_maintenance() { call("run_inventory_maintenance"); }
void WindowSideFunnel::scan_order_log() { call("scan_order_log"); }
void WindowSideFunnel::load_key_bitmaps() { call("load_key_bitmaps"); }
void WindowSideFunnel::release_key_bitmaps() { call("release_key_bitmaps"); }
// The slot goes into args and the path into text, so the path reaches seam() unchanged.
void WindowSideFunnel::load_key_bitmap(int slot, const std::string& windows_path) {
    call("load_key_bitmap", {slot}, windows_path);
}

}  // namespace pos::shell
