#include <algorithm>
#include <cstdio>
#include <iterator>

#include "cli/command.h"

namespace pimsor::cli {
namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Args& args);
};

constexpr Command kCommands[] = {
    {"catalogue", "[--share] [--out FILE]", &runCatalogue},
    {"download", "URL FILE [--connections N]", &runDownload},
    {"resolve", "LINK CODE", &runResolve},
    {"scramble", "TEXT KEY | --deployment LINK LINK_KEY CODE CODE_KEY", &runScramble},
};

int usage() {
  std::fprintf(stderr, "usage: pimsor-cli COMMAND ARGS...\n");
  for (const Command& command : kCommands)
    std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
  return 2;
}

}  // namespace

int runCommand(Args args) {
  if (args.empty()) return usage();
  auto named = [&args](const Command& command) { return args.front() == command.name; };
  auto command = std::find_if(std::begin(kCommands), std::end(kCommands), named);
  if (command == std::end(kCommands)) return usage();
  args.erase(args.begin());
  try {
    return command->run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pimsor-cli: %s\n", e.what());
    return 1;
  }
}

}  // namespace pimsor::cli
