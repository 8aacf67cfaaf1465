#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "base/event_pump.h"
#include "form/form_win32.h"
#include "program/main_window_design.h"
#include "ui/win32/ui.h"

using namespace pimsor;
using namespace pimsor::design;
using form::Event;

namespace {

Bytes noPicture(const char*) { return {}; }

class Win32FormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    ui::initialiseModules();
  }
  HWND hwnd(Ctl id) { return static_cast<HWND>(f.handle(id)); }
  void count(Ctl id, Event e) {
    int* n = &counts[{id, e}];
    f.on(id, e, [n] { ++*n; });
  }
  int seen(Ctl id, Event e) { return counts[{id, e}]; }
  RECT placeInParent(Ctl id) {
    RECT r;
    GetWindowRect(hwnd(id), &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd(id)), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  form::Win32Form f{mainWindow(), &noPicture, L"PimsorFormTest"};
  std::map<std::pair<int, Event>, int> counts;
};

TEST_F(Win32FormTest, EveryControlStandsWhereTheDesignPutsIt) {
  ASSERT_FALSE(f.destroyed());
  const auto& design = mainWindow();
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const auto& cd = design.controls[i];
    auto id = static_cast<Ctl>(i);
    RECT r = placeInParent(id);
    EXPECT_EQ(r.left, cd.x) << cd.name;
    EXPECT_EQ(r.top, cd.y) << cd.name;
    EXPECT_EQ(r.right - r.left, cd.width) << cd.name;
    EXPECT_EQ(r.bottom - r.top, cd.height) << cd.name;
    EXPECT_EQ(f.visible(id), cd.visible) << cd.name;
    EXPECT_EQ(f.enabled(id), cd.enabled) << cd.name;
    HWND parent = cd.parent < 0 ? static_cast<HWND>(f.windowHandle()) : hwnd(static_cast<Ctl>(cd.parent));
    EXPECT_EQ(GetParent(hwnd(id)), parent) << cd.name;
  }
  RECT w;
  GetWindowRect(static_cast<HWND>(f.windowHandle()), &w);
  EXPECT_EQ(w.right - w.left, 918);
  EXPECT_EQ(w.bottom - w.top, 627);
  EXPECT_EQ(f.text(超级按钮_恢复默认), gbk("删除所有文件"));
  EXPECT_EQ(f.text(标签_无用), "  Config");
}

TEST_F(Win32FormTest, TextChangedComesOncePerSetAndPerUserEdit) {
  count(编辑框_搜索英雄, Event::TextChanged);
  f.setText(编辑框_搜索英雄, gbk("九尾"));
  f.setText(编辑框_搜索英雄, gbk("九尾"));
  EXPECT_EQ(seen(编辑框_搜索英雄, Event::TextChanged), 2);
  EXPECT_EQ(f.text(编辑框_搜索英雄), gbk("九尾"));

  SendMessageW(hwnd(编辑框_搜索英雄), WM_CHAR, L'x', 0);
  EXPECT_EQ(seen(编辑框_搜索英雄, Event::TextChanged), 3);
}

TEST_F(Win32FormTest, ClicksReachTheirHandlers) {
  count(超级按钮_浏览, Event::Click);
  count(图形按钮_设置, Event::Click);
  SendMessageW(hwnd(超级按钮_浏览), BM_CLICK, 0, 0);
  SendMessageW(hwnd(图形按钮_设置), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(hwnd(图形按钮_设置), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // Released outside the button: no click.
  SendMessageW(hwnd(图形按钮_设置), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(hwnd(图形按钮_设置), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(seen(超级按钮_浏览, Event::Click), 1);
  EXPECT_EQ(seen(图形按钮_设置, Event::Click), 1);
}

TEST_F(Win32FormTest, AThumbnailPressAndReleaseIsAReleaseNotAWindowMove) {
  count(图片框_小图片框3, Event::LeftUp);
  HWND thumb = hwnd(图片框_小图片框3);
  SendMessageW(thumb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(thumb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 10));
  SendMessageW(thumb, WM_LBUTTONUP, 0, MAKELPARAM(11, 10));
  EXPECT_EQ(seen(图片框_小图片框3, Event::LeftUp), 1);
}

TEST_F(Win32FormTest, ADisabledThumbnailTakesNoClick) {
  // A real click through the system's input, on the window shown with the
  // thumbnail's page: the page behind takes a click itself, so that none
  // starts a window move.
  count(图片框_小图片框3, Event::LeftUp);
  count(图片框_选择皮肤, Event::LeftUp);
  f.setVisible(图片框_选择英雄, true);
  f.showWindow();
  auto click = [this] {
    RECT r;
    GetWindowRect(hwnd(图片框_小图片框3), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT press[2]{};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, press, sizeof(INPUT));
    pump::waitProcessingEvents(300);
  };
  click();
  ASSERT_EQ(seen(图片框_小图片框3, Event::LeftUp), 1) << "the click did not reach the thumbnail";

  f.setEnabled(图片框_小图片框3, false);
  click();
  EXPECT_EQ(seen(图片框_小图片框3, Event::LeftUp), 1);
}

TEST_F(Win32FormTest, PropertiesRoundTrip) {
  f.setLeft(标签_当前选择, 208);
  EXPECT_EQ(f.left(标签_当前选择), 208);
  EXPECT_EQ(placeInParent(标签_当前选择).top, 493);
  f.setVisible(图片框_提示框, true);
  EXPECT_TRUE(f.visible(图片框_提示框));
  f.setText(透明标签_百分比, gbk("请稍等"));
  EXPECT_EQ(f.text(透明标签_百分比), gbk("请稍等"));
  f.setProgress(进度条_下载进度, 50);
  EXPECT_EQ(SendMessageW(hwnd(进度条_下载进度), PBM_GETPOS, 0, 0), 50);
  f.setPicture(图片框_浏览大皮肤, "not an image");
  EXPECT_EQ(f.picture(图片框_浏览大皮肤), "not an image");
  f.setPicture(图片框_浏览大皮肤, {});
  EXPECT_TRUE(f.picture(图片框_浏览大皮肤).empty());
}

TEST_F(Win32FormTest, ListViewFindsSelectsAndActivates) {
  f.setListItems(超级列表框_皮肤, {gbk("暗裔剑魔"), gbk("九尾妖狐"), gbk("德玛西亚之力"), gbk("德玛西亚皇子")}, {});
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), -1);
  EXPECT_EQ(f.findItemByPrefix(超级列表框_皮肤, gbk("德玛西亚")), 2);
  EXPECT_EQ(f.findItemByPrefix(超级列表框_皮肤, ""), 0);
  EXPECT_EQ(f.findItemByPrefix(超级列表框_皮肤, "Ahri"), -1);
  f.selectItem(超级列表框_皮肤, 3);
  f.selectItem(超级列表框_皮肤, 1);
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 1);
  EXPECT_EQ(ListView_GetSelectedCount(hwnd(超级列表框_皮肤)), 1u);
  EXPECT_EQ(f.itemCaption(超级列表框_皮肤, 1), gbk("九尾妖狐"));

  count(超级列表框_皮肤, Event::ItemActivated);
  SendMessageW(hwnd(超级列表框_皮肤), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(seen(超级列表框_皮肤, Event::ItemActivated), 1);
}

TEST_F(Win32FormTest, PostedTasksRunOnTheGuiThreadInOrder) {
  pump::bindGuiThread();
  std::vector<int> ran;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) pump::post([&ran, i] { ran.push_back(i); });
  });
  worker.join();
  pump::waitProcessingEvents(50);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
