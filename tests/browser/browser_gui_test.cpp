// The champion browser on the real window: the list view with its icons,
// the search, activation by Enter and by double-click, and the fixture
// client's JPEG pictures drawn scaled into the thumbnails and the preview.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/shell.h"
#include "base/event_pump.h"
#include "base/files.h"
#include "base/win32/gdiplus.h"
#include "browser/browser.h"
#include "fixture_colour.h"
#include "form/form_win32.h"
#include "views/main_window_design.h"
#include "support/user_input.h"
#include "ui/win32/ui.h"

using namespace pimsor;
using namespace pimsor::design;
using test::FixturePicture;
using test::fixtureColour;

namespace {

Bytes noPicture(const char*) { return {}; }

// Wine shows the Linux file system as drive Z:.
Text windowsPath(std::string unixPath) {
  std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
  return "Z:" + unixPath;
}

bool closeTo(uint32_t a, uint32_t b, int tolerance = 8) {
  for (int shift : {0, 8, 16}) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

::testing::AssertionResult colourIs(uint32_t actual, uint32_t expected) {
  if (closeTo(actual, expected)) return ::testing::AssertionSuccess();
  char buf[64];
  snprintf(buf, sizeof buf, "0x%06X, expected about 0x%06X", static_cast<unsigned>(actual),
           static_cast<unsigned>(expected));
  return ::testing::AssertionFailure() << buf;
}

class BrowserWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    ui::initialiseModules();
  }

  BrowserWindow() : program(f) {
    // The window of the previous test posted a quit when it was destroyed;
    // left in the queue it would hold back every later paint.
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    iconStrip = files::readAll(windowsPath(PIMSOR_SOURCE_DIR "/assets/champion_icons.png"));
    bindShellHandlers(program);
    bindBrowserHandlers(program, iconStrip);
    f.setText(编辑框_路径选择, windowsPath(BROWSER_FIXTURE_DIR));
    f.showWindow();
    showChampionPage(program);
    settle();
  }

  HWND hwnd(Ctl id) { return static_cast<HWND>(f.handle(id)); }
  HWND list() { return hwnd(超级列表框_皮肤); }

  void settle() {
    RedrawWindow(static_cast<HWND>(f.windowHandle()), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump::waitProcessingEvents(100);
  }

  // The rectangle of a control, or of part of one, in capture coordinates.
  RECT inWindow(HWND control, RECT r) {
    MapWindowPoints(control, static_cast<HWND>(f.windowHandle()), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  RECT inWindow(Ctl id) {
    RECT r;
    GetClientRect(hwnd(id), &r);
    return inWindow(hwnd(id), r);
  }
  // The capture's pixel at a fraction of the rectangle's width and height.
  static uint32_t at(const form::Capture& cap, RECT r, double fx, double fy) {
    int x = r.left + static_cast<int>((r.right - r.left) * fx);
    int y = r.top + static_cast<int>((r.bottom - r.top) * fy);
    return cap.at(x, y);
  }
  // A box shows a picture filled in when the areas near its corners have the
  // picture's colour (the marker label covers the bottom of a thumbnail and
  // the detail label the preview's top left corner). The screen lags behind
  // the drawing a little, so the capture is repeated for a while.
  ::testing::AssertionResult fills(Ctl box, uint32_t colour) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (attempt) pump::waitProcessingEvents(50);
      form::Capture cap = f.capture();
      RECT r = inWindow(box);
      result = ::testing::AssertionSuccess();
      for (auto [fx, fy] : {std::pair{0.5, 0.05}, {0.95, 0.05}, {0.05, 0.85}, {0.95, 0.85}}) {
        result = colourIs(at(cap, r, fx, fy), colour);
        if (!result) {
          result << " at " << fx << ", " << fy << " of " << mainWindow().controls[box].name;
          break;
        }
      }
      if (result) return result;
    }
    return result;
  }

  RECT itemRect(int index, int part = LVIR_BOUNDS) {
    RECT r{};
    r.left = part;
    SendMessageW(list(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  bool itemShown(int index) {
    RECT item = itemRect(index), client;
    GetClientRect(list(), &client);
    return item.top >= client.top && item.bottom <= client.bottom;
  }

  // Typed into the search box, then Enter there.
  void openBySearch(const char* utf8Text) {
    f.setFocus(编辑框_搜索英雄);
    f.setText(编辑框_搜索英雄, gbk(utf8Text));
    test::pressKey(VK_RETURN);
  }

  void pressAndRelease(Ctl id, int x, int y) {
    SendMessageW(hwnd(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(hwnd(id), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    settle();
  }

  form::Win32Form f{mainWindow(), &noPicture, L"PimsorBrowserTest"};
  Program program;
  Bytes iconStrip;
};

TEST_F(BrowserWindow, TheChampionListHasItsDesignedLook) {
  ASSERT_FALSE(iconStrip.empty());
  HWND lv = list();
  LONG style = GetWindowLongW(lv, GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_ICON);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_FALSE(style & LVS_EDITLABELS);
  DWORD ex = ListView_GetExtendedListViewStyle(lv);
  EXPECT_TRUE(ex & LVS_EX_FLATSB);
  EXPECT_FALSE(ex & LVS_EX_CHECKBOXES);
  EXPECT_EQ(ListView_GetBkColor(lv), RGB(200, 200, 200));
  EXPECT_EQ(ListView_GetTextColor(lv), RGB(100, 100, 100));
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(lv, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_STREQ(font.lfFaceName, L"微软雅黑");

  ASSERT_EQ(ListView_GetItemCount(lv), 127);
  wchar_t caption[32] = L"";
  ListView_GetItemText(lv, 104, 0, caption, 32);
  EXPECT_STREQ(caption, L"邪恶小法师 ");
  HIMAGELIST images = ListView_GetImageList(lv, LVSIL_NORMAL);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 127);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images, &cx, &cy);
  EXPECT_EQ(cx, 54);
  EXPECT_EQ(cy, 54);

  // The first icon is drawn with its tile colour, and its transparent
  // corners show the list's background rather than black.
  auto strip = win32::decodeImage(iconStrip);
  ASSERT_TRUE(strip);
  Gdiplus::Color c;
  strip->GetPixel(6, 27, &c);
  uint32_t tile = c.GetR() | (c.GetG() << 8) | (c.GetB() << 16);
  form::Capture cap = f.capture();
  RECT icon = inWindow(lv, itemRect(0, LVIR_ICON));
  int tilePixels = 0, blackPixels = 0;
  for (int y = icon.top; y < icon.bottom; ++y)
    for (int x = icon.left; x < icon.right; ++x) {
      tilePixels += closeTo(cap.at(x, y), tile, 3);
      blackPixels += closeTo(cap.at(x, y), 0, 40);
    }
  EXPECT_GT(tilePixels, 54 * 54 / 3);
  EXPECT_EQ(blackPixels, 0);
}

// The focus stays in the box, so typed keys keep reaching it.
TEST_F(BrowserWindow, SearchSelectsAndScrollsTheListAndKeepsTheFocus) {
  f.setFocus(编辑框_搜索英雄);
  f.setText(编辑框_搜索英雄, gbk("海兽祭司"));
  settle();
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 126);
  EXPECT_EQ(ListView_GetSelectedCount(list()), 1u);
  EXPECT_EQ(ListView_GetItemState(list(), 126, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));
  EXPECT_EQ(GetFocus(), hwnd(编辑框_搜索英雄));
  EXPECT_TRUE(itemShown(126));
  EXPECT_FALSE(itemShown(0));

  f.setText(编辑框_搜索英雄, "");
  settle();
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 0);
  EXPECT_TRUE(itemShown(0));
  EXPECT_FALSE(f.visible(标签_未找到));

  // Typed key by key; then a key too many finds nothing and says so.
  for (WORD key : {'I', 'L', 'L', 'A', 'O', 'I'}) test::pressKey(key);
  EXPECT_EQ(f.text(编辑框_搜索英雄), "illaoi");
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 126);
  EXPECT_EQ(GetFocus(), hwnd(编辑框_搜索英雄));
  test::pressKey('X');
  EXPECT_TRUE(f.visible(标签_未找到));
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 126);
  test::pressKey(VK_BACK);
  EXPECT_FALSE(f.visible(标签_未找到));
}

TEST_F(BrowserWindow, EnterOpensTheFoundChampionAndItsPicturesFillTheirBoxes) {
  openBySearch("德玛西亚");
  settle();
  ASSERT_EQ(program.state.currentChampion, "Garen");
  EXPECT_TRUE(f.visible(图片框_选择皮肤));
  EXPECT_FALSE(f.visible(超级列表框_皮肤));
  EXPECT_TRUE(f.visible(图形按钮_下一页));
  EXPECT_EQ(f.text(透明标签_英雄详情), gbk("英雄名称：德玛西亚之力\r\n英雄拥有皮肤：8"));

  // Portraits at their own size, the splash picture enlarged to the preview.
  for (int k = 1; k <= 7; ++k)
    EXPECT_TRUE(fills(thumbnail(k), fixtureColour("Garen", FixturePicture::Portrait, k - 1))) << k;
  EXPECT_TRUE(fills(图片框_浏览大皮肤, fixtureColour("Garen", FixturePicture::Splash, 0)));

  pressAndRelease(thumbnail(3), 20, 30);
  EXPECT_EQ(program.state.selectedSkin.id(), "Garen2");
  EXPECT_EQ(f.left(标签_当前选择), f.left(thumbnail(3)));
  EXPECT_TRUE(fills(图片框_浏览大皮肤, fixtureColour("Garen", FixturePicture::Splash, 2)));

  pressAndRelease(图形按钮_下一页, 10, 10);
  EXPECT_TRUE(fills(thumbnail(1), fixtureColour("Garen", FixturePicture::Portrait, 7)));
  EXPECT_TRUE(fills(thumbnail(2), RGB(170, 170, 170)));  // the empty box's own colour
  pressAndRelease(thumbnail(1), 20, 30);
  EXPECT_EQ(program.state.selectedSkin.id(), "Garen7");
  EXPECT_TRUE(fills(图片框_浏览大皮肤, fixtureColour("Garen", FixturePicture::Splash, 7)));
}

TEST_F(BrowserWindow, EnterInTheSkinViewKeepsTheOpenedChampion) {
  openBySearch("九尾");
  ASSERT_EQ(program.state.currentChampion, "Ahri");
  EXPECT_NE(GetFocus(), list());
  test::pressKey(VK_RETURN);
  test::pressKey(VK_RETURN);
  settle();
  EXPECT_EQ(program.state.currentChampion, "Ahri");
  EXPECT_TRUE(f.visible(图片框_选择皮肤));
  EXPECT_TRUE(fills(图片框_浏览大皮肤, fixtureColour("Ahri", FixturePicture::Splash, 0)));
}

TEST_F(BrowserWindow, AClickOnAnEmptyThumbnailLocksNothing) {
  openBySearch("九尾");
  ASSERT_EQ(program.state.splashCount, 3);
  test::clickMiddleOf(hwnd(thumbnail(4)));
  test::clickMiddleOf(hwnd(thumbnail(5)));
  EXPECT_EQ(program.state.selectedSkin.id(), "Ahri0");
  EXPECT_TRUE(IsWindowEnabled(hwnd(thumbnail(4))));

  showChampionPage(program);
  openBySearch("德玛西亚");
  ASSERT_EQ(program.state.currentChampion, "Garen");
  test::clickMiddleOf(hwnd(thumbnail(4)));
  EXPECT_EQ(program.state.selectedSkin.id(), "Garen3");
  EXPECT_TRUE(fills(图片框_浏览大皮肤, fixtureColour("Garen", FixturePicture::Splash, 3)));
}

TEST_F(BrowserWindow, DoubleClickOpensTheClickedChampion) {
  RECT r = itemRect(3, LVIR_ICON);
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PostMessageW(list(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list(), WM_LBUTTONUP, 0, at);
  PostMessageW(list(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list(), WM_LBUTTONUP, 0, at);
  settle();
  ASSERT_EQ(program.state.currentChampion, "Ahri");
  EXPECT_EQ(program.state.splashCount, 3);
  EXPECT_FALSE(f.visible(图形按钮_下一页));
  EXPECT_TRUE(fills(thumbnail(3), fixtureColour("Ahri", FixturePicture::Portrait, 2)));
  EXPECT_TRUE(fills(thumbnail(4), RGB(170, 170, 170)));
  // The search box was cleared, which selected the first item again.
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 0);
}

}  // namespace
