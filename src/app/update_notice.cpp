#include <string>

#include "app/shell.h"
#include "base/files.h"
#include "browser/browser.h"
#include "browser/champions.h"
#include "install/apply.h"
#include "install/skin_in_use.h"
#include "install/zip_check.h"

namespace pimsor {

using namespace design;

namespace {

std::optional<SkinChoice> recordedSkin(const Program& p) {
  return skinOfPackageId(recordedSkinId(p.paths));
}

// The notice takes the advert box's place. Its button lies in a panel that
// is disabled to keep the advert box from taking input: the panel takes
// input only while the button is there.
void showNotice(Program& p, const Text& text, bool withButton) {
  p.c(编辑框_广告位).hide();
  p.c(透明标签_失效提示).setText(text);
  p.c(透明标签_失效提示).show();
  p.form.setVisible(图形按钮_重新使用, withButton);
  p.c(图片框_更新文档背景1).enable(withButton);
}

void hideNotice(Program& p) {
  p.c(图片框_更新文档背景1).enable(false);
  p.c(图形按钮_重新使用).hide();
  p.c(透明标签_失效提示).hide();
  p.c(编辑框_广告位).show();
}

}  // namespace

void showSkinInUse(Program& p) {
  p.state.skinInUse = skinOfPackageId(listedSkinId(p));
  Text line = gbk("当前使用：");
  if (const auto& skin = p.state.skinInUse)
    line += championName(skin->champion) + gbk(" 第 ") + std::to_string(skin->number + 1) +
            gbk(" 个皮肤");
  else
    line += gbk("默认皮肤");
  p.c(透明标签_当前使用).setText(line);
  placeInUseMark(p);
}

void onListWritten(Program& p) {
  showSkinInUse(p);
  // Whatever was written answers the notice: the recorded skin is in use
  // again, or another one or the default look was chosen since.
  if (p.c(透明标签_失效提示).visible()) {
    auto recorded = recordedSkin(p);
    if (!recorded || recorded == p.state.skinInUse) hideNotice(p);
  }
}

void offerReuse(Program& p) {
  auto recorded = recordedSkin(p);
  if (!recorded || recorded == p.state.skinInUse) return;
  Text package = p.paths.package(recorded->id());
  bool sound = files::exists(package) && zip::checkFile(package) == zip::Verdict::sound;
  Text name = championName(recorded->champion);
  if (sound)
    showNotice(p, gbk("游戏更新后，") + name + gbk("的皮肤已失效。"), true);
  else
    showNotice(p, gbk("游戏更新后，") + name + gbk("的皮肤已失效，请重新选择。"), false);
}

void onReuseClicked(Program& p) {
  if (auto recorded = recordedSkin(p)) reapplySkin(p, *recorded);
}

}  // namespace pimsor
