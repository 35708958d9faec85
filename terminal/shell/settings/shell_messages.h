// Texts that the terminal's shell shows and traces.
#pragma once

namespace pos::shell::text {

inline constexpr char kReconnectProgress[] = "Attempting to  R E C O N N E C T  HOST Network";
inline constexpr char kAlreadyRunning[] = "PELMORA is already Running";
inline constexpr char kCannotCreateSemaphore[] = "PELMORA cannot create semaphore";
inline constexpr char kMainWindowTitle[] = "PELMORA";
inline constexpr char kShellExecuteError[] = "Error executing Shell Execute";
inline constexpr char kProgramReturnedError[] = "%s returned an error";
// Refusals of our own: a terminal number the link cannot carry, a host name that is not one.
inline constexpr char kBadTerminalNumber[] = "Terminal number %ld: use 4 to 32";
inline constexpr char kBadHostName[] = "Host name refused: %s";

}  // namespace pos::shell::text
