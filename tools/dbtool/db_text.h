// The text form of a keyed data base, for fixtures and for reading a site's data by eye.
//
//   #posdb 1 keysize 22 maxkeys 10 datapages 1 indexpages 1
//   <key> TAB <record number> TAB <tag> TAB <data>
//
// One line per live key, in key order. Bytes outside blank..'~' and the backslash are written
// as \xHH (so tabs and line ends inside a key or record never split a field); a backslash as
// \\. <data> is the record after its key when the record begins with the key; "!" and the
// whole record when it does not (a leading '!' of ordinary data is written \x21); empty when
// another line carries the same record (an alternate key). The header keeps the file shapes, so
// that loading a dump gives files equal byte for byte to those the dump was loaded from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "common/keyeddb/kf_env.h"

namespace pos::tools {

std::string escape_bytes(std::string_view bytes);
// False on a malformed escape.
bool unescape_bytes(std::string_view text, std::string* bytes);

// Writes the data base as text. The files are read from copies, so that a data base another
// program has open is left alone (a copy that was not closed is repaired, with a note).
bool dump_data_base(kdb::KfEnv& env, const std::filesystem::path& data, const std::filesystem::path& index,
                    std::ostream& out, std::string* error);

// Creates the data file and its index (neither may exist) from the text form.
bool load_data_base(kdb::KfEnv& env, std::istream& in, const std::filesystem::path& data,
                    const std::filesystem::path& index, std::string* error);

struct DataBaseCheck {
    std::size_t keys = 0;
    std::size_t alternate_keys = 0;  // keys whose record begins with another key
    std::size_t problems = 0;
    std::string report;  // one line per problem
};
// Opens copies of the files and checks that every key leads to an allocated record that holds
// it (or, for an alternate key, to a record another key holds) and that no two keys of their
// own share a record.
bool check_data_base(kdb::KfEnv& env, const std::filesystem::path& data, const std::filesystem::path& index,
                     DataBaseCheck* result, std::string* error);

}  // namespace pos::tools
