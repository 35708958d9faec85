// The document's side of the button panels: keeping the engine's key codes, queuing the code of a
// touched button, and a panel's text for the engine.
#include <cstdio>

#include "terminal/shell/document/pelmora_doc.h"

namespace pos::shell {

namespace {

constexpr int kPresetColumns = 10;
constexpr int kEditsColumns = 3;
constexpr int kSaleColumns = 3;
constexpr int kLastTable = 999;
constexpr std::uint8_t kTableKey = '^';

}  // namespace

// The loop ends at the first record that is not whole. Keys from there on keep their earlier
// codes, but their captions go to the window empty, because the caption array starts out blank on
// each call.
void CPelmoraDoc::LoadProgramKeys(std::span<const std::uint8_t> records) {
    std::array<std::string, kProgramKeyCount> captions;
    for (int i = 0; i < kProgramKeyCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * panel_record::kProgramKeySize;
        if (at + panel_record::kProgramKeySize > records.size()) break;
        input_.set_program_key(i, records[at + panel_record::kCode]);
        const auto* caption = reinterpret_cast<const char*>(records.data() + at + panel_record::kCaption);
        // Takes the caption at its full fixed width, so any padding or zero bytes in the record
        // stay in the string.
        captions[static_cast<std::size_t>(i)].assign(caption, panel_record::kCaptionSize);
    }
    services_.window.set_program_key_captions(captions);
}

void CPelmoraDoc::LoadPanelCodes(Panel panel, std::span<const std::uint8_t> records) {
    panel_codes_.load(panel, records);
    services_.window.load_panel_buttons(panel, records);
}

// Units count row by row: row 2, column 3 is unit 23. A unit outside the panel still queues a
// byte, the 0 that code() returns.
void CPelmoraDoc::QueuePresetKey(int row, int column) {
    PushInput(panel_codes_.code(Panel::kPresetGrid, row * kPresetColumns + column));
}

void CPelmoraDoc::QueueEditsKey(int row, int column) {
    PushInput(panel_codes_.code(Panel::kEditsPanel, row * kEditsColumns + column));
}

void CPelmoraDoc::QueueSaleKey(int row, int column) {
    PushInput(panel_codes_.code(Panel::kSalePanel, row * kSaleColumns + column));
}

void CPelmoraDoc::QueueActionKey(int button) { PushInput(panel_codes_.code(Panel::kActionPanel, button)); }

void CPelmoraDoc::QueueTableKeys(int table) {
    // This range also keeps the number to three digits, which with the terminator just fill the
    // buffer. Table 7 is queued as '^', '0', '0', '7', CR.
    if (table < 1 || table > kLastTable) return;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", table);
    PushInput(kTableKey);
    for (int i = 0; i < 3; ++i) PushInput(static_cast<std::uint8_t>(digits[i]));
    PushInput(kCarriageReturn);
}

// The bytes are copied, so the caller may reuse its source at once.
void CPelmoraDoc::PutBridgeText(const void* source, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    bridge_writes_.emplace_back(bytes, bytes + n);
}

void CPelmoraDoc::HandOverBridgeText(BridgeText& buffer) {
    // Each write is put separately and in order; clearing the list afterwards keeps a later
    // request from getting them again.
    for (const auto& write : bridge_writes_) buffer.put(write.data(), write.size());
    bridge_writes_.clear();
}

}  // namespace pos::shell
