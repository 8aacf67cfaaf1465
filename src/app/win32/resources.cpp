/*
 * Copies the bytes of a picture embedded as RCDATA in the running executable; the result is empty
 * when the resource is missing or cannot be locked.
 */
#include "app/win32/resources.h"

#include <windows.h>

#include <string>

namespace pimsor::win32 {

Bytes embeddedPicture(const char* name) {
  std::wstring id;
  // The name is looked up upper-cased with dots as underscores: "logo.png" becomes LOGO_PNG.
  for (const char* c = name; *c; ++c)
    id += *c == '.' ? L'_' : static_cast<wchar_t>(toupper(static_cast<unsigned char>(*c)));
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, id.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!res) return {};
  HGLOBAL loaded = LoadResource(module, res);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return Bytes(static_cast<const char*>(bytes), SizeofResource(module, res));
}

}  // namespace pimsor::win32
