#include <cstdio>

#include "consoletools/bqfix/bqfix.h"

int main(int argc, char** argv) {
    int code = pos::bqfix::run_bqfix(argc, argv, stdout);
    std::fflush(stdout);
    return code;
}
