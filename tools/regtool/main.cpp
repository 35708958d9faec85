/*
 * Runs posreg on the program's arguments and the standard streams.
 */
#include <iostream>

#include "tools/regtool/posreg.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return pos::tools::run_posreg(args, std::cout, std::cerr);
}
