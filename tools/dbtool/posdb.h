// posdb: dumps a keyed data base (a data file and its index) to the text form of db_text.h,
// builds one from that form, and checks one. The command logic is a library so that its tests
// run it without a process.
#pragma once

#include <iosfwd>

#include "platform/file.h"

namespace pos::tools {

// Returns the exit code: 0 done, 1 failure, 2 usage. The files go through `fs`.
int posdb_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               platform::FileSystem& fs = platform::default_fs());

}  // namespace pos::tools
