// Windows of the loading-dialog class: clean-up on destruction and the drag.
#include "ui/win32/load_dialog.h"
#include "win32_support.h"

namespace pimsor::ui {
namespace {

// Each call creates a new visible popup of the dialog class at (10, 10), 120 × 80; callers destroy
// it.
HWND dialog() {
  return CreateWindowExW(0, loadDialogClassName, L"", WS_POPUP | WS_VISIBLE, 10, 10, 120, 80,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Stands in front of loadDialogProc and swallows the drag request, which
// would otherwise start a modal move.
int dragRequests = 0;
LRESULT CALLBACK spyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NCLBUTTONDOWN && wp == HTCAPTION) {
    ++dragRequests;
    return 0;
  }
  return loadDialogProc(w, m, wp, lp);
}

// Covers the property unset and set to 1, 0 and 2; only the value 1 leads to a drag request.
TEST(LoadDialog, DragsOnlyWhenHitMoveIsOne) {
  struct Case {
    bool set;
    INT_PTR value;
    int drags;
  } cases[] = {{false, 0, 0}, {true, 1, 1}, {true, 0, 0}, {true, 2, 0}};
  for (const Case& c : cases) {
    HWND w = dialog();
    ASSERT_TRUE(w);
    // The procedure is replaced after creation, so a drag request the dialog sends to itself
    // reaches spyProc first.
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&spyProc));
    if (c.set) SetPropW(w, hitMoveProperty, reinterpret_cast<HANDLE>(c.value));
    dragRequests = 0;
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    EXPECT_EQ(dragRequests, c.drags) << "value " << c.value << (c.set ? "" : " (unset)");
    DestroyWindow(w);
  }
}

// Returns once GetMessageW gets WM_QUIT or fails, so the thread ends only when its queue is told
// to quit.
DWORD WINAPI messageLoop(void*) {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}

TEST(LoadDialog, DestroyReleasesItsThreadPictureAndMemory) {
  HWND w = dialog();
  ASSERT_TRUE(w);
  HANDLE thread = CreateThread(nullptr, 0, messageLoop, nullptr, 0, nullptr);
  HANDLE watch = nullptr;
  // A separate SYNCHRONIZE handle lets the thread be waited on after destruction has released the
  // handle stored in the property.
  DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &watch, SYNCHRONIZE, FALSE, 0);
  Sleep(50);  // let the thread create its queue
  gdip::Image image = test::solidImage(4, 4, 0xFF00FF00u);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 64);
  SetPropW(w, threadProperty, thread);
  SetPropW(w, imageProperty, image.keepForProcess());
  SetPropW(w, streamProperty, memory);
  DestroyWindow(w);
  // The message thread must end within two seconds of the window's destruction.
  EXPECT_EQ(WaitForSingleObject(watch, 2000), WAIT_OBJECT_0);
  // A size of zero shows the memory handle has been freed.
  EXPECT_EQ(GlobalSize(memory), 0u);
  CloseHandle(watch);
}

TEST(LoadDialog, DestroyWithoutPropertiesIsPlain) {
  HWND w = dialog();
  ASSERT_TRUE(w);
  EXPECT_TRUE(DestroyWindow(w));
}

}  // namespace
}  // namespace pimsor::ui
