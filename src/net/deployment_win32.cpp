/*
 * Gets the executable's path from Windows, drops its file name and converts it to GBK.
 */
#include <windows.h>

#include <string>

#include "base/codepage.h"
#include "net/deployment.h"

namespace pimsor::deployment {

Text executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A count equal to the buffer size means the path was cut short, so the buffer doubles and it
    // asks again.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
  return codepage::utf16ToGbk(std::u16string(path.begin(), path.end()));
}

}  // namespace pimsor::deployment
