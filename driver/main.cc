/*
 * Hands the command line to runMain and returns its exit code.
 */
#include "driver/entry_point.h"

int main(int argc, char** argv) { return zolc::runMain(argc, argv); }
