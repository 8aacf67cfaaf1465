#include "base/display_scale.h"

namespace pimsor {

int scale(int designUnits, int dpi) {
  // Floor division, so negative places round the same way as positive ones.
  const long long n = static_cast<long long>(designUnits) * dpi + kDesignDpi / 2;
  const long long q = n / kDesignDpi;
  return static_cast<int>(n % kDesignDpi < 0 ? q - 1 : q);
}

std::string pictureForDpi(const std::string& name, int dpi) {
  if (dpi <= kDesignDpi) return name;
  const std::string suffix = dpi * 2 <= kDesignDpi * 3 ? "_150" : "_200";
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace pimsor
