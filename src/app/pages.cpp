#include "app/shell.h"

namespace pimsor {

using namespace design;

// Exactly one menu button is lit: the one of the page on screen.
void lightMenuButton(Program& p, Ctl page) {
  for (Ctl button : {图形按钮_首页, 图形按钮_换肤, 图形按钮_设置})
    p.form.setChecked(button, button == page);
}

void showHomePage(Program& p) {
  lightMenuButton(p, 图形按钮_首页);
  p.c(图片框_选择英雄).hide();
  p.c(图片框_首页).show();
  p.c(图片框_设置).hide();
}

void showChampionPage(Program& p) {
  lightMenuButton(p, 图形按钮_换肤);
  p.c(编辑框_搜索英雄).show();
  p.c(图片框_选择英雄).show();
  p.c(超级列表框_皮肤).show();
  p.c(图片框_设置).hide();
  p.c(图片框_选择皮肤).hide();
  p.c(标签_无用1).setText(" Select Character");
  p.c(超级按钮_返回).hide();
  p.c(图片框_首页).hide();
  p.c(标签_当前选择).setLeft(p.c(图片框_小图片框1).left());
}

void showSettingsPage(Program& p) {
  lightMenuButton(p, 图形按钮_设置);
  p.c(图片框_设置).show();
  p.c(图片框_选择英雄).hide();
  p.c(图片框_首页).hide();
}

void onMinimiseClicked(Program& p) {
  p.form.minimise();
  p.c(图形按钮_最小化).focus();
}

// Nothing is asked or saved; a running download is not waited for.
void onCloseClicked(Program& p) { p.form.requestDestroy(); }

}  // namespace pimsor
