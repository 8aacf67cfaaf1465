#include "form/form_win32.h"

#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <string>

#include "base/codepage.h"
#include "base/win32/gdiplus.h"
#include "base/win32/handles.h"

namespace pimsor::form {

namespace {

constexpr wchar_t kPictureBoxClass[] = L"PimsorPictureBox";
constexpr wchar_t kPictureButtonClass[] = L"PimsorPictureButton";
constexpr wchar_t kLabelClass[] = L"PimsorLabel";
constexpr UINT_PTR kProgressSubclass = 1;
constexpr UINT kGiveFocusBack = WM_APP + 0x52;  // posted to the main window

std::wstring wide(const Text& gbkText) {
  std::u16string w = codepage::gbkToUtf16(gbkText);
  return std::wstring(w.begin(), w.end());
}

Text fromWide(const std::wstring& w) {
  return codepage::utf16ToGbk(std::u16string(w.begin(), w.end()));
}

std::wstring windowText(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

COLORREF colour(int32_t c) { return static_cast<COLORREF>(c); }

}  // namespace

struct Win32Form::Resources {
  win32::UniqueFont font;
  win32::UniqueFont headerFont;
  HIMAGELIST images = nullptr;
  ~Resources() {
    if (images) ImageList_Destroy(images);
  }
};

struct Win32Form::ControlData {
  Win32Form* form = nullptr;
  int id = 0;
  const ControlDesign* design = nullptr;
  HWND window = nullptr;
  Text text;  // labels draw it themselves
  Bytes picture, hoverPicture, pressedPicture;
  std::unique_ptr<Gdiplus::Bitmap> image, hoverImage, pressedImage;
  win32::UniqueBrush brush;
  std::vector<Text> items;
  bool hovered = false, pressed = false, checked = false;
  bool settingText = false;  // an edit box's text is being set by the program
  // A press on a box that wants its release: the window moves only once
  // the mouse has really been dragged, so a click still reaches LeftUp.
  bool armed = false;
  POINT pressedAt{};
};

namespace {

using ControlData = Win32Form::ControlData;

ControlData* dataOf(HWND w) {
  return reinterpret_cast<ControlData*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

// Raises an event without letting a handler's exception unwind into Win32.
void raiseSafely(ControlData* d, Event e) {
  if (!d) return;
  try {
    d->form->raise(d->id, e);
  } catch (...) {
  }
}

void startWindowMove(HWND control) {
  HWND top = GetAncestor(control, GA_ROOT);
  ReleaseCapture();
  SendMessageW(top, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void drawScaled(HDC dc, Gdiplus::Bitmap* image, const RECT& box) {
  if (!image) return;
  Gdiplus::Graphics g(dc);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  g.DrawImage(image, Gdiplus::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

// Paints a picture box's own look (background and picture) at `origin`,
// also used by transparent labels to draw what lies behind them.
void paintBox(HDC dc, ControlData* d, POINT origin) {
  RECT r;
  GetClientRect(d->window, &r);
  OffsetRect(&r, origin.x, origin.y);
  if (d->design->background != kNoColour) {
    win32::UniqueBrush b(CreateSolidBrush(colour(d->design->background)));
    FillRect(dc, &r, b.get());
  }
  drawScaled(dc, d->image.get(), r);
}

void paintText(HDC dc, ControlData* d, const RECT& r) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, d->design->foreground == kNoColour ? RGB(0, 0, 0) : colour(d->design->foreground));
  win32::SelectGuard font(dc, reinterpret_cast<HFONT>(SendMessageW(d->window, WM_GETFONT, 0, 0)));
  std::wstring w = wide(d->text);
  UINT flags = DT_NOPREFIX | ((d->design->flags & kCentred) ? DT_CENTER : DT_LEFT);
  flags |= (w.find(L'\n') != std::wstring::npos) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  RECT tr = r;
  DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &tr, flags);
}

// Double-buffered paint of one of our own controls.
template <typename Paint>
void bufferedPaint(HWND w, Paint paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  win32::UniqueMemDc mem(CreateCompatibleDC(dc));
  win32::UniqueBitmap bmp(CreateCompatibleBitmap(dc, r.right, r.bottom));
  {
    win32::SelectGuard sel(mem.get(), bmp.get());
    paint(mem.get(), r);
    BitBlt(dc, 0, 0, r.right, r.bottom, mem.get(), 0, 0, SRCCOPY);
  }
  EndPaint(w, &ps);
}

// What a parent does for its children: commands, notifications, colours.
bool handleChildMessages(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      ControlData* d = dataOf(reinterpret_cast<HWND>(lp));
      if (!d) return false;
      if (d->design->kind == Kind::PushButton && HIWORD(wp) == BN_CLICKED) {
        raiseSafely(d, Event::Click);
      } else if (d->design->kind == Kind::EditBox && HIWORD(wp) == EN_CHANGE) {
        // A programmatic set raises the event itself, exactly once.
        if (!d->settingText) raiseSafely(d, Event::TextChanged);
      }
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      ControlData* d = dataOf(hdr->hwndFrom);
      if (!d || d->design->kind != Kind::ListView) return false;
      // Enter and double-click both come as an activation; its item index
      // is unreliable for Enter, so handlers read the selection instead.
      if (hdr->code == LVN_ITEMACTIVATE) raiseSafely(d, Event::ItemActivated);
      result = 0;
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      ControlData* d = dataOf(reinterpret_cast<HWND>(lp));
      if (!d || d->design->kind != Kind::EditBox) return false;
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colour(d->design->foreground));
      SetBkColor(dc, colour(d->design->background));
      result = reinterpret_cast<LRESULT>(d->brush.get());
      return true;
    }
  }
  return false;
}

LRESULT pressForMove(HWND w, ControlData* d, LPARAM lp) {
  raiseSafely(d, Event::LeftDown);
  if (!IsWindow(w)) return 0;
  if (d->form->handles(d->id, Event::LeftUp)) {
    d->armed = true;
    d->pressedAt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    SetCapture(w);
  } else {
    startWindowMove(w);
  }
  return 0;
}

// The release of a press that pressForMove kept for its LeftUp handler.
LRESULT releaseArmed(ControlData* d) {
  if (d && d->armed) {
    d->armed = false;
    ReleaseCapture();
    raiseSafely(d, Event::LeftUp);
  }
  return 0;
}

LRESULT CALLBACK pictureBoxProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ControlData* d = dataOf(w);
  LRESULT result = 0;
  if (d && handleChildMessages(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!d) break;
      bufferedPaint(w, [d](HDC dc, const RECT&) { paintBox(dc, d, {0, 0}); });
      return 0;
    case WM_LBUTTONDOWN:
      if (!d) break;
      return pressForMove(w, d, lp);
    case WM_MOUSEMOVE:
      if (d && d->armed && (wp & MK_LBUTTON)) {
        int dx = GET_X_LPARAM(lp) - d->pressedAt.x, dy = GET_Y_LPARAM(lp) - d->pressedAt.y;
        if (abs(dx) > GetSystemMetrics(SM_CXDRAG) || abs(dy) > GetSystemMetrics(SM_CYDRAG)) {
          d->armed = false;
          startWindowMove(w);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      return releaseArmed(d);
    case WM_CAPTURECHANGED:
      if (d) d->armed = false;
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

LRESULT CALLBACK labelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ControlData* d = dataOf(w);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!d) break;
      bufferedPaint(w, [d, w](HDC dc, const RECT& r) {
        if (d->design->kind == Kind::TransparentLabel) {
          // Draw the parent's own look behind the text.
          HWND parent = GetParent(w);
          ControlData* pd = dataOf(parent);
          RECT mine;
          GetWindowRect(w, &mine);
          MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&mine), 2);
          if (pd && pd->design->kind == Kind::PictureBox) {
            paintBox(dc, pd, {-mine.left, -mine.top});
          } else {
            FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
          }
        } else {
          win32::UniqueBrush b(CreateSolidBrush(colour(d->design->background)));
          FillRect(dc, &r, b.get());
        }
        paintText(dc, d, r);
      });
      return 0;
    case WM_LBUTTONDOWN:
      if (!d) break;
      return pressForMove(w, d, lp);
    case WM_LBUTTONUP:
      return releaseArmed(d);
  }
  return DefWindowProcW(w, msg, wp, lp);
}

LRESULT CALLBACK pictureButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ControlData* d = dataOf(w);
  if (!d) return DefWindowProcW(w, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      bufferedPaint(w, [d](HDC dc, const RECT& r) {
        // Behind a picture with transparent parts lies the parent's look.
        HWND parent = GetParent(d->window);
        ControlData* pd = dataOf(parent);
        RECT mine;
        GetWindowRect(d->window, &mine);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&mine), 2);
        if (pd) paintBox(dc, pd, {-mine.left, -mine.top});
        Gdiplus::Bitmap* pic = d->image.get();
        if ((d->pressed || d->checked) && d->pressedImage) pic = d->pressedImage.get();
        else if (d->hovered && d->hoverImage) pic = d->hoverImage.get();
        drawScaled(dc, pic, r);
      });
      return 0;
    case WM_MOUSEMOVE:
      if (!d->hovered) {
        d->hovered = true;
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, w, 0};
        TrackMouseEvent(&t);
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      d->hovered = false;
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      d->pressed = true;
      SetCapture(w);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = d->pressed;
      d->pressed = false;
      ReleaseCapture();
      InvalidateRect(w, nullptr, FALSE);
      RECT r;
      GetClientRect(w, &r);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (wasPressed && PtInRect(&r, pt)) raiseSafely(d, Event::Click);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Only another window taking the mouse cancels a press: the button
      // animation releases the capture itself before the release arrives.
      if (lp && reinterpret_cast<HWND>(lp) != w) d->pressed = false;
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

LRESULT CALLBACK progressProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_LBUTTONDOWN) {
    raiseSafely(dataOf(w), Event::LeftDown);
    if (IsWindow(w)) startWindowMove(w);
    return 0;
  }
  return DefSubclassProc(w, msg, wp, lp);
}

// An icon of the executable at the system's size for `metric`; shared
// icons belong to the system, nothing releases them.
HICON programIcon(int resource, int metricX, int metricY) {
  if (!resource) return nullptr;
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                       IMAGE_ICON, GetSystemMetrics(metricX),
                                       GetSystemMetrics(metricY), LR_SHARED));
}

void registerClass(const wchar_t* name, WNDPROC proc, int icon = 0) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = programIcon(icon, SM_CXICON, SM_CYICON);
  wc.hIconSm = programIcon(icon, SM_CXSMICON, SM_CYSMICON);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

POINT centredOnPrimaryScreen(int width, int height) {
  return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

}  // namespace

LRESULT CALLBACK Win32Form::windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  LRESULT result = 0;
  if (self && handleChildMessages(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(w, &r);
      win32::UniqueBrush b(CreateSolidBrush(colour(self ? self->design_.background : 0)));
      FillRect(reinterpret_cast<HDC>(wp), &r, b.get());
      return 1;
    }
    case WM_LBUTTONDOWN:
      startWindowMove(w);
      return 0;
    case WM_ACTIVATE:
      if (!self) break;
      if (LOWORD(wp) == WA_INACTIVE) {
        // Comes before the control loses the focus, so it can still be read.
        HWND f = GetFocus();
        self->focusOnActivation_ = f && IsChild(w, f) ? f : nullptr;
      } else if (!HIWORD(wp) && self->giveFocusBack()) {
        return 0;  // DefWindowProc would put the focus on the window itself
      }
      break;
    case WM_SETFOCUS:
      // A restore from the taskbar hands the focus to the window itself; it
      // passes it on to the control that is owed it.
      if (self && self->giveFocusBack()) return 0;
      break;
    case WM_SIZE:
      if (!self) break;
      if (wp == SIZE_MINIMIZED) {
        // Windows takes the focus from a minimised window; Wine without a
        // window manager leaves it on the control, which would then take
        // keys that the user cannot see going anywhere.
        HWND f = GetFocus();
        if (f && IsChild(w, f)) {
          self->focusOnActivation_ = f;
          SetFocus(nullptr);
        }
      } else {
        // A restore may set the focus while the window is still minimised.
        PostMessageW(w, kGiveFocusBack, 0, 0);
      }
      break;
    case kGiveFocusBack:
      if (self) {
        HWND f = GetFocus();
        if (!f || f == w) self->giveFocusBack();
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      if (self) self->window_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

Win32Form::Win32Form(const WindowDesign& design, PictureSource pictures, const wchar_t* className,
                     int iconResource)
    : design_(design), pictures_(pictures), res_(std::make_unique<Resources>()) {
  static bool registered = false;
  if (!registered) {
    registerClass(kPictureBoxClass, pictureBoxProc);
    registerClass(kPictureButtonClass, pictureButtonProc);
    registerClass(kLabelClass, labelProc);
    registered = true;
  }
  registerClass(className, windowProc, iconResource);

  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcscpy(lf.lfFaceName, L"微软雅黑");
  res_->font.reset(CreateFontIndirectW(&lf));
  lf.lfHeight = -16;
  res_->headerFont.reset(CreateFontIndirectW(&lf));

  POINT at = centredOnPrimaryScreen(design.width, design.height);
  window_ = CreateWindowExW(WS_EX_APPWINDOW, className, wide(gbk(design.title)).c_str(),
                            WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU, at.x, at.y,
                            design.width, design.height, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (window_) createControls();
}

Win32Form::~Win32Form() {
  if (window_) DestroyWindow(window_);
}

void Win32Form::createControls() {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  for (size_t i = 0; i < design_.controls.size(); ++i) {
    const ControlDesign& cd = design_.controls[i];
    auto d = std::make_unique<ControlData>();
    d->form = this;
    d->id = static_cast<int>(i);
    d->design = &cd;
    d->text = gbk(cd.text);
    HWND parent = cd.parent < 0 ? window_ : controls_[static_cast<size_t>(cd.parent)]->window;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (cd.visible ? WS_VISIBLE : 0) |
                  (cd.enabled ? 0 : WS_DISABLED);
    const wchar_t* cls = kPictureBoxClass;
    switch (cd.kind) {
      case Kind::PictureBox:
        style |= WS_CLIPCHILDREN;
        break;
      case Kind::PictureButton:
        cls = kPictureButtonClass;
        break;
      case Kind::PushButton:
        cls = L"BUTTON";
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
      case Kind::EditBox:
        cls = L"EDIT";
        style |= WS_BORDER | WS_TABSTOP | ((cd.flags & kCentred) ? ES_CENTER : 0);
        style |= (cd.flags & kMultiLine) ? (ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN)
                                         : ES_AUTOHSCROLL;
        break;
      case Kind::Label:
      case Kind::TransparentLabel:
        cls = kLabelClass;
        break;
      case Kind::ListView:
        cls = WC_LISTVIEWW;
        style |= LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS | WS_TABSTOP;
        break;
      case Kind::ProgressBar:
        cls = PROGRESS_CLASSW;
        break;
    }
    HWND w = CreateWindowExW(0, cls, wide(d->text).c_str(), style, cd.x, cd.y, cd.width, cd.height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 100)), inst, nullptr);
    d->window = w;
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d.get()));
    // Later rows lie above earlier ones, so the overlay covers everything.
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bool header = cd.kind == Kind::Label && cd.height >= 39;
    SendMessageW(w, WM_SETFONT,
                 reinterpret_cast<WPARAM>(header ? res_->headerFont.get() : res_->font.get()), FALSE);
    if (cd.background != kNoColour) d->brush.reset(CreateSolidBrush(colour(cd.background)));
    if (cd.picture) {
      d->picture = pictures_(cd.picture);
      d->image = win32::decodeImage(d->picture);
    }
    if (cd.hoverPicture) {
      d->hoverPicture = pictures_(cd.hoverPicture);
      d->hoverImage = win32::decodeImage(d->hoverPicture);
    }
    if (cd.pressedPicture) {
      d->pressedPicture = pictures_(cd.pressedPicture);
      d->pressedImage = win32::decodeImage(d->pressedPicture);
    }
    if (cd.kind == Kind::ListView) {
      ListView_SetExtendedListViewStyle(w, LVS_EX_FLATSB | LVS_EX_DOUBLEBUFFER);
      ListView_SetBkColor(w, colour(cd.background));
      ListView_SetTextBkColor(w, colour(cd.background));
      ListView_SetTextColor(w, colour(cd.foreground));
    }
    if (cd.kind == Kind::ProgressBar) {
      SendMessageW(w, PBM_SETRANGE32, 0, 100);
      SetWindowSubclass(w, progressProc, kProgressSubclass, 0);
    }
    controls_.push_back(std::move(d));
  }
}

Win32Form::ControlData& Win32Form::data(int id) const { return *controls_.at(static_cast<size_t>(id)); }

bool Win32Form::visible(int id) const {
  return (GetWindowLongW(data(id).window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Form::setVisible(int id, bool visible) {
  ShowWindow(data(id).window, visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32Form::enabled(int id) const { return IsWindowEnabled(data(id).window) != FALSE; }
void Win32Form::setEnabled(int id, bool enabled) { EnableWindow(data(id).window, enabled); }

int Win32Form::left(int id) const {
  RECT r;
  HWND w = data(id).window;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return r.left;
}

void Win32Form::setLeft(int id, int x) {
  RECT r;
  HWND w = data(id).window;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(w, nullptr, x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Text Win32Form::text(int id) const {
  ControlData& d = data(id);
  if (d.design->kind == Kind::Label || d.design->kind == Kind::TransparentLabel) return d.text;
  return fromWide(windowText(d.window));
}

void Win32Form::setText(int id, const Text& text) {
  ControlData& d = data(id);
  d.text = text;
  if (d.design->kind == Kind::EditBox) {
    // Suppress the control's own notification and raise one ourselves, so
    // the event comes exactly once, also for the same text.
    d.settingText = true;
    SetWindowTextW(d.window, wide(text).c_str());
    d.settingText = false;
    raise(id, Event::TextChanged);
    return;
  }
  SetWindowTextW(d.window, wide(text).c_str());
  if (d.design->kind == Kind::TransparentLabel || d.design->kind == Kind::Label)
    InvalidateRect(d.window, nullptr, FALSE);
}

Bytes Win32Form::picture(int id) const { return data(id).picture; }

void Win32Form::setPicture(int id, Bytes imageFile) {
  ControlData& d = data(id);
  d.image = win32::decodeImage(imageFile);
  d.picture = std::move(imageFile);
  InvalidateRect(d.window, nullptr, FALSE);
  // Transparent labels on this box show the new picture behind them.
  for (HWND child = GetWindow(d.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    InvalidateRect(child, nullptr, FALSE);
}

void Win32Form::setChecked(int id, bool checked) {
  data(id).checked = checked;
  InvalidateRect(data(id).window, nullptr, FALSE);
}

void Win32Form::setProgress(int id, int position) {
  SendMessageW(data(id).window, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

namespace {

bool enabledWithParents(HWND w, HWND top) {
  for (; w && w != top; w = GetParent(w))
    if (!IsWindowEnabled(w)) return false;
  return true;
}

}  // namespace

// SetFocus fails for a child of a minimised window, so the control waits
// for the activation that restores it.
void Win32Form::setFocus(int id) {
  HWND target = data(id).window;
  if (!enabledWithParents(target, window_)) return;
  if (IsIconic(window_)) {
    focusOnActivation_ = target;
    return;
  }
  focusOnActivation_ = nullptr;
  SetFocus(target);
}

// The control stays owed the focus until the window is deactivated again
// or the program moves the focus: a restore hands the focus to the window
// more than once.
bool Win32Form::giveFocusBack() {
  if (IsIconic(window_)) return false;
  HWND target = focusOnActivation_;
  if (!target || !IsChild(window_, target) || !IsWindowVisible(target) ||
      !enabledWithParents(target, window_))
    return false;
  SetFocus(target);
  return true;
}

int Win32Form::focus() const {
  HWND f = GetFocus();
  for (const auto& d : controls_)
    if (d->window == f) return d->id;
  return -1;
}

void* Win32Form::handle(int id) const { return data(id).window; }

void Win32Form::setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) {
  ControlData& d = data(id);
  d.items = captions;
  HWND lv = d.window;
  ListView_DeleteAllItems(lv);
  if (res_->images) ImageList_Destroy(res_->images);
  res_->images = nullptr;
  if (auto strip = win32::decodeImage(iconStrip)) {
    int side = static_cast<int>(strip->GetHeight());
    res_->images = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, static_cast<int>(captions.size()), 0);
    // The strip's pixels go in as a 32-bit DIB so their alpha is kept.
    HBITMAP hbm = nullptr;
    strip->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &hbm);
    win32::UniqueBitmap owned(hbm);
    ImageList_Add(res_->images, owned.get(), nullptr);
    ListView_SetImageList(lv, res_->images, LVSIL_NORMAL);
  }
  for (size_t i = 0; i < captions.size(); ++i) {
    std::wstring w = wide(captions[i]);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.pszText = w.data();
    item.iImage = static_cast<int>(i);
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

int Win32Form::selectedIndex(int id) const {
  return ListView_GetNextItem(data(id).window, -1, LVNI_SELECTED);
}

Text Win32Form::itemCaption(int id, int index) const { return captionAt(data(id).items, index); }

int Win32Form::findItemByPrefix(int id, const Text& prefix) const {
  return findByPrefix(data(id).items, prefix);
}

void Win32Form::selectItem(int id, int index) {
  HWND lv = data(id).window;
  ListView_SetItemState(lv, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(lv, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void Win32Form::makeItemVisible(int id, int index) { ListView_EnsureVisible(data(id).window, index, FALSE); }

void Win32Form::showWindow() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

bool Win32Form::windowVisible() const { return window_ && IsWindowVisible(window_); }
void Win32Form::minimise() { ShowWindow(window_, SW_MINIMIZE); }

void Win32Form::requestDestroy() {
  destroyRequested_ = true;
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32Form::messageBox(const Text& text, const Text& caption) {
  HWND owner = GetActiveWindow();
  if (!owner && windowVisible()) owner = window_;
  MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), MB_OK);
}

namespace {

// The folder browser's edit field: what the user typed there wins over the
// tree's selection (Wine returns only the selection).
struct BrowseState {
  std::wstring typed;
};

LRESULT CALLBACK browseDialogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    auto* st = reinterpret_cast<BrowseState*>(ref);
    for (HWND c = FindWindowExW(w, nullptr, L"Edit", nullptr); c;
         c = FindWindowExW(w, c, L"Edit", nullptr)) {
      st->typed = windowText(c);
      break;
    }
  }
  return DefSubclassProc(w, msg, wp, lp);
}

int CALLBACK browseCallback(HWND w, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED) SetWindowSubclass(w, browseDialogProc, 1, static_cast<DWORD_PTR>(data));
  return 0;
}

bool isFullPath(const std::wstring& p) {
  return (p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) ||
         (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\');
}

}  // namespace

Text Win32Form::browseForFolder(const Text& prompt) {
  BrowseState state;
  std::wstring title = wide(prompt);
  BROWSEINFOW bi{};
  bi.hwndOwner = GetActiveWindow();
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON | BIF_RETURNONLYFSDIRS;
  bi.lpfn = browseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(&state);
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  if (!pidl) return {};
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
    BitBlt(mem.get(), 0, 0, cap.width, cap.height, screen.get(), r.left, r.top, SRCCOPY | CAPTUREBLT);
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

Win32Form::ButtonPictures Win32Form::buttonPictures(int id) const {
  const ControlData& d = data(id);
  return {d.picture, d.hoverPicture, d.pressedPicture};
}

HWND createWaitWindow(int width, int height, const Text& title) {
  static bool registered = false;
  if (!registered) {
    registerClass(L"PimsorWaitWindow", DefWindowProcW);
    registered = true;
  }
  POINT at = centredOnPrimaryScreen(width, height);
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"PimsorWaitWindow", wide(title).c_str(), WS_POPUP | WS_DISABLED,
                           at.x, at.y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (w) {
    ShowWindow(w, SW_SHOWNA);
    UpdateWindow(w);
  }
  return w;
}

}  // namespace pimsor::form
