/*
 * The main window's design as constant data: one row per control, giving name, kind, parent,
 * position, size, whether it starts shown and enabled, text, back and fore colours, flags and up
 * to three picture names. Each parent named in the table is listed above its children. Controls
 * named 图片框_首页, 图片框_选择英雄 and 图片框_设置 take the same place (192, 72, 712 wide), and only 图片框_首页
 * starts shown. 图片框_提示框 covers the whole 918 × 627 window and starts hidden. mainWindow hands out
 * the table together with the window's title, size and colour.
 */
#include "views/main_window_design.h"

#include <array>

namespace pimsor::design {
namespace {

using form::Kind;
using form::rgb;
// Used where a control sets no colour: picture buttons, transparent labels' backgrounds and the
// progress bar.
constexpr int32_t none = form::kNoColour;
// Only 图片框_背景 and 图片框_提示框 have the window as their parent; every other parent is a control. 图片框_背景
// sits at (1, 1) with 916 × 625, so a one-pixel edge of the window's own rgb(150, 150, 150) shows
// around it.
constexpr int W = -1;  // the window itself

// Colours of the design that the layout leaves to us.
constexpr int32_t kWhite = rgb(255, 255, 255);
// Background of the three header labels (" Select Character", "  Config", "  Other Features") and
// of 标签_未找到, whose text sits on the header.
constexpr int32_t kHeaderBack = rgb(96, 96, 96);
// Text colour of those three header labels.
constexpr int32_t kHeaderText = rgb(240, 240, 240);
// Shared text colour of the edit boxes and most transparent labels, the overlay's ones included.
constexpr int32_t kText = rgb(60, 60, 60);
// Background of 图片框_浏览大皮肤, 710 × 399 at the top of 图片框_选择皮肤.
constexpr int32_t kPreviewBack = rgb(120, 120, 120);
// Background of the seven 68 × 105 picture boxes 图片框_小图片框1 to 7, placed 69 pixels apart (x = 1,
// 70, … 415) so a one-pixel gap separates them.
constexpr int32_t kThumbBack = rgb(170, 170, 170);
// Background of 标签_当前选择, at y 493 with height 13, which ends on the first small picture box's
// bottom edge (401 + 105 = 506).
constexpr int32_t kMarkerBack = rgb(230, 120, 30);
// Background of 标签_使用中, which starts hidden at y 401, along the top edge of the first small
// picture box.
constexpr int32_t kInUseBack = rgb(40, 140, 70);
// Background of 标签_未收录1 to 7, which start hidden at y 480, one per small picture box, just above
// the row of 标签_当前选择.
constexpr int32_t kUnlistedBack = rgb(70, 70, 70);
// Text of 透明标签_失效提示, which starts hidden on the same spot (35, 53) as 编辑框_广告位.
constexpr int32_t kNoticeText = rgb(170, 30, 30);
// Text colour of 标签_未找到, which starts hidden beside 编辑框_搜索英雄.
constexpr int32_t kHeaderNotice = rgb(255, 196, 110);

// Button pictures are BMP: the button animation loads them through OLE.
#define PICTURE_BUTTON(name) name ".bmp", name "_hover.bmp", name "_pressed.bmp"

// clang-format off
const std::array<form::ControlDesign, kControlCount> kControls{{
  // name                     kind                    parent             x    y    w    h  shown  enabled text  back  fore  flags  pictures
  {"图片框_背景",            Kind::PictureBox,       W,                   1,   1, 916, 625, true,  true, "", kWhite, none, 0, nullptr, nullptr, nullptr},
  {"图形按钮_最小化",        Kind::PictureButton,    图片框_背景,       846,   8,  30,  30, true,  true, "", none, none, 0, PICTURE_BUTTON("minimise")},
  {"图形按钮_关闭",          Kind::PictureButton,    图片框_背景,       878,   7,  30,  30, true,  true, "", none, none, 0, PICTURE_BUTTON("close")},
  {"图片框_logo",            Kind::PictureBox,       图片框_背景,         9,  13, 163,  42, true,  true, "", kWhite, none, 0, "logo.png", nullptr, nullptr},
  {"图片框_左侧菜单",        Kind::PictureBox,       图片框_背景,         9,  72, 175, 546, true,  true, "", kWhite, none, 0, "menu.png", nullptr, nullptr},
  {"图形按钮_首页",          Kind::PictureButton,    图片框_左侧菜单,     0,  40, 175,  40, true,  true, "", none, none, 0, PICTURE_BUTTON("menu_home")},
  {"图形按钮_换肤",          Kind::PictureButton,    图片框_左侧菜单,     0,  84, 175,  40, true,  true, "", none, none, 0, PICTURE_BUTTON("menu_skins")},
  {"图形按钮_设置",          Kind::PictureButton,    图片框_左侧菜单,     0, 128, 175,  40, true,  true, "", none, none, 0, PICTURE_BUTTON("menu_settings")},
  {"图片框_首页",            Kind::PictureBox,       图片框_背景,       192,  72, 712, 546, true,  true, "", kWhite, none, 0, nullptr, nullptr, nullptr},
  {"图片框_更新文档背景1",   Kind::PictureBox,       图片框_首页,        12,  17, 688, 140, true,  false, "", rgb(200, 200, 200), none, 0, nullptr, nullptr, nullptr},
  {"透明标签_首页信息标签1", Kind::TransparentLabel, 图片框_更新文档背景1, 20, 9, 180,  38, true,  true, "HomePage", none, kText, 0, nullptr, nullptr, nullptr},
  {"编辑框_广告位",          Kind::EditBox,          图片框_更新文档背景1, 35, 53, 618, 74, true,  true, "也许这里可以是广告[双击联系]", kWhite, kText, form::kCentred, nullptr, nullptr, nullptr},
  {"透明标签_失效提示",      Kind::TransparentLabel, 图片框_更新文档背景1, 35, 53, 490, 74, false, true, "", none, kNoticeText, form::kLargeText, nullptr, nullptr, nullptr},
  {"图形按钮_重新使用",      Kind::PictureButton,    图片框_更新文档背景1, 533, 70, 120, 40, false, true, "", none, none, 0, PICTURE_BUTTON("reuse_skin")},
  {"图片框_更新文档背景",    Kind::PictureBox,       图片框_首页,        12, 157, 688, 376, true,  false, "", rgb(220, 220, 220), none, 0, nullptr, nullptr, nullptr},
  {"透明标签_首页信息标签",  Kind::TransparentLabel, 图片框_更新文档背景, 20,  9, 180,  31, true,  true, "information", none, kText, 0, nullptr, nullptr, nullptr},
  {"编辑框_更新文档",        Kind::EditBox,          图片框_更新文档背景, 35, 61, 618, 288, true,  true, "", kWhite, kText, form::kMultiLine, nullptr, nullptr, nullptr},
  {"图片框_选择英雄",        Kind::PictureBox,       图片框_背景,       192,  72, 712, 546, false, true, "", rgb(200, 200, 200), none, 0, nullptr, nullptr, nullptr},
  {"标签_无用1",             Kind::Label,            图片框_选择英雄,     0,   0, 712,  40, true,  true, " Select Character", kHeaderBack, kHeaderText, 0, nullptr, nullptr, nullptr},
  {"编辑框_搜索英雄",        Kind::EditBox,          图片框_选择英雄,   551,  12, 150,  18, true,  true, "", kWhite, kText, 0, nullptr, nullptr, nullptr},
  {"标签_未找到",            Kind::Label,            图片框_选择英雄,   447,  12, 100,  18, false, true, "未找到该英雄", kHeaderBack, kHeaderNotice, form::kCentred, nullptr, nullptr, nullptr},
  {"超级按钮_返回",          Kind::PictureButton,    图片框_选择英雄,   665,  11,  40,  20, false, true, "", none, none, 0, PICTURE_BUTTON("back")},
  {"超级列表框_皮肤",        Kind::ListView,         图片框_选择英雄,     6,  58, 695, 471, true,  true, "", rgb(200, 200, 200), rgb(100, 100, 100), 0, nullptr, nullptr, nullptr},
  {"图片框_选择皮肤",        Kind::PictureBox,       图片框_选择英雄,     0,  40, 712, 506, true,  true, "", rgb(200, 200, 200), none, 0, nullptr, nullptr, nullptr},
  {"图片框_浏览大皮肤",      Kind::PictureBox,       图片框_选择皮肤,     1,   1, 710, 399, true,  true, "", kPreviewBack, none, 0, nullptr, nullptr, nullptr},
  {"透明标签_英雄详情",      Kind::TransparentLabel, 图片框_浏览大皮肤,  11,   8, 179,  39, true,  true, "", none, kWhite, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框1",       Kind::PictureBox,       图片框_选择皮肤,     1, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框2",       Kind::PictureBox,       图片框_选择皮肤,    70, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框3",       Kind::PictureBox,       图片框_选择皮肤,   139, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框4",       Kind::PictureBox,       图片框_选择皮肤,   208, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框5",       Kind::PictureBox,       图片框_选择皮肤,   277, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框6",       Kind::PictureBox,       图片框_选择皮肤,   346, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"图片框_小图片框7",       Kind::PictureBox,       图片框_选择皮肤,   415, 401,  68, 105, true,  true, "", kThumbBack, none, 0, nullptr, nullptr, nullptr},
  {"标签_当前选择",          Kind::Label,            图片框_选择皮肤,     1, 493,  68,  13, true,  true, "当前选择", kMarkerBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_使用中",            Kind::Label,            图片框_选择皮肤,     1, 401,  68,  13, false, true, "使用中", kInUseBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录1",          Kind::Label,            图片框_选择皮肤,     1, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录2",          Kind::Label,            图片框_选择皮肤,    70, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录3",          Kind::Label,            图片框_选择皮肤,   139, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录4",          Kind::Label,            图片框_选择皮肤,   208, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录5",          Kind::Label,            图片框_选择皮肤,   277, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录6",          Kind::Label,            图片框_选择皮肤,   346, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"标签_未收录7",          Kind::Label,            图片框_选择皮肤,   415, 480,  68,  13, false, true, "未收录", kUnlistedBack, kWhite, form::kCentred, nullptr, nullptr, nullptr},
  {"图形按钮_上一页",        Kind::PictureButton,    图片框_选择皮肤,   491, 463,  50,  20, true,  true, "", none, none, 0, PICTURE_BUTTON("previous")},
  {"图形按钮_下一页",        Kind::PictureButton,    图片框_选择皮肤,   491, 483,  50,  20, true,  true, "", none, none, 0, PICTURE_BUTTON("next")},
  {"透明标签_页码",          Kind::TransparentLabel, 图片框_选择皮肤,   491, 441,  90,  18, false, true, "", none, kText, 0, nullptr, nullptr, nullptr},
  {"图形按钮_使用皮肤",      Kind::PictureButton,    图片框_选择皮肤,   581, 463, 120,  40, true,  true, "", none, none, 0, PICTURE_BUTTON("use_skin")},
  {"图片框_设置",            Kind::PictureBox,       图片框_背景,       192,  72, 712, 543, false, true, "", rgb(200, 200, 200), none, 0, nullptr, nullptr, nullptr},
  {"标签_无用",              Kind::Label,            图片框_设置,         0,   0, 712,  40, true,  true, "  Config", kHeaderBack, kHeaderText, 0, nullptr, nullptr, nullptr},
  {"透明标签_目录",          Kind::TransparentLabel, 图片框_设置,        12,  67,  75,  24, true,  true, "客户端目录：", none, kText, 0, nullptr, nullptr, nullptr},
  {"编辑框_路径选择",        Kind::EditBox,          图片框_设置,        90,  68, 280,  21, true,  true, "", kWhite, kText, 0, nullptr, nullptr, nullptr},
  {"超级按钮_浏览",          Kind::PushButton,       图片框_设置,       377,  68,  32,  21, true,  true, "浏览", none, none, 0, nullptr, nullptr, nullptr},
  {"超级按钮_恢复默认",      Kind::PushButton,       图片框_设置,       417,  68,  92,  21, true,  true, "删除所有文件", none, none, 0, nullptr, nullptr, nullptr},
  {"标签_无用2",             Kind::Label,            图片框_设置,         0, 144, 712,  39, true,  true, "  Other Features", kHeaderBack, kHeaderText, 0, nullptr, nullptr, nullptr},
  {"透明标签_当前使用",      Kind::TransparentLabel, 图片框_设置,        12, 195, 400,  24, true,  true, "当前使用：默认皮肤", none, kText, 0, nullptr, nullptr, nullptr},
  {"图形按钮_出血特效",      Kind::PictureButton,    图片框_设置,         0, 183, 712, 312, false, true, "", none, none, 0, "effect.jpg", "effect_hover.jpg", "effect_pressed.jpg"},
  {"图片框_提示框",          Kind::PictureBox,       W,                   0,   0, 918, 627, false, true, "", rgb(184, 184, 184), none, 0, nullptr, nullptr, nullptr},
  {"图片框_内提示框",        Kind::PictureBox,       图片框_提示框,     331, 244, 256, 139, true,  true, "", kWhite, none, 0, "overlay_box.png", nullptr, nullptr},
  {"透明标签_百分比",        Kind::TransparentLabel, 图片框_内提示框,    12,  38, 231,  44, true,  true, "稍等片刻...", none, kText, form::kCentred, nullptr, nullptr, nullptr},
  {"进度条_下载进度",        Kind::ProgressBar,      图片框_内提示框,    68,  84, 120,   3, false, true, "", none, none, 0, nullptr, nullptr, nullptr},
  {"透明标签_已下载",        Kind::TransparentLabel, 图片框_内提示框,    12,  95, 231,  13, false, true, "", none, kText, form::kCentred, nullptr, nullptr, nullptr},
  {"透明标签_关闭",          Kind::TransparentLabel, 图片框_内提示框,   242,   4,  10,  10, true,  true, "×", none, kText, 0, nullptr, nullptr, nullptr},
}};
// clang-format on

const form::WindowDesign kMainWindow{"Pimsor助手", 918, 627, rgb(150, 150, 150), kControls};

}  // namespace

// The design has static storage, so the returned reference stays valid for the whole run.
const form::WindowDesign& mainWindow() { return kMainWindow; }

}  // namespace pimsor::design
