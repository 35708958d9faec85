#include "terminal/shell/document/record_editor.h"

#include <cstring>
#include <vector>

namespace pos::shell {

namespace {

constexpr std::uint8_t kMarker = 1;
constexpr std::size_t kTextsStart = 2;
constexpr char kCheckedCode[] = "81";

constexpr int kSkuCheckText = 10;
// The SKU editor's answer: fields 1, 2, 3, 6, 7, 8, 4, 5, the check flag (0 here), 10, 11, 9, 12, 13, 14.
constexpr std::array<int, kEditorTexts + 1> kSkuAnswerFields = {1, 2, 3, 6, 7, 8, 4, 5, 0, 10, 11, 9, 12, 13, 14};

// The texts from byte 2, each ended by a zero byte; the walk goes on after the zero that ended
// each text as it stood, whatever trimming then cuts.
std::array<std::string, kEditorTexts> read_texts(const BridgeText& buffer) {
    std::array<std::string, kEditorTexts> texts;
    const auto bytes = buffer.bytes();
    std::size_t at = kTextsStart;
    for (auto& text : texts) {
        if (at >= bytes.size()) break;
        const void* zero = std::memchr(bytes.data() + at, 0, bytes.size() - at);
        if (!zero) break;
        const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
        text = TrimTrailingBlanks(std::string_view(reinterpret_cast<const char*>(bytes.data() + at), end - at));
        at = end + 1;
    }
    return texts;
}

// Writes the texts from byte 2, each followed by a zero byte; false, with nothing written, when
// they do not all fit in the buffer (a record cut short would be taken for a whole one).
bool write_texts(BridgeText& buffer, const std::vector<std::string>& texts) {
    auto bytes = buffer.bytes();
    std::size_t size = kTextsStart;
    for (const auto& t : texts) size += t.size() + 1;
    if (size > bytes.size()) return false;
    std::size_t at = kTextsStart;
    for (const auto& t : texts) {
        std::memcpy(bytes.data() + at, t.data(), t.size());
        at += t.size();
        bytes[at++] = 0;
    }
    return true;
}

}  // namespace

std::array<std::string, kEditorTexts> editor_texts_of(const std::array<std::string, kEditorTexts>& fields,
                                                      const std::array<int, kEditorTexts>& field_of_text) {
    std::array<std::string, kEditorTexts> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = fields[static_cast<std::size_t>(field_of_text[i] - 1)];
    return texts;
}

std::array<std::string, kEditorTexts> editor_fields_of(const std::array<std::string, kEditorTexts>& texts,
                                                       const std::array<int, kEditorTexts>& field_of_text) {
    std::array<std::string, kEditorTexts> fields;
    for (std::size_t i = 0; i < texts.size(); ++i)
        fields[static_cast<std::size_t>(field_of_text[i] - 1)] = texts[i];
    return fields;
}

std::string TrimTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 1 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

int run_inventory_item_editor(BridgeText& buffer, DialogService& dialogs) {
    const auto bytes = buffer.bytes();
    if (bytes[0] != kMarker || bytes[1] != kEditorTexts) return 0;
    const auto texts = read_texts(buffer);
    std::array<std::string, kEditorTexts> fields = editor_fields_of(texts, kInventoryFieldOfText);
    if (!dialogs.run_inventory_item_dialog(fields)) return 0;
    std::vector<std::string> answer;
    for (int field : kInventoryFieldOfText) answer.push_back(fields[static_cast<std::size_t>(field - 1)]);
    return write_texts(buffer, answer) ? 1 : 0;
}

int run_sku_editor(BridgeText& buffer, DialogService& dialogs) {
    if (buffer.bytes()[0] != kMarker) return 0;
    const auto texts = read_texts(buffer);
    std::array<std::string, kEditorTexts> fields = editor_fields_of(texts, kSkuFieldOfText);
    bool check = texts[kSkuCheckText - 1] == kCheckedCode;
    if (!dialogs.run_sku_edit_dialog(fields, check)) return 0;
    std::vector<std::string> answer;
    for (int field : kSkuAnswerFields) {
        answer.push_back(field == 0 ? std::string(check ? "1" : "0") : fields[static_cast<std::size_t>(field - 1)]);
    }
    return write_texts(buffer, answer) ? 1 : 0;
}

}  // namespace pos::shell
