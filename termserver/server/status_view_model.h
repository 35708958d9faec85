// The terminal server's status view without its window: the texts of the six boxes and of the
// status bar, kept as ShowRecord leaves them, so that a window only has to draw them (and a
// program without a display can log them). Geometry and colours of the boxes are here too, as
// data for that window.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/frames/display_record.h"

namespace pos::ts {

enum class ViewBox { kTitle, kLeft, kBanner, kRight, kTerminalsLow, kTerminalsHigh, kStatusBar };

struct DisplayBoxSpec {
    int column, row;  // in character cells
    int lines, columns;
    std::uint32_t text_rgb, background_rgb;
};

inline constexpr int kViewCellHeight = 40;
inline constexpr int kViewCellWidth = 10;
inline constexpr int kViewScrollWidth = 840;
inline constexpr int kViewScrollHeight = 1040;
inline constexpr int kTerminalsPerBox = 16;
inline constexpr int kViewTerminals = 32;

// The six boxes, indexed by ViewBox (kStatusBar excluded).
inline constexpr std::array<DisplayBoxSpec, 6> kViewBoxes = {{
    {0, 0, 1, 82, 0xFFFFFF, 0x0000FF},    // title: the message line
    {0, 3, 3, 16, 0x000080, 0xFFFF00},    // left: kind 5 (time, date)
    {18, 3, 3, 46, 0xFFFFFF, 0x008000},   // banner
    {66, 3, 3, 16, 0x000080, 0xFFFF00},   // right: kind 6
    {0, 8, 16, 40, 0x000080, 0x00FFFF},   // terminals 1 to 16
    {42, 8, 16, 40, 0x000080, 0x00FFFF},  // terminals 17 to 32
}};

struct ViewRect {
    int left, top, right, bottom;
};
ViewRect box_frame_rect(const DisplayBoxSpec& box, int cell_width, int cell_height);
// Line 1 to box.lines.
ViewRect box_line_rect(const DisplayBoxSpec& box, int line, int cell_width, int cell_height);

// What the view needs from its window (or from a program that runs without one).
class StatusViewHost {
  public:
    virtual ~StatusViewHost() = default;
    // The fatal record's message box with the stop icon; returns once it is closed.
    virtual void show_alert(std::string_view text) = 0;
    // Ask the server to close (it does so 51 ticks later).
    virtual void request_shutdown() = 0;
};

// A line that ShowRecord changed (line 0 for the status bar), for the window to repaint.
struct ViewChange {
    ViewBox box;
    int line;
    bool operator==(const ViewChange&) const = default;
};

class StatusViewModel {
  public:
    // The banner lines are set at once (strings 770, 773, 772).
    explicit StatusViewModel(StatusViewHost* host = nullptr);

    // Shows one record; nullopt when it was dropped or changed no line (the fatal kind).
    std::optional<ViewChange> ShowRecord(const frames::DisplayRecord& rec);
    // Pane 0 of the status bar.
    void ShowStatusBarText(std::string_view text) { status_bar_ = text; }

    // Line 1 to the box's line count; empty for a line out of range.
    const std::string& line(ViewBox box, int line) const;
    // What a box shows of a line: its first N - 1 characters (N the box's columns).
    std::string shown_text(ViewBox box, int line) const;
    const std::string& terminal_line(int terminal) const;
    const std::string& status_bar() const { return status_bar_; }

  private:
    std::optional<ViewChange> show_terminal_line(int terminal, int column, const std::string& text);
    std::optional<ViewChange> show_field(ViewBox box, const frames::DisplayRecord& rec, const std::string& text);

    StatusViewHost* host_;
    std::array<std::array<std::string, 16>, 6> lines_;
    std::string status_bar_;
};

// Records that the terminal server builds for its own view.
// A terminal's line: kind 1, terminal and line the address when it is 1 to 32, else 1.
frames::DisplayRecord make_terminal_line_record(int addr, int column, std::string_view text);
// The message line (the title box): kind 4.
frames::DisplayRecord make_message_line_record(int column, std::string_view text);
// The clock lines of the left box: kind 5, line 1 "HH:MM:SS", line 2 "MM/DD/YY".
std::array<frames::DisplayRecord, 2> make_clock_records(const std::tm& now);
// The terminal number a new connection is shown under: the last three characters of the peer's
// dotted address as a number, minus 100 (x.x.x.104 is terminal 4); 0 when that is not 0 to 64.
int status_terminal_from_peer(std::string_view dotted_address);
// "Socket Connection  %d" for the status bar.
std::string socket_count_text(int count);

}  // namespace pos::ts
