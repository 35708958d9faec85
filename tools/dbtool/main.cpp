/*
 * Hands the command line to posdb_main and returns its exit code.
 */
#include <iostream>

#include "tools/dbtool/posdb.h"

int main(int argc, char** argv) { return pos::tools::posdb_main(argc, argv, std::cout, std::cerr); }
