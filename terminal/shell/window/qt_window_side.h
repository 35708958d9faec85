// The program's window side with its windows: the top view, the order line list, the key
// screen's captions and focus, the progress displays, the main window's title and the message
// boxes are the frame's; the key screen's button panels, pads and banners and the key pictures
// are its panels'. The devices on the terminal's ports are the document's; the card reader of the
// POS device library is the device window's, the USB drawers the bridge's. The services that
// later work builds (the terminal dialogs' panels, dialogs, file operations) stay "not
// available" as the shell answers them.
#pragma once

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "terminal/shell/devices/usb_drawer.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/services/unavailable_window_side.h"
#include "terminal/shell/window/alarm_sound.h"
#include "terminal/shell/window/help_windows.h"
#include "terminal/shell/window/key_screen_panels.h"
#include "terminal/shell/window/main_frame.h"
#include "terminal/shell/window/model/progress_model.h"
#include "terminal/shell/window/pos_device_window.h"
#include "terminal/shell/window/progress_popup.h"
#include "terminal/shell/window/terminal_dialogs.h"

namespace pos::shell {

class CListBoxPanelDlg;

class QtWindowSide : public UnavailableWindowSide {
  public:
    // `positions` is where progress windows that remember their place write it (none: they do
    // not remember it).
    QtWindowSide(ScreenSize screen, const ServiceContext& context, frames::TraceSink& trace,
                 PopupPositionStore* positions = nullptr);
    ~QtWindowSide() override;

    // The document the views feed and read; the frame exists before it.
    void attach_document(CPelmoraDoc* doc);
    // The attached document (none before it is attached).
    CPelmoraDoc* document() const { return doc_; }

    CMainFrame& frame() { return *frame_; }
    ProgressDisplay& progress() { return progress_; }
    KeyScreenPanels& panels() { return *panels_; }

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

    void focus_key_view() override;
    void set_program_key_captions(const std::array<std::string, 12>& captions) override;
    int show_progress(int count, std::string_view title) override;
    void reset_progress_position() override;
    void show_copy_progress(int count) override;
    void set_main_window_title(std::string_view title) override;

    int panel_command(Panel panel, PanelCommand command) override;
    void table_set_status(int table, int status) override;
    void table_set_server(int table, std::string_view text) override;
    void table_status_report(int report) override;
    void card_status_show_type(int type) override;
    int card_status_text(int line_code, int selector, std::string_view text) override;
    PanelAnswer swipe_panel_read() override;
    int loyalty_show_account(BridgeText& buffer) override;
    int order_panel_message(RequestCode code, std::span<const std::uint8_t> message) override;
    PanelAnswer fuel_panel_start(int count) override;
    void stop_fuel_panel_if_present() override;
    void load_panel_buttons(Panel panel, std::span<const std::uint8_t> records) override;
    void set_keypad_mode(std::uint16_t max_length, std::uint16_t value, std::string_view prompt) override;
    void set_picture_banner_text(std::string_view text) override;
    void open_message_banner(std::string_view text) override;
    void make_message_banner() override;
    void load_key_bitmap(int slot, const std::string& windows_path) override;
    void release_key_bitmaps() override;

    int message_box(std::string_view text, MessageBoxStyle style) override;
    // The alarm file by its name, then the default beep; the request does not wait for it.
    void play_sound() override;
    int raise_program_window(std::string_view program) override;
    // Where the alarm sounds (the machine's sound card and bell unless a test gives another).
    void set_sound_output(SoundOutput& output) { alarm_.set_output(output); }
    const AlarmSound& alarm() const { return alarm_; }

    // ---- the document's devices (qt_window_devices.cpp) ----

    void pinpad_display(std::string_view text) override;
    void pinpad_operation(int device_index, int operation, BridgeText& buffer) override;
    void read_scale(int device_index, BridgeText& buffer) override;
    void set_com_lines(int device_index, bool raise) override;
    void read_com_reply(int device_index, BridgeText& buffer) override;
    void print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) override;
    void printer_drawer_status(int printer_index, int drawer, PrintStatus& status) override;
    void pole_display_text(int display_index, std::string_view text) override;

    // ---- the POS device window's card reader and the bridge's USB drawers ----

    // The device window that serves the card reader requests (none: the card reader is offline).
    void set_pos_device_window(PosDeviceWindow* window) { pos_devices_ = window; }
    // The USB drawers of the bridge, while there is one (none: every drawer answers 0).
    std::function<CUsbDrawer*()> usb_drawers;

    int usb_drawer_open(int drawer) override;
    int usb_drawer_status(int drawer) override;
    int msr_enable() override;
    int msr_disable() override;
    MsrRead msr_read(BridgeText& buffer) override;

    // ---- dialogs (dialog_runners.cpp) ----

    // The terminal's dialogs that the runners below run (none: not built yet).
    void set_terminal_dialogs(TerminalDialogs* dialogs);
    // Puts the preset grid into its edit mode and out of it around the preset editor: while it
    // is on, the grid's touches go to the running editor, not to the engine.
    std::function<void(bool)> preset_grid_edit_mode;

    int run_guest_entry_dialog(BridgeText& buffer) override;
    void run_date_time_dialog(BridgeText& buffer) override;
    void run_table_map_modal() override;
    int run_transfer_dialog() override;
    void close_transfer_dialog() override {}
    int run_manager_functions(int level, int value) override;
    int run_card_help_dialog() override;
    int run_delivery_history_dialog(BridgeText& buffer, int count, int value) override;
    void run_split_checks_dialog(int mode, std::string_view text) override;
    int run_fuel_select_dialog(BridgeText& buffer, int count) override;
    bool run_inventory_item_dialog(std::array<std::string, 14>& fields) override;
    bool run_sku_edit_dialog(std::array<std::string, 14>& fields, bool& check) override;
    PanelAnswer run_swipe_card_dialog() override;
    void run_age_verify_dialog() override;
    std::string run_sign_on_dialog(std::span<const SignOnEntry> entries, std::string_view typed) override;
    void run_closed_orders_dialog(BridgeText& buffer) override;
    int run_drive_up_orders_dialog(BridgeText& buffer, int count) override;
    int run_open_orders_dialog(BridgeText& buffer, int count, int value) override;
    int run_card_dialog(RequestCode code, BridgeText& buffer) override;
    int run_reconnect_dialog() override;
    void html_help(std::string_view file, HelpCommand command) override;
    void paint_pending() override;
    // The order line list's right button: the settings sheet over the document's values.
    void open_settings_sheet();

    HelpWindows& help_windows() { return help_; }
    CListBoxPanelDlg* list_box_panel() { return list_panel_; }
    int manager_value() const { return manager_value_; }
    int chooser_answer() const { return chooser_answer_; }

    // What the runners' dialogs are owned by: the frame once it shows.
    QWidget* dialog_owner();

  private:
    void run_manager_editor(int choice, int level);
    // The panels that the terminal dialogs make: their answer, none when they have no such panel.
    std::optional<int> dialog_panel(Panel panel, PanelCommand command);

    class PopupFactory : public ProgressWindowFactory {
      public:
        PopupFactory(QtWindowSide& side) : side_(side) {}
        std::unique_ptr<ProgressWindow> make(std::string_view title) override;

      private:
        QtWindowSide& side_;
    };

    // The grid's touches in edit mode, handed to the terminal dialogs' preset editor.
    class GridPresetEditor : public PresetEditor {
      public:
        explicit GridPresetEditor(QtWindowSide& side) : side_(side) {}
        void EditPresetButton(int row, int column) override {
            side_.dialogs_->edit_preset_button(row, column);
        }

      private:
        QtWindowSide& side_;
    };

    void put_key(std::uint8_t b);

    std::unique_ptr<CMainFrame> frame_;
    CPelmoraDoc* doc_ = nullptr;
    QPointer<PosDeviceWindow> pos_devices_;
    PopupPositionStore* positions_;
    PopupFactory factory_{*this};
    ProgressDisplay progress_{factory_};
    // Built after the frame, gone before it: the panels are the frame's children.
    std::unique_ptr<KeyScreenPanels> panels_;
    frames::TraceSink& trace_;
    TerminalDialogsNotBuilt dialogs_not_built_{*this};
    TerminalDialogs* dialogs_ = &dialogs_not_built_;
    GridPresetEditor grid_preset_editor_{*this};
    HelpWindows help_;
    CListBoxPanelDlg* list_panel_ = nullptr;
    int manager_value_ = 0;
    int chooser_answer_ = 0;
    SystemSoundOutput system_sound_;
    AlarmSound alarm_{system_sound_};
};

}  // namespace pos::shell
