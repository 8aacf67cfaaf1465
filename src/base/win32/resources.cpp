#include "base/win32/resources.h"

#include <windows.h>

#include <string>

namespace pimsor::win32 {

Bytes loadResource(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size == 0) return {};
  return Bytes(static_cast<const char*>(data), size);
}

// Pictures are embedded under their file name, upper case, the dot made
// an underscore (LOGO_PNG).
Bytes embeddedPicture(const char* name) {
  std::wstring id;
  for (const char* c = name; *c; ++c)
    id += *c == '.' ? L'_' : static_cast<wchar_t>(toupper(static_cast<unsigned char>(*c)));
  return loadResource(id.c_str());
}

}  // namespace pimsor::win32
