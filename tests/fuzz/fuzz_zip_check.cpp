// The package check over arbitrary bytes: whatever a host sends, the check
// ends with a verdict, reads nothing outside the data and inflates no more
// than an entry claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/zip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pimsor::zip::Verdict verdict = pimsor::zip::checkBytes(bytes, {64 << 20, nullptr});
  // Bytes in memory are always readable, and nothing cancels.
  if (verdict == pimsor::zip::Verdict::unreadable || verdict == pimsor::zip::Verdict::cancelled)
    std::abort();
  // No archive is shorter than its end record.
  if (verdict == pimsor::zip::Verdict::sound && size < 22 + 30 + 46) std::abort();
  return 0;
}
