#include "form/form.h"

namespace pimsor::form {

bool captionStartsWith(std::string_view caption, std::string_view prefix) {
  if (prefix.size() > caption.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto a = static_cast<unsigned char>(caption[i]);
    auto b = static_cast<unsigned char>(prefix[i]);
    if (!trail && a < 0x80) {
      if (a >= 'A' && a <= 'Z') a += 32;
      if (b >= 'A' && b <= 'Z') b += 32;
    }
    if (a != b) return false;
    trail = !trail && a >= 0x80;
  }
  return true;
}

Text captionAt(const std::vector<Text>& captions, int index) {
  if (index < 0 || static_cast<size_t>(index) >= captions.size()) return {};
  return captions[static_cast<size_t>(index)];
}

int findByPrefix(const std::vector<Text>& captions, const Text& prefix) {
  for (size_t i = 0; i < captions.size(); ++i)
    if (captionStartsWith(captions[i], prefix)) return static_cast<int>(i);
  return -1;
}

}  // namespace pimsor::form
