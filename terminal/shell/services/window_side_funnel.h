// A WindowSide whose every service goes through one call, seam(), with its name and arguments.
// The program's stand-in for the services not built yet (UnavailableWindowSide) and the tests'
// recording fake are both funnels, so that each service is written out once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/shell/services/window_side.h"

namespace pos::shell {

// One request as seam() sees it. It owns its strings and numbers, so a copy can be kept, for
// instance in a list of recorded calls, after the service method has returned.
struct SeamCall {
    // The same as the method's name, except for the panel requests, which are built from the panel
    // and an action: "table_map.show" or "keypad.load".
    std::string name;
    // Follows the order of the method's parameters, with flags as 1 or 0 and enum values as their
    // numbers. Byte spans and the sign-on entries appear as their sizes. It is empty when the
    // service takes no numbers.
    std::vector<long> args;
    // Holds a string parameter, fields joined by bars, the bytes to print or the present text of a
    // BridgeText. Empty means either an empty string or a service that sends no text, so only the
    // name tells which.
    std::string text;
};

// Returning a default-constructed reply is enough to say that a service is absent. Most methods
// with a number then give 0, but show_progress() returns 1, print() sets failed to 1 and
// printer_drawer_status() leaves the status alone.
struct SeamReply {
    bool answered = false;  // false: the service is not available
    // Many methods hand this back without checking answered, so a value set in an unanswered reply
    // still reaches the caller. The dialogs with an array of fields and the guest entry dialog
    // treat 1 as acceptance.
    int result = 0;
    // Leaving this unset keeps the caller's buffer as it is, whereas an empty string counts as a
    // text and is put into it. It is ignored while answered is false.
    std::optional<std::string> text;  // text handed back (into the bridge buffer, a dialog answer)
    // Matched by position, not by name, and may be shorter than the caller's fourteen fields; the
    // positions left out keep their values.
    std::vector<std::string> fields;  // a record editor's fields after OK
    // Must be set in each accepting reply to the SKU editor, even if the flag did not change,
    // since the default switches it off.
    bool check = false;               // the SKU editor's check flag after OK
    // Used by msr_read() alone, which takes the first three in order and narrows them to int.
    std::vector<long> numbers;        // further numbers handed back (the card reader's track lengths)
};

// A derived class supplies seam() and gets the services below from it. They remain virtual, so a
// class that needs special behaviour for one service can override that one and leave the others in
// the funnel.
class WindowSideFunnel : public WindowSide {
  public:
    // Runs inside the service method, which waits for the reply before it touches the caller's
    // buffer or fields. The call is a temporary that ends with the request, so an implementation
    // that wants to keep it must copy it, not store its address.
    virtual SeamReply seam(const SeamCall& call) = 0;

    void append_top_field_char(int field, std::uint8_t c) override;
    void append_top_field_text(int field, std::string_view text) override;

    void list_add_line(std::string_view text, bool scroll_into_view) override;
    void list_replace_line(int index, std::string_view text) override;
    void list_redraw() override;
    void list_deselect_line(int n) override;
    void list_focus() override;
    void list_set_mark(std::uint16_t mark) override;
    void list_highlight_line(int index) override;
    void list_deselect_lines(int n) override;
    std::string list_read_line(int n) override;
    void list_clear() override;
    void list_truncate(int n) override;

    int panel_command(Panel panel, PanelCommand command) override;
    void focus_key_view() override;
    void set_program_key_captions(const std::array<std::string, 12>& captions) override;
    void load_panel_buttons(Panel panel, std::span<const std::uint8_t> records) override;
    void set_keypad_mode(std::uint16_t max_length, std::uint16_t value, std::string_view prompt) override;
    void table_set_status(int table, int status) override;
    void table_set_server(int table, std::string_view text) override;
    void table_status_report(int report) override;
    void card_status_show_type(int type) override;
    int card_status_text(int line_code, int selector, std::string_view text) override;
    PanelAnswer fuel_panel_start(int count) override;
    void stop_fuel_panel_if_present() override;
    int order_panel_message(RequestCode code, std::span<const std::uint8_t> message) override;
    int loyalty_show_account(BridgeText& buffer) override;
    PanelAnswer swipe_panel_read() override;
    void set_picture_banner_text(std::string_view text) override;
    void open_message_banner(std::string_view text) override;
    void make_message_banner() override;
    int show_progress(int count, std::string_view title) override;
    void reset_progress_position() override;
    void show_copy_progress(int count) override;
    void set_main_window_title(std::string_view title) override;

    int run_guest_entry_dialog(BridgeText& buffer) override;
    bool run_inventory_item_dialog(std::array<std::string, 14>& fields) override;
    bool run_sku_edit_dialog(std::array<std::string, 14>& fields, bool& check) override;
    void run_date_time_dialog(BridgeText& buffer) override;
    void run_table_map_modal() override;
    int run_transfer_dialog() override;
    void close_transfer_dialog() override;
    int run_manager_functions(int level, int value) override;
    int run_card_help_dialog() override;
    int run_delivery_history_dialog(BridgeText& buffer, int count, int value) override;
    void run_split_checks_dialog(int mode, std::string_view text) override;
    int run_fuel_select_dialog(BridgeText& buffer, int count) override;
    PanelAnswer run_swipe_card_dialog() override;
    void run_age_verify_dialog() override;
    std::string run_sign_on_dialog(std::span<const SignOnEntry> entries, std::string_view typed) override;
    void run_closed_orders_dialog(BridgeText& buffer) override;
    int run_drive_up_orders_dialog(BridgeText& buffer, int count) override;
    int run_open_orders_dialog(BridgeText& buffer, int count, int value) override;
    int run_card_dialog(RequestCode code, BridgeText& buffer) override;
    int run_reconnect_dialog() override;

    int message_box(std::string_view text, MessageBoxStyle style) override;
    void play_sound() override;
    int raise_program_window(std::string_view program) override;
    void html_help(std::string_view file, HelpCommand command) override;

    void pinpad_display(std::string_view text) override;
    void pinpad_operation(int device_index, int operation, BridgeText& buffer) override;
    void read_scale(int device_index, BridgeText& buffer) override;
    void set_com_lines(int device_index, bool raise) override;
    void read_com_reply(int device_index, BridgeText& buffer) override;
    void print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) override;
    void printer_drawer_status(int printer_index, int drawer, PrintStatus& status) override;
    int usb_drawer_open(int drawer) override;
    int usb_drawer_status(int drawer) override;
    void pole_display_text(int display_index, std::string_view text) override;
    int msr_enable() override;
    int msr_disable() override;
    MsrRead msr_read(BridgeText& buffer) override;

    void help_file(RequestCode code) override;
    void start_report_viewer() override;
    void register_calendar_control() override;
    void prepare_folders() override;
    void archive_order_queues() override;
    void sync_zip_backups() override;
    void run_backup_upload() override;
    void run_set_temp() override;
    void run_upc_seek(BridgeText& buffer) override;
    void run_order_queue_task() override;
    void transfer_order_queue() override;
    void sync_server_files() override;
    int release_concurrency() override;
    int load_prompt_file(int digit) override;
    std::uint16_t query_plu_file_crc() override;
    int check_terminal_record() override;
    void refresh_sku_files() override;
    int load_fuel_transactions() override;
    void trim_local_queues() override;
    void write_order_file(int records) override;
    void record_server_open_order(int server, std::string_view text) override;
    int fetch_server_pos_file(std::string_view name) override;
    int run_order_queue_list() override;
    void run_inventory_maintenance() override;
    void scan_order_log() override;
    void load_key_bitmaps() override;
    void release_key_bitmaps() override;
    void load_key_bitmap(int slot, const std::string& windows_path) override;

  private:
    // The default arguments let a service without parameters pass its name alone. Being private,
    // this is not available to derived classes, which meet the requests in seam().
    SeamReply call(std::string name, std::vector<long> args = {}, std::string_view text = {});
    // Suits services where the number is the whole outcome. A method that needs the text, the
    // fields or the answered flag has to use call() and keep the reply.
    int answer(std::string name, std::vector<long> args = {}, std::string_view text = {});
    // Puts a reply's text into the buffer.
    static void fill(BridgeText& buffer, const SeamReply& reply);
};

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed. A seam() implementation can use it to build the names it compares with.
const char* panel_name(Panel panel);
const char* panel_command_name(PanelCommand command);

}  // namespace pos::shell
