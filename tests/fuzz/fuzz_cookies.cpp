// mergeCookies over arbitrary jars: "jar\0fresh".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http_request.h"

// The input splits at its first NUL into the jar and the fresh cookies, e.g. "a=1\0b=2" gives jar
// "a=1" and fresh "b=2"; input with no NUL is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t split = in.find('\0');
  if (split == std::string_view::npos) return 0;
  pimsor::Text jar(in.substr(0, split)), fresh(in.substr(split + 1));
  pimsor::mergeCookies(jar, fresh);
  // Whatever fresh held, after the merge it must contain no blank.
  if (fresh.find(' ') != pimsor::Text::npos) std::abort();
  // Entries come back once each and never deleted ones.
  if (pimsor::uniqueJoin(jar, "; ") != jar) std::abort();
  // Walks the jar's "; "-separated entries; the last entry has no separator after it, so the walk
  // stops once no "; " is found.
  size_t from = 0;
  for (;;) {
    size_t end = jar.find("; ", from);
    std::string_view entry =
        std::string_view(jar).substr(from, end == pimsor::Text::npos ? end : end - from);
    if (entry.ends_with("=deleted")) std::abort();
    if (end == pimsor::Text::npos) break;
    from = end + 2;
  }
  // Merging a jar into itself is run only to catch crashes; its result is not checked.
  pimsor::Text self = jar;
  pimsor::mergeCookies(self, self);
  return 0;
}
