// The CES authorization that the credit program journaled for a charge, read back: the request's
// fields that a detail message reuses and the pieces of the host's response.
#pragma once

#include <string>
#include <string_view>

namespace pos::batch {

class CCesRequestFields {
  public:
    // `text` is the journaled request (FS as "\"): type, bitmap and code, then a piece for each
    // marked field that carries text, in ascending field number; a piece runs to the next "\" or
    // to the end. Fields past the end of the text stay empty.
    void Parse(std::string_view text);
    void Clear() { *this = CCesRequestFields(); }

    std::string type, bitmap, code;
    std::string field3;   // amount in cents
    std::string field4;   // track 2 data of a swiped card
    std::string field5;   // account number of a keyed card
    std::string field6;   // its expiry date
    std::string field8;   // description
    std::string field21;  // the card brand's block
};

class CCesResponseFields {
  public:
    // `text` is the journaled response, split at "\": the first five pieces are kept, each cut.
    void Parse(std::string_view text);
    void Clear() { *this = CCesResponseFields(); }

    std::string status;     // piece 0, its first character
    std::string approval;   // piece 1, its last six characters (trailing blanks dropped first)
    std::string date;       // piece 2, MMDD
    std::string piece3;     // piece 3, not used by the deposit
    std::string auth_data;  // piece 4: what field 21 of the detail is built from
};

}  // namespace pos::batch
