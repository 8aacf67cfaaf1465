#include <cstdio>
#include <map>
#include <string>

#include "cli/command.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include "app/codepage.h"
#endif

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

int main(Args args) {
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

#ifdef _WIN32
// Arguments arrive as UTF-16 so that Chinese paths survive any code page;
// output is UTF-8 for the same reason.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  pimsor::cli::Args args;
  for (int i = 1; i < argc; ++i) {
    std::wstring w(argv[i]);
    args.push_back(pimsor::codepage::utf16ToUtf8(std::u16string(w.begin(), w.end())));
  }
  return pimsor::cli::main(std::move(args));
}
#else
int main(int argc, char** argv) { return pimsor::cli::main(pimsor::cli::Args(argv + 1, argv + argc)); }
#endif
