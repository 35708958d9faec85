// logtee [--max-bytes N] [--keep K] FILE: standard input to standard output, and into FILE, which
// is rotated as the servers' trace logs are (see logtee.h).
#include <csignal>
#include <iostream>

#include "tools/logtee/logtee.h"

int main(int argc, char** argv) {
    // The site's run command stops the servers with Ctrl-C: their last lines still come through.
    std::signal(SIGINT, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return pos::tools::run_logtee(args, std::cin, std::cout, std::cerr);
}
