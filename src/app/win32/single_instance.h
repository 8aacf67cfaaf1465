#pragma once
// One program per PC: two would race on the client's package list, which
// belongs to the machine, not to a Windows user. The name is claimed in
// the Global\ namespace, seen from every logon session.
#include "base/win32/handles.h"

namespace pimsor {

enum class Instance {
  Only,               // this program holds the name now
  RunningHere,        // another of this Windows user holds it
  RunningForAnother,  // another Windows user's holds it: its name opens to nobody else
};

// Claims the mutex `name` for as long as `holder` keeps it.
Instance claimInstance(const wchar_t* name, win32::UniqueHandle& holder);

}  // namespace pimsor
