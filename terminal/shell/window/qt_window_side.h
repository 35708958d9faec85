// The program's window side with its windows: the top view, the order line list, the key
// screen's captions and focus, the progress displays, the main window's title and the message
// boxes are the frame's; the key screen's button panels, pads and banners and the key pictures
// are its panels'. The services that later work builds (the terminal dialogs' panels, dialogs,
// devices, file operations) stay "not available" as the shell answers them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "terminal/shell/pelmora_doc.h"
#include "terminal/shell/unavailable_window_side.h"
#include "terminal/shell/window/key_screen_panels.h"
#include "terminal/shell/window/main_frame.h"
#include "terminal/shell/window/model/progress_model.h"
#include "terminal/shell/window/progress_popup.h"

namespace pos::shell {

class QtWindowSide : public UnavailableWindowSide {
  public:
    // `positions` is where progress windows that remember their place write it (none: they do
    // not remember it).
    QtWindowSide(ScreenSize screen, const ServiceContext& context, frames::TraceSink& trace,
                 PopupPositionStore* positions = nullptr);
    ~QtWindowSide() override;

    // The document the views feed and read; the frame exists before it.
    void attach_document(CPelmoraDoc* doc);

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
    int card_status_text(int line_code, int selector, std::string_view text) override;
    PanelAnswer swipe_panel_read() override;
    void load_panel_buttons(Panel panel, std::span<const std::uint8_t> records) override;
    void set_keypad_mode(std::uint16_t max_length, std::uint16_t value, std::string_view prompt) override;
    void set_picture_banner_text(std::string_view text) override;
    void open_message_banner(std::string_view text) override;
    void make_message_banner() override;
    void load_key_bitmap(int slot, const std::string& windows_path) override;
    void release_key_bitmaps() override;

    int message_box(std::string_view text, MessageBoxStyle style) override;

  private:
    class PopupFactory : public ProgressWindowFactory {
      public:
        PopupFactory(QtWindowSide& side) : side_(side) {}
        std::unique_ptr<ProgressWindow> make(std::string_view title) override;

      private:
        QtWindowSide& side_;
    };

    void put_key(std::uint8_t b);

    std::unique_ptr<CMainFrame> frame_;
    CPelmoraDoc* doc_ = nullptr;
    PopupPositionStore* positions_;
    PopupFactory factory_{*this};
    ProgressDisplay progress_{factory_};
    // Built after the frame, gone before it: the panels are the frame's children.
    std::unique_ptr<KeyScreenPanels> panels_;
};

}  // namespace pos::shell
