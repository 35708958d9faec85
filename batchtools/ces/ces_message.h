// A CES message: type, bitmap and code, then the text of each field the bitmap names in
// ascending order, all separated by FS.
#pragma once

#include <map>
#include <string>

namespace pos::batch {

// Sets the bit of field `field` (1-64) in `bitmap` when the character that holds it exists;
// fields no character names (1, 2, 9, 10, ...) change nothing.
void SetCesFieldBit(int field, std::string& bitmap);

// The bit of field `field` is set in `bitmap` (false when no character of it holds the field).
bool IsCesFieldSet(int field, const std::string& bitmap);

// A message's fields by number; the bitmap is built from the numbers present.
using CesFields = std::map<int, std::string>;

// "type FS bitmap FS code", then FS and each field's text; trailing FS characters removed.
std::string BuildCesMessage(const std::string& type, const std::string& code, const CesFields& fields);

}  // namespace pos::batch
