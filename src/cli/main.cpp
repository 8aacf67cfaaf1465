#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "cli/command.h"
#include "pimsor_version.h"

namespace pimsor::cli {
namespace {

struct Command {
  const char* name;
  // The arguments after the name; the options it names ("[--out FILE]")
  // are the only ones the command is handed.
  const char* usage;
  int (*run)(const Args& args);
};

constexpr Command kCommands[] = {
    {"catalogue", "[--share] [--out FILE]", &runCatalogue},
    {"download", "URL FILE [--connections N]", &runDownload},
    {"resolve", "LINK CODE", &runResolve},
    {"scramble", "TEXT KEY | --deployment LINK LINK_KEY CODE CODE_KEY", &runScramble},
};

const Command* findCommand(const std::string& name) {
  auto named = [&name](const Command& command) { return name == command.name; };
  auto found = std::find_if(std::begin(kCommands), std::end(kCommands), named);
  return found == std::end(kCommands) ? nullptr : found;
}

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: pimsor-cli COMMAND ARGS...\n"
               "       pimsor-cli --help | --version\n\n"
               "commands:\n");
  for (const Command& command : kCommands)
    std::fprintf(out, "  %s %s\n", command.name, command.usage);
  std::fprintf(out, "\n'pimsor-cli COMMAND --help' shows one command's usage.\n");
}

bool isHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

int unknown(const char* what, const std::string& name, const std::string& command) {
  const std::string caller = command.empty() ? "pimsor-cli" : "pimsor-cli " + command;
  std::fprintf(stderr, "%s: unknown %s '%s'; see '%s --help'\n", caller.c_str(), what, name.c_str(),
               caller.c_str());
  return 2;
}

// The options a command takes are the ones its usage names ("[--out
// FILE]"), so the usage is their one declaration. An option followed by a
// placeholder in capitals takes the next argument as its value.
struct Option {
  std::string name;
  bool takesValue;
};

std::vector<Option> optionsOf(const char* usage) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = usage;; ++c) {
    if (*c && *c != ' ' && *c != '[' && *c != ']' && *c != '|') {
      word += *c;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
    if (!*c) break;
  }
  std::vector<Option> options;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].rfind("--", 0) != 0) continue;
    bool placeholder =
        i + 1 < words.size() &&
        words[i + 1].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string::npos;
    options.push_back({words[i], placeholder});
  }
  return options;
}

// The first argument that looks like an option the command does not take;
// a bare "--" ends the options and is dropped.
const std::string* unknownOption(const char* usage, Args& args) {
  std::vector<Option> options = optionsOf(usage);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return nullptr;
    }
    if (args[i].rfind("--", 0) != 0) continue;
    const Option* known = nullptr;
    for (const Option& o : options)
      if (o.name == args[i]) known = &o;
    if (!known) return &args[i];
    if (known->takesValue) ++i;
  }
  return nullptr;
}

}  // namespace

// Help and the version go to standard output with exit 0; a mistake in the
// command line is named on standard error with exit 2.
int runCommand(Args args) {
  if (args.empty()) {
    printUsage(stderr);
    return 2;
  }
  const std::string name = args.front();
  if (isHelp(name) || name == "help") {
    printUsage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("pimsor-cli %s\n", PIMSOR_VERSION);
    return 0;
  }
  if (name.rfind("-", 0) == 0) return unknown("option", name, "");
  const Command* command = findCommand(name);
  if (!command) return unknown("command", name, "");
  args.erase(args.begin());
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (isHelp(arg)) {
      std::printf("usage: pimsor-cli %s %s\n", name.c_str(), command->usage);
      return 0;
    }
  }
  if (const std::string* option = unknownOption(command->usage, args))
    return unknown("option", *option, name);
  try {
    return command->run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pimsor-cli: %s\n", e.what());
    return 1;
  }
}

}  // namespace pimsor::cli
