#pragma once
// The main window's design: every control with its place, size, look and
// visibility at start. Control ids are the rows of this table.
#include "form/form.h"

namespace pimsor::design {

enum Ctl : int {
  图片框_背景,
  图形按钮_最小化,
  图形按钮_关闭,
  图片框_logo,
  图片框_左侧菜单,
  图形按钮_首页,
  图形按钮_换肤,
  图形按钮_设置,
  图片框_首页,
  图片框_更新文档背景1,
  透明标签_首页信息标签1,
  编辑框_广告位,
  透明标签_失效提示,
  图形按钮_重新使用,
  图片框_更新文档背景,
  透明标签_首页信息标签,
  编辑框_更新文档,
  图片框_选择英雄,
  标签_无用1,
  编辑框_搜索英雄,
  标签_未找到,
  超级按钮_返回,
  超级列表框_皮肤,
  图片框_选择皮肤,
  图片框_浏览大皮肤,
  透明标签_英雄详情,
  图片框_小图片框1,
  图片框_小图片框2,
  图片框_小图片框3,
  图片框_小图片框4,
  图片框_小图片框5,
  图片框_小图片框6,
  图片框_小图片框7,
  标签_当前选择,
  标签_使用中,
  标签_未收录1,
  标签_未收录2,
  标签_未收录3,
  标签_未收录4,
  标签_未收录5,
  标签_未收录6,
  标签_未收录7,
  图形按钮_上一页,
  图形按钮_下一页,
  透明标签_页码,
  图形按钮_使用皮肤,
  图片框_设置,
  标签_无用,
  透明标签_目录,
  编辑框_路径选择,
  超级按钮_浏览,
  超级按钮_恢复默认,
  标签_无用2,
  透明标签_当前使用,
  图形按钮_出血特效,
  图片框_提示框,
  图片框_内提示框,
  透明标签_百分比,
  进度条_下载进度,
  透明标签_已下载,
  透明标签_关闭,
  kControlCount
};

// Thumbnail k (1 to 7).
constexpr Ctl thumbnail(int k) {
  return static_cast<Ctl>(图片框_小图片框1 + k - 1);
}
// The "未收录" band at the foot of thumbnail k.
constexpr Ctl unlistedMark(int k) {
  return static_cast<Ctl>(标签_未收录1 + k - 1);
}

const form::WindowDesign& mainWindow();

// WaitWindow: a bare borderless window skinned with the wait picture.
constexpr int kWaitWidth = 443;
constexpr int kWaitHeight = 410;
constexpr const char* kWaitTitle = "请等待";

}  // namespace pimsor::design
