// The frame and record words of the terminal server are little-endian (platform/byte_order.h).
#pragma once

#include "platform/byte_order.h"

namespace pos::frames {

using platform::get_i16;
using platform::get_u16;
using platform::put_i16;
using platform::put_u16;

}  // namespace pos::frames
