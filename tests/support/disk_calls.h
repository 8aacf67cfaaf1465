#pragma once
// A record of the calls that put files on the disk (fsync, rename), taken
// by wrapping the C library's functions in the test program: the order of
// flushes and renames is what makes a replacement survive a power cut, and
// nothing else shows it. Linux test programs only.
#include <string>
#include <vector>

namespace pimsor::test {

struct DiskCall {
  std::string call;  // "fsync" or "rename"
  std::string path;  // the file synced, or the rename's source
  std::string to;    // the rename's target
};

std::vector<DiskCall> diskCalls();
void clearDiskCalls();

}  // namespace pimsor::test
