#include <string>

#include "app/shell.h"
#include "browser/browser.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

namespace {

constexpr size_t kNamedInLine = 3;

Text skinName(const SkinChoice& skin) {
  return championName(skin.champion) + gbk(" 第 ") + std::to_string(skin.number + 1) +
         gbk(" 个皮肤");
}

}  // namespace

Text skinsInUseLine(const SkinList& skins) {
  Text line = gbk("当前使用：");
  if (skins.empty()) return line + gbk("默认皮肤");
  for (size_t i = 0; i < skins.size() && i < kNamedInLine; ++i)
    line += (i ? gbk("、") : Text()) + skinName(skins[i]);
  if (skins.size() > kNamedInLine)
    line += gbk("等 ") + std::to_string(skins.size()) + gbk(" 个英雄的皮肤");
  return line;
}

void showSkinsInUse(Program& p) {
  p.c(透明标签_当前使用).setText(skinsInUseLine(p.state.skinsInUse));
  placeInUseMark(p);
}

Text updateNoticeText(const UpdateNotice& notice) {
  if (notice.lost.empty()) return {};
  Text whose = championName(notice.lost.front().champion);
  if (notice.lost.size() > 1)
    whose += gbk("等 ") + std::to_string(notice.lost.size()) + gbk(" 个英雄");
  return gbk("游戏更新后，") + whose +
         gbk(notice.reusable ? "的皮肤已失效。" : "的皮肤已失效，请重新选择。");
}

// The notice takes the advert box's place. Its button lies in a panel that
// is disabled to keep the advert box from taking input: the panel takes
// input only while the button is there.
void showUpdateNotice(Program& p) {
  const UpdateNotice& notice = p.state.updateNotice;
  const bool shown = !notice.lost.empty(), reusable = shown && notice.reusable;
  p.c(透明标签_失效提示).setText(updateNoticeText(notice));
  p.form.setVisible(透明标签_失效提示, shown);
  p.form.setVisible(编辑框_广告位, !shown);
  p.form.setVisible(图形按钮_重新使用, reusable);
  p.c(图片框_更新文档背景1).enable(reusable);
}

}  // namespace pimsor
