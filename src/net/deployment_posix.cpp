/*
 * Reads the /proc/self/exe link to find the running executable's folder, in GBK.
 */
#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "net/deployment.h"

namespace pimsor::deployment {

Text executableFolder() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Empty when the link cannot be read.
  if (error) return {};
  return gbk(exe.parent_path().string());
}

}  // namespace pimsor::deployment
