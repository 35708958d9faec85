/*
 * Turns the terminal server's messages into masked lines on standard error, standard output and
 * the trace log. All four methods here pass their text through masked() before it leaves. Status
 * lines depend on the console flag and view changes on the log's state, each tested first so that
 * a switched-off call builds no text.
 */
#include "termserver/program/program_host.h"

#include <cstdio>
#include <string>

#include "fileserver/service/shared/card_mask.h"
#include "fileserver/service/shared/console_status.h"

namespace pos::ts {

using namespace pos::shared;

namespace {

const char* box_name(ViewBox box) {
    switch (box) {
        case ViewBox::kTitle: return "Message";
        case ViewBox::kLeft: return "Status";
        case ViewBox::kBanner: return "Banner";
        case ViewBox::kRight: return "Closing";
        case ViewBox::kTerminalsLow: return "Terminals 1-16";
        case ViewBox::kTerminalsHigh: return "Terminals 17-32";
        case ViewBox::kStatusBar: return "Status bar";
    }
    return "?";
}

}  // namespace

void ProgramHost::message_box(std::string_view text) {
    std::string line = masked(text);
    std::fprintf(stderr, "TKV_TS: %s\n", line.c_str());
    std::fflush(stderr);
    log_.write_log_line(line);
}

void ProgramHost::notice(std::string_view text) {
    std::string line = masked(text);
    std::fprintf(stderr, "TKV_TS: %s\n", line.c_str());
    std::fflush(stderr);
    log_.write_log_line(line);
}

void ProgramHost::status_line(std::string_view text) {
    if (!console_status_) return;
    print_console_status("TKV_TS", masked(text));
}

void ProgramHost::view_changed(const StatusViewModel& view, ViewChange change) {
    if (!log_.logging()) return;
    std::string line = "[CStatusView::ShowRecord] " + std::string(box_name(change.box));
    if (change.box != ViewBox::kStatusBar) line += " " + std::to_string(change.line);
    line += ": " + view.line(change.box, change.line);
    log_.write_log_line(masked(line));
}

}  // namespace pos::ts
