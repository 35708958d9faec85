/*
 * Gives the touch map library's writer the terminal's widget kinds, and makes one from the
 * environment on request.
 */
#include "terminal/shell/window/touch_map_writer.h"

#include <cstdlib>

#include "terminal/shell/window/touch_targets.h"

namespace pos::shell {

TouchMapWriter::TouchMapWriter(std::filesystem::path file)
    : touchmap::TouchMapWriter(std::move(file), terminal_widget_kinds()) {}

std::unique_ptr<TouchMapWriter> TouchMapWriter::from_environment() {
    const char* file = std::getenv(kTouchMapVariable);
    if (!file || !*file) return nullptr;
    // The name is copied into a path here, so the writer does not depend on getenv's buffer.
    return std::make_unique<TouchMapWriter>(file);
}

}  // namespace pos::shell
