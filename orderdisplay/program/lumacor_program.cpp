/*
 * Turns the command line into options, joins the server link, the bump bar and the window, and
 * runs the window to its end. A refused frame address ends the run before any of these is made.
 * The window is given pointers to the link and the bump bar, so both are declared before it and
 * are destroyed after it. Its loop may run only once `OnInitDialog` has succeeded.
 */
#include "orderdisplay/program/lumacor_program.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "orderdisplay/console/console_options.h"
#include "orderdisplay/dialog/console_message_box.h"
#include "orderdisplay/program/console_main_link.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/socket.h"

namespace pos::od {

namespace {

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ' ';
        line += args[i];
    }
    return line;
}

}  // namespace

std::string refused_address_text() {
    return "Lumacor needs its frame address, a number from " + std::to_string(kMinFrameAddress) + " to " +
           std::to_string(kMaxFrameAddress) +
           ", as the second word of its command line (server, address, console, bump bar, monitor).";
}

int run_lumacor(const std::vector<std::string>& args, ProgramHooks hooks) {
    const std::string computer =
        hooks.computer_name.empty() ? platform::this_machine_name() : hooks.computer_name;
    const ConsoleOptions options = read_console_options(joined(args), computer);
    if (!options.frame_address_accepted()) {
        show_console_message(nullptr, refused_address_text());
        return 1;
    }

    // The caller's pause comes first, then a wait on the stop descriptor, then a plain sleep. The
    // wait returns as soon as the descriptor is readable, so a stop cuts it short.
    std::function<void(int)> pause = hooks.pause_ms;
    if (!pause && hooks.stop_fd >= 0) {
        pause = [stop = hooks.stop_fd](int ms) {
            pollfd p{stop, POLLIN, 0};
            ::poll(&p, 1, ms);
        };
    }
    if (!pause) pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    ConsoleLinkEnv env{platform::default_fs(), [] { return platform::monotonic_ms(); }, std::move(pause),
                       hooks.port != 0 ? hooks.port : platform::default_port(), hooks.stop_fd};
    ConsoleLinkSettings link_settings{options.server_name, static_cast<std::uint16_t>(options.frame_address),
                                      console_working_directory(options.console_number)};
    const std::uint16_t port = env.port;
    ConsoleState state;
    ConsoleMainLink link(std::move(env), std::move(link_settings), state);
    // A port that opens but takes no line settings is told before the window shows.
    CBumpBarReader bump_bar([](std::string_view text) { show_console_message(nullptr, text); });

    LumacorSettings settings;
    settings.options = options;
    // The compiler fills in both when it compiles this source file, so a build that does not
    // recompile it keeps the earlier date and time.
    settings.build_date = __DATE__;
    settings.build_time = __TIME__;
    settings.link = &link;
    settings.bump_bar = &bump_bar;
    CLumacorDlg window(state, std::move(settings));
    // Comes before `OnInitDialog` so that a stop arriving during the first connection already
    // finds the window known to the caller.
    if (hooks.on_window) hooks.on_window(window);
    if (!window.OnInitDialog()) {
        // Stopped from outside before a server answered: ended as Exit ends it.
        if (link.link().Stopped()) return 0;
        std::fprintf(stderr, "Lumacor: no server answered at %s on port %u; ending.\n",
                     options.server_name.c_str(), static_cast<unsigned>(port));
        return 1;
    }
    if (hooks.run_window) {
        hooks.run_window(window);
    } else {
        window.exec();
    }
    bump_bar.Close();
    return 0;
}

}  // namespace pos::od
