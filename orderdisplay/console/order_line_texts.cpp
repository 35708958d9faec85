#include "orderdisplay/console/order_line_texts.h"

#include <algorithm>
#include <cstdio>

#include "common/records/field.h"
#include "orderdisplay/console/list_colours.h"

namespace pos::od {

namespace oq = shared::oq;

namespace {

constexpr char kSpecialLead = '9';
constexpr char kModifierType = 'm';
constexpr char kVoidMark = 'V';
// The item description as an item line carries it.
constexpr shared::QueueField kDescription{45, 24};
// Where a description's text starts; a check line leaves it blank and has the scanned code and
// the quantity further on.
constexpr shared::QueueField kDescriptionLead{45, 8};
// Two characters the detail list shows under "Seg".
constexpr shared::QueueField kSegment{18, 2};

bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string description(const OrderRecord& line) {
    return trimmed(field_text(line, kDescription));
}

std::string own_number(const OrderRecord& line) {
    return field_text(line, {oq::kLinkHigh, 1}) + field_text(line, oq::kLinkLow);
}

std::string line_time_text(const OrderRecord& line, shared::QueueField time) {
    return field_text(line, {time.at, 2}) + ":" +
           field_text(line, {static_cast<std::uint16_t>(time.at + 2), 2});
}

}  // namespace

bool is_special_item(const OrderRecord& line) {
    return line[oq::kLnItem.at] == kSpecialLead;
}

bool is_modifier(const OrderRecord& line) {
    return line[oq::kLnType] == kModifierType;
}

bool is_voided(const OrderRecord& line) {
    return line[oq::kLnVoid] == kVoidMark;
}

int item_number(const OrderRecord& line) {
    return shared::field_to_int(reinterpret_cast<const char*>(line.data()) + oq::kLnItem.at, oq::kLnItem.len);
}

std::string fit(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string line_name(const OrderRecord& line) {
    if (!blank(field_text(line, kDescriptionLead))) return description(line);
    return trimmed(field_text(line, oq::kLnName));
}

std::string tile_text(const OrderRecord& line) {
    char marker = kOrdinaryMarker;
    if (is_modifier(line)) marker = kModifierMarker;
    if (is_special_item(line)) marker = kSpecialMarker;
    if (is_voided(line)) marker = kVoidMarker;
    return fit(line_name(line), kTileTextWidth) + marker_text(marker);
}

ListRow detail_row(int running, const OrderRecord& line) {
    char number[16];
    std::snprintf(number, sizeof number, "%3.3d-", running);
    // Unlike a tile, the sequence text keeps every marker that applies; the list colours it by
    // the first.
    std::string sequence = number + own_number(line);
    if (is_modifier(line)) sequence += marker_text(kModifierMarker);
    if (is_special_item(line)) sequence += marker_text(kSpecialMarker);
    if (is_voided(line)) sequence += marker_text(kVoidMarker);

    std::string name = is_modifier(line) ? std::string(kModifierIndent, ' ') + description(line)
                                         : field_text(line, oq::kLnName);
    return {fit(sequence, kSequenceWidth), fit(name, kNameWidth), line_time_text(line, oq::kLnTime),
            field_text(line, kSegment), own_number(line)};
}

}  // namespace pos::od
