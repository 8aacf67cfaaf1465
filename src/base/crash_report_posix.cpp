#include "base/crash_report.h"

namespace pimsor::crash {

// A crash on Linux leaves a core file where the system keeps them; the
// program writes no report of its own there.
void installHandler() {}

}  // namespace pimsor::crash
