#include <filesystem>
#include <system_error>

#include "base/codepage.h"
#include "net/deployment.h"

namespace pimsor::deployment {

Text executableFolder() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return codepage::utf8ToGbk(exe.parent_path().string());
}

}  // namespace pimsor::deployment
