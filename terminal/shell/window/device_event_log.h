// Where the terminal's trace lines go: the POS device window's event log, which numbers its lines
// and keeps none while it has no list box. The key view gives the device window no list box, so
// in the program the log keeps nothing.
#pragma once

#include <string_view>

#include "common/frames/trace_sink.h"

namespace pos::shell {

class DeviceEventLogWithoutListBox : public frames::TraceSink {
  public:
    bool tracing() const override { return false; }
    void trace(std::string_view) override {}
};

}  // namespace pos::shell
