// Txlink: one payment request file handed to the payment library, its response written to a
// second file. The program's main() is txlink_main() on the process's own streams; tests run it
// in-process on streams of their own.
#pragma once

#include <cstdio>

#include "consoletools/txlink/payment_library.h"

namespace pos::txlink {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
// What the system gives a program whose library is missing.
inline constexpr int kExitLibraryMissing = 127;

// The whole tool: the payment library the site names is loaded first; without it one line goes
// to `err` and the tool ends with kExitLibraryMissing before it looks at its arguments.
int txlink_main(int argc, char** argv, std::FILE* out, std::FILE* err);

// The tool's steps on loaded entry points: argv[1..4] are the input file, the output file, the
// merchant ID and the terminal ID, argv[5] the optional method.
int run_txlink(int argc, char** argv, const PaymentLibrary& pt, std::FILE* out, std::FILE* err);

}  // namespace pos::txlink
