#include "terminal/engine/scanning/card_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kReaderPollEvery = 1000;  // the reader is polled when the counter comes back to 0
constexpr int kUnlockAttempts = 10;
constexpr int kSwipePolls = 5;
constexpr std::int16_t kCountingKind = 1;
constexpr std::int16_t kPassesPerRound = 10;
// The track block: three 32-bit lengths, then tracks 1, 2 and 3 of 120 bytes each.
constexpr int kTrackBlock = 372;
constexpr int kTrack2LengthAt = 4;
constexpr int kTrack2At = 132;
constexpr int kReaderTrackSize = 120;
constexpr int kReaderSwipeText = 40;

// Zeroes card data through a volatile pointer, so that the wipe stays although nothing reads the
// bytes after it.
void wipe(std::uint8_t* bytes, std::size_t n) {
    volatile std::uint8_t* p = bytes;
    for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}

bool unlock(Engine& e) {
    ScannerState& s = e.state.scanner;
    for (int i = 0; i < kUnlockAttempts && s.reader_enabled != 1; ++i) {
        if (host_succeeded(request(e, shell::REQ_MSR_ENABLE))) s.reader_enabled = 1;
    }
    return s.reader_enabled == 1;
}

// Track 2 of the block into the swipe text; the block is wiped here and in the bridge.
void take_track_block(Engine& e) {
    std::uint8_t block[kTrackBlock];
    e.bridge.get_bridge_text(block, sizeof block);
    wipe(e.bridge.bridge_text().bytes().data(), kTrackBlock);
    KeyEntryState& k = e.state.keys;
    const std::int32_t length = platform::get_i32(block + kTrack2LengthAt);
    if (length > 0) {
        const int kept =
            static_cast<int>(std::min<std::int32_t>({length, kReaderSwipeText, kReaderTrackSize}));
        std::memset(k.card_text, ' ', sizeof k.card_text);
        std::memcpy(k.card_text, block + kTrack2At, static_cast<std::size_t>(kept));
        k.card_text_count = static_cast<std::int16_t>(kept);
    }
    wipe(block, sizeof block);
}

}  // namespace

void read_card_swipe(Engine& e, std::int16_t kind, std::int16_t& out) {
    ScannerState& s = e.state.scanner;
    KeyEntryState& k = e.state.keys;
    out = 0;
    k.card_text_count = 0;
    if (!s.reader_started) {
        s.reader_started = true;
        s.reader_passes = 0;
    }
    if (s.handed_card_count > 0) {
        std::memcpy(k.card_text, s.handed_card_text, sizeof k.card_text);
        k.card_text_count = s.handed_card_count;
        s.handed_card_count = 0;
        out = 1;
        return;
    }
    if (++s.reader_poll_counter > kReaderPollEvery) s.reader_poll_counter = 0;
    if (s.reader_poll_counter != 0) {
        if (kind == kCountingKind && ++s.reader_passes >= kPassesPerRound) s.reader_passes = 0;
        return;
    }
    if (!unlock(e)) return;
    for (int i = 0; i < kSwipePolls; ++i) {
        out = static_cast<std::int16_t>(request(e, shell::REQ_MSR_READ));
        if (out > 0) break;
    }
    if (out <= 0) return;
    take_track_block(e);
    request(e, shell::REQ_MSR_DISABLE);
    s.reader_enabled = 0;
}

}  // namespace pos::engine
