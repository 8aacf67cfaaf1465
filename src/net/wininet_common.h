#pragma once
// What the two WinInet adapters (the request engine's transport and the
// downloader's ranged source) share. Windows only.
#include <windows.h>

#include "base/text.h"

namespace pimsor::net {

// A WinInet error code as the failure log words it.
Text failureText(DWORD error);

}  // namespace pimsor::net
