#pragma once
#include "base/text.h"

namespace pimsor::win32 {

// The bytes of an RT_RCDATA resource of the program; empty when missing.
Bytes loadResource(const wchar_t* name);

// Bytes of a picture embedded in the executable under its file name
// ("logo.png"); empty when there is none.
Bytes embeddedPicture(const char* name);

}  // namespace pimsor::win32
