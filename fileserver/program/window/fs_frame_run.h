// TKV_FS's frame as the program's main sees it, without Qt's headers (their keywords would clash
// with the server's names).
#pragma once

#include <functional>

namespace pos::fswindow {

// Whether the program has a display to show a window on: WAYLAND_DISPLAY set, or an X display
// named by DISPLAY that answers; and not started hidden (Qt's offscreen platform chosen for it).
bool display_present();

// Makes the program's QApplication, shows the frame and runs `serve` (the server's loop) on a
// thread of its own while Qt's loop runs here; the frame's close calls `stop`, which must make
// `serve` return. Returns once `serve` has returned and the frame is gone. POS_TOUCH_MAP names a
// file that keeps the window's touch targets, for the tests that drive it.
void run_program_with_frame(int& argc, char** argv, const std::function<void()>& serve,
                            const std::function<void()>& stop);

}  // namespace pos::fswindow
