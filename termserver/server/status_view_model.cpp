/*
 * Turns display records into the texts a status window draws, held as strings in one table indexed
 * by box and line. ShowRecord expands string references first, then picks by kind the title, a
 * side box, a terminal line, the status bar or the host's alert. A line helper checks length and
 * position before it stores anything, so a refused record leaves the old text and returns nullopt.
 * An accepted one returns the box and line to repaint. The free functions build records and short
 * texts that can be fed back in, and the rectangles turn cell positions into pixels.
 */
#include "termserver/server/status_view_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "termserver/server/view_strings.h"

namespace pos::ts {

using namespace pos::frames;

namespace {

constexpr int kTitleColumns = 82;
constexpr int kTerminalColumns = 40;
constexpr int kFieldColumns = 16;
constexpr int kFieldLines = 3;
// Longer than the largest column a terminal line accepts (40), so the characters in front of the
// column always survive this cut.
constexpr std::size_t kKeptLineChars = 49;

const DisplayBoxSpec& box_layout(ViewBox box) {
    return kViewBoxes[static_cast<std::size_t>(box)];
}

}  // namespace

// The frame is one cell wider than the text on each side, hence the + 2. The title box at 0,0 with
// 82 columns and 1 line gives 840 by 120 with cells of 10 by 40.
ViewRect box_frame_rect(const DisplayBoxSpec& b, int w, int h) {
    return {b.column * w, b.row * h, (b.column + b.columns + 2) * w, (b.row + b.lines + 2) * h};
}

ViewRect box_line_rect(const DisplayBoxSpec& b, int line, int w, int h) {
    return {(b.column + 1) * w, (b.row + line) * h, (b.column + b.columns + 1) * w, (b.row + line + 1) * h};
}

StatusViewModel::StatusViewModel(StatusViewHost* host) : host_(host) {
    auto& banner = lines_[static_cast<std::size_t>(ViewBox::kBanner)];
    banner[0] = *view_string(kStrCorporation);
    banner[1] = *view_string(kStrProductLine);
    banner[2] = *view_string(kStrVersionLine);
}

std::optional<ViewChange> StatusViewModel::ShowRecord(const DisplayRecord& rec) {
    // Expanded before any length check, so the limits below apply to the text as shown and not to
    // its short "[n]" form.
    std::string text = expand_string_refs(rec.text);
    switch (rec.kind) {
        case kDisplayTerminalLine:
            return show_terminal_line(rec.terminal, rec.column, text);
        case kDisplayMessageLine:
            return show_terminal_line(0, rec.column, text);
        case kDisplayPaneText:
        case kDisplayErrorText:
            status_bar_ = text;
            return ViewChange{ViewBox::kStatusBar, 0};
        case kDisplayStatusField:
            return show_field(ViewBox::kLeft, rec, text);
        case kDisplayClosingField:
            return show_field(ViewBox::kRight, rec, text);
        // The alert comes first because show_alert returns only when its box is closed; the
        // shutdown request must not overtake it. Without a host the record has no effect.
        case kDisplayAlert:
            if (host_) {
                host_->show_alert(text);
                host_->request_shutdown();
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<ViewChange> StatusViewModel::show_terminal_line(int terminal, int column,
                                                              const std::string& text) {
    const int t = static_cast<int>(text.size());
    // The column counts towards the limit here but does not indent the text, which replaces the
    // whole title line.
    if (terminal == 0) {
        if (t + column > kTitleColumns) return std::nullopt;
        lines_[static_cast<std::size_t>(ViewBox::kTitle)][0] = text;
        return ViewChange{ViewBox::kTitle, 1};
    }
    // A negative column would write in front of the line.
    if (terminal < 0 || column < 0 || t + column > kTerminalColumns) return std::nullopt;
    if (terminal > kViewTerminals) terminal = kViewTerminals;
    ViewBox box = terminal <= kTerminalsPerBox ? ViewBox::kTerminalsLow : ViewBox::kTerminalsHigh;
    int line = terminal <= kTerminalsPerBox ? terminal : terminal - kTerminalsPerBox;

    std::string& current = lines_[static_cast<std::size_t>(box)][static_cast<std::size_t>(line - 1)];
    std::string next = current.substr(0, kKeptLineChars);
    // Cuts the old line at the column, or pads it with blanks up to there. Whatever stood behind
    // the column is lost, not merged.
    next.resize(static_cast<std::size_t>(column), ' ');
    char buf[128];
    // Number, blank and padded text make at least 40 characters, so at column 20 the stored line
    // grows to 60. The text is at most 40 characters by now, which fits the buffer.
    std::snprintf(buf, sizeof buf, "%02d %-37s", terminal, text.c_str());
    next += buf;
    current = next;
    return ViewChange{box, line};
}

std::optional<ViewChange> StatusViewModel::show_field(ViewBox box, const DisplayRecord& rec,
                                                      const std::string& text) {
    if (static_cast<int>(text.size()) + rec.column > kFieldColumns) return std::nullopt;
    // The table has 16 strings for each box, so an index check on the array alone would let a line
    // outside the three visible ones through.
    if (rec.line < 1 || rec.line > kFieldLines) return std::nullopt;
    lines_[static_cast<std::size_t>(box)][static_cast<std::size_t>(rec.line - 1)] = text;
    return ViewChange{box, rec.line};
}

const std::string& StatusViewModel::line(ViewBox box, int line) const {
    static const std::string kNone;
    // Must come before box_layout, whose table has no entry for the status bar.
    if (box == ViewBox::kStatusBar) return status_bar_;
    if (line < 1 || line > box_layout(box).lines) return kNone;
    return lines_[static_cast<std::size_t>(box)][static_cast<std::size_t>(line - 1)];
}

std::string StatusViewModel::shown_text(ViewBox box, int line) const {
    const std::string& s = this->line(box, line);
    if (box == ViewBox::kStatusBar) return s;
    return s.substr(0, static_cast<std::size_t>(box_layout(box).columns - 1));
}

const std::string& StatusViewModel::terminal_line(int terminal) const {
    if (terminal > kTerminalsPerBox) return line(ViewBox::kTerminalsHigh, terminal - kTerminalsPerBox);
    return line(ViewBox::kTerminalsLow, terminal);
}

DisplayRecord make_terminal_line_record(int addr, int column, std::string_view text) {
    DisplayRecord r;
    r.kind = kDisplayTerminalLine;
    // The test is made on the int, before narrowing, so a large address cannot wrap into the valid
    // range.
    std::int16_t t = (addr >= 1 && addr <= kViewTerminals) ? static_cast<std::int16_t>(addr) : 1;
    r.terminal = t;
    r.line = t;
    r.column = static_cast<std::int16_t>(column);
    r.text = text;
    return r;
}

DisplayRecord make_message_line_record(int column, std::string_view text) {
    DisplayRecord r;
    r.kind = kDisplayMessageLine;
    r.column = static_cast<std::int16_t>(column);
    r.text = text;
    return r;
}

std::array<DisplayRecord, 2> make_clock_records(const std::tm& now) {
    char time_text[48], date_text[48];
    std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    // tm_mon counts from 0 and tm_year from 1900: month 7 and year 104 print as 08 and 04.
    std::snprintf(date_text, sizeof date_text, "%02d/%02d/%02d", now.tm_mon + 1, now.tm_mday,
                  now.tm_year % 100);
    std::array<DisplayRecord, 2> r;
    r[0].kind = r[1].kind = kDisplayStatusField;
    r[0].line = 1;
    r[0].text = time_text;
    r[1].line = 2;
    r[1].text = date_text;
    return r;
}

int status_terminal_from_peer(std::string_view dotted_address) {
    // A text of three characters or fewer is taken whole, since size() - 3 would wrap around. For
    // a short last part the three characters include a dot: ".99" reads as 0, gives -100 and ends
    // as 0.
    std::string last(dotted_address.substr(dotted_address.size() > 3 ? dotted_address.size() - 3 : 0));
    int n = std::atoi(last.c_str()) - 100;
    return (n >= 0 && n <= 64) ? n : 0;
}

std::string socket_count_text(int count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s  %d", view_string(kStrSocketConnection)->data(), count);
    return buf;
}

}  // namespace pos::ts
