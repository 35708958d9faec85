/*
 * Decodes fixed-size button records into captions, colours and picture numbers, and supplies
 * placeholder texts and colours for panel cells. Records lie back to back, so a unit's offset is
 * its number times the record size, and each reader checks that the whole record fits before
 * taking fields from it.
 */
#include "terminal/shell/window/model/panel_buttons.h"

#include <array>
#include <cstdio>

#include "platform/byte_order.h"
#include "terminal/shell/core/panel_records.h"

namespace pos::shell {

namespace {

using namespace panel_record;

// Does no bounds check; callers must first make sure the field lies inside the record.
std::string chars(std::span<const std::uint8_t> record, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(record.data() + at), n);
}

constexpr ColourRef kPanelGreen = 0x00BC00;

constexpr std::array<PanelColours, 5> kRowColours{{
    {colour::kWhite, colour::kNearBlack},
    {colour::kBlue, colour::kWhite},
    {colour::kYellow, colour::kNavy},
    {kPanelGreen, colour::kYellow},
    {colour::kCyan, colour::kNavy},
}};

// The longest result fits: a six-letter name, two 11-character numbers, the colon and the comma
// make 30 characters, plus the terminator.
std::string cell_text(const char* name, int row, int column) {
    char text[32];
    std::snprintf(text, sizeof text, "%s:%d,%d", name, row, column);
    return text;
}

}  // namespace

std::vector<PanelButton> read_panel_buttons(std::span<const std::uint8_t> records, int units,
                                            ButtonRecord kind) {
    // Sale records differ in size, caption length and colour offsets, so a wrong kind would
    // misread every unit after the first as well.
    const bool sale = kind == ButtonRecord::kSale;
    const std::size_t size = sale ? kSaleButtonSize : kButtonSize;
    const std::size_t caption = sale ? kSaleCaptionSize : kCaptionSize;
    const std::size_t text = sale ? kSaleTextColour : kTextColour;
    const std::size_t face = sale ? kSaleFaceColour : kFaceColour;
    std::vector<PanelButton> buttons;
    for (int u = 0; u < units; ++u) {
        const std::size_t at = static_cast<std::size_t>(u) * size;
        // Stops at the first incomplete record: three units asked of data holding two and a half
        // give two buttons.
        if (at + size > records.size()) break;
        const std::uint8_t* p = records.data() + at;
        buttons.push_back({chars(records, at + kCaption, caption), platform::get_u32(p + text),
                           platform::get_u32(p + face)});
    }
    return buttons;
}

// An empty caption counts as blank too.
bool PresetUnit::blank_caption() const { return caption.find_first_not_of(' ') == std::string::npos; }

// Skips leading blanks and stops at the first non-digit, so " 12A" gives 12; text without a
// leading number gives 0.
int PresetUnit::picture_number() const {
    std::size_t i = 0;
    while (i < picture.size() && (picture[i] == ' ' || picture[i] == '\t')) ++i;
    int n = 0;
    for (; i < picture.size() && picture[i] >= '0' && picture[i] <= '9'; ++i) n = n * 10 + (picture[i] - '0');
    return n;
}

PresetUnit read_preset_unit(std::span<const std::uint8_t> record, int unit) {
    const std::size_t at = static_cast<std::size_t>(unit) * kButtonSize;
    // A unit outside the data comes back as spaces with zero colours, so blank_caption holds for
    // it and picture_number gives 0.
    if (unit < 0 || at + kButtonSize > record.size()) {
        return {std::string(kPresetCaptionSize, ' '), std::string(kPresetPictureSize, ' '), 0, 0};
    }
    const std::uint8_t* p = record.data() + at;
    return {chars(record, at + kCaption, kPresetCaptionSize),
            chars(record, at + kPresetPicture, kPresetPictureSize), platform::get_u32(p + kPresetTextColour),
            platform::get_u32(p + kPresetFaceColour)};
}

PanelColours placeholder_colours(int row) {
    // Rows outside the five in the table get default colours instead of wrapping round.
    if (row < 0 || row >= static_cast<int>(kRowColours.size())) return {};
    return kRowColours[static_cast<std::size_t>(row)];
}

std::string preset_placeholder(int row, int column) { return cell_text("Preset", row, column); }
std::string edits_placeholder(int row, int column) { return cell_text("Edits", row, column); }
std::string sale_placeholder(int row, int column) { return cell_text("Totals", row, column); }
std::string action_placeholder(int button) {
    char text[32];
    std::snprintf(text, sizeof text, "Active:%d", button);
    return text;
}

}  // namespace pos::shell
