#include <cstdio>
#include <map>
#include <string>

#include "cli/command.h"

namespace pimsor::cli {
namespace {

struct Entry {
  const char* usage;
  Run run;
};

std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> commands;
  return commands;
}

int usage() {
  std::fprintf(stderr, "usage: pimsor-cli COMMAND ARGS...\n");
  for (const auto& [name, entry] : registry())
    std::fprintf(stderr, "  %s %s\n", name.c_str(), entry.usage);
  return 2;
}

}  // namespace

Command::Command(const char* name, const char* usage, Run run) {
  registry()[name] = Entry{usage, run};
}

int runCommand(Args args) {
  if (args.empty()) return usage();
  auto it = registry().find(args.front());
  if (it == registry().end()) return usage();
  args.erase(args.begin());
  try {
    return it->second.run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pimsor-cli: %s\n", e.what());
    return 1;
  }
}

}  // namespace pimsor::cli
