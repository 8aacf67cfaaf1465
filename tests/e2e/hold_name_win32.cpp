// Holds a mutex name as a program of another Windows user holds it: the
// mutex's DACL grants this user nothing, so it cannot be opened here.
// Prints "held" once it holds it, and lets go once RELEASE exists (at the
// latest after a minute).
//   hold_name NAME RELEASE
#include <windows.h>

#include <cstdio>

#include "base/win32/handles.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  SECURITY_DESCRIPTOR descriptor;
  ACL nobody;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !InitializeAcl(&nobody, sizeof nobody, ACL_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, &nobody, FALSE))
    return 1;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  pimsor::win32::UniqueHandle mutex(CreateMutexW(&attributes, FALSE, argv[1]));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  std::puts("held");
  std::fflush(stdout);
  for (int i = 0; i < 600 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(100);
  return 0;
}
