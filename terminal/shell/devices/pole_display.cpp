/*
 * Drives the pole display with single control bytes and plain characters, written one at a time
 * over a port that stays open until the destructor. Open must succeed before the other calls,
 * which do not test open_ themselves.
 */
#include "terminal/shell/devices/pole_display.h"

namespace pos::shell {

namespace {

constexpr std::uint32_t kPoleBaud = 9600;
constexpr std::uint8_t kClear = 0x0C;
constexpr std::uint8_t kHome = 0x0B;
constexpr std::uint8_t kInitialize[] = {0x1B, 0x5F, 0x00};  // ESC '_' 0

}  // namespace

CPoleDisplay::CPoleDisplay() : port_(std::make_unique<serial::CSerialPort>(serial::FailureMode::kThrow)) {}

CPoleDisplay::~CPoleDisplay() {
    if (open_) port_->Close();
    open_ = 0;
}

int CPoleDisplay::Open(int port_number) {
    if (open_) return 1;
    if (!port_->Open(port_number, kPoleBaud, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone)) return 0;
    open_ = 1;
    return 1;
}

bool CPoleDisplay::write_byte(std::uint8_t b) {
    // Tries again while the port takes nothing, then gives up with false; exceptions pass straight
    // through.
    for (int i = 0; i < kByteWrites; ++i)
        if (port_->Write(&b, 1) == 1) return true;
    return false;
}

int CPoleDisplay::Clear() { return write_byte(kClear) ? 1 : 0; }

int CPoleDisplay::Home() { return write_byte(kHome) ? 1 : 0; }

int CPoleDisplay::Initialize() {
    // Goes by the array's size, since the last byte is a zero that a string write would leave out.
    for (std::uint8_t b : kInitialize) write_byte(b);
    return 1;
}

int CPoleDisplay::ShowText(std::string_view text) {
    // Done before the empty test, so an empty text still wipes the old one.
    Clear();
    Home();
    if (text.empty()) return 0;
    // Stops at the first character that fails, leaving those before it on the display.
    for (char c : text.substr(0, kMostShown))
        if (!write_byte(static_cast<std::uint8_t>(c))) return 0;
    return 1;
}

}  // namespace pos::shell
