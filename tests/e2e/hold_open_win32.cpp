// Holds a file open as the game holds its package list: for reading, with
// no delete sharing, so that the file can be neither deleted nor replaced;
// with "exclusive", sharing nothing, so that it cannot even be read.
// Prints "held" once it holds it, and lets go once RELEASE exists (at the
// latest after a minute).
//   hold_open FILE RELEASE [exclusive]
#include <windows.h>

#include <cstdio>

#include "base/win32/handles.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) return 2;
  const DWORD sharing = argc == 4 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  pimsor::win32::UniqueFile file(CreateFileW(argv[1], GENERIC_READ, sharing, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 1;
  std::puts("held");
  std::fflush(stdout);
  for (int i = 0; i < 600 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  return 0;
}
