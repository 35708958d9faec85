// What the console's program sets before its QApplication exists: Qt's high-DPI scale pinned to
// 1, so that the window's pixel arithmetic (dialog units, the monitor's rectangle) holds on any
// screen. Only this process's environment changes.
#pragma once

namespace pos::od {

void pin_console_scale();

}  // namespace pos::od
