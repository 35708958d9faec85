// The clock, sound, help windows, message boxes and progress displays.
#include <cerrno>

#include "terminal/shell/document/request_dispatcher.h"

namespace pos::shell {

namespace {

constexpr char kManagerHelp[] = "Manager.chm";
constexpr char kMovingPresets[] = "Moving presets";
constexpr char kServerProgram[] = "TKV_TS";

DispatchOutcome set_clock(DispatchContext& c, PostedRequest& r) {
    // The time comes in binary at the start of the buffer and is checked before the clock is
    // touched. Both failures are only traced: the result isn't written, so the engine can't tell
    // from it that the clock was left alone.
    const SystemTime t = read_system_time(r.text.bytes().data());
    if (!valid_system_time(t)) {
        trace_line(c, "[PmBios]SetClock: not a time, clock left as it is");
        return {};
    }
    if (!c.clock.set_local_time(t)) {
        // errno belongs to the failed call just above, so no other call should come between the
        // two.
        trace_line(c, "[PmBios]SetClock: the system did not let the clock be set (errno %d)", errno);
    }
    return {};
}

DispatchOutcome play_sound(DispatchContext& c, PostedRequest&) {
    c.window.play_sound();
    return {};
}

// The terminal server's window; the terminal's stays full screen behind it and comes back when
// the server's window is sent behind it.
DispatchOutcome raise_server_window(DispatchContext& c, PostedRequest& r) {
    // The window's answer is passed back as the result, cut to 16 bits.
    r.result = static_cast<std::uint16_t>(c.window.raise_program_window(kServerProgram));
    return {};
}

// Unlike help_file, which asks for a pause of kHelpPauseMs, this request and help_close_all ask
// for none.
DispatchOutcome help_manager_show(DispatchContext& c, PostedRequest&) {
    c.window.html_help(kManagerHelp, HelpCommand::kShowTopic);
    return {};
}

DispatchOutcome help_close_all(DispatchContext& c, PostedRequest&) {
    // The call still names a help file, although kCloseAll closes every help window and not just
    // this file's.
    c.window.html_help(kManagerHelp, HelpCommand::kCloseAll);
    return {};
}

// The box has one button, so its answer is dropped. ask_ok_cancel and ask_yes_no differ from this
// in passing the window's answer back as the result.
DispatchOutcome message_box(DispatchContext& c, PostedRequest& r) {
    c.window.message_box(buffer_text(r.text), MessageBoxStyle::kOk);
    return {};
}

DispatchOutcome ask_ok_cancel(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.message_box(buffer_text(r.text), MessageBoxStyle::kOkCancel));
    return {};
}

DispatchOutcome ask_yes_no(DispatchContext& c, PostedRequest& r) {
    r.result = static_cast<std::uint16_t>(c.window.message_box(buffer_text(r.text), MessageBoxStyle::kYesNo));
    return {};
}

DispatchOutcome copy_progress(DispatchContext& c, PostedRequest& r) {
    c.window.show_copy_progress(r.count);
    return {};
}

DispatchOutcome progress_moving_presets(DispatchContext& c, PostedRequest& r) {
    // The position is set back before each display, so the bar doesn't carry on from an earlier
    // operation; progress_text shows its count without this reset.
    c.window.reset_progress_position();
    c.window.show_progress(r.count, kMovingPresets);
    return {};
}

// Count 0 takes the buffer's text as the progress window's message line.
DispatchOutcome progress_text(DispatchContext& c, PostedRequest& r) {
    // Any other count passes an empty text, so the buffer's content is not shown: count 30 moves
    // the display and brings no message.
    c.window.show_progress(r.count, r.count == 0 ? buffer_text(r.text) : std::string_view());
    return {};
}

}  // namespace

void add_system_handlers(HandlerTable& t) {
    t[REQ_SET_CLOCK] = set_clock;
    t[REQ_PLAY_SOUND] = play_sound;
    t[REQ_RAISE_SERVER_WINDOW] = raise_server_window;
    t[REQ_HELP_MANAGER_SHOW] = help_manager_show;
    t[REQ_HELP_CLOSE_ALL] = help_close_all;
    // Both codes open the same one-button box.
    t[REQ_MESSAGE_BOX] = message_box;
    t[REQ_MESSAGE_BOX_54] = message_box;
    t[REQ_ASK_OK_CANCEL] = ask_ok_cancel;
    t[REQ_ASK_YES_NO] = ask_yes_no;
    t[REQ_SHOW_COPY_PROGRESS] = copy_progress;
    t[REQ_PROGRESS_MOVING_PRESETS] = progress_moving_presets;
    t[REQ_PROGRESS_TEXT] = progress_text;
}

}  // namespace pos::shell
