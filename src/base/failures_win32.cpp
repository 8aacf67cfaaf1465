#include <windows.h>
// After <windows.h>, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "base/failures.h"

namespace pimsor::failures {

// The known folder rather than %LOCALAPPDATA%, which a parent process may
// have changed or dropped.
std::filesystem::path defaultFile() {
  PWSTR folder = nullptr;
  std::filesystem::path base;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)) && folder)
    base = folder;
  CoTaskMemFree(folder);
  if (base.empty()) return {};
  return base / L"Pimsor助手" / L"pimsor.log";
}

}  // namespace pimsor::failures
