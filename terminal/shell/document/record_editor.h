// The two record editors the engine runs over the bridge buffer (requests 53 and 530): the
// buffer carries a marker, a count and a run of NUL-ended texts, which go into the dialog's
// fields in a fixed order and come back from them in another after OK.
//
// Buffer: byte 0 = 1; byte 1 = 14 (the inventory item editor checks it); from byte 2 the texts.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/services/window_side.h"

namespace pos::shell {

inline constexpr int kEditorTexts = 14;

// Field (1-based) of the dialog's declared order that buffer text i (1-based) fills.
inline constexpr std::array<int, kEditorTexts> kInventoryFieldOfText = {4, 3, 11, 6, 7, 12, 8,
                                                                        1, 5, 10, 9, 2, 13, 14};
inline constexpr std::array<int, kEditorTexts> kSkuFieldOfText = {1, 2,  3,  6, 7,  8,  4,
                                                                  5, 10, 11, 9, 12, 13, 14};

// The fields in declared order as the texts' order, and back.
std::array<std::string, kEditorTexts> editor_texts_of(const std::array<std::string, kEditorTexts>& fields,
                                                      const std::array<int, kEditorTexts>& field_of_text);
std::array<std::string, kEditorTexts> editor_fields_of(const std::array<std::string, kEditorTexts>& texts,
                                                       const std::array<int, kEditorTexts>& field_of_text);

// Cuts the blanks at the end of a text; the first character stays, so all blanks leave one.
std::string TrimTrailingBlanks(std::string_view text);

// The inventory item editor: 1 when the dialog ended with OK (the buffer then holds its 14
// fields), else 0 with the buffer as it was; also 0, the buffer as it was, when the fields after
// OK do not fit in the buffer.
int run_inventory_item_editor(BridgeText& buffer, DialogService& dialogs);
// The SKU/UPC editor: the same, with 15 texts back (the check flag as "1" or "0" the ninth).
int run_sku_editor(BridgeText& buffer, DialogService& dialogs);

}  // namespace pos::shell
