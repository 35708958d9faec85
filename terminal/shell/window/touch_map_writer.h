// The terminal's touch map: when POS_TOUCH_MAP names a file, the program keeps in it the touch
// targets on its screen (touch_targets.h), as the touch map library's writer does
// (platform/touchmap/touch_map_writer.h), with the terminal's own widgets.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/touchmap/touch_map_writer.h"

namespace pos::shell {

using touchmap::kTouchMapVariable;

class TouchMapWriter : public touchmap::TouchMapWriter {
  public:
    // Watches the application's windows (QApplication must exist) and writes to `file`.
    explicit TouchMapWriter(std::filesystem::path file);
    // The writer for POS_TOUCH_MAP; null when the variable is unset or empty.
    static std::unique_ptr<TouchMapWriter> from_environment();
};

}  // namespace pos::shell
