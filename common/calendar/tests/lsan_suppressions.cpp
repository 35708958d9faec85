// The font library that Qt draws text with keeps its configuration cache until the process ends
// and never frees it; the leak checker of the sanitizer build is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
