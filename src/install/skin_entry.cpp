#include "install/skin_entry.h"

#include "base/text_between.h"

namespace pimsor {

void lookUpSkinEntry(ProgramState& s) {
  const Text marker = gbk("访问密码");
  Text link = textBetween(s.skinCatalogue, s.currentSkinId, marker);
  Text code = textBetween(s.skinCatalogue, link + marker, s.currentSkinId);
  s.skinShareLink = link;
  s.skinAccessCode = code;
}

}  // namespace pimsor
