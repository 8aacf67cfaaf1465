#pragma once
// Ctrl+C for a subcommand that must clean up before it ends: once
// catchInterrupt() has run, Ctrl+C no longer ends the process but sets a
// flag that the subcommand polls.
namespace pimsor::cli {

void catchInterrupt();  // per platform
bool interrupted();

}  // namespace pimsor::cli
