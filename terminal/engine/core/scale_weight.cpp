/*
 * Turns the scale's text reply into a fixed six-character weight and accepts it once repeated
 * readings match. Each reading is asked for through the window side, fetched over the bridge, then
 * stripped and justified in the caller's buffer. A settled weight is also written into the entry
 * state table before control returns. The caller must go by status, since the buffer may hold a
 * rejected reading when status is 0.
 */
#include "terminal/engine/core/scale_weight.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kFirstSlot = 1;
constexpr std::int16_t kLastSlot = 7;
constexpr std::size_t kReplyBytes = 100;
constexpr int kWalked = 17;
constexpr std::int16_t kLeftJustified = 10;
constexpr int kReadings = 3;
constexpr int kAttempts = 6;
constexpr std::int16_t kScaleMessage = 580;
constexpr int kMessageWeightAt = 7;  // character 8
constexpr int kWeightRecord = 3;     // table 9 record 1003
constexpr int kWeightRecordLength = 40;

// One reading into the weight field; false when the scale gave nothing or no weight above 0.
bool take_reading(Engine& e, std::int16_t slot, char* weight) {
    request(e, shell::REQ_READ_SCALE, static_cast<std::uint16_t>(slot));
    char reply[kReplyBytes];
    std::memset(reply, 0, sizeof reply);
    e.bridge.get_bridge_text(reply, sizeof reply);
    if (reply[0] == '\0' || reply[1] == '\0') return false;
    std::memset(weight, ' ', kScaleWeightField);
    int n = 0;
    // At most 17 characters are walked, so n stays inside the 20-character field.
    for (int i = 0; i < kWalked; ++i) {
        const char c = reply[i];
        if (c == '\n') continue;
        if (c == 'L' || c == 'l' || c == '\0') break;
        // The unsigned cast drops bytes of 128 and up, which a signed char would let through as
        // negative values.
        if (static_cast<unsigned char>(c) < 64) weight[n++] = c;
    }
    if (n == 0) return false;
    // A reply of "  1.25LB" keeps "  1.25", becomes "1.25" at the left, then "  1.25" in the first
    // six characters.
    shell::left_justify_field(weight, kLeftJustified);
    shell::right_justify_field(weight, kScaleWeightLength);
    double value = 0;
    parse_real_field(e, weight, kScaleWeightLength, value);
    return value > 0;
}

void keep_last_weight(Engine& e, const char* weight) {
    char text[kScaleWeightField];
    get_message_text(e, kScaleMessage, kScaleWeightField, text);
    std::memcpy(text + kMessageWeightAt, weight, kScaleWeightLength);
    std::uint8_t record[kWeightRecordLength];
    // The record is read first so that its last 20 bytes survive the write.
    e.state.tables.read(Role::kEntryState, kWeightRecord, record);
    std::memcpy(record, text, sizeof text);
    e.state.tables.write(Role::kEntryState, kWeightRecord, record);
}

}  // namespace

bool scale_configured(const Engine& e) {
    const std::int16_t slot = e.state.facility.scale_slot;
    return slot >= kFirstSlot && slot <= kLastSlot;
}

void read_scale_weight(Engine& e, char* weight, std::int16_t& length, std::int16_t& status) {
    status = 0;
    length = 0;
    if (!scale_configured(e)) return;
    const std::int16_t slot = e.state.facility.scale_slot;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char first[kScaleWeightLength];
        bool agree = true;
        for (int r = 0; r < kReadings; ++r) {
            if (r > 0) request(e, shell::REQ_SLEEP_200);
            // A missing or zero reading ends the whole call silently, with no further attempts.
            if (!take_reading(e, slot, weight)) return;
            // Readings are compared as text with the first of this attempt: 1.25, 1.25, 1.30
            // fails, and the next attempt starts afresh.
            if (r == 0)
                std::memcpy(first, weight, sizeof first);
            else
                agree = agree && std::memcmp(first, weight, sizeof first) == 0;
        }
        if (agree) {
            status = 1;
            length = kScaleWeightLength;
            keep_last_weight(e, weight);
            return;
        }
    }
    // Reached only when all six attempts gave readings that disagreed.
    beep_message(e, kScaleReadFailed);
}

}  // namespace pos::engine
