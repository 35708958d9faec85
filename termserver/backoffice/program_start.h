// Starting the site's back-office programs from the menu. A command line is the program and its
// arguments in one text, as the menu builds it; it is split at runs of blanks into the program
// and its argument list (as a Windows program splits its own command line) and no shell ever
// reads it. A program named without a folder is found in the terminal server's folder C:\Pos.
// The terminal server does not wait for what it starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "termserver/server/ts_host.h"

namespace pos::backoffice {

// How the program's window is asked to open. Window states are not applied here; the kind stays
// part of the command so that the menu table reads as the site knows it.
enum class WindowKind { kMinimized, kMaximized, kNormal };

// The words of a command line: split at runs of blanks (and tabs); none when it is blank.
std::vector<std::string> split_command_line(std::string_view line);

// The start of `line`: its first word as the program (a name without a folder is taken from
// C:\Pos), the other words as its arguments, the working folder C:\Pos. Nullopt for a blank line.
std::optional<platform::ProcessOptions> start_options(std::string_view line);

// What the status bar shows when a program cannot be started ("Cannot start %s" with the program
// as the command line names it).
std::string cannot_start_text(std::string_view program);

class ProgramStarter {
  public:
    virtual ~ProgramStarter() = default;
    // Starts the command line and lets it go. Nullopt once started; otherwise the status bar's
    // text (the failure itself is traced by the caller).
    virtual std::optional<std::string> start(std::string_view command_line, WindowKind kind) = 0;
};

// Starts programs as processes of the platform, through the terminal server's program runner
// (the one that also starts what a terminal asks for), and never waits for them.
class SystemProgramStarter : public ProgramStarter {
  public:
    explicit SystemProgramStarter(ts::ProgramRunner& runner) : runner_(runner) {}
    std::optional<std::string> start(std::string_view command_line, WindowKind kind) override;
    // Why the last start failed, for the trace log.
    const std::string& last_error() const { return last_error_; }

  private:
    ts::ProgramRunner& runner_;
    std::string last_error_;
};

}  // namespace pos::backoffice
