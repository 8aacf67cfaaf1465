#include "app/win32/single_instance.h"

namespace pimsor {

Instance claimInstance(const wchar_t* name, win32::UniqueHandle& holder) {
  SetLastError(ERROR_SUCCESS);
  holder.reset(CreateMutexW(nullptr, FALSE, name));
  const DWORD error = GetLastError();
  if (holder) return error == ERROR_ALREADY_EXISTS ? Instance::RunningHere : Instance::Only;
  // A mutex that another user's program made grants this user nothing, so
  // CreateMutexW cannot open it: that program is running.
  if (error == ERROR_ACCESS_DENIED) return Instance::RunningForAnother;
  // Anything else says nothing of another program: this one runs, unguarded,
  // rather than not at all.
  return Instance::Only;
}

}  // namespace pimsor
