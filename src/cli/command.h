#pragma once
// pimsor-cli's commands, in files by what they diagnose; the table in main.cpp
// names them.
#include <string>
#include <vector>

namespace pimsor::cli {

using Args = std::vector<std::string>;  // UTF-8, after the command name

int runCatalogue(const Args& args);  // catalogue.cpp
int runDownload(const Args& args);   // download.cpp
int runResolve(const Args& args);    // resolve.cpp
int runScramble(const Args& args);   // catalogue.cpp

// Whether standard error is a terminal: progress is drawn only there.
bool stderrIsTerminal();

// Runs the command named by args[0]; the platform's entry point calls it.
int runCommand(Args args);

}  // namespace pimsor::cli
