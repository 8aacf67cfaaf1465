// The dialogs of the Win32 form: message boxes, the folder browser, the
// window capture and the wait window.
#include <shlobj.h>

#include "base/win32/dpi.h"
#include "form/controls_win32.h"

namespace pimsor::form {

using namespace win32form;

void Win32Form::messageBox(const Text& text, const Text& caption) {
  HWND owner = GetActiveWindow();
  if (!owner && windowVisible()) owner = window_;
  MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), MB_OK);
}

// No is the default: Enter pressed out of habit must not delete anything.
bool Win32Form::askYesNo(const Text& text, const Text& caption) {
  HWND owner = GetActiveWindow();
  if (!owner && windowVisible()) owner = window_;
  return MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

namespace {

// The folder browser's edit field: what the user typed there wins over the
// tree's selection (Wine returns only the selection).
struct BrowseState {
  std::wstring start;
  std::wstring typed;
};

bool isFullPath(const std::wstring& p) {
  return (p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) ||
         (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\');
}

bool isEdit(HWND w) {
  wchar_t name[16] = L"";
  return w && GetClassNameW(w, name, 16) && lstrcmpiW(name, L"Edit") == 0;
}

LRESULT CALLBACK browseDialogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  const bool fromEdit = msg == WM_COMMAND && isEdit(reinterpret_cast<HWND>(lp));
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    auto* st = reinterpret_cast<BrowseState*>(ref);
    for (HWND c = FindWindowExW(w, nullptr, L"Edit", nullptr); c;
         c = FindWindowExW(w, c, L"Edit", nullptr)) {
      st->typed = windowText(c);
      break;
    }
  }
  const LRESULT result = DefSubclassProc(w, msg, wp, lp);
  // 此电脑 itself is no folder, so the dialog disables OK while it is
  // selected; a full path typed into the field is a choice all the same.
  if (fromEdit && HIWORD(wp) == EN_CHANGE && isFullPath(windowText(reinterpret_cast<HWND>(lp))))
    SendMessageW(w, BFFM_ENABLEOK, 0, TRUE);
  return result;
}

// Opens at the folder asked for, or else at 此电脑, every drive one
// click away.
int CALLBACK browseCallback(HWND w, UINT msg, LPARAM, LPARAM data) {
  if (msg != BFFM_INITIALIZED) return 0;
  SetWindowSubclass(w, browseDialogProc, 1, static_cast<DWORD_PTR>(data));
  const auto* st = reinterpret_cast<const BrowseState*>(data);
  if (!st->start.empty()) {
    SendMessageW(w, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(st->start.c_str()));
    return 0;
  }
  PIDLIST_ABSOLUTE computer = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(w, CSIDL_DRIVES, &computer))) {
    SendMessageW(w, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(computer));
    SendMessageW(w, BFFM_SETEXPANDED, FALSE, reinterpret_cast<LPARAM>(computer));
    CoTaskMemFree(computer);
  }
  return 0;
}

}  // namespace

Text Win32Form::browseForFolder(const Text& prompt, const Text& startFolder) {
  BrowseState state;
  state.start = wide(startFolder);
  std::wstring title = wide(prompt);
  BROWSEINFOW bi{};
  bi.hwndOwner = GetActiveWindow();
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON | BIF_RETURNONLYFSDIRS;
  bi.lpfn = browseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(&state);
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  if (!pidl) return isFullPath(state.typed) ? fromWide(state.typed) : Text();
  wchar_t path[MAX_PATH] = L"";
  SHGetPathFromIDListW(pidl, path);
  CoTaskMemFree(pidl);
  if (isFullPath(state.typed)) return fromWide(state.typed);
  return fromWide(path);
}

Capture Win32Form::capture() {
  Capture cap;
  RECT r;
  if (!window_ || !GetWindowRect(window_, &r)) return cap;
  cap.width = r.right - r.left;
  cap.height = r.bottom - r.top;
  if (cap.width <= 0 || cap.height <= 0) return {};
  win32::WindowDc screen(nullptr);
  win32::UniqueMemDc mem(CreateCompatibleDC(screen.get()));
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), cap.width, -cap.height, 1, 32, BI_RGB};
  void* bits = nullptr;
  win32::UniqueBitmap dib(CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib) return {};
  {
    win32::SelectGuard sel(mem.get(), dib.get());
    // What the user sees, children included: copy from the screen.
    BitBlt(mem.get(), 0, 0, cap.width, cap.height, screen.get(), r.left, r.top,
           SRCCOPY | CAPTUREBLT);
  }
  GdiFlush();
  const auto* px = static_cast<const uint32_t*>(bits);
  cap.pixels.resize(static_cast<size_t>(cap.width) * cap.height);
  for (size_t i = 0; i < cap.pixels.size(); ++i) {
    uint32_t bgra = px[i];  // 0xAARRGGBB in memory order B,G,R,A
    cap.pixels[i] = ((bgra >> 16) & 0xFF) | (bgra & 0xFF00) | ((bgra & 0xFF) << 16);
  }
  return cap;
}

HWND createWaitWindow(int width, int height, const Text& title) {
  static bool registered = false;
  if (!registered) {
    registerClass(L"PimsorWaitWindow", DefWindowProcW);
    registered = true;
  }
  // Nothing of ours is on the screen yet: the primary monitor's DPI.
  const int dpi = win32::systemDpi();
  width = scale(width, dpi);
  height = scale(height, dpi);
  POINT at = centredOnPrimaryScreen(width, height);
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"PimsorWaitWindow", wide(title).c_str(),
                           WS_POPUP | WS_DISABLED, at.x, at.y, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (w) {
    ShowWindow(w, SW_SHOWNA);
    UpdateWindow(w);
  }
  return w;
}

}  // namespace pimsor::form
