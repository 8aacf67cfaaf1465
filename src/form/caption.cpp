/*
 * The caption at index, or an empty text for any index out of range.
 */
#include "form/form.h"

namespace pimsor::form {

Text captionAt(const std::vector<Text>& captions, int index) {
  if (index < 0 || static_cast<size_t>(index) >= captions.size()) return {};
  return captions[static_cast<size_t>(index)];
}

}  // namespace pimsor::form
