// pimsor-cli resolve LINK CODE: resolves a share as the program would,
// with the same deployment.ini, and prints what the service answered.
#include <cstdio>

#include "cli/command.h"
#include "net/share_resolver.h"

namespace pimsor::cli {

int runResolve(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: pimsor-cli resolve LINK CODE\n");
    return 2;
  }
  ResolvedShare share = resolveShareLink(gbk(args[0]), gbk(args[1]));
  auto print = [](const char* label, const Text& value) {
    std::printf("%s: %s\n", label, utf8(value).c_str());
  };
  if (!share) {
    std::fprintf(stderr, "resolve failed: %s%s%s\n", describe(share.failure),
                 share.serviceMessage.empty() ? "" : ": ", utf8(share.serviceMessage).c_str());
    return 1;
  }
  print("download", share.downloadAddress);
  print("name", share.file.name);
  print("size", share.file.size);
  print("sharer", share.file.sharer);
  print("time", share.file.time);
  if (!share.serviceMessage.empty()) print("message", share.serviceMessage);
  return 0;
}

}  // namespace pimsor::cli
