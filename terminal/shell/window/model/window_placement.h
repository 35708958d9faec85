// A window's placement record as the colour buttons keep and archive it: length, flags, show
// command, minimised and maximised positions and the normal rectangle, all 32-bit, 44 bytes in
// the archive, little-endian.
#pragma once

#include <cstdint>

#include "common/records/archive.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

struct WindowPlacement {
    static constexpr std::uint32_t kLength = 44;
    static constexpr std::uint32_t kShowNormal = 1;

    std::uint32_t length = kLength;
    std::uint32_t flags = 0;
    std::uint32_t show_command = kShowNormal;
    std::int32_t min_x = -1;
    std::int32_t min_y = -1;
    std::int32_t max_x = -1;
    std::int32_t max_y = -1;
    PixelRect normal;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Stores or loads the record, as the archive says.
void serialize_placement(shared::Archive& ar, WindowPlacement& p);

}  // namespace pos::shell
