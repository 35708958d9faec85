// The card-type table: ranges of card-number prefixes that give a two-letter card type, read
// from "C:\Pos\CardType.Dat" (one range a line: low prefix, high prefix, code, length) or taken
// from a built-in table when the file gives nothing.
//
// The terminal server and the credit program read the same file differently, so the table has
// two modes:
//  - terminal server: four fields; the lookup answers "CK" for numbers beginning "CK" or "CB",
//    needs the number's exact length, and answers "ER" when nothing matches; after a read error
//    the built-in rows follow the lines accepted so far;
//  - credit program: the first three fields only; the lookup is the prefix test alone; after a
//    read error the lines accepted so far stand, and the built-in table (twelve rows, no lengths)
//    is used only when the file gave no line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace pos::frames {

inline constexpr const char* kCardTypeFile = "C:\\Pos\\CardType.Dat";
inline constexpr std::size_t kMaxPrefixDigits = 16;

struct CCardTypeEntry {
    int length = 0;  // exact length of a number of this range (terminal server mode)
    std::string low_prefix;
    std::string high_prefix;
    std::string code;  // as written in the file
    bool operator==(const CCardTypeEntry&) const = default;
};

enum class CardTableMode { kTerminalServer, kCreditProgram };

// One line of the file, parsed and checked; false when the line is empty or not accepted.
bool parse_card_type_line(std::string_view line, CCardTypeEntry& out);

class CValidateCreditCard {
  public:
    // Loads the table from the site's file (through `fs`) at once.
    explicit CValidateCreditCard(CardTableMode mode = CardTableMode::kTerminalServer,
                                 platform::FileSystem& fs = platform::default_fs());

    void LoadCreditCardTypeList();
    // Loads from the file's text; `read_failed` tells that reading stopped at a file error after
    // this text.
    void LoadFromText(std::string_view text, bool read_failed = false);

    // Terminal server lookup: true and the type when the number is a check or falls in a range;
    // false and "ER" otherwise.
    bool GetCardType(const char* number, std::string& type) const;
    // Credit program lookup: the code of the first range whose prefixes hold the number (no
    // length test); empty when none.
    std::string FindPrefixCode(std::string_view number) const;

    const std::vector<CCardTypeEntry>& entries() const { return entries_; }
    CardTableMode mode() const { return mode_; }

  private:
    void append_builtin();

    CardTableMode mode_;
    platform::FileSystem* fs_;
    std::vector<CCardTypeEntry> entries_;
};

// The built-in rows of each mode, in order.
const std::vector<CCardTypeEntry>& builtin_card_types(CardTableMode mode);

}  // namespace pos::frames
