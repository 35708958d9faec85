#include "orderdisplay/console/bump_bar_reader.h"

#include <cstring>

namespace pos::od {

CBumpBarReader::CBumpBarReader(ErrorBox show_error) : show_error_(std::move(show_error)) {}

bool CBumpBarReader::Open(int port) {
    if (open_) return true;
    if (tried_) return false;
    tried_ = true;
    try {
        if (!port_.Open(port, kBaud, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone, false))
            return false;
        open_ = true;
        platform::Timeouts t;
        port_.GetTimeouts(&t);
        t.read_interval = kReadIntervalMs;
        t.read_total_multiplier = kReadByteMs;
        t.read_total_constant = kReadConstantMs;
        port_.SetTimeouts(t);
    } catch (const serial::CSerialException& e) {
        // A device that opens but takes no line settings (a plain file named as the port): the
        // console runs on without its bar, as when the port is not there.
        port_.Close();
        open_ = false;
        if (show_error_) show_error_(e.GetErrorMessage());
        return false;
    }
    return true;
}

bool CBumpBarReader::Read() {
    if (!open_) return false;
    port_.SetDTR();
    port_.SetRTS();
    return port_.Read(buffer_.data(), kReadBytes) > 0;
}

void CBumpBarReader::Close() {
    if (open_) port_.Close();
    open_ = false;
}

std::string_view CBumpBarReader::Text() const {
    return std::string_view(buffer_.data(), ::strnlen(buffer_.data(), buffer_.size()));
}

}  // namespace pos::od
