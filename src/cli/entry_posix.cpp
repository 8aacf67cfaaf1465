/*
 * The POSIX entry point: isatty tests standard error, and main hands runCommand the arguments
 * after the program name.
 */
#include <unistd.h>

#include "cli/command.h"

namespace pimsor::cli {

bool stderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace pimsor::cli

int main(int argc, char** argv) { return pimsor::cli::runCommand(pimsor::cli::Args(argv + 1, argv + argc)); }
