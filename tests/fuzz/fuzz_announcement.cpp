// The announcement page: percent escapes and UTF-8 decoded to a program
// text, then the version and the content cut out of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "remote/announcement.h"

namespace {
// ASCII that neither the escapes nor the code-page conversion change.
bool plain(std::string_view text) {
  for (char c : text)
    if (c <= 0 || c == '%') return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const pimsor::Text page(reinterpret_cast<const char*>(data), size);
  const pimsor::Text decoded = pimsor::remote::decodePageText(page);
  if (plain(page) && decoded != page) std::abort();
  if (decoded.find('\0') != pimsor::Text::npos) std::abort();

  pimsor::remote::Announcement a = pimsor::remote::readAnnouncement(page);
  if (a.page != decoded) std::abort();
  if (a.page.find(a.publishedVersion) == pimsor::Text::npos) std::abort();
  if (a.page.find(a.text) == pimsor::Text::npos) std::abort();
  return 0;
}
