/*
 * Runs txlink_main on the process's own streams and returns its result.
 */
#include <cstdio>

#include "consoletools/txlink/txlink.h"

int main(int argc, char** argv) {
    return pos::txlink::txlink_main(argc, argv, stdout, stderr);
}
