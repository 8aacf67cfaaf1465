/*
 * Keeps process-wide GDI+ start-up tokens and a time frame dimension, and registers the window
 * class whose procedure cleans up after a loading dialog. ensureGdiplus starts GDI+ lazily under
 * the drawing token. registerLoadDialogClass starts it under its own token, fills the dimension
 * from its string form and registers the class. The procedure finds a dialog's resources through
 * window properties. On WM_DESTROY it asks the worker thread to quit, disposes the GDI+ image and
 * frees the global memory. On a left press with the move property set to 1, it turns the press
 * into a caption drag.
 */
#include "ui/win32/load_dialog.h"

#include <objidl.h>

#include <gdiplus.h>

namespace pimsor::ui {

namespace {

ULONG_PTR drawingTokenValue = 0;
ULONG_PTR gdiplusTokenValue = 0;
GUID timeDimensionValue{};

ULONG_PTR startGdiplus() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  ULONG_PTR token = 0;
  // A failed start yields 0, the same value as "never started", so ensureGdiplus tries again on
  // its next call.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 0;
  return token;
}

}  // namespace

void ensureGdiplus() {
  if (drawingTokenValue == 0) drawingTokenValue = startGdiplus();
}

ULONG_PTR drawingToken() {
  return drawingTokenValue;
}
ULONG_PTR gdiplusToken() {
  return gdiplusTokenValue;
}
const GUID& timeDimension() {
  return timeDimensionValue;
}

void registerLoadDialogClass() {
  gdiplusTokenValue = startGdiplus();
  wchar_t text[] = L"{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}";
  CLSIDFromString(text, &timeDimensionValue);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_VREDRAW | CS_HREDRAW;
  wc.lpfnWndProc = loadDialogProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // COLOR_BTNFACE + 1 is the system-colour form that window classes accept in place of a real
  // brush handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = loadDialogClassName;
  RegisterClassExW(&wc);
}

namespace {

// A dialog's worker thread is asked to end through its message queue; such
// threads run a message loop, and nothing is ever killed mid-work.
void stopDialogThread(HANDLE thread) {
  // GetThreadId gives 0 for an unusable handle, and then no quit is posted; the handle is closed
  // either way.
  if (const DWORD id = GetThreadId(thread)) PostThreadMessageW(id, WM_QUIT, 0, 0);
  CloseHandle(thread);
}

}  // namespace

LRESULT CALLBACK loadDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (HANDLE thread = GetPropW(window, threadProperty)) stopDialogThread(thread);
      if (HANDLE image = GetPropW(window, imageProperty))
        Gdiplus::DllExports::GdipDisposeImage(static_cast<Gdiplus::GpImage*>(image));
      if (HANDLE memory = GetPropW(window, streamProperty)) GlobalFree(memory);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      // The default handling runs first. Then, when the move property holds 1, releasing capture
      // and sending a non-client press on the caption makes the system drag the window as if its
      // title bar were pressed.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      if (reinterpret_cast<INT_PTR>(GetPropW(window, hitMoveProperty)) == 1) {
        ReleaseCapture();
        SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      }
      return result;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace pimsor::ui
