/*
 * Drives the Win32 form built from the main window's design through real window messages and
 * input, and checks layout, DPI and screen changes, caption and label fitting, the events that
 * edits, clicks and the list raise, the refusal table shared with the in-memory form, focus
 * restoration and posted tasks. Each test gets a fresh fixture form `f`; `count` hangs a counting
 * handler on a control's event and `seen` reads it back from a map keyed by control and event.
 * Tests that need the window on screen show it and pump events before they look.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include "app/shell.h"
#include "base/event_pump.h"
#include "base/win32/handles.h"
#include "form/controls_win32.h"
#include "form/form_win32.h"
#include "form/scaling.h"
#include "form_refusals.h"
#include "views/main_window_design.h"
#include "support/user_input.h"
#include "ui/win32/ui.h"

using namespace pimsor;
using namespace pimsor::design;
using form::Event;

namespace {

// Picture loader for the form that returns an empty value for any name, so no image data is
// loaded.
Bytes noPicture(const char*) { return {}; }

// A destroyed window posts a quit; left in the queue it would hold back
// every later paint.
void dropQuitMessages() {
  // Removes only WM_QUIT messages and leaves every other queued message where it is.
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// Common fixture: one form per test, plus counters for the events that tests subscribe to.
class Win32FormTest : public ::testing::Test {
 protected:
  // Runs once per suite, so the list-view and progress-bar classes are registered before any form
  // creates those controls.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    ui::initialiseModules();
  }
  HWND hwnd(Ctl id) { return static_cast<HWND>(f.handle(id)); }
  // The handler keeps a pointer into the map; std::map nodes do not move when later pairs are
  // inserted, so the pointer stays valid for the test.
  void count(Ctl id, Event e) {
    int* n = &counts[{id, e}];
    f.on(id, e, [n] { ++*n; });
  }
  // Uses operator[], so a pair with no handler reads as zero.
  int seen(Ctl id, Event e) { return counts[{id, e}]; }
  // GetWindowRect gives screen coordinates; mapping both corners into the parent's client area
  // gives the same frame the design's x and y are measured in.
  RECT placeInParent(Ctl id) {
    RECT r;
    GetWindowRect(hwnd(id), &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd(id)), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // Built at construction from the design table, before any test body runs.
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
    // A negative design parent means the control sits directly on the top-level window.
    HWND parent = cd.parent < 0 ? static_cast<HWND>(f.windowHandle()) : hwnd(static_cast<Ctl>(cd.parent));
    EXPECT_EQ(GetParent(hwnd(id)), parent) << cd.name;
  }
  RECT w;
  GetWindowRect(static_cast<HWND>(f.windowHandle()), &w);
  // At 100 % the outer window is exactly the design's 918 x 627.
  EXPECT_EQ(w.right - w.left, 918);
  EXPECT_EQ(w.bottom - w.top, 627);
  EXPECT_EQ(f.text(超级按钮_恢复默认), gbk("删除所有文件"));
  EXPECT_EQ(f.text(标签_无用), "  Config");
}

// The work area of the window's monitor, as its placement sees it.
form::Box workAreaOf(HWND window) {
  // cbSize must be set, or GetMonitorInfoW fills nothing.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // MONITOR_DEFAULTTONEAREST still yields a monitor when the window lies off every screen.
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& r = info.rcWork;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

form::Box windowBox(HWND window) {
  RECT w;
  GetWindowRect(window, &w);
  return {w.left, w.top, w.right - w.left, w.bottom - w.top};
}

// Shared edges count as inside.
bool inside(const form::Box& inner, const form::Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// At 150 % the window is wider than the test's 1280-pixel screen: it takes
// the largest scale that fits, and every control follows.
TEST_F(Win32FormTest, AChangeOfDpiLaysEverythingOutAgainAtTheLargestScaleThatFits) {
  HWND window = static_cast<HWND>(f.windowHandle());
  const form::Box work = workAreaOf(window);
  EXPECT_TRUE(inside(windowBox(window), work));
  int changes = 0;
  f.onDpiChanged([&changes] { ++changes; });
  // Set once before the loop; after every DPI change the label must still report 208 even though
  // its pixels move.
  f.setLeft(标签_当前选择, 208);  // design units, as handlers move it
  auto fontHeight = [this](Ctl id) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd(id), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf.lfHeight;
  };
  for (int dpi : {144, 120, 96}) {
    SCOPED_TRACE(dpi);
    // The suggested height is one pixel more than the scaled height, so simply taking the
    // suggested rectangle would not match want.window.
    RECT suggested{40, 30, 40 + scale(918, dpi), 30 + scale(627, dpi) + 1};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    const form::Placement want = form::placeWindow(work, dpi, 918, 627, form::Point{40, 30});
    // For example, at 144 DPI scale(918) is 1377, wider than a 1280-pixel work area, so the chosen
    // DPI must be lower.
    if (scale(918, dpi) > work.width) {
      EXPECT_LT(want.dpi, dpi);
    }
    EXPECT_EQ(f.dpi(), want.dpi);
    EXPECT_EQ(windowBox(window), want.window);
    EXPECT_TRUE(inside(windowBox(window), work));
    const auto& design = mainWindow();
    std::vector<form::Box> boxes = form::scaledLayout(design, want.dpi);
    // The moved label's expected box is rebuilt from its design box with x set to 208, replacing
    // the unmoved entry from the table.
    boxes[标签_当前选择] = form::scaleBox({208, 493, 68, 13}, {193, 113}, want.dpi);
    for (size_t i = 0; i < design.controls.size(); ++i) {
      RECT r = placeInParent(static_cast<Ctl>(i));
      EXPECT_EQ((form::Box{r.left, r.top, r.right - r.left, r.bottom - r.top}), boxes[i])
          << design.controls[i].name;
    }
    EXPECT_EQ(f.left(标签_当前选择), 208);
    // Font heights are negative character heights in points: 9 pt at 144 DPI is -MulDiv(9, 144,
    // 72) = -18.
    EXPECT_EQ(fontHeight(编辑框_路径选择), -MulDiv(9, want.dpi, 72));
    EXPECT_EQ(fontHeight(标签_无用), -MulDiv(12, want.dpi, 72));
  }
  // One callback per WM_DPICHANGED sent: three.
  EXPECT_EQ(changes, 3);
}

// A window the player drags half off the screen stays there; a change of
// the screen's resolution or work area brings it back inside.
TEST_F(Win32FormTest, AChangeOfTheScreenBringsTheWindowBackInside) {
  HWND window = static_cast<HWND>(f.windowHandle());
  const form::Box work = workAreaOf(window);
  // Moves the window 300 pixels past the work area's left edge without resizing it.
  SetWindowPos(window, nullptr, work.x - 300, work.y + 10, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The end of a drag on the same monitor leaves the window where it was dropped.
  SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);  // the same monitor as before
  EXPECT_EQ(windowBox(window).x, work.x - 300);
  // A display change (32 bits per pixel, the same size) clamps x to the work area; y already fits
  // and is kept.
  SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(work.width, work.height));
  EXPECT_EQ(windowBox(window), (form::Box{work.x, work.y + 10, 918, 627}));
  EXPECT_EQ(f.dpi(), 96);
}

// A button's caption is cut off at both ends where it is wider than the
// button: each must fit, with room for the button's edges, at 100 to 200 %.
TEST_F(Win32FormTest, PushButtonCaptionsFitAtEveryScale) {
  const auto& design = mainWindow();
  for (int dpi : {96, 120, 144, 168, 192}) {
    SCOPED_TRACE(dpi);
    // Laid out at that scale whether it fits the test's screen or not.
    f.changeDpi(dpi, {0, 0, scale(918, dpi), scale(627, dpi)});
    for (size_t i = 0; i < design.controls.size(); ++i) {
      if (design.controls[i].kind != form::Kind::PushButton) continue;
      HWND button = hwnd(static_cast<Ctl>(i));
      wchar_t caption[64] = L"";
      // With -1 as the length the count includes the terminator, hence the minus one.
      const int length =
          MultiByteToWideChar(CP_UTF8, 0, design.controls[i].text, -1, caption, 64) - 1;
      // Measures with the button's own font selected into its DC, so the extent matches what the
      // button draws.
      pimsor::win32::WindowDc dc(button);
      pimsor::win32::SelectGuard font(
          dc.get(), reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
      SIZE text{};
      GetTextExtentPoint32W(dc.get(), caption, length, &text);
      RECT r;
      GetClientRect(button, &r);
      // The six-unit allowance for the button's edges scales too: at 144 DPI it is 9 pixels.
      EXPECT_LE(text.cx + scale(6, dpi), r.right) << design.controls[i].name;
      EXPECT_LE(text.cy, r.bottom) << design.controls[i].name;
    }
  }
}

// The overlay's status label at 100 %: a refusal too wide for one line is
// broken into lines that lie wholly inside the label, centred on its
// height; a short status keeps its one line centred as before.
TEST_F(Win32FormTest, ALongStatusBreaksIntoLinesInsideItsLabel) {
  ASSERT_EQ(f.dpi(), 96);
  HWND label = hwnd(透明标签_百分比);
  RECT r;
  GetClientRect(label, &r);
  // The label's client area at 100 %; the expected breaks below depend on this width.
  ASSERT_EQ(r.right, 231);
  ASSERT_EQ(r.bottom, 44);
  pimsor::win32::WindowDc dc(label);
  pimsor::win32::SelectGuard font(dc.get(),
                                  reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  auto widthOf = [&dc](const std::wstring& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"皮肤包的格式不受支持，请到官群反馈该问题。",
       {L"皮肤包的格式不受支持，", L"请到官群反馈该问题。"}},
      {L"修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。",
       {L"修改失败：无法写入 ClientZips.txt，", L"请关闭游戏，并确认该文件不是只读的。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(form::win32form::fromWide(c.text)));
    // Guards the premise: if the text fitted on one line, nothing here would test breaking.
    ASSERT_GT(widthOf(c.text), r.right);  // too wide for one line
    f.setText(透明标签_百分比, form::win32form::fromWide(c.text));
    std::vector<form::win32form::LabelLine> lines = form::win32form::labelLines(label);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i]);
      EXPECT_FALSE(lines[i].alone);
      // The last character's right edge, the line being centred.
      EXPECT_LE((r.right + widthOf(lines[i].text)) / 2, r.right);
      EXPECT_GE(lines[i].box.top, 0);
      EXPECT_LE(lines[i].box.bottom, r.bottom);
    }
    // The margins above the first line and below the last differ by at most a pixel, so the block
    // is centred vertically.
    EXPECT_LE(std::abs(lines.front().box.top - (r.bottom - lines.back().box.bottom)), 1);
  }
  f.setText(透明标签_百分比, gbk("请稍等"));
  std::vector<form::win32form::LabelLine> lines = form::win32form::labelLines(label);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, L"请稍等");
  // A single line is marked alone and its box is the whole client rectangle.
  EXPECT_TRUE(lines[0].alone);
  EXPECT_TRUE(EqualRect(&lines[0].box, &r));
}

TEST_F(Win32FormTest, TextChangedComesOncePerSetAndPerUserEdit) {
  count(编辑框_搜索英雄, Event::TextChanged);
  f.setText(编辑框_搜索英雄, gbk("九尾"));
  // Setting the same text again still raises TextChanged: the count follows calls, not changes.
  f.setText(编辑框_搜索英雄, gbk("九尾"));
  EXPECT_EQ(seen(编辑框_搜索英雄, Event::TextChanged), 2);
  EXPECT_EQ(f.text(编辑框_搜索英雄), gbk("九尾"));

  // One typed character is one more user edit.
  SendMessageW(hwnd(编辑框_搜索英雄), WM_CHAR, L'x', 0);
  EXPECT_EQ(seen(编辑框_搜索英雄, Event::TextChanged), 3);
}

// Enter in the search box is the box's own event and makes no beep; the
// multi-line announcement box keeps it as a line break.
TEST_F(Win32FormTest, EnterInASingleLineEditBoxRaisesEnter) {
  count(编辑框_搜索英雄, Event::Enter);
  count(编辑框_搜索英雄, Event::TextChanged);
  f.setText(编辑框_搜索英雄, "Ahri");
  SendMessageW(hwnd(编辑框_搜索英雄), WM_KEYDOWN, VK_RETURN, 0);
  // The carriage return neither enters the text nor raises TextChanged; the single count is from
  // setText.
  SendMessageW(hwnd(编辑框_搜索英雄), WM_CHAR, L'\r', 0);
  EXPECT_EQ(seen(编辑框_搜索英雄, Event::Enter), 1);
  EXPECT_EQ(seen(编辑框_搜索英雄, Event::TextChanged), 1);
  EXPECT_EQ(f.text(编辑框_搜索英雄), "Ahri");

  count(编辑框_更新文档, Event::Enter);
  SendMessageW(hwnd(编辑框_更新文档), WM_KEYDOWN, VK_RETURN, 0);
  // The multi-line box raises no Enter event for the same key.
  EXPECT_EQ(seen(编辑框_更新文档, Event::Enter), 0);
}

TEST_F(Win32FormTest, ClicksReachTheirHandlers) {
  count(超级按钮_浏览, Event::Click);
  count(图形按钮_设置, Event::Click);
  // A push button takes BM_CLICK; the graphic button gets a raw press and release in its client
  // coordinates.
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
  // A one-pixel move with the button held must not turn the press into a drag; the release still
  // raises LeftUp once.
  SendMessageW(thumb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(thumb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 10));
  SendMessageW(thumb, WM_LBUTTONUP, 0, MAKELPARAM(11, 10));
  EXPECT_EQ(seen(图片框_小图片框3, Event::LeftUp), 1);
}

TEST_F(Win32FormTest, PropertiesRoundTrip) {
  f.setLeft(标签_当前选择, 208);
  EXPECT_EQ(f.left(标签_当前选择), 208);
  // setLeft changes only x; the top stays at the design's 493.
  EXPECT_EQ(placeInParent(标签_当前选择).top, 493);
  f.setVisible(图片框_提示框, true);
  EXPECT_TRUE(f.visible(图片框_提示框));
  f.setText(透明标签_百分比, gbk("请稍等"));
  EXPECT_EQ(f.text(透明标签_百分比), gbk("请稍等"));
  f.setProgress(进度条_下载进度, 50);
  EXPECT_EQ(SendMessageW(hwnd(进度条_下载进度), PBM_GETPOS, 0, 0), 50);
  // The picture bytes round-trip even when they are no decodable image.
  f.setPicture(图片框_浏览大皮肤, "not an image");
  EXPECT_EQ(f.picture(图片框_浏览大皮肤), "not an image");
  // An empty value clears the picture.
  f.setPicture(图片框_浏览大皮肤, {});
  EXPECT_TRUE(f.picture(图片框_浏览大皮肤).empty());
}

TEST_F(Win32FormTest, ListViewSelectsAndActivates) {
  f.setListItems(超级列表框_皮肤, {gbk("暗裔剑魔"), gbk("九尾妖狐"), gbk("德玛西亚之力"), gbk("德玛西亚皇子")}, {});
  // -1 means nothing is selected.
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), -1);
  f.selectItem(超级列表框_皮肤, 3);
  // Selecting again replaces the earlier selection rather than adding to it, as the selected count
  // of 1 checks.
  f.selectItem(超级列表框_皮肤, 1);
  EXPECT_EQ(f.selectedIndex(超级列表框_皮肤), 1);
  EXPECT_EQ(ListView_GetSelectedCount(hwnd(超级列表框_皮肤)), 1u);
  EXPECT_EQ(f.itemCaption(超级列表框_皮肤, 1), gbk("九尾妖狐"));

  count(超级列表框_皮肤, Event::ItemActivated);
  // Enter on the list with an item selected raises ItemActivated once.
  SendMessageW(hwnd(超级列表框_皮肤), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(seen(超级列表框_皮肤, Event::ItemActivated), 1);
}

// The table that the in-memory form answers in memory_form_test.cpp, here
// with real input through the system's queue.
TEST_F(Win32FormTest, RefusesWhatTheInMemoryFormRefuses) {
  for (const test::FormRefusal& row : test::formRefusals()) {
    SCOPED_TRACE(row.what);
    // Each row builds and destroys its own window; the quit that each destruction posts is removed
    // first.
    dropQuitMessages();
    form::Win32Form w(mainWindow(), &noPicture, L"PimsorRefusalTest");
    // Four items, so the table's selectItem(3) is in range.
    w.setListItems(超级列表框_皮肤, {"a", "b", "c", "d"}, {});
    w.showWindow();
    // Lets the window show and lay out before its geometry is read.
    pump::waitProcessingEvents(50);
    auto target = static_cast<HWND>(w.handle(row.target));
    // Where the control lies while the window is open, hidden or not.
    RECT r;
    // Read before arrange runs, so a control that arrange hides still gives a point to aim at.
    GetWindowRect(target, &r);
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    int handled = 0;
    w.on(row.target, row.event, [&handled] { ++handled; });
    row.arrange(w);
    pump::waitProcessingEvents(50);
    bool refused = false;
    switch (row.attempt) {
      case test::Attempt::Mouse:
        // Real input through the system queue: the click reaches whatever window lies at that
        // point, so a hidden or disabled target gets nothing.
        test::clickAt(middle);
        refused = handled == 0;
        break;
      case test::Attempt::Focus:
        w.setFocus(row.target);
        refused = w.focus() != row.target;
        break;
      case test::Attempt::PressEnter:
        w.setFocus(row.target);
        // The Enter row is only meaningful when the list really holds the keyboard focus.
        ASSERT_EQ(GetFocus(), target);
        test::pressKey(VK_RETURN);
        refused = handled == 0;
        break;
    }
    EXPECT_EQ(refused, row.refused);
  }
}

TEST_F(Win32FormTest, ARestoreOrAnActivationGivesTheFocusBackWhereItIsOwed) {
  Program program(f);
  // Binds the shell's handlers to the form, so the minimise button behaves as in the program.
  bindShellHandlers(program);
  auto window = static_cast<HWND>(f.windowHandle());
  f.showWindow();
  pump::waitProcessingEvents(50);
  f.setFocus(编辑框_搜索英雄);
  ASSERT_EQ(f.focus(), 编辑框_搜索英雄);

  test::clickMiddleOf(hwnd(图形按钮_最小化));
  EXPECT_TRUE(IsIconic(window));
  // While minimised no control reports the focus.
  EXPECT_EQ(f.focus(), -1);
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);  // what the taskbar sends
  pump::waitProcessingEvents(100);
  EXPECT_FALSE(IsIconic(window));
  // The restore gives the focus to the minimise button, the control clicked last, not the search
  // box that had it before.
  EXPECT_EQ(f.focus(), 图形按钮_最小化);

  // Another window takes the activation and gives it back.
  f.setFocus(图形按钮_设置);
  // A visible popup of this process, so it can take the activation from the form.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  pump::waitProcessingEvents(50);
  // Losing the activation clears the reported focus.
  EXPECT_EQ(f.focus(), -1);
  SetForegroundWindow(window);
  pump::waitProcessingEvents(50);
  // Regaining it returns the focus to the control that had it before.
  EXPECT_EQ(f.focus(), 图形按钮_设置);
  DestroyWindow(other);
}

TEST_F(Win32FormTest, PostedTasksRunOnTheGuiThreadInOrder) {
  // Marks this thread as the one on which posted tasks run.
  pump::bindGuiThread();
  std::vector<int> ran;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) pump::post([&ran, i] { ran.push_back(i); });
  });
  // Joining first means all three tasks are queued before the pump runs them.
  worker.join();
  pump::waitProcessingEvents(50);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
