#include "cli/command.h"

int main(int argc, char** argv) { return pimsor::cli::runCommand(pimsor::cli::Args(argv + 1, argv + argc)); }
