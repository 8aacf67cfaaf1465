#pragma once
#include "app/text.h"

namespace pimsor::win32 {

// Bytes of a picture embedded in the executable under its file name
// ("logo.png"); empty when there is none.
Bytes embeddedPicture(const char* name);

}  // namespace pimsor::win32
