// The window side's services that the document and the request dispatcher call: the views,
// panels, dialogs, devices and the file and program operations. Each is built by its own later
// work (windows, dialogs, devices, file operations); until then the program answers them with
// UnavailableWindowSide and tests with a recording fake. Every service runs on the window thread.
//
// Where the dispatcher passes a service's answer on as the request's result, the comment says so;
// the service answers as its own rules say (a panel create answers what its CreatePanel does).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/core/request_codes.h"
#include "terminal/shell/devices/print_status.h"

namespace pos::shell {

// The top view's four text fields.
class TopViewService {
  public:
    virtual ~TopViewService() = default;
    virtual void append_top_field_char(int field, std::uint8_t c) = 0;
    // The field appends the text and keeps its last 30 (fields 1, 3) or 50 (2, 4) characters.
    virtual void append_top_field_text(int field, std::string_view text) = 0;
};

// The order line list. Line numbers n are as the engine gives them (1-based); indexes 0-based.
class OrderListService {
  public:
    virtual ~OrderListService() = default;
    virtual void list_add_line(std::string_view text, bool scroll_into_view) = 0;
    virtual void list_replace_line(int index, std::string_view text) = 0;
    virtual void list_redraw() = 0;
    virtual void list_deselect_line(int n) = 0;
    virtual void list_focus() = 0;
    virtual void list_set_mark(std::uint16_t mark) = 0;
    virtual void list_highlight_line(int index) = 0;
    virtual void list_deselect_lines(int n) = 0;
    // The text of line store entry n, at most 75 characters.
    virtual std::string list_read_line(int n) = 0;
    virtual void list_clear() = 0;
    virtual void list_truncate(int n) = 0;
};

enum class Panel {
    kPresetGrid,
    kEditsPanel,
    kSalePanel,
    kActionPanel,
    kKeypad,
    kKeyboard,
    kInventoryPanel,
    kTableMap,
    kSkuPanel,
    kCardStatus,
    kFuelPump,
    kOrderDisplay,
    kLoyaltyPanel,
    kSwipePanel,
    kPictureBanner,
    kMessageBanner,
};

// kHide on the fuel pump panel stops its polling and hides it; kClose deletes a panel that is
// rebuilt on every open (the order display, the banners).
enum class PanelCommand { kCreate, kHide, kShow, kClose };

struct PanelAnswer {
    int answer = 0;
    std::string text;
};

// The key view: its panels, pads and banners, its focus and the progress display.
class KeyViewService {
  public:
    virtual ~KeyViewService() = default;
    // Create answers what the panel's creation answers (requests 70, 83, 423, 517 and 542 pass
    // it on); hide, show and close answer 0.
    virtual int panel_command(Panel panel, PanelCommand command) = 0;
    virtual void focus_key_view() = 0;
    virtual void set_program_key_captions(const std::array<std::string, 12>& captions) = 0;
    // The engine's button records for the preset grid, edits, sale and action panels.
    virtual void load_panel_buttons(Panel panel, std::span<const std::uint8_t> records) = 0;
    virtual void set_keypad_mode(std::uint16_t max_length, std::uint16_t value, std::string_view prompt) = 0;
    virtual void table_set_status(int table, int status) = 0;
    virtual void table_set_server(int table, std::string_view text) = 0;
    virtual void table_status_report(int report) = 0;
    virtual void card_status_show_type(int type) = 0;
    // Answer 1 when the line was set (request 422 passes it on).
    virtual int card_status_text(int line_code, int selector, std::string_view text) = 0;
    // The panel's answer and its pump command text.
    virtual PanelAnswer fuel_panel_start(int count) = 0;
    // The main link was lost: the fuel pump panel, when it exists, stops polling and hides.
    virtual void stop_fuel_panel_if_present() = 0;
    // Order display header, values, indicator and item messages (513, 514, 518, 519).
    virtual int order_panel_message(RequestCode code, std::span<const std::uint8_t> message) = 0;
    // Shows the account reply that the buffer holds and puts the panel's summary record there.
    virtual int loyalty_show_account(BridgeText& buffer) = 0;
    // -1 when the operator cancelled, else 1 and the entry text.
    virtual PanelAnswer swipe_panel_read() = 0;
    virtual void set_picture_banner_text(std::string_view text) = 0;
    virtual void open_message_banner(std::string_view text) = 0;
    // Request 436 has the banner object made, without showing it, when it does not exist yet.
    virtual void make_message_banner() = 0;
    // The progress display: count 0 resets and hides it with the title as its message line;
    // another count shows it and steps it there. 0 when the operator cancelled it, else 1.
    virtual int show_progress(int count, std::string_view title) = 0;
    // Request 413 starts its display from position 0.
    virtual void reset_progress_position() = 0;
    // Request 69's copy progress window.
    virtual void show_copy_progress(int count) = 0;
    virtual void set_main_window_title(std::string_view title) = 0;
};

struct SignOnEntry {
    std::array<std::uint8_t, 20> bytes{};  // 4-character code, 12-character name, 4 unused
};

// Modal dialogs run for the engine and the document.
class DialogService {
  public:
    virtual ~DialogService() = default;
    // 1 on OK, the buffer then holding the guest's fields; Cancel leaves it.
    virtual int run_guest_entry_dialog(BridgeText& buffer) = 0;
    // The record editors' fields in the dialog's declared order; true when ended with OK.
    virtual bool run_inventory_item_dialog(std::array<std::string, 14>& fields) = 0;
    virtual bool run_sku_edit_dialog(std::array<std::string, 14>& fields, bool& check) = 0;
    virtual void run_date_time_dialog(BridgeText& buffer) = 0;
    virtual void run_table_map_modal() = 0;
    // The transfer selection's answer (2 and 3 choose a transfer).
    virtual int run_transfer_dialog() = 0;
    virtual void close_transfer_dialog() = 0;
    virtual int run_manager_functions(int level, int value) = 0;                    // the choice
    virtual int run_card_help_dialog() = 0;
    virtual int run_delivery_history_dialog(BridgeText& buffer, int count, int value) = 0;
    virtual void run_split_checks_dialog(int mode, std::string_view text) = 0;
    // The buffer receives the touched sale's transaction number.
    virtual int run_fuel_select_dialog(BridgeText& buffer, int count) = 0;
    virtual PanelAnswer run_swipe_card_dialog() = 0;
    virtual void run_age_verify_dialog() = 0;
    // Offered the first six entries; the answer text. `typed` holds the digits the operator typed
    // before the dialog opened: the dialog starts with them in its code field.
    virtual std::string run_sign_on_dialog(std::span<const SignOnEntry> entries, std::string_view typed) = 0;
    virtual void run_closed_orders_dialog(BridgeText& buffer) = 0;
    // The buffer receives the chosen table number (drive-up) or order number (open orders); the
    // open orders' request text is what the buffer holds when the dialog opens.
    virtual int run_drive_up_orders_dialog(BridgeText& buffer, int count) = 0;
    virtual int run_open_orders_dialog(BridgeText& buffer, int count, int value) = 0;
    // Gift, debit, credit card and check verification (544 to 547) on the buffer record.
    virtual int run_card_dialog(RequestCode code, BridgeText& buffer) = 0;
    // "Reconnect?": 6 Retry, 7 Exit Program; anything else (Escape, closed) counts as Retry.
    virtual int run_reconnect_dialog() = 0;
};

enum class MessageBoxStyle { kOk, kOkCancel, kYesNo };
enum class HelpCommand { kShowTopic, kCloseAll };

// Message boxes, sounds and help windows.
class SystemUiService {
  public:
    virtual ~SystemUiService() = default;
    // The button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No.
    virtual int message_box(std::string_view text, MessageBoxStyle style) = 0;
    virtual void play_sound() = 0;
    virtual void html_help(std::string_view file, HelpCommand command) = 0;
    // The window of another program on this display, named by its program name, brought in front
    // of the others: 1, or 0 when no such window is shown.
    virtual int raise_program_window(std::string_view program) = 0;
    // Paints now what the views were told to show and have not painted yet. The window thread
    // calls it before it waits on a host link, so that what the engine put up just before (its
    // "Sending In Process") is on the screen through a long wait, not after it.
    virtual void paint_pending() {}
};

struct MsrRead {
    int status = 0;
    int lengths[3] = {0, 0, 0};
};

// The document's devices: port slots, printers, drawers, PIN pad, pole display, card reader.
class DeviceService {
  public:
    virtual ~DeviceService() = default;
    virtual void pinpad_display(std::string_view text) = 0;
    virtual void pinpad_operation(int device_index, int operation, BridgeText& buffer) = 0;
    virtual void read_scale(int device_index, BridgeText& buffer) = 0;
    virtual void set_com_lines(int device_index, bool raise) = 0;
    virtual void read_com_reply(int device_index, BridgeText& buffer) = 0;
    // Prints on the printer of the index (1-8): the status record says how it went.
    virtual void print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) = 0;
    virtual void printer_drawer_status(int printer_index, int drawer, PrintStatus& status) = 0;
    virtual int usb_drawer_open(int drawer) = 0;    // 1 opened
    virtual int usb_drawer_status(int drawer) = 0;  // 1 open
    virtual void pole_display_text(int display_index, std::string_view text) = 0;
    virtual int msr_enable() = 0;   // the status, 0 while offline
    virtual int msr_disable() = 0;  // the online status
    // Splits the buffered swipe into the buffer record (three lengths, three 120-byte tracks).
    virtual MsrRead msr_read(BridgeText& buffer) = 0;
};

// The file and program operations of the bridge and the document, and the program starts.
class FileProgramService {
  public:
    virtual ~FileProgramService() = default;
    virtual void help_file(RequestCode code) = 0;  // 40 to 45
    virtual void start_report_viewer() = 0;
    virtual void register_calendar_control() = 0;
    virtual void prepare_folders() = 0;
    virtual void archive_order_queues() = 0;
    virtual void sync_zip_backups() = 0;
    virtual void run_backup_upload() = 0;
    virtual void run_set_temp() = 0;
    virtual void run_upc_seek(BridgeText& buffer) = 0;
    virtual void run_order_queue_task() = 0;
    virtual void transfer_order_queue() = 0;
    virtual void sync_server_files() = 0;
    virtual int release_concurrency() = 0;
    virtual int load_prompt_file(int digit) = 0;
    virtual std::uint16_t query_plu_file_crc() = 0;
    virtual int check_terminal_record() = 0;
    virtual void refresh_sku_files() = 0;
    virtual int load_fuel_transactions() = 0;
    virtual void trim_local_queues() = 0;
    virtual void write_order_file(int records) = 0;
    virtual void record_server_open_order(int server, std::string_view text) = 0;
    virtual int fetch_server_pos_file(std::string_view name) = 0;
    virtual int run_order_queue_list() = 0;
    virtual void run_inventory_maintenance() = 0;
    virtual void scan_order_log() = 0;
    virtual void load_key_bitmaps() = 0;
    virtual void release_key_bitmaps() = 0;
    // The picture of key `slot` (1-100) from a file of "C:\POS Bitmaps".
    virtual void load_key_bitmap(int slot, const std::string& windows_path) {
        (void)slot;
        (void)windows_path;
    }
};

// Everything the window side offers, as one object.
class WindowSide : public TopViewService,
                   public OrderListService,
                   public KeyViewService,
                   public DialogService,
                   public SystemUiService,
                   public DeviceService,
                   public FileProgramService {};

}  // namespace pos::shell
