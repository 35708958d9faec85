/*
 * Translates between field numbers and bitmap bits, and assembles a message from a map of fields.
 * Setting and testing a bit share one position calculation, so writing a bitmap and reading a
 * journaled one follow the same geometry.
 */
#include "batchtools/ces/ces_message.h"

#include "batchtools/ces/ces_layout.h"

namespace pos::batch {

namespace {

namespace bm = ces::bitmap;

// Where field `field` sits: its character and bit; false for a field no character names.
bool BitOf(int field, int& index, unsigned& bit) {
    if (field < 1 || field > bm::kLastField) return false;
    // Field 21 gives character 20 / 8 = 2 and offset 21 - 19 = 2, so bit 0x08. Field 9 gives
    // character 1 and offset -2, which no bit stands for.
    index = (field - 1) / bm::kFieldsPerChar;
    const int offset = field - (index * bm::kFieldsPerChar + bm::kFirstFieldOfChar);
    if (offset < 0 || offset >= bm::kBitsPerChar) return false;
    bit = bm::kHighBit >> offset;
    return true;
}

}  // namespace

void SetCesFieldBit(int field, std::string& bitmap) {
    int index = 0;
    unsigned bit = 0;
    if (!BitOf(field, index, bit) || index >= static_cast<int>(bitmap.size())) return;
    bitmap[index] = static_cast<char>(static_cast<unsigned char>(bitmap[index]) | bit);
}

bool IsCesFieldSet(int field, const std::string& bitmap) {
    int index = 0;
    unsigned bit = 0;
    if (!BitOf(field, index, bit) || index >= static_cast<int>(bitmap.size())) return false;
    return (static_cast<unsigned char>(bitmap[index]) & bit) != 0;
}

std::string BuildCesMessage(const std::string& type, const std::string& code, const CesFields& fields) {
    std::string bitmap(bm::kChars, bm::kBase);
    // The map runs in ascending order here and in the text loop below, which keeps the texts in
    // the order of their bits. Field numbers must be ones that the four characters can name.
    for (const auto& [number, text] : fields) SetCesFieldBit(number, bitmap);
    std::string message = type + ces::kFs + bitmap + ces::kFs + code;
    // Empty texts still add their separator, which holds their place; at the end of the message
    // these are stripped, but the bits stay set.
    for (const auto& [number, text] : fields) message += ces::kFs + text;
    while (!message.empty() && message.back() == ces::kFs) message.pop_back();
    return message;
}

}  // namespace pos::batch
