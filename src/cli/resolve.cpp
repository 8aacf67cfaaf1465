// pimsor-cli resolve LINK CODE: resolves a share as the program would,
// with the same deployment.ini, and prints what the service answered.
#include <cstdio>

#include "base/codepage.h"
#include "cli/command.h"
#include "net/share_resolver.h"

namespace pimsor::cli {

int runResolve(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: pimsor-cli resolve LINK CODE\n");
    return 2;
  }
  Text name, size, sharer, time, address;
  Text message = resolveShareLink(codepage::utf8ToGbk(args[0]), codepage::utf8ToGbk(args[1]), name,
                                  size, sharer, time, address);
  auto print = [](const char* label, const Text& value) {
    std::printf("%s: %s\n", label, codepage::gbkToUtf8(value).c_str());
  };
  if (address.empty()) {
    std::fprintf(stderr, "resolve failed: %s\n",
                 message.empty() ? "no download address" : codepage::gbkToUtf8(message).c_str());
    return 1;
  }
  print("download", address);
  print("name", name);
  print("size", size);
  print("sharer", sharer);
  print("time", time);
  if (!message.empty()) print("message", message);
  return 0;
}

}  // namespace pimsor::cli
