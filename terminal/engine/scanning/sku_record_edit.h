// The SKU/UPC record of a code that the server does not know, made on the spot: the record image is
// filled from the code and its defaults, edited in the window side's SKU editor (or the engine's
// field form when the editor is off) and written to the server.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The editor's exchange block (request 530): two bytes, then each field at its place followed by a
// NUL. The answer: 15 NUL-ended fields from byte 2.
namespace sku_editor_block {
inline constexpr std::size_t kSize = 152;
inline constexpr std::size_t kMarker = 0;                    // 1
inline constexpr std::size_t kKind = 1;                      // 6
inline constexpr std::size_t kDescription = 2;               // 24
inline constexpr std::size_t kShortText = 27;                // 12
inline constexpr std::size_t kPrices[4] = {40, 47, 54, 61};  // 6 each: "ddd.dd"
inline constexpr std::size_t kPriceWidth = 6;
inline constexpr std::size_t kTaxCode = 68;                      // 1
inline constexpr std::size_t kItemNumber = 70;                   // 5
inline constexpr std::size_t kDepartment = 76;                   // 4
inline constexpr std::size_t kCategory = 81;                     // 2
inline constexpr std::size_t kLink = 84;                         // 1
inline constexpr std::size_t kTierQuantities[3] = {86, 91, 96};  // 4 each
inline constexpr std::size_t kAnswerSize = 300;
inline constexpr std::size_t kAnswerFrom = 2;
inline constexpr std::size_t kAnswerField = 24;
inline constexpr int kAnswerFields = 15;
}  // namespace sku_editor_block

// Results of edit_sku_record.
inline constexpr std::int16_t kSkuWritten = 0;
inline constexpr std::int16_t kSkuNothing = 1;
inline constexpr std::int16_t kSkuEdited = 2;
inline constexpr std::int16_t kSkuCancelled = 3;

inline constexpr std::int16_t kSkuSoftKeys = 5;
inline constexpr std::int16_t kBookText = 539;
inline constexpr std::int16_t kMagazineText = 540;

// mode not 0: a new record for the code of ScannedCodeState::look_up_key. result 0 the record is
// written (or, for a book number, made), 1 or 3 nothing written, 2 edited but not written.
void edit_sku_record(Engine& e, std::int16_t mode, std::int16_t& result);
// The window side's editor on the record image: 1 sent, 2 edited and taken back, 3 cancelled.
// empty: the number fields start blank.
void run_sku_editor(Engine& e, bool empty, std::int16_t& result);
// Moves the non-blank characters of the n-character field to its start and blanks the rest.
void remove_blanks(char* field, std::int16_t n);
// The editor's price text in thousandths: with a decimal point an amount, without one cents.
// false when the text is neither (the price stays as it was); an empty text is 0.
bool sku_editor_price(const char* text, std::size_t n, std::int32_t& thousandths);

}  // namespace pos::engine
