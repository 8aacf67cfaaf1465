#pragma once
// What the two WinInet adapters (the request engine's transport and the
// downloader's ranged source) share. Windows only.
#include <windows.h>

#include "net/transport_failure.h"

namespace pimsor::net {

// What a WinInet (or socket) error code tells the caller.
TransportError transportError(DWORD error);

}  // namespace pimsor::net
