#pragma once
// pimsor-cli subcommands register themselves; each lives beside the
// subsystem it diagnoses and is linked straight into the executable.
#include <string>
#include <vector>

namespace pimsor::cli {

using Args = std::vector<std::string>;  // UTF-8, after the subcommand name
using Run = int (*)(const Args& args);

// `usage` names the command's arguments after its name; the options it
// names ("[--out FILE]") are the only ones the command is handed.
struct Command {
  Command(const char* name, const char* usage, Run run);
};

// Whether standard error is a terminal: progress is drawn only there.
bool stderrIsTerminal();

// Runs the subcommand named by args[0]; the platform's entry point calls it.
int runCommand(Args args);

}  // namespace pimsor::cli
